/*
 * Declares a filter whose state is two dates and a method, with the matching rule derived from
 * them on every change. The JSON functions come in parse and write pairs, one pair for each of
 * these three members.
 */
#pragma once

#include "ValueFilter.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMap>

// Date filter ("date"): the property lies strictly before or after the first date, or between both dates (both ends
// included). UI thread only; nothing is locked.
class ALARMMODELS_EXPORT ValueFilterDate : public ValueFilter
{
public:
    // The numbers serve as indexes into the table of JSON names and as bounds in range checks, so
    // a new method needs a name at the same position.
    enum DateComparisonMethod { Undefined = 0, Before = 1, After = 2, Between = 3 };

    ValueFilterDate(
        const WildcardConfig& wildcardConfig, const QString& valueId, Constants::ValueSource source, bool matchCase);
    ValueFilterDate(const ValueFilterDate& other);
    // Must be declared, since the declared copy constructor and destructor suppress the implicit
    // one. It also deletes the implicit assignment operators: filters can be constructed from one
    // another but not assigned.
    ValueFilterDate(ValueFilterDate&& other);
    ~ValueFilterDate() override;

    static QString jsonTypeName();

    QString getJsonTypeName() const override;
    bool isEqual(const ValueFilter* other) const override;
    bool parse(const QStringList& path, const QJsonValue& value) override;
    void setMatchCase(bool matchCase) override;
    QString toString() const override;

    DateComparisonMethod getComparisonMethod() const { return m_comparisonMethod; }
    const QDateTime& getFirstDate() const { return m_firstDate; }
    const QDateTime& getsSecondDate() const { return m_secondDate; }

    // Each setter rebuilds the rule; a method number outside 0 to 3 is logged and ignored.
    void setComparisonMethod(int method);
    void setFirstDate(const QDateTime& date);
    void setSecondDate(const QDateTime& date);

private:
    QJsonValue filterToJson(const QStringList& path) override;
    void buildRules();

    static const JsonWriterParser::MethodTable<ValueFilterDate> getAllJsonMethods();

    bool parseDate(const QStringList& path, const QJsonValue& value, QDateTime& target);
    bool parseFirstDate(const QStringList& path, const QJsonValue& value);
    bool parseSecondDate(const QStringList& path, const QJsonValue& value);
    bool parseMethod(const QStringList& path, const QJsonValue& value);
    bool writeFirstDate(const QStringList& path, const QString& key, QJsonObject& target);
    bool writeSecondDate(const QStringList& path, const QString& key, QJsonObject& target);
    bool writeMethod(const QStringList& path, const QString& key, QJsonObject& target);

    QDateTime m_firstDate;
    // Affects matching and equality only for Between.
    QDateTime m_secondDate;
    DateComparisonMethod m_comparisonMethod = Undefined;
};
