#pragma once

#include "AlarmModelsExport.h"
#include "FilterRuleSet.h"
#include "JsonWriterParser.h"
#include "WildcardConfig.h"

#include <QList>
#include <QSharedPointer>
#include <QString>

class AlarmInstance;
class SourceAndFilter;

// A structured filter: a case flag and an ordered list of include and exclude rule sets. An alarm passes when there
// is no include set or some include set matches, and no exclude set matches. Read from and written to the filter
// document {"filterRulesSets": [...], "matchCase": bool}; a rule set without value filters is dropped when read.
// After reading or building it is only read; matching switches the alarm's keep-partner-data mode on and off again.
//
// Threads: user-interface thread only; nothing is locked.
class ALARMMODELS_EXPORT FilterRuleContainer : public JsonWriterParser
{
public:
    // The configuration is only the log parent: rule sets read from JSON use the default wildcard characters.
    FilterRuleContainer(const WildcardConfig& wildcardConfig, const QList<FilterRuleSet>& ruleSets, bool matchCase);
    FilterRuleContainer(const FilterRuleContainer& other);
    FilterRuleContainer(FilterRuleContainer&& other);
    FilterRuleContainer& operator=(const FilterRuleContainer& other);
    FilterRuleContainer& operator=(FilterRuleContainer&& other);
    ~FilterRuleContainer() override;

    // Reads a filter document text. On failure error is set and the result has no filter part (it matches every
    // alarm); the caller decides from error what to do. error is written only on failure.
    static SourceAndFilter createFromJson(const WildcardConfig& config, const QString& text, QString& error);

    // Reads a filter document object; "matchCase" first, so that every rule set is built with it.
    bool parse(const QStringList& path, const QJsonValue& value);
    // The document, or a JSON null when a rule set cannot be written (the error text says why).
    QJsonValue toJson(const QStringList& path) override;

    bool alarmMatches(const QSharedPointer<AlarmInstance>& alarm) const;

    const QList<FilterRuleSet>& getRuleSets() const { return m_ruleSets; }
    bool isMatchCase() const { return m_matchCase; }
    void setMatchCase(bool matchCase);
    int getFilterCount() const;
    // Every rule set is an include set without value filters (so also with no rule set).
    bool isEmpty() const;
    // Not symmetric: a container without sets equals any empty one, but not the other way round.
    bool isFilterEqual(const FilterRuleContainer& other) const;

    // No rule sets; matchCase and the validation-failed flag stay.
    void reset() override;

private:
    static const QMap<QString, Methods<FilterRuleContainer>> getAllJsonMethods();

    bool parseRuleSet(const QStringList& path, const QJsonValue& value);
    bool writeRuleSet(const QStringList& path, const QString& key, QJsonObject& target);
    bool parseMatchCase(const QStringList& path, const QJsonValue& value);
    bool writeMatchCase(const QStringList& path, const QString& key, QJsonObject& target);

    bool checkIfAlarmMatches(const QSharedPointer<AlarmInstance>& alarm) const;
    // Every set of first has an equal set in second.
    static bool secondSetIdenticalToFirst(const QList<FilterRuleSet>& first, const QList<FilterRuleSet>& second);
    void appendRuleSet(const FilterRuleSet& ruleSet);

    QList<FilterRuleSet> m_ruleSets;
    bool m_matchCase;
    bool m_hasIncludeSet = false;
    bool m_hasExcludeSet = false;
};
