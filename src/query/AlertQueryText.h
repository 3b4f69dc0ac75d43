#pragma once

#include "AlarmModelsExport.h"

#include <QString>
#include <QStringList>

// Puts values into alert query texts so that no value can change the query around it. The query language has no
// escape characters: a quoted name ends at the next single quote, a string at a double quote that a delimiter
// follows. The text goes to the platform zero-terminated, so a NUL character would cut it wherever it stands. A value
// that cannot stand in its place is refused with a reason; the query is then not built.
//
// Threads: any; no state.
class ALARMMODELS_EXPORT AlertQueryText
{
public:
    // The template with its placeholders ("%1" ... "%99") filled in one pass: the lowest-numbered placeholder takes
    // the first value, the next lowest the second, and so on; placeholders without a value stay, surplus values are
    // unused, and nothing a value brings in is filled again. A value in a single- or double-quoted part of the
    // template must not hold that quote; a value standing bare is written as it is when it is a number and as a
    // double-quoted string otherwise; neither the template nor a value may hold a NUL. False with `error` set when
    // the template or a value is refused.
    static bool fillTemplate(const QString& text, const QStringList& values, QString& result, QString& error);
    // 'name'; false when the name holds a single quote or a NUL.
    static bool quotedName(const QString& name, QString& result);
    // "value"; false when the value holds a double quote or a NUL.
    static bool quotedString(const QString& value, QString& result);
    static bool isNumber(const QString& value);
    // Why `what` ("the system name" ...) with the value cannot stand between the quote characters given: "<what>
    // <value> holds a NUL character" (the NUL written \0) or "... holds a single quote" / "... a double quote".
    static QString refusal(const QString& what, const QString& value, QChar quote);
};
