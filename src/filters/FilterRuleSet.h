#pragma once

#include "AlarmModelsExport.h"
#include "JsonWriterParser.h"
#include "ValueFilter.h"
#include "WildcardConfig.h"

#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QVector>

class AlarmInstance;

// One include or exclude set of a filter: value filters that must all match. Read from and written to its JSON
// object {"filters": [...], "include": bool}. Copies share the value filter objects.
//
// Threads: user-interface thread only; nothing is locked.
class ALARMMODELS_EXPORT FilterRuleSet : public JsonWriterParser
{
public:
    // The configuration is also the log parent; it and matchCase go to the value filters read from JSON.
    FilterRuleSet(const WildcardConfig& wildcardConfig, bool include, bool matchCase);
    FilterRuleSet(const FilterRuleSet& other);
    FilterRuleSet& operator=(const FilterRuleSet& other);
    ~FilterRuleSet() override;

    bool parse(const QStringList& path, const QJsonValue& value);
    QJsonValue toJson(const QStringList& path) override;

    // True when every value filter matches; an empty set matches every alarm.
    bool alarmMatches(const QSharedPointer<AlarmInstance>& alarm) const;

    void addValueFilter(const QSharedPointer<ValueFilter>& filter);
    const QList<QSharedPointer<ValueFilter>>& getValueFilters() const { return m_valueFilters; }
    bool isInclude() const { return m_include; }
    bool isEmpty() const { return m_valueFilters.isEmpty(); }
    void setMatchCase(bool matchCase);

    // Include set without value filters; matchCase, the wildcards and the validation-failed flag stay.
    void reset() override;

    // Same kind of set and, in both directions, an equal filter for every filter; matchCase takes no part.
    bool operator==(const FilterRuleSet& other) const;
    bool operator!=(const FilterRuleSet& other) const { return !(*this == other); }
    QString toString() const;

private:
    static const QMap<QString, Methods<FilterRuleSet>> getAllJsonMethods();

    bool parseFilters(const QStringList& path, const QJsonValue& value);
    bool writeFilters(const QStringList& path, const QString& key, QJsonObject& target);
    bool parseInclude(const QStringList& path, const QJsonValue& value);
    bool writeInclude(const QStringList& path, const QString& key, QJsonObject& target);

    // Every filter of first has an equal one in second; null entries are skipped.
    static bool secondFiltersAreCompatible(
        const QList<QSharedPointer<ValueFilter>>& first, const QList<QSharedPointer<ValueFilter>>& second);

    // The property number of filter i's value id (the alarm's own value), looked up by name only when the id is not
    // the one the number was found for: a name look-up per alarm and filter costs more than the match.
    int propertyNumber(int i, const QString& valueId) const;

    bool m_include;
    bool m_matchCase;
    QList<QSharedPointer<ValueFilter>> m_valueFilters;
    WildcardConfig m_wildcardConfig;
    struct NumberedId
    {
        QString valueId;
        int number = -1; // -1: no alarm had the property when asked
    };
    mutable QVector<NumberedId> m_numberedIds; // by filter index, grown on demand
};
