/*
 * Holds the constructors shared by the concrete rules and the valueToString overloads that turn a
 * limit into text for toString, chosen at compile time by the limit's type.
 */
#include "FilterRule.h"

#include "JsonParser.h"

FilterRule::FilterRule(const MsgLoggingProducer* parent)
    : MsgLoggingProducer(parent)
{
}

FilterRule::FilterRule(const FilterRule& other) = default;

FilterRule& FilterRule::operator=(const FilterRule& other) = default;

FilterRule::~FilterRule() = default;

QString FilterRule::valueToString(const QString& value)
{
    return value;
}

QString FilterRule::valueToString(const QDateTime& value)
{
    return value.toString(JsonParser::DateTimeFormat);
}

QString FilterRule::valueToString(const QVariant& value)
{
    return value.toString();
}

QString FilterRule::valueToString(double value)
{
    // The default format keeps six significant digits, so 1234567.0 is written as 1.23457e+06.
    return QString::number(value);
}
