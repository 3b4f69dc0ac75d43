#pragma once

#include "AlarmModelsExport.h"

#include <QVariant>

// The one ordering of property values that sorting and grouping share. Qt 5 keeps QVariant::compare private and
// deprecates QVariant::operator<, and neither is a strict weak order over mixed or invalid values, which std::sort and
// QMap keys need. Here every value falls into a kind, kinds order as: invalid, numbers (bool included), date-times
// (dates count as their day's start), times, texts (everything else by its text form); within a kind numbers compare
// by value with NaN after every number, date-times with invalid ones first, texts case-sensitively by code point.
// compare() == 0 is the equality that goes with the order: 1, 1.0 and true are equal, "1" and 1 are not.
//
// Stateless; callable from any thread.
class ALARMMODELS_EXPORT VariantCompare
{
public:
    // Negative, 0 or positive as left sorts before, with or after right.
    static int compare(const QVariant& left, const QVariant& right);
    static bool lessThan(const QVariant& left, const QVariant& right) { return compare(left, right) < 0; }
    static bool isEqual(const QVariant& left, const QVariant& right) { return compare(left, right) == 0; }

    VariantCompare() = delete;
};
