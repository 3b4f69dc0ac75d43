/*
 * Combines an edit and a filter in one object, so the text exists twice: the document follows the
 * user, and the filter part catches up only in getFilter and setFilter. A key goes first to the
 * completer, then to the edit, and then decides whether the popup opens for the word under the
 * cursor. The chosen entry comes back through insertCompletion. New completion strings mean a new
 * completer, which setCompleter swaps for the old one.
 */
#include "StringPatternTextEdit.h"

#include "CompleterPopup.h"
#include "StringPatternHighlighter.h"

#include <QAbstractItemView>
#include <QKeyEvent>

namespace {

// A key that ends a word closes the completer.
const QString EndOfWord = QStringLiteral("~!@#$%^&*()_+{}|:\"<>?,./;'[]\\-=");

} // namespace

StringPatternTextEdit::StringPatternTextEdit(
    const WildcardConfig& config, const QString& propName, Constants::ValueSource source, QWidget* parent)
    : QTextEdit(parent)
    , ValueFilterStringPattern(config, propName, source, false)
    , m_highlighter(new StringPatternHighlighter(document()))
{
    if (config.isAlwaysShowNonEmpty()) {
        document()->setPlainText(QString(config.getMatchZeroOrMoreChars()));
        connect(document(), &QTextDocument::contentsChanged, this, &StringPatternTextEdit::keepDocumentNonEmpty);
    }
}

StringPatternTextEdit::~StringPatternTextEdit() = default;

QSharedPointer<ValueFilter> StringPatternTextEdit::getFilter(bool matchCase)
{
    ValueFilterStringPattern::setMatchCase(matchCase);
    setFilterText(toPlainText());
    if (isEmpty())
        return QSharedPointer<ValueFilter>();
    // The cast picks the filter base, so the result is a plain filter without the widget.
    return QSharedPointer<ValueFilterStringPattern>::create(static_cast<const ValueFilterStringPattern&>(*this));
}

bool StringPatternTextEdit::setFilter(const QSharedPointer<ValueFilter>& filter, bool matchCase, QString&)
{
    const QSharedPointer<ValueFilterStringPattern> pattern = filter.dynamicCast<ValueFilterStringPattern>();
    if (!pattern)
        return false;
    document()->setPlainText(pattern->getFilterText());
    ValueFilterStringPattern::setMatchCase(matchCase);
    setFilterText(pattern->getFilterText());
    return true;
}

void StringPatternTextEdit::setCompletionStrings(const QStringList& list)
{
    const Qt::CaseSensitivity sensitivity = isMatchCase() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    m_completionStrings = CompleterPopup::sorted(list, sensitivity);
    auto* completer = new QCompleter(this);
    CompleterPopup::setStrings(completer, list, sensitivity);
    completer->setWrapAround(false);
    setCompleter(completer);
}

void StringPatternTextEdit::setCompleterMatchCase(bool matchCase)
{
    // The flag must change first, because setCompletionStrings reads it to choose the sensitivity
    // of the new completer.
    ValueFilterStringPattern::setMatchCase(matchCase);
    if (!m_completer)
        return;
    setCompletionStrings(
        CompleterPopup::sorted(m_completionStrings, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive));
}

void StringPatternTextEdit::setCompleter(QCompleter* completer)
{
    // The old completer is cut off before it is released, so a late activation inserts nothing;
    // deleteLater lets a signal it is still emitting finish. The argument must therefore not be
    // the current completer. Null just removes it.
    if (m_completer) {
        m_completer->disconnect(this);
        m_completer->popup()->hide();
        m_completer->deleteLater();
    }
    m_completer = completer;
    if (!m_completer)
        return;
    m_completer->setParent(this);
    m_completer->setWidget(this);
    m_completer->setCompletionMode(QCompleter::PopupCompletion);
    m_completer->setCaseSensitivity(isMatchCase() ? Qt::CaseSensitive : Qt::CaseInsensitive);
    connect(
        m_completer, qOverload<const QString&>(&QCompleter::activated), this, &StringPatternTextEdit::insertCompletion);
}

QString StringPatternTextEdit::textUnderCursor() const
{
    // textCursor returns a copy, so selecting the word here does not change the selection the user
    // sees.
    QTextCursor cursor = textCursor();
    cursor.select(QTextCursor::WordUnderCursor);
    return cursor.selectedText();
}

void StringPatternTextEdit::keyPressEvent(QKeyEvent* event)
{
    // Keys meant for the popup must not reach the document as well.
    if (CompleterPopup::takesKey(m_completer, event))
        return;
    const bool isShortcut = (event->modifiers() & Qt::ControlModifier) && event->key() == Qt::Key_E;
    if (!m_completer || !isShortcut)
        QTextEdit::keyPressEvent(event);

    // Pressing Shift or Ctrl alone brings no text and leaves the popup as it is.
    const bool ctrlOrShift = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    if (!m_completer || (ctrlOrShift && event->text().isEmpty()))
        return;

    const bool otherModifier = event->modifiers() != Qt::NoModifier && !ctrlOrShift;
    const QString prefix = textUnderCursor();
    // Typing "b" after "a" gives the prefix "ab" and opens the popup, while ";" hides it. Ctrl+E
    // skips these tests and so opens it even without a prefix.
    if (!isShortcut
        && (otherModifier || event->text().isEmpty() || prefix.isEmpty()
            || EndOfWord.contains(event->text().right(1)))) {
        m_completer->popup()->hide();
        return;
    }
    CompleterPopup::open(m_completer, prefix, cursorRect());
}

void StringPatternTextEdit::focusInEvent(QFocusEvent* event)
{
    // insertCompletion ignores a completer that is attached to another widget, so the edit claims
    // it on gaining focus.
    if (m_completer)
        m_completer->setWidget(this);
    QTextEdit::focusInEvent(event);
    emit gotFocus();
}

void StringPatternTextEdit::focusOutEvent(QFocusEvent* event)
{
    QTextEdit::focusOutEvent(event);
    emit lostFocus();
}

void StringPatternTextEdit::insertCompletion(const QString& completion)
{
    if (!m_completer || m_completer->widget() != this)
        return;
    QTextCursor cursor = textCursor();
    // Only the part not yet typed is inserted: prefix "al" and completion "alarm" give 3, so "arm"
    // is added and the typed letters keep their case. The step to the left puts the cursor inside
    // the word, so that EndOfWord finds the end of this word and not of the next.
    const int extra = completion.length() - m_completer->completionPrefix().length();
    cursor.movePosition(QTextCursor::Left);
    cursor.movePosition(QTextCursor::EndOfWord);
    cursor.insertText(completion.right(extra));
    setTextCursor(cursor);
}

void StringPatternTextEdit::keepDocumentNonEmpty()
{
    // Setting the text raises contentsChanged again; the nested call finds the wildcard and stops.
    if (m_wildcardConfig.isAlwaysShowNonEmpty() && document()->isEmpty())
        document()->setPlainText(QString(m_wildcardConfig.getMatchZeroOrMoreChars()));
}
