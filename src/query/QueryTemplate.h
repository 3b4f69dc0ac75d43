#pragma once

#include "AlarmModelsExport.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <functional>

// Fills the placeholders of a configured query template ("%1" to "%99", also "%L1") with parameters the way
// successive QString::arg calls number them: the lowest placeholder number present takes the first parameter, the
// next lowest the second, and so on; placeholders without a parameter stay as they are, surplus parameters are
// unused. Unlike successive arg calls it fills in one pass, so a parameter that holds "%1" is never filled again.
//
// Each query language decides how a value is written into its place: the writer learns whether the placeholder
// stands inside a part of the template quoted with ' or " (both languages quote with these two) or bare.
//
// Threads: no state; any thread.
class ALARMMODELS_EXPORT QueryTemplate
{
public:
    // Writes one value into a placeholder; `quote` is the quote around the placeholder, null when it stands bare.
    // False, with error set, refuses the value.
    using Writer = std::function<bool(const QString& value, QChar quote, QString& written, QString& error)>;

    // False, with error set and filled untouched, when the writer refuses a value.
    static bool fill(const QString& queryTemplate, const QStringList& parameters, const Writer& write, QString& filled,
        QString& error);
    // Every value written as it is.
    static QString fill(const QString& queryTemplate, const QStringList& parameters);
};
