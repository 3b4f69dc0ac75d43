#pragma once

#include "AlarmModelsExport.h"
#include "Constants.h"
#include "FilterRule.h"
#include "JsonWriterParser.h"
#include "WildcardConfig.h"

#include <QJsonValue>
#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

// One condition on one property of one side of an alarm. Each kind turns its settings into immutable rules and files
// them as include rules (one must match) or exclude rules (none may match). Copies share the rule objects. Built,
// parsed, matched and written in the UI thread; nothing is locked.
class ALARMMODELS_EXPORT ValueFilter : public JsonWriterParser
{
public:
    ValueFilter(
        const WildcardConfig& wildcardConfig, const QString& valueId, Constants::ValueSource source, bool matchCase);
    ValueFilter(const ValueFilter& other);
    ValueFilter(ValueFilter&& other);
    ValueFilter& operator=(const ValueFilter&) = delete;
    ~ValueFilter() override;

    void reset() override;
    QJsonValue toJson(const QStringList& path) override;
    virtual QString getJsonTypeName() const = 0;
    virtual bool isEmpty() const;
    virtual bool isEqual(const ValueFilter* other) const;
    virtual bool parse(const QStringList& path, const QJsonValue& value) = 0;
    virtual bool isValueMatch(const QVariant& value) const;
    virtual const QString getValueId() const;
    virtual Constants::ValueSource getSource() const;
    virtual void setMatchCase(bool matchCase) = 0;
    virtual QString toString() const = 0;

    const QList<QSharedPointer<FilterRule>>& getIncludeRules() const { return m_includeRules; }
    const QList<QSharedPointer<FilterRule>>& getExcludeRules() const { return m_excludeRules; }
    bool isMatchCase() const { return m_matchCase; }

    static QString getFilterKey();
    static QString getFixedFilterKey();
    static QString getFixedMultiFilterKey();
    static QString getFixedFilterKindKey();
    static QString getFixedFilterIncludeKey();
    static QString getSourceKey();
    static QString getValueIdKey();

protected:
    // The kind's payload, the value of its type name inside the "filter" object; a JSON null with the error text set
    // when the kind cannot be written.
    virtual QJsonValue filterToJson(const QStringList& path) = 0;

    QList<QSharedPointer<FilterRule>> m_includeRules; // shared with copies of the filter
    QList<QSharedPointer<FilterRule>> m_excludeRules; // shared with copies of the filter
    WildcardConfig m_wildcardConfig;
    QString m_valueId;
    Constants::ValueSource m_source;
    bool m_matchCase;
};
