#pragma once

#include "AlarmProp.h"

#include <QList>
#include <QSharedPointer>
#include <QString>

class ValueFilter;
class WildcardConfig;

// Value filters for the converter tests, written as the JSON of a filter: {"numbers": "1-5", "valueId": "Priority"}
// with an optional "matchCase" (a setting of the filter's container), or a whole {"fixedMultiFilter": [...]}.
// A definition that does not parse ends the test. Also what the criteria of a query are made for.
namespace TestValueFilter {

QSharedPointer<ValueFilter> read(const WildcardConfig& wildcards, const QString& definition);
// The properties a value-archive query asks for: those read from an alert attribute and not hidden for it.
QList<AlarmProp> valarchQueryProperties();

} // namespace TestValueFilter
