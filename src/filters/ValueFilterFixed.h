#pragma once

#include "ValueFilter.h"

#include <QJsonObject>
#include <QMap>

// A named choice (its kind) that wraps one value filter and can be switched on or off. Value id and source are those of
// the wrapped filter. UI thread only; nothing is locked.
class ALARMMODELS_EXPORT ValueFilterFixed : public ValueFilter
{
public:
    ValueFilterFixed(const WildcardConfig& wildcardConfig, bool matchCase);
    ValueFilterFixed(const ValueFilterFixed& other);
    ValueFilterFixed(ValueFilterFixed&& other);
    ~ValueFilterFixed() override;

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
    // Passed on to the wrapped filter; the fixed filter's own flag stays.
    void setMatchCase(bool matchCase) override;
    QString toString() const override;

    virtual QString getKind() const;
    virtual void setKind(const QString& kind);
    virtual void setInclude(bool include);
    virtual bool isInclude() const;
    virtual void setFilter(const QSharedPointer<ValueFilter>& filter);
    virtual const QSharedPointer<ValueFilter>& getFilter() const;

protected:
    // Never used: the fixed filter writes itself whole in toJson.
    QJsonValue filterToJson(const QStringList& path) override;

private:
    static const JsonWriterParser::MethodTable<ValueFilterFixed> getAllJsonMethods();

    bool parseFilter(const QStringList& path, const QJsonValue& value);
    bool parseInclude(const QStringList& path, const QJsonValue& value);
    bool parseKind(const QStringList& path, const QJsonValue& value);

    QSharedPointer<ValueFilter> m_filter; // shared with copies and with the editor that set it
    QString m_kind;
    bool m_include = true;
};
