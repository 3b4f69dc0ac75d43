/*
 * Drives a QCompleter whose widget handles its own keys: the strings pass through sorted and then
 * setStrings with the same sensitivity, takesKey tells before a key is handled whether the open
 * popup needs it, and open shows the matches of a prefix.
 */
#include "CompleterPopup.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStringListModel>

#include <algorithm>

QStringList CompleterPopup::sorted(QStringList strings, Qt::CaseSensitivity sensitivity)
{
    std::sort(strings.begin(), strings.end(),
        [sensitivity](const QString& a, const QString& b) { return a.compare(b, sensitivity) < 0; });
    return strings;
}

void CompleterPopup::setStrings(QCompleter* completer, const QStringList& strings, Qt::CaseSensitivity sensitivity)
{
    // The completer is the model's parent, and QCompleter deletes a previous model it owns, so
    // repeated calls pile up no models.
    completer->setModel(new QStringListModel(strings, completer));
    completer->setModelSorting(sensitivity == Qt::CaseSensitive ? QCompleter::CaseSensitivelySortedModel
                                                                : QCompleter::CaseInsensitivelySortedModel);
    completer->setCaseSensitivity(sensitivity);
}

bool CompleterPopup::takesKey(const QCompleter* completer, QKeyEvent* event)
{
    if (!completer || !completer->popup()->isVisible())
        return false;
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->ignore();
        return true;
    default:
        return false;
    }
}

void CompleterPopup::open(QCompleter* completer, const QString& prefix, QRect cursorRect)
{
    QAbstractItemView* popup = completer->popup();
    // With an unchanged prefix the user's selection in the popup stays.
    if (prefix != completer->completionPrefix()) {
        completer->setCompletionPrefix(prefix);
        popup->setCurrentIndex(completer->completionModel()->index(0, 0));
    }
    // complete takes the popup's width from this rectangle.
    cursorRect.setWidth(popup->sizeHintForColumn(0) + popup->verticalScrollBar()->sizeHint().width());
    completer->complete(cursorRect);
}
