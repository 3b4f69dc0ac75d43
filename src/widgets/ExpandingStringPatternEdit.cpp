/*
 * Keeps a small inline edit and a popup edit on one text document. A change of the document or
 * focus on the inline edit leads to showPopupIfNotVisible(), which compares the document's height
 * with the edit's and opens or resizes the popup. setFilter() suppresses that reaction through
 * m_ignore. The filter is read from and written to the inline edit only, which is enough once
 * resizeEvent() has joined the documents.
 */
#include "ExpandingStringPatternEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QVBoxLayout>

#include <algorithm>

ExpandingStringPatternEdit::ExpandingStringPatternEdit(
    const WildcardConfig& config, const QString& propName, Constants::ValueSource source, QWidget* parent)
    : WFilter(config, propName, source, parent)
    , m_edit(new StringPatternTextEdit(config, propName, source, this))
    , m_popup(new QWidget(this, Qt::Popup))
    , m_popupEdit(new StringPatternTextEdit(config, propName, source, m_popup))
{
    // No scroll bars in the small edit: text that doesn't fit is shown by the popup.
    m_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_edit);
    auto* popupLayout = new QVBoxLayout(m_popup);
    popupLayout->setContentsMargins(0, 0, 0, 0);
    popupLayout->addWidget(m_popupEdit);

    connect(
        m_edit->document(), &QTextDocument::contentsChanged, this, &ExpandingStringPatternEdit::showPopupIfNotVisible);
    connect(m_edit, &StringPatternTextEdit::gotFocus, this, &ExpandingStringPatternEdit::showPopupIfNotVisible);
    connect(m_edit, &StringPatternTextEdit::lostFocus, this, &ExpandingStringPatternEdit::filterDocChanged);
    connect(m_edit, &QTextEdit::textChanged, this, &WFilter::filterChanged);
}

ExpandingStringPatternEdit::~ExpandingStringPatternEdit() = default;

QSharedPointer<ValueFilter> ExpandingStringPatternEdit::getFilter(bool matchCase)
{
    return m_edit->getFilter(matchCase);
}

bool ExpandingStringPatternEdit::setFilter(const QSharedPointer<ValueFilter>& filter, bool matchCase, QString& error)
{
    if (!isPropertyMatch(filter, error))
        return false;
    // Set before the text goes in, because the document reports its change while
    // m_edit->setFilter() is still running. A refused filter takes the flag back, otherwise the
    // user's next edit would not open the popup.
    m_ignore = true;
    setMatchCase(matchCase);
    const bool shown = m_edit->setFilter(filter, matchCase, error);
    if (!shown)
        m_ignore = false;
    return shown;
}

void ExpandingStringPatternEdit::setMatchCase(bool matchCase)
{
    if (matchCase == m_matchCase)
        return;
    m_matchCase = matchCase;
    m_edit->setCompleterMatchCase(matchCase);
    m_popupEdit->setCompleterMatchCase(matchCase);
}

void ExpandingStringPatternEdit::setCompletionStrings(const QStringList& completions)
{
    const Qt::CaseSensitivity sensitivity = m_matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    QStringList sorted = completions;
    // With case ignored the order is a, B, c; with case respected it is B, a, c.
    std::sort(sorted.begin(), sorted.end(),
        [sensitivity](const QString& a, const QString& b) { return a.compare(b, sensitivity) < 0; });
    m_edit->setCompletionStrings(sorted);
    m_popupEdit->setCompletionStrings(sorted);
}

void ExpandingStringPatternEdit::setMaximumExpandedSize(const QSize& size)
{
    m_popup->setMaximumSize(size);
}

void ExpandingStringPatternEdit::resizeEvent(QResizeEvent* event)
{
    WFilter::resizeEvent(event);
    // True until the first resize that gets here; afterwards both edits show the same document.
    // The popup takes over the inline edit's document and not the reverse, since the constructor
    // connected contentsChanged to that one.
    if (m_popupEdit->document() != m_edit->document()) {
        m_popup->resize(m_edit->size());
        m_popupEdit->resize(m_edit->size());
        m_popupEdit->setDocument(m_edit->document());
    }
}

void ExpandingStringPatternEdit::showPopupIfNotVisible()
{
    QTextDocument* document = m_edit->document();
    const QSizeF size = document->documentLayout()->documentSize();
    MSG_DEBUG(this) << " column " << m_columnId << ": document '" << document->toRawText() << "' size is "
                    << size.width() << " x " << size.height() << ", ignore: " << m_ignore;
    // One suppressed call uses the flag up, so the next change or focus is handled normally.
    if (m_ignore) {
        m_ignore = false;
        return;
    }
    // An edit 24 pixels high keeps a 24 pixel document to itself; at 40 pixels the popup opens
    // with that height, within the maximum size set for it.
    if (m_edit->height() >= size.height())
        return;
    m_popup->resize(m_edit->width(), int(size.height()));
    // An open popup has only been resized above, so it grows with the text. Moving and focusing
    // are for the opening alone, which places it exactly over the inline edit.
    if (!m_popup->isVisible()) {
        m_popup->move(m_edit->mapToGlobal(QPoint(0, 0)));
        m_popup->show();
        m_popupEdit->setFocus(Qt::OtherFocusReason);
    }
}

// Runs when the inline edit reports lost focus; single text changes go out through filterChanged
// instead.
void ExpandingStringPatternEdit::filterDocChanged()
{
    emit filterTextChanged(m_columnId, m_edit->toPlainText());
}
