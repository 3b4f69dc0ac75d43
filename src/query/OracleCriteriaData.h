#pragma once

#include "AlarmModelsExport.h"
#include "QueryCriteriaData.h"
#include "converterOracle.h"

#include <QString>
#include <QStringList>
#include <QVector>

// The criteria of one Oracle-archive query: beside the criteria and bind parameters, the columns and tables that
// converters add to the element part and the alarm part of the query, and the conditions on the element part.
// Properties become column expressions: a field recorded earlier, the filter expression of a column that fills the
// property (alarm columns first, then the fixed columns given to the constructor), or the parent's answer.
//
// Threads: as QueryCriteriaData, the thread that prepares the query; nothing is locked.
class ALARMMODELS_EXPORT OracleCriteriaData : public QueryCriteriaData
{
public:
    // A table joined into the query: name, alias, join condition, and a free text carried along for the log.
    class ExtraSource
    {
    public:
        ExtraSource() = default;
        ExtraSource(const QString& table, const QString& alias, const QString& joinCondition,
            const QString& comment = QString());

        bool operator==(const ExtraSource& other) const;
        bool operator!=(const ExtraSource& other) const { return !(*this == other); }

        QString m_table;
        QString m_alias;
        QString m_joinCondition;
        QString m_comment;
    };

    // baseQueryItems: the fixed columns of the query builder.
    explicit OracleCriteriaData(const AlarmSourceConfiguration& sourceConfig,
        const QVector<converterOracle::QueryItem>& baseQueryItems = QVector<converterOracle::QueryItem>());
    // Without fixed columns of its own: look-ups go on to the parent.
    explicit OracleCriteriaData(const OracleCriteriaData* parent);
    OracleCriteriaData(const OracleCriteriaData& other);
    OracleCriteriaData(OracleCriteriaData&& other);
    OracleCriteriaData& operator=(const OracleCriteriaData& other);
    OracleCriteriaData& operator=(OracleCriteriaData&& other);
    ~OracleCriteriaData() override;

    // Also empties the added columns, the extra sources and the element conditions; the fixed columns stay.
    void clearData() override;

    // The recorded field, else a column's filter expression, else the parent's answer; empty when none knows it.
    virtual const QString findExistingFilterField(const QString& propertyId) const;

    // "\n    AND (c1 AND c2 ...)" over the element conditions; empty without any.
    QString getElementsWhere() const;

    const QVector<converterOracle::QueryItem>& getElementQueryItems() const { return m_elementQueryItems; }
    const QVector<converterOracle::QueryItem>& getBaseQueryItems() const { return m_baseQueryItems; }
    const QVector<converterOracle::QueryItem>& getAlarmQueryItems() const { return m_alarmQueryItems; }
    const QVector<ExtraSource>& getElementExtraSources() const { return m_elementExtraSources; }
    const QVector<ExtraSource>& getAlarmExtraSources() const { return m_alarmExtraSources; }
    const QStringList& getElementConditions() const { return m_elementConditions; }

protected:
    // Appends the other's added columns, extra sources and element conditions, then takes its fields and bind
    // parameters over
    // (the other's win, with a warning for each one this collection had already). Nothing for other query kinds.
    void borrowBasicData(const QueryCriteriaData* other) override;

    QVector<converterOracle::QueryItem> m_elementQueryItems;
    QVector<converterOracle::QueryItem> m_baseQueryItems;
    QVector<converterOracle::QueryItem> m_alarmQueryItems;
    QVector<ExtraSource> m_elementExtraSources;
    QVector<ExtraSource> m_alarmExtraSources;
    QStringList m_elementConditions;
};
