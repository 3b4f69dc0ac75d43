#include "SingleLineTextEdit.h"

#include "CompleterPopup.h"
#include "StringPatternHighlighter.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMimeData>
#include <QStringListModel>
#include <QTextBlock>

SingleLineTextEdit::SingleLineTextEdit(const WildcardConfig& config, QWidget* parent)
    : QTextEdit(parent)
    , MsgLoggingProducer(&config)
    , m_highlighter(new StringPatternHighlighter(document()))
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::NoWrap);
    setAcceptRichText(false);
    setAutoFormatting(QTextEdit::AutoNone);
    setTabChangesFocus(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    setMaximumHeight(minimumSizeHint().height());
    if (config.isAlwaysShowNonEmpty())
        setPlaceholderText(QString(config.getMatchZeroOrMoreChars()));
    connect(this, &QTextEdit::cursorPositionChanged, this, &SingleLineTextEdit::cursorMoved);
}

SingleLineTextEdit::~SingleLineTextEdit() = default;

void SingleLineTextEdit::setText(const QString& text)
{
    m_settingText = true;
    document()->setPlainText(text);
    m_settingText = false;
}

void SingleLineTextEdit::setCompletionStrings(const QStringList& completions)
{
    if (completions.isEmpty()) {
        if (m_completer) {
            m_completer->disconnect(this);
            m_completer->deleteLater();
            m_completer = nullptr;
        }
        return;
    }
    if (!m_completer) {
        m_completer = new QCompleter(this);
        m_completer->setWidget(this);
        m_completer->setCompletionMode(QCompleter::PopupCompletion);
        m_completer->setWrapAround(false);
        connect(m_completer, qOverload<const QString&>(&QCompleter::activated), this,
            &SingleLineTextEdit::insertCompletion);
    }
    const Qt::CaseSensitivity sensitivity = m_matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    CompleterPopup::setStrings(m_completer, CompleterPopup::sorted(completions, sensitivity), sensitivity);
}

void SingleLineTextEdit::setMatchCase(bool matchCase)
{
    m_matchCase = matchCase;
    if (!m_completer)
        return;
    if (const auto* model = qobject_cast<QStringListModel*>(m_completer->model()))
        setCompletionStrings(model->stringList());
}

void SingleLineTextEdit::hidePopup()
{
    if (m_completer)
        m_completer->popup()->hide();
}

QTextCursor SingleLineTextEdit::getPartSelection() const
{
    QTextCursor cursor = textCursor();
    const QTextBlock block = cursor.block();
    const QString text = block.text();
    const int position = cursor.positionInBlock();
    int start = 0;
    if (position > 0) {
        const int separator = text.lastIndexOf(m_separator, position - 1);
        start = separator < 0 ? 0 : separator + m_separator.size();
    }
    int end = text.indexOf(m_separator, position);
    if (end < 0)
        end = text.size();
    cursor.setPosition(block.position() + start);
    cursor.setPosition(block.position() + end, QTextCursor::KeepAnchor);
    return cursor;
}

QString SingleLineTextEdit::getTextUnderCursor() const
{
    return getPartSelection().selectedText();
}

void SingleLineTextEdit::displayCompleter()
{
    if (!m_completer)
        return;
    const QString part = getTextUnderCursor();
    MSG_DEBUG(this) << "part under cursor: " << part;
    CompleterPopup::open(m_completer, part, cursorRect());
}

bool SingleLineTextEdit::isKeyFromCompleter(QKeyEvent* event)
{
    return CompleterPopup::takesKey(m_completer, event);
}

void SingleLineTextEdit::keyPressEvent(QKeyEvent* event)
{
    if (isKeyFromCompleter(event))
        return;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // One line only: Return finishes the input like in a line edit.
        event->accept();
        const bool moved = focusNextPrevChild(true);
        MSG_DEBUG(this) << "focusNextPrevChild() returned " << moved;
        return;
    }
    QTextEdit::keyPressEvent(event);
    displayCompleter();
}

void SingleLineTextEdit::focusInEvent(QFocusEvent* event)
{
    MSG_DEBUG(this) << "SingleLineTextEdit::focusInEvent() " << static_cast<const void*>(this);
    if (m_completer) {
        m_completer->setWidget(this);
        displayCompleter();
    }
    QTextEdit::focusInEvent(event);
}

void SingleLineTextEdit::focusOutEvent(QFocusEvent* event)
{
    MSG_DEBUG(this) << "SingleLineTextEdit::focusOutEvent() " << static_cast<const void*>(this);
    // The completer's own popup taking the focus is no end of editing.
    if (event->reason() != Qt::PopupFocusReason) {
        emit lostFocus();
        hidePopup();
    }
    QTextEdit::focusOutEvent(event);
}

void SingleLineTextEdit::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) {
        setMaximumHeight(minimumSizeHint().height());
        updateGeometry();
    }
    QTextEdit::changeEvent(event);
}

QSize SingleLineTextEdit::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int margin = int(document()->documentMargin());
    const int frame = frameWidth();
    return QSize(2 * margin + frame + 17 * metrics.horizontalAdvance(QLatin1Char('x')),
        frame + qMax(metrics.height(), 14) + 2 * margin);
}

QSize SingleLineTextEdit::viewportSizeHint() const
{
    return sizeHint();
}

QSize SingleLineTextEdit::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    const int margin = int(document()->documentMargin());
    const int frame = frameWidth();
    return QSize(
        2 * margin + metrics.maxWidth() + frame, frame + metrics.height() + qMax(2 * margin, metrics.leading()));
}

bool SingleLineTextEdit::canInsertFromMimeData(const QMimeData* source) const
{
    return source->hasText();
}

void SingleLineTextEdit::insertFromMimeData(const QMimeData* source)
{
    if (!source->hasText())
        return;
    QString text = source->text();
    // Every kind of line end counts as one separator: the text must stay on one line.
    text.replace(QStringLiteral("\r\n"), m_separator);
    text.replace(QLatin1Char('\r'), m_separator);
    text.replace(QLatin1Char('\n'), m_separator);
    insertPlainText(text);
}

void SingleLineTextEdit::insertCompletion(const QString& completion)
{
    if (!m_completer || m_completer->widget() != this)
        return;
    QTextCursor cursor = getPartSelection();
    cursor.insertText(completion + m_separator);
    setTextCursor(cursor);
}

void SingleLineTextEdit::cursorMoved()
{
    if (!m_settingText)
        displayCompleter();
}
