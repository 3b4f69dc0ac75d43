#pragma once

#include <QCompleter>
#include <QRect>
#include <QString>
#include <QStringList>

class QKeyEvent;

// The completion popup of the pattern text edits: how its strings are given, the keys it handles itself while open,
// and how it opens for the text under the cursor. UI thread only.
class CompleterPopup
{
public:
    // The strings sorted with the sensitivity, as the completer searches them.
    static QStringList sorted(QStringList strings, Qt::CaseSensitivity sensitivity);
    // A model of the strings, which must be sorted with the sensitivity: the completer searches a sorted model only
    // when it knows how it is sorted.
    static void setStrings(QCompleter* completer, const QStringList& strings, Qt::CaseSensitivity sensitivity);
    // True, with the event ignored so that the open popup gets it, for Escape, Tab, Backtab, Return and Enter.
    static bool takesKey(const QCompleter* completer, QKeyEvent* event);
    // Opens the popup below the cursor with the completions of prefix, as wide as they need; a new prefix selects
    // its first completion.
    static void open(QCompleter* completer, const QString& prefix, QRect cursorRect);

    CompleterPopup() = delete;
};
