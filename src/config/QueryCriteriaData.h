#pragma once

#include "AlarmModelsExport.h"
#include "MsgLoggingProducer.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class AlarmSourceConfiguration;

// The criteria collected for one archive query: the fields that name properties in the query, the include and
// exclude criteria and the bind parameters. A criteria builder is made from the source configuration; a converter
// is made from the criteria builder it works for (its parent), collects what it converted, and the builder takes
// that over (borrowResultFrom). Neither the parent nor the configuration is owned.
//
// Threads: made, filled and dropped inside the preparation of one query, in the thread that prepares it (the UI
// thread); nothing is locked.
class ALARMMODELS_EXPORT QueryCriteriaData : public MsgLoggingProducer
{
public:
    enum ConversionResult {
        NotHandled = 0, // the next converter of the chain is asked
        Skipped = 1, // nothing to add for this filter in this query
        Converted = 2,
        NotConvertible = 3, // the results must be filtered afterwards
        ConvertedNeedsPostFiltering = 4 // the criteria select more than the filter passes
    };

    // How the value filters of one rule set converted, counted by the criteria builders.
    struct RuleSetTally
    {
        void add(ConversionResult result);

        int converted = 0; // Converted or ConvertedNeedsPostFiltering
        bool complete = true; // no filter was left out of the criteria
        bool exact = true; // every filter gave exactly Converted
        bool delayed = false; // a filter needs the results filtered afterwards
    };

    // Logs into the configuration's buffer.
    explicit QueryCriteriaData(const AlarmSourceConfiguration& sourceConfig);
    // Logs into the parent's buffer and works for the parent's configuration; parent must not be null.
    explicit QueryCriteriaData(const QueryCriteriaData* parent);
    QueryCriteriaData(const QueryCriteriaData& other);
    QueryCriteriaData(QueryCriteriaData&& other);
    QueryCriteriaData& operator=(const QueryCriteriaData& other);
    QueryCriteriaData& operator=(QueryCriteriaData&& other);
    ~QueryCriteriaData() override;

    // "(I)", "NOT (E)" or "((I) AND (NOT (E)))", I and E the criteria joined with " AND "; empty without criteria.
    virtual QString getQueryCriteria() const;
    // Empties the fields, both criteria lists and the bind parameters.
    virtual void clearData();

    const QueryCriteriaData* getParent() const { return m_parent; }
    const AlarmSourceConfiguration& getSourceConfig() const { return *m_sourceConfig; }
    const QMap<QString, QString>& getFilterFields() const { return m_filterFields; }
    const QStringList& getIncludeCriteria() const { return m_includeCriteria; }
    const QStringList& getExcludeCriteria() const { return m_excludeCriteria; }
    const QMap<QString, QVariant>& getBindParams() const { return m_bindParams; }

protected:
    // The other's basic data, then its include and exclude criteria appended to this one's.
    virtual void borrowResultFrom(const QueryCriteriaData* other);
    // The other's basic data, then its whole criteria text as one include or exclude criterion (none when empty).
    virtual void borrowResultFrom(const QueryCriteriaData* other, bool include);
    // What a query kind collects beside the criteria.
    virtual void borrowBasicData(const QueryCriteriaData* other) = 0;

    // existing when not empty, else what makeNew gives, recorded as the field of the property; empty, with a
    // warning, when the property cannot be filtered.
    QString fieldOrNew(const QString& propertyId, const QString& existing, const std::function<QString()>& makeNew);

    const QueryCriteriaData* m_parent; // not owned; null for a criteria builder
    const AlarmSourceConfiguration* m_sourceConfig; // not owned
    QMap<QString, QString> m_filterFields; // property id -> its name in the query
    QStringList m_includeCriteria;
    QStringList m_excludeCriteria;
    QMap<QString, QVariant> m_bindParams; // bind name -> value
};
