#pragma once

#include "ValueFilter.h"

// Single-value filter ("singleValue"): the property equals one value, compared the way QVariant compares (converting
// between types). UI thread only; nothing is locked.
class ALARMMODELS_EXPORT ValueFilterSingleValue : public ValueFilter
{
public:
    ValueFilterSingleValue(
        const WildcardConfig& wildcardConfig, const QString& valueId, Constants::ValueSource source, bool matchCase);
    ValueFilterSingleValue(const ValueFilterSingleValue& other);
    ValueFilterSingleValue(ValueFilterSingleValue&& other);
    ~ValueFilterSingleValue() override;

    static QString jsonTypeName();

    void reset() override;
    QString getJsonTypeName() const override;
    bool isEqual(const ValueFilter* other) const override;
    bool parse(const QStringList& path, const QJsonValue& value) override;
    void setMatchCase(bool matchCase) override;
    QString toString() const override;

    const QVariant& getFilterValue() const { return m_filterValue; }
    // Always true; an invalid value leaves the filter without rules.
    bool setFilterValue(const QVariant& value);

protected:
    QJsonValue filterToJson(const QStringList& path) override;

private:
    QVariant m_filterValue;
};
