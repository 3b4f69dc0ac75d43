#pragma once

#include <QSharedPointer>
#include <QString>

class ValueFilter;
class WildcardConfig;

// Value filters for the converter tests, written as the JSON of a filter: {"numbers": "1-5", "valueId": "Priority"}
// with an optional "matchCase" (a setting of the filter's container), or a whole {"fixedMultiFilter": [...]}.
// A definition that does not parse ends the test.
namespace TestValueFilter {

QSharedPointer<ValueFilter> read(const WildcardConfig& wildcards, const QString& definition);

} // namespace TestValueFilter
