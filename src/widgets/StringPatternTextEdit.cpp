#include "StringPatternTextEdit.h"

#include "StringPatternHighlighter.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStringListModel>

#include <algorithm>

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
    m_completionStrings = list;
    std::sort(m_completionStrings.begin(), m_completionStrings.end(),
        [sensitivity](const QString& a, const QString& b) { return a.compare(b, sensitivity) < 0; });
    auto* completer = new QCompleter(this);
    completer->setModel(new QStringListModel(list, completer));
    completer->setModelSorting(
        isMatchCase() ? QCompleter::CaseSensitivelySortedModel : QCompleter::CaseInsensitivelySortedModel);
    completer->setCaseSensitivity(sensitivity);
    completer->setWrapAround(false);
    setCompleter(completer);
}

void StringPatternTextEdit::setCompleterMatchCase(bool matchCase)
{
    ValueFilterStringPattern::setMatchCase(matchCase);
    if (!m_completer)
        return;
    const Qt::CaseSensitivity sensitivity = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    QStringList resorted = m_completionStrings;
    std::sort(resorted.begin(), resorted.end(),
        [sensitivity](const QString& a, const QString& b) { return a.compare(b, sensitivity) < 0; });
    setCompletionStrings(resorted);
}

void StringPatternTextEdit::setCompleter(QCompleter* completer)
{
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
    QTextCursor cursor = textCursor();
    cursor.select(QTextCursor::WordUnderCursor);
    return cursor.selectedText();
}

void StringPatternTextEdit::keyPressEvent(QKeyEvent* event)
{
    if (m_completer && m_completer->popup()->isVisible()) {
        switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            event->ignore();
            return;
        default:
            break;
        }
    }
    const bool isShortcut = (event->modifiers() & Qt::ControlModifier) && event->key() == Qt::Key_E;
    if (!m_completer || !isShortcut)
        QTextEdit::keyPressEvent(event);

    const bool ctrlOrShift = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    if (!m_completer || (ctrlOrShift && event->text().isEmpty()))
        return;

    const bool otherModifier = event->modifiers() != Qt::NoModifier && !ctrlOrShift;
    const QString prefix = textUnderCursor();
    if (!isShortcut
        && (otherModifier || event->text().isEmpty() || prefix.isEmpty()
            || EndOfWord.contains(event->text().right(1)))) {
        m_completer->popup()->hide();
        return;
    }
    if (prefix != m_completer->completionPrefix()) {
        m_completer->setCompletionPrefix(prefix);
        m_completer->popup()->setCurrentIndex(m_completer->completionModel()->index(0, 0));
    }
    QRect rect = cursorRect();
    rect.setWidth(
        m_completer->popup()->sizeHintForColumn(0) + m_completer->popup()->verticalScrollBar()->sizeHint().width());
    m_completer->complete(rect);
}

void StringPatternTextEdit::focusInEvent(QFocusEvent* event)
{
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
    const int extra = completion.length() - m_completer->completionPrefix().length();
    cursor.movePosition(QTextCursor::Left);
    cursor.movePosition(QTextCursor::EndOfWord);
    cursor.insertText(completion.right(extra));
    setTextCursor(cursor);
}

void StringPatternTextEdit::keepDocumentNonEmpty()
{
    if (m_wildcardConfig.isAlwaysShowNonEmpty() && document()->isEmpty())
        document()->setPlainText(QString(m_wildcardConfig.getMatchZeroOrMoreChars()));
}
