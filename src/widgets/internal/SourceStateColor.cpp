/*
 * Sorts the source states into failed, busy and the rest; a state not listed, a newly added one
 * included, falls to the default.
 */
#include "SourceStateColor.h"

QColor SourceStateColor::of(Constants::SourceState state)
{
    switch (state) {
    case Constants::Invalid:
    case Constants::QueryFailed:
        return QColor(255, 192, 192);
    case Constants::Prepare:
    case Constants::Connect:
    case Constants::Query:
    case Constants::QueryResult:
        return QColor(255, 255, 192);
    default:
        return QColor();
    }
}
