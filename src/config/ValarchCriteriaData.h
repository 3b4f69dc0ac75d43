#pragma once

#include "AlarmModelsExport.h"
#include "AlarmProp.h"
#include "QueryCriteriaData.h"

#include <QList>
#include <QString>

// The criteria of one value-archive alert query. Properties become fields of the alert query language: a field
// recorded earlier, the quoted attribute of a property the query asks for, the parent's answer, or one of the
// fields the language knows directly (_SYS, _DP, _COMMENT, _ALIAS).
//
// Threads: as QueryCriteriaData, the thread that prepares the query; nothing is locked.
class ALARMMODELS_EXPORT ValarchCriteriaData : public QueryCriteriaData
{
public:
    static const QString _SYS;
    static const QString _DP;
    static const QString _COMMENT;
    static const QString _ALIAS;

    ValarchCriteriaData(const AlarmSourceConfiguration& sourceConfig, const QList<AlarmProp>& queryProperties);
    // Without query properties of its own: look-ups go on to the parent.
    explicit ValarchCriteriaData(const ValarchCriteriaData* parent);
    ValarchCriteriaData(const ValarchCriteriaData& other);
    ValarchCriteriaData(ValarchCriteriaData&& other);
    ValarchCriteriaData& operator=(const ValarchCriteriaData& other);
    ValarchCriteriaData& operator=(ValarchCriteriaData&& other);
    ~ValarchCriteriaData() override;

    const QList<AlarmProp>& getQueryProperties() const { return m_queryProperties; }

protected:
    // The value archive collects nothing beside the criteria.
    void borrowBasicData(const QueryCriteriaData* other) override;

    // An existing field, else a new one (recorded); empty, with a warning, when the property cannot be filtered.
    virtual const QString findFilterField(const QString& propertyId);
    virtual const QString findExistingFilterField(const QString& propertyId) const;
    // Only the fields the query language knows directly; empty for anything else.
    virtual const QString addNewFilterField(const QString& propertyId);

    QList<AlarmProp> m_queryProperties;
};
