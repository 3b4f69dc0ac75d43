#pragma once

#include "ValueFilter.h"
#include "ValueFilterFixed.h"

// A group of fixed filters on one property; a value passes when any member passes (or there is none). The editors show
// it as a row of toggle buttons, one per kind. UI thread only; nothing is locked.
class ALARMMODELS_EXPORT ValueFilterFixedMulti : public ValueFilter
{
public:
    ValueFilterFixedMulti(const WildcardConfig& wildcardConfig, bool matchCase);
    // The copy gets copies of the members, which share their wrapped filters.
    ValueFilterFixedMulti(const ValueFilterFixedMulti& other);
    ~ValueFilterFixedMulti() override;

    static QString jsonTypeName();

    void reset() override;
    QJsonValue toJson(const QStringList& path) override;
    QString getJsonTypeName() const override;
    bool isEmpty() const override;
    bool isEqual(const ValueFilter* other) const override;
    bool parse(const QStringList& path, const QJsonValue& value) override;
    bool isValueMatch(const QVariant& value) const override;
    const QString getValueId() const override;
    Constants::ValueSource getSource() const override;
    void setMatchCase(bool matchCase) override;
    QString toString() const override;

    // Takes only fixed filters on the value id and source of the first member; false with the error text otherwise.
    virtual bool addFilter(const QSharedPointer<ValueFilter>& filter);

    QList<QSharedPointer<ValueFilterFixed>> getFilters() const { return m_filters; }
    // Both hold the same kinds, in any order, whatever their include flags.
    bool isCompatible(const ValueFilterFixedMulti& other) const;

protected:
    QJsonValue filterToJson(const QStringList& path) override;

private:
    QList<QSharedPointer<ValueFilterFixed>> m_filters; // shared with the editors that toggle them
};
