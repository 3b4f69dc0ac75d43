/*
 * Puts a single-line edit behind the WFilter interface. The edit's text is the only state:
 * getFilter builds a new filter from it and setFilter writes a filter's text back. Each text
 * change is announced as filterChanged, while the text itself goes out only on loss of focus.
 */
#include "StringPatternEditor.h"

#include "ValueFilterStringPattern.h"

#include <QVBoxLayout>

StringPatternEditor::StringPatternEditor(
    const WildcardConfig& config, const QString& propName, Constants::ValueSource source, QWidget* parent)
    : WFilter(config, propName, source, parent)
    , m_edit(new SingleLineTextEdit(config, this))
{
    m_edit->setObjectName(QStringLiteral("text_%1").arg(propName));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_edit);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    connect(m_edit, &SingleLineTextEdit::lostFocus, this, &StringPatternEditor::filterDocChanged);
    // setFilter replaces the text through the same edit, so showing a filter can raise
    // filterChanged just as typing does.
    connect(m_edit, &QTextEdit::textChanged, this, &WFilter::filterChanged);
}

StringPatternEditor::~StringPatternEditor() = default;

QSharedPointer<ValueFilter> StringPatternEditor::getFilter(bool matchCase)
{
    setMatchCase(matchCase);
    auto filter = QSharedPointer<ValueFilterStringPattern>::create(m_wildcardConfig, m_columnId, m_source, matchCase);
    filter->setFilterText(m_edit->toPlainText());
    // An empty filter is answered with a null pointer, so callers must test the result.
    if (filter->isEmpty())
        return QSharedPointer<ValueFilter>();
    return filter;
}

bool StringPatternEditor::setFilter(const QSharedPointer<ValueFilter>& filter, bool matchCase, QString& error)
{
    // Both checks come before the edit is touched, so a refused filter leaves the text as it was.
    // The failed cast below sets no error text.
    if (!isPropertyMatch(filter, error))
        return false;
    const QSharedPointer<ValueFilterStringPattern> pattern = filter.dynamicCast<ValueFilterStringPattern>();
    if (!pattern)
        return false;
    m_edit->setText(pattern->getFilterText());
    setMatchCase(matchCase);
    return true;
}

void StringPatternEditor::setMatchCase(bool matchCase)
{
    if (m_edit->isMatchCase() != matchCase)
        m_edit->setMatchCase(matchCase);
}

void StringPatternEditor::setCompletionStrings(const QStringList& completions)
{
    m_edit->setCompletionStrings(completions);
}

QSize StringPatternEditor::sizeHint() const
{
    return m_edit->sizeHint();
}

QSize StringPatternEditor::minimumSizeHint() const
{
    return m_edit->minimumSizeHint();
}

void StringPatternEditor::filterDocChanged()
{
    emit filterTextChanged(m_columnId, m_edit->toPlainText());
}
