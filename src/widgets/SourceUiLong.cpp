/*
 * Turns clicks on the panel and calls from the screen into a source mode, a time range and a
 * system selection, and emits `changed` when the selection moves. User and program mode switches
 * meet in setNewMode, which updates the base's mode before it shows or hides the history widgets.
 * Query progress takes a separate path: displaySourceState sets the widgets and stamps or clears
 * the query start, and the state timer's tick turns that stamp into the time spent. The form has
 * to be set up before the other methods can run, because they reach into its widgets.
 */
#include "SourceUiLong.h"

#include "AlarmScreenConfiguration.h"
#include "EwoActions.h"
#include "QueryStateDisplay.h"
#include "SystemSelectionTable.h"
#include "TimeRangeEditor.h"

#include "ui_SourceUiLong.h"

#include <QStyle>

SourceUiLong::SourceUiLong(const AlarmScreenConfiguration& configuration, QWidget* parent)
    : SourceUi(configuration, parent)
    , ActionAccessUser(new ActionAccess())
    , m_historyMode(
          configuration.getProxyModelConfig().getAlarmModelConfiguration().getSourceConfiguration().getArchiveSource())
    , m_ui(new Ui::SourceUiLong)
    , m_systemSelection(nullptr)
    , m_timeRangeEditor(new TimeRangeEditor(m_timeRange, this))
{
    m_ui->setupUi(this);
    m_ui->buttonAbortQuery->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
    m_ui->buttonApply->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    registerActionControl(EwoActions::SourceControl, this);
    registerActionControl(EwoActions::SwitchSourceMode, m_ui->comboBoxSourceMode);

    // `activated` fires only for a choice made by the user. prepareArchiveMode and
    // prepareOnlineMode move the index from code, which does not reach this slot, so they call
    // setNewMode themselves.
    connect(m_ui->comboBoxSourceMode, QOverload<int>::of(&QComboBox::activated), this,
        &SourceUiLong::sourceModeIndexActivated);

    m_ui->progressBarQuery->hide();
    m_ui->buttonAbortQuery->hide();
    // Called directly because setNewMode returns early for the mode that is already set and would
    // leave the history widgets as the form made them.
    setWidgetVisibilityForMode(m_sourceMode);
    m_ui->labelFilterModified->hide();

    connect(m_ui->buttonApply, &QToolButton::clicked, this, &SourceUi::apply);
    connect(m_ui->buttonAbortQuery, &QToolButton::clicked, this, &SourceUi::abortQuery);

    m_systemSelection = new SystemSelectionTable(this, this);
    connect(m_systemSelection, &SystemSelectionTable::selectionChanged, this, &SourceUiLong::systemSelectionChanged);
    // The slot is called by hand to fill the button text, since the connection reports only later
    // changes of the selection.
    systemSelectionChanged(m_systemSelection->getSelectedSystems().size(), m_systemSelection->getTotalSystemCount());

    connect(m_ui->buttonSystems, &QToolButton::clicked, this, &SourceUiLong::sourceButtonClicked);
    connect(m_ui->buttonTimeRange, &QToolButton::clicked, this, &SourceUiLong::sourceButtonClicked);
    connect(m_timeRangeEditor, &TimeRangeEditor::changed, this, &SourceUiLong::timeRangeChanged);

    displayTimeRange();
    emit changed();

    connect(&m_stateTimer, &QTimer::timeout, this, &SourceUiLong::stateTimerTick);
    m_stateTimer.start(1000);
}

SourceUiLong::~SourceUiLong()
{
    // The form object is no QObject, so Qt does not delete it with the panel; the widgets it
    // created are children and go with their parent.
    delete m_ui;
}

void SourceUiLong::setTimeSpec(Qt::TimeSpec spec)
{
    SourceUi::setTimeSpec(spec);
    m_timeRangeEditor->setTimeSpec(spec);
}

void SourceUiLong::addToFilter(const SourceAndFilter& filter) const
{
    SourceUi::addToFilter(filter);
    // The systems are written in live mode too, although the history widgets are hidden then.
    filter.setSystems(m_systemSelection->getSelectedSystems());
}

void SourceUiLong::compareWithFilter(const SourceAndFilter& filter, bool applied)
{
    // A filter that is not applied only unfreezes the panel's range; the mode and the button texts
    // stay as they are.
    if (!applied) {
        m_timeRange.setRangeFrozen(false);
        return;
    }
    // The range is taken over only from a history filter. The selector is not moved and `changed`
    // is not emitted, so a comparison does not look like an edit by the user.
    if (filter.getSourceMode() == m_historyMode) {
        m_timeRange = filter.getTimeRange();
        displayTimeRange();
    }
}

QString SourceUiLong::prepareArchiveMode(const QDateTime& start, const QDateTime& end, const QStringList& systems)
{
    // Systems come first because only this step can fail: an early return leaves mode and range
    // untouched. An empty list skips the step and is no error.
    if (!systems.isEmpty()) {
        const QString error = m_systemSelection->setSelectedSystems(systems);
        if (!error.isEmpty())
            return error;
    }
    m_ui->comboBoxSourceMode->setCurrentIndex(1);
    // The range must be in place before setNewMode emits `changed`, or listeners would read the
    // old one. setNewMode does nothing when the panel is already in history mode, so the button
    // text is refreshed here as well.
    SourceUi::prepareArchiveMode(start, end, systems);
    displayTimeRange();
    setNewMode(m_historyMode);
    return QString();
}

void SourceUiLong::prepareOnlineMode()
{
    m_ui->comboBoxSourceMode->setCurrentIndex(0);
    setNewMode(Constants::Online);
}

void SourceUiLong::displayFilterModified(bool equal)
{
    if (mayApplySettings())
        m_ui->labelFilterModified->setVisible(!equal);
}

void SourceUiLong::displaySourceState(Constants::SourceState state)
{
    if (state == m_sourceState)
        return;

    QWidget* const queryLabels[] = { m_ui->labelQueryState, m_ui->labelTimeSpent, m_ui->labelQueryCounts };
    switch (state) {
    case Constants::Query:
    case Constants::QueryResult:
        m_ui->buttonAbortQuery->show();
        m_ui->progressBarQuery->show();
        for (QWidget* label : queryLabels)
            label->show();
        break;
    // An ended query loses its Abort button and progress bar but keeps the labels, so the outcome,
    // the time and the counts can still be read.
    case Constants::QueryFinished:
    case Constants::QueryFailed:
    case Constants::QueryAborted:
        m_ui->buttonAbortQuery->hide();
        m_ui->progressBarQuery->hide();
        for (QWidget* label : queryLabels)
            label->show();
        break;
    case Constants::Invalid:
    case Constants::Idle:
    case Constants::Prepare:
    case Constants::Connect:
    case Constants::Connected:
        m_ui->buttonAbortQuery->hide();
        m_ui->progressBarQuery->hide();
        for (QWidget* label : queryLabels)
            label->hide();
        break;
    default:
        break;
    }

    m_sourceState = state;
    // The start is stamped once and survives the step from Query to QueryResult. With Query at
    // 10:00:00 and QueryResult at 10:00:05, a tick at 10:00:12 counts 12 seconds, not 7. Other
    // states clear the stamp, which stops the ticks from updating the time.
    if (state == Constants::Query || state == Constants::QueryResult) {
        if (!m_queryStart.isValid())
            m_queryStart = QDateTime::currentDateTimeUtc();
    } else {
        m_queryStart = QDateTime();
    }

    m_ui->labelQueryState->setText(Constants::getSourceStateVisibleName(state));
    const QColor color = findStateColor(state);
    if (!color.isValid()) {
        m_ui->labelQueryState->setAutoFillBackground(false);
        return;
    }
    QPalette palette = m_ui->labelQueryState->palette();
    palette.setColor(backgroundRole(), color);
    m_ui->labelQueryState->setPalette(palette);
    // A label paints no background of its own by default, so the colour shows only with this flag
    // on; states without a colour turn it off again.
    m_ui->labelQueryState->setAutoFillBackground(true);
}

void SourceUiLong::displaySourceCounts(unsigned int totalRead, unsigned int matching)
{
    // The text names the counts in the reverse order of the parameters: (500, 20) gives "Matching:
    // 20 / Total read: 500".
    m_ui->labelQueryCounts->setText(tr("Matching: %1 / Total read: %2").arg(matching).arg(totalRead));
}

void SourceUiLong::setMayApplySettings(bool may)
{
    SourceUi::setMayApplySettings(may);
    m_ui->buttonApply->setVisible(may);
}

void SourceUiLong::sourceModeIndexActivated(int index)
{
    // The indexes follow the order of the selector's entries; prepareOnlineMode and
    // prepareArchiveMode rely on the same 0 and 1.
    switch (index) {
    case 0:
        setNewMode(Constants::Online);
        break;
    case 1:
        setNewMode(m_historyMode);
        break;
    default:
        MSG_WARNING(this) << "unexpected combo box index for new mode: " << index;
        break;
    }
}

void SourceUiLong::setNewMode(Constants::SourceMode mode)
{
    if (mode == m_sourceMode)
        return;
    // The system table gets the connected systems before `changed` goes out, and only on entering
    // history mode.
    if (mode == m_historyMode)
        m_systemSelection->setInitial(m_connectedSystems);
    m_sourceMode = mode;
    displayTimeRange();
    setWidgetVisibilityForMode(m_sourceMode);
    emit changed();
}

void SourceUiLong::setWidgetVisibilityForMode(Constants::SourceMode mode)
{
    m_ui->sourceContainerHistory->setVisible(mode == m_historyMode);
}

void SourceUiLong::displayTimeRange()
{
    m_ui->buttonTimeRange->setText(m_timeRange.getDescription());
}

void SourceUiLong::timeRangeChanged(TimeRange timeRange)
{
    m_timeRange = timeRange;
    displayTimeRange();
    emit changed();
}

void SourceUiLong::systemSelectionChanged(int nSelected, int nTotal)
{
    m_ui->buttonSystems->setText(tr("Systems %1 / %2").arg(nSelected).arg(nTotal));
    emit changed();
}

void SourceUiLong::sourceButtonClicked()
{
    // sender() is set only while a signal is being delivered; a direct call would end in the
    // critical message.
    QObject* const source = sender();
    if (source == m_ui->buttonSystems)
        m_systemSelection->togglePopup(m_ui->buttonSystems);
    else if (source == m_ui->buttonTimeRange)
        m_timeRangeEditor->togglePopup(m_ui->buttonTimeRange);
    else
        MSG_CRITICAL(this) << tr("click signal from unexpected button");
}

void SourceUiLong::stateTimerTick()
{
    // isVisible is also false while the whole panel is hidden, so the text then waits for the
    // first tick after it is shown again.
    if (!m_queryStart.isValid() || !m_ui->progressBarQuery->isVisible())
        return;
    m_ui->labelTimeSpent->setText(
        QueryStateDisplay::formatTimeSpent(m_queryStart.secsTo(QDateTime::currentDateTimeUtc())));
    m_ui->labelTimeSpent->show();
}
