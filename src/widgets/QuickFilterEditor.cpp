#include "QuickFilterEditor.h"

#include "QuickFilterOptions.h"
#include "WildcardConfig.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QToolTip>

QuickFilterEditor::QuickFilterEditor(QWidget* parent)
    : QLineEdit(parent)
    , MsgLoggingProducer()
    , m_editedFilter(this)
    , m_appliedFilter(this)
    , m_options(nullptr)
{
    setClearButtonEnabled(true);
    // Clearing with the button finishes editing, so that the emptied filter is handed on. Queued: the button
    // triggers its action before the line edit empties itself, and the old text would be handed on instead.
    for (QAction* action : findChildren<QAction*>())
        connect(action, &QAction::triggered, this, &QLineEdit::editingFinished, Qt::QueuedConnection);

    QAction* setup = addAction(QIcon(QStringLiteral(":vrel/icons/settingsEdit.png")), QLineEdit::LeadingPosition);
    setup->setToolTip(tr("Edit options"));
    connect(setup, &QAction::triggered, this, &QuickFilterEditor::openSetup);

    connect(this, &QLineEdit::textChanged, this, &QuickFilterEditor::newText);
    connect(this, &QLineEdit::editingFinished, this, &QuickFilterEditor::textEditingFinished);

    // Without a parent widget the popup would belong to nobody and never be deleted.
    m_options = new QuickFilterOptions(this, parent != nullptr ? parent : this);
    m_options->setFrameShape(QFrame::Box);
    m_options->setFrameShadow(QFrame::Raised);
    m_options->setFilterOptions(m_editedFilter);
    connect(m_options, &QuickFilterOptions::matchCaseChanged, this, &QuickFilterEditor::matchCaseChanged);
    connect(m_options, &QuickFilterOptions::matchFullColumnChanged, this, &QuickFilterEditor::matchFullColumnChanged);
    connect(m_options, &QuickFilterOptions::modeChanged, this, &QuickFilterEditor::modeChanged);

    setCursorPosition(0);
}

QuickFilterEditor::~QuickFilterEditor() = default;

void QuickFilterEditor::setAppliedFilter(const QuickCellFilter& filter)
{
    m_appliedFilter = filter;
    m_editedFilter = filter;
    // The popup would otherwise go on showing the options of the filter edited before.
    m_options->setFilterOptions(m_editedFilter);
    setText(filter.getString());
    deselect();
    setCursorPosition(text().size());
    compareFilters();
}

void QuickFilterEditor::clear()
{
    QLineEdit::clear();
    validateString(text());
    m_appliedFilter = m_editedFilter;
    compareFilters();
}

void QuickFilterEditor::setWildcardConfig(const WildcardConfig& config)
{
    if (config.isAlwaysShowNonEmpty())
        setPlaceholderText(QString(config.getMatchZeroOrMoreChars()));
    m_editedFilter.setWildCardConfig(config);
    m_appliedFilter.setWildCardConfig(config);
    setLogBuffer(config.getLogBuffer());
}

bool QuickFilterEditor::validateString(const QString& text)
{
    m_editedFilter.setString(text);
    if (m_editedFilter.isValid()) {
        setPalette(QApplication::palette());
        return true;
    }
    QToolTip::showText(mapToGlobal(QPoint(0, 8)), tr("Incorrect pattern: ") + text, this);
    setBackground(m_invalidColor);
    return false;
}

void QuickFilterEditor::compareFilters()
{
    if (!validateString(text()))
        return;
    if (m_editedFilter == m_appliedFilter)
        setPalette(QApplication::palette());
    else
        setBackground(m_notAppliedColor);
}

void QuickFilterEditor::setBackground(const QColor& color)
{
    QPalette background = palette();
    background.setBrush(backgroundRole(), color);
    setPalette(background);
}

void QuickFilterEditor::newText(const QString& text)
{
    if (validateString(text))
        compareFilters();
}

void QuickFilterEditor::textEditingFinished()
{
    if (validateString(text()))
        emit filterModified(m_editedFilter);
}

void QuickFilterEditor::matchCaseChanged(int checkState)
{
    m_editedFilter.setMatchCase(checkState == Qt::Checked);
    compareFilters();
}

void QuickFilterEditor::matchFullColumnChanged(int checkState)
{
    m_editedFilter.setMatchFullColumn(checkState == Qt::Checked);
    compareFilters();
}

void QuickFilterEditor::modeChanged(int mode)
{
    m_editedFilter.setMode(static_cast<QuickCellFilter::Mode>(mode));
    compareFilters();
}

void QuickFilterEditor::openSetup()
{
    if (m_options->isVisible()) {
        m_options->hide();
        return;
    }
    m_options->move(mapToGlobal(rect().bottomLeft()));
    m_options->show();
}
