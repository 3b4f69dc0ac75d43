/*
 * Builds one alarm screen from a configuration data point and keeps its table, filter panel,
 * actions and status line in step with one proxy model. The constructor lays out the widgets that
 * need no configuration; start reads the configuration and then builds table, panel and actions.
 * From then on the proxy's signals refresh the counts, the columns and the panel, while the user's
 * actions change the proxy and then refresh what depends on it. If the configuration cannot be
 * read there is no proxy, which showCounts and dump allow for.
 */
#include "AlarmScreenPage.h"

#include "AlarmColorDelegate.h"
#include "AlarmsModel.h"
#include "AlarmsModelColumn.h"
#include "AlarmsProxyModel.h"
#include "ColorEngine.h"
#include "DialogSystemConnections.h"
#include "EwoActions.h"
#include "FilterStatistics.h"
#include "FlowLayout.h"
#include "GroupingConfiguration.h"
#include "ModelRowSelection.h"
#include "MouseEventProcessor.h"
#include "PropertyId.h"
#include "QuickFilterEditor.h"
#include "ReachableSystems.h"
#include "SimAlerts.h"
#include "SourceAndFiltersUi.h"
#include "SourceAndFiltersUiFactory.h"
#include "SysConnectMonitor.h"
#include "SysOracleArchive.h"
#include "TreeNodesState.h"
#include "UserSettings.h"

#include <QAction>
#include <QGuiApplication>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMenu>
#include <QSet>
#include <QSqlDatabase>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The screen's own operations, beside the library's named actions.
const QString ExportCsvAction = QStringLiteral("exportToCsv");
const QString SystemConnectionsAction = QStringLiteral("systemConnections");
const QString GroupBySystemAction = QStringLiteral("groupBySystem");

// Two nested levels: alarms are grouped by system and, inside a system, by priority. The number of
// rules is also the depth that exportCsv passes on, here 2.
const QByteArray GroupBySystem = R"({"groupHeader": "System / priority", "columnWidth": 160, "groupingRules": [
    {"alarmPropId": "SystemName", "groupingRole": "display", "sortAscending": true},
    {"alarmPropId": "Priority", "groupingRole": "display", "sortAscending": false}]})";

// Fixed names for dump; a mode without its own case comes out as "None".
QString sourceModeName(Constants::SourceMode mode)
{
    switch (mode) {
    case Constants::Online:
        return QStringLiteral("Online");
    case Constants::ArchiveOracle:
        return QStringLiteral("ArchiveOracle");
    case Constants::ArchiveValarch:
        return QStringLiteral("ArchiveValarch");
    default:
        return QStringLiteral("None");
    }
}

} // namespace

// The widgets are made without a parent; adding them to the page's layouts makes the page their
// parent, and so their owner. The proxy, the panel and the actions do not exist until start.
AlarmScreenPage::AlarmScreenPage(QWidget* parent)
    : QWidget(parent)
    , m_config(this)
    , m_exporter(this)
    , m_tools(new QWidget)
    , m_table(new QTreeView)
    , m_treeState(new TreeNodesState(this, this))
    , m_notice(new QLabel)
    , m_counts(new QLabel)
    , m_message(new QLabel)
{
    // Standard error gets the page's Critical messages only; its problems reach it through the panel host. The
    // warnings of normal work, such as the re-filter after the operator let go of a system that another view keeps,
    // stay in the log buffer.
    setLogThreshold(MsgLoggerEnums::Critical);
    m_table->setObjectName(QStringLiteral("alarmTable"));
    m_table->setRootIsDecorated(false);
    // Lets the view take the height of one row for all of them instead of asking for each, so
    // every row has to be equally tall.
    m_table->setUniformRowHeights(true);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setAlternatingRowColors(false);
    m_table->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Qt measures the first 1,000 rows at every layout change: in a flood that is most of the UI thread's time, for
    // widths that only a few screens of rows ever show.
    m_table->header()->setResizeContentsPrecision(100);
    m_table->header()->setStretchLastSection(true);
    // QHeaderView emits sectionClicked, which buildTable turns into sorting, only while its
    // sections are clickable.
    m_table->header()->setSectionsClickable(true);
    m_table->header()->setSortIndicatorShown(false); // the proxy marks the sorted columns in their titles
    m_notice->setObjectName(QStringLiteral("notice"));
    m_notice->setWordWrap(true);
    m_notice->setStyleSheet(QStringLiteral("QLabel { background: #fff3c4; color: black; padding: 4px; }"));
    m_notice->hide();
    m_message->setWordWrap(true);

    auto* footer = new QHBoxLayout;
    footer->setSpacing(16);
    footer->addWidget(m_counts);
    footer->addWidget(m_message, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    // Installs itself as the layout of m_tools; addToolBar later reaches it through
    // m_tools->layout().
    new FlowLayout(m_tools, 0, 12, 2);
    layout->addWidget(m_tools);
    layout->addWidget(m_notice);
    layout->addWidget(m_table, 1);
    layout->addLayout(footer);
}

AlarmScreenPage::~AlarmScreenPage()
{
    SysConnectMonitor::removeConsumer(this);
    // The children that signal into this page go while it is still one.
    if (m_proxy)
        m_proxy->disconnect(m_treeState);
    // The panel and the table work on the proxy, so it goes last. The delegate is a child of the
    // table and goes with it. After a failed start the panel and the proxy are null, which delete
    // accepts.
    delete m_panel;
    delete m_table;
    delete m_proxy;
}

// Meant for one call per page: a second one would build another proxy, panel and set of tool bars
// beside the first. When the configuration cannot be read, the notice shows the collected problems
// and nothing more is built.
void AlarmScreenPage::start(const QString& configDp)
{
    m_configDp = configDp;
    if (!readConfiguration(configDp)) {
        m_notice->setText(QStringLiteral("No alarm screen: %1").arg(m_problems.join(QLatin1Char('\n'))));
        m_notice->show();
        return;
    }
    // The systems a history query may ask for: the project's archive map and the reachable systems.
    SysOracleArchive::init(this);
    // The order matters: the panel is connected to the proxy that buildTable makes, and the
    // actions need both the proxy and the selection model that the table gets with its model.
    buildTable();
    buildPanel();
    buildActions();
    ReachableSystems::follow(m_proxy, this);
    showCounts();
}

// On false the reason is in m_problems, where start takes it from for the notice.
bool AlarmScreenPage::readConfiguration(const QString& configDp)
{
    if (!m_config.fillFromDp(configDp)) {
        addProblem(QStringLiteral("alarm screen configuration %1: %2").arg(configDp, m_config.getError()));
        return false;
    }
    return true;
}

// Settings and colour engine are given to the proxy before the view gets it, so the table's first
// layout already reflects them. The connections that restore the expansion come after setModel on
// purpose: Qt calls slots in the order of their connection, and the view must have handled a
// change first.
void AlarmScreenPage::buildTable()
{
    m_proxy = new AlarmsProxyModel(m_config.getProxyModelConfig(), this);
    // The user's own settings from the configuration's data point; the configuration's as the fallback.
    UserSettings settings(this);
    if (!settings.fillFromDp(m_configDp) || !settings.isValid()) {
        // The configuration's settings step in both when reading fails and when the result is
        // invalid. A problem is recorded only if there is an error text; otherwise the fallback is
        // silent.
        if (!settings.getError().isEmpty())
            addProblem(QStringLiteral("user settings of %1: %2").arg(m_configDp, settings.getError()));
        settings = m_config.getUserSettings();
    }
    // A refusal is recorded as a problem, and building goes on.
    QString error;
    if (!m_proxy->applyUserSettings(settings, error))
        addProblem(QStringLiteral("user settings of %1 refused: %2").arg(m_configDp, error));
    // A missing alarm model does not stop the page either: the table still gets the proxy, and the
    // problem list says why it stays without alarms.
    if (const QSharedPointer<AlarmsModel> model = m_proxy->getAlarmsModel()) {
        model->setColorEngine(ColorEngine::getInstance(this));
    } else {
        addProblem(QStringLiteral("no alarm model: the online alarm source could not be made"));
    }
    m_table->setModel(m_proxy);
    // Made after the project is loaded: the colour engine reads the project's colour databases when first asked.
    m_delegate = new AlarmColorDelegate(this, m_table);
    // A view does not take ownership of its delegate; this one lives as long as the table because
    // the table is its parent.
    m_table->setItemDelegate(m_delegate);
    m_treeState->setTreeView(m_table);
    m_treeState->setGroupingConfig(m_proxy->getGroupingConfiguration());
    // The expansion the user chose comes back after the tree is rebuilt.
    connect(m_proxy, &QAbstractItemModel::modelReset, m_treeState, &TreeNodesState::restoreState);
    connect(m_proxy, &QAbstractItemModel::layoutChanged, m_treeState, &TreeNodesState::restoreState);
    // ... and a new group opens as the recorded state says: every one after "Expand all", one the operator opened
    // before it went. The view has taken the rows in (setModel connected it first).
    connect(m_proxy, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent, int first) {
        // A row without an alarm is a group row. Plain alarm rows leave the expansion alone, so
        // their arrival costs no restore.
        if (m_proxy->isTreeModel() && !m_proxy->getAlarmAtRow(m_proxy->index(first, 0, parent)))
            m_treeState->restoreState();
    });
    // The view's own sorting stays off: it would hand the model a single column, while modifySort
    // can add one to the keys already there.
    connect(m_table->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        // Ctrl adds the column as a further sort key.
        m_proxy->modifySort(column, QGuiApplication::keyboardModifiers() & Qt::ControlModifier);
    });
    // showCounts reads both numbers from the proxy anew, so it does not matter which of these
    // signals comes, how often or in what order.
    connect(m_proxy, &AlarmsProxyModel::statsChanged, this, &AlarmScreenPage::showCounts);
    connect(m_proxy, &AlarmsProxyModel::filteredRowCountChanged, this, &AlarmScreenPage::showCounts);
    connect(m_proxy, &QAbstractItemModel::rowsInserted, this, &AlarmScreenPage::showCounts);
    connect(m_proxy, &QAbstractItemModel::rowsRemoved, this, &AlarmScreenPage::showCounts);
    connect(m_proxy, &QAbstractItemModel::modelReset, this, &AlarmScreenPage::showCounts);
    // Hidden columns are a state of the view and not of the model, so they are set again after a
    // reset or a header change.
    connect(m_proxy, &QAbstractItemModel::modelReset, this, &AlarmScreenPage::showColumns);
    connect(m_proxy, &QAbstractItemModel::headerDataChanged, this, &AlarmScreenPage::showColumns);
    showColumns();
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_table, &QWidget::customContextMenuRequested, this, &AlarmScreenPage::showRowMenu);

    // The processor gets the address of m_actions, which is still empty here: buildActions
    // registers the actions later.
    m_mouse = new MouseEventProcessor(this, &m_actions, this);
    m_mouse->setConfig(m_config.getMouseProcessorConfig());
    m_mouse->connectToTable(m_table);
    const MouseProcessorConfiguration& mouse = m_config.getMouseProcessorConfig();
    // Clicks meant for the EWO or for a CTRL function are only reported on the message line. The
    // EWO setting wins: with both set, the CTRL message is not connected.
    if (mouse.isProcessByEwo()) {
        connect(m_mouse, &MouseEventProcessor::tableMouseEvent, this,
            [this] { showMessage(QStringLiteral("Mouse event on the alarm table (for the EWO)")); });
    } else if (!mouse.getCtrlFunc().isEmpty()) {
        // Capturing the reference by value copies the configuration into the slot, which then no
        // longer depends on m_config. A click on a group row finds no alarm and is ignored.
        connect(m_table, &QTreeView::clicked, this, [this, mouse](const QModelIndex& index) {
            if (m_proxy->getAlarmAtRow(index))
                showMessage(QStringLiteral("Click handed to the CTRL function %1 of %2")
                                .arg(mouse.getCtrlFunc(), mouse.getCtrlLib()));
        });
    }
}

void AlarmScreenPage::buildPanel()
{
    SourceAndFiltersUiFactory factory(this);
    m_panel = factory.create(m_config, this);
    // Having no panel is a problem only if the configuration did not ask for that. In both cases
    // m_panel stays null, and the Oracle notice at the end is skipped too.
    if (!m_panel) {
        if (!m_config.getFilterWidgetConfig().isNoSourceFiltersUi())
            addProblem(QStringLiteral("the source-and-filter panel \"%1\" could not be made")
                           .arg(m_config.getFilterWidgetConfig().getWidgetBuilder()));
        return;
    }
    m_panel->setObjectName(QStringLiteral("sourceAndFilters"));
    // The quick filter line says what it is for while it is empty.
    for (QuickFilterEditor* quick : m_panel->findChildren<QuickFilterEditor*>())
        quick->setPlaceholderText(QStringLiteral("Quick filter: text in any column (Return applies)"));
    // The cast holds because the constructor gives the page a QVBoxLayout. Index 1 is the place
    // right below the tools, so the order becomes tools, panel, notice, table, footer.
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, m_panel);

    connect(m_panel, &SourceAndFiltersUi::applyStructuredFilter, this,
        [this](SourceAndFilter filter, int) { applyPanelFilter(filter); });
    // A field the filter cannot read stops the whole set: the field is marked, the message line says which.
    connect(m_panel, &SourceAndFiltersUi::filterNotApplied, this,
        [this](const QString& reason) { showMessage(QStringLiteral("Filter not applied: %1").arg(reason)); });
    // An edit in the panel applies nothing yet; it is only compared with the filter that is in
    // force.
    connect(m_panel, &SourceAndFiltersUi::structuredFilterChanged, this,
        [this] { m_panel->compareWithFilter(m_proxy->getStructuredFilter(), true); });
    // Unlike the structured filter, the quick filter is passed on at once. The panel is then told
    // what the proxy holds rather than what was sent, so it marks the filter that is really in
    // force.
    connect(m_panel, &SourceAndFiltersUi::quickFilterChanged, this, [this](QuickCellFilter filter) {
        m_proxy->setQuickFilter(filter);
        m_panel->setAppliedQuickFilter(m_proxy->getQuickFilter());
        showCounts();
    });
    connect(m_panel, &SourceAndFiltersUi::abortQuery, m_proxy, &AlarmsProxyModel::abortSourceQuery);
    connect(m_proxy, &AlarmsProxyModel::sourceStateChanged, m_panel, &SourceAndFiltersUi::displaySourceState);
    // The message line follows a history query to its end, in the words of the panel's state label.
    connect(m_proxy, &AlarmsProxyModel::sourceStateChanged, this, [this](Constants::SourceState state) {
        // A range test that relies on the order of the enum: a state inserted between
        // QueryFinished and QueryAborted would be reported here as well.
        if (state >= Constants::QueryFinished && state <= Constants::QueryAborted)
            showMessage(Constants::getSourceStateVisibleName(state));
    });
    connect(m_proxy, &AlarmsProxyModel::sourceCountsChanged, m_panel, &SourceAndFiltersUi::displaySourceCounts);
    connect(m_proxy, &AlarmsProxyModel::connectedSystemsChanged, m_panel,
        [this] { m_panel->connectedSystemsChanged(m_proxy->getConnectedSystems()); });
    // Whatever the proxy signalled before these connections were made did not reach the panel, so
    // it gets the systems and the filter once by hand.
    m_panel->connectedSystemsChanged(m_proxy->getConnectedSystems());
    m_panel->compareWithFilter(m_proxy->getStructuredFilter(), true);

    const AlarmSourceConfiguration& source
        = m_config.getProxyModelConfig().getAlarmModelConfiguration().getSourceConfiguration();
    // Asks Qt for the driver alone and tries no connection. The notice is information: nothing is
    // disabled by it, and live alarms are not affected.
    if (source.getArchiveSource() == Constants::ArchiveOracle
        && !QSqlDatabase::isDriverAvailable(QStringLiteral("QOCI"))) {
        m_notice->setText(
            QStringLiteral("No Oracle archive is configured here: History reads the Oracle alarm archive, "
                           "and this machine has no Oracle server and no Qt driver \"QOCI\". "
                           "History queries of this screen fail."));
        m_notice->show();
    }
}

void AlarmScreenPage::applyPanelFilter(const SourceAndFilter& filter)
{
    // Read before the filter is applied, because applying it may switch between live and history.
    // Problems take precedence; otherwise a changed mode is announced, for example Online before
    // and ArchiveOracle after gives "History query started". With the mode unchanged, only an old
    // refusal is cleared and any other message stays, so a second history query in the same mode
    // is not announced here.
    const Constants::SourceMode before = m_proxy->getSourceMode();
    const QStringList problems = m_proxy->applyFilters(filter, false);
    if (!problems.isEmpty()) {
        showMessage(QStringLiteral("Filter not applied: %1").arg(problems.join(QStringLiteral("; "))));
    } else if (m_proxy->getSourceMode() != before) {
        showMessage(m_proxy->getSourceMode() == Constants::Online ? QStringLiteral("Live alarms")
                                                                  : QStringLiteral("History query started"));
    } else if (m_message->text().startsWith(QLatin1String("Filter not applied"))) {
        showMessage(QString()); // it is applied now
    }
    // Runs after a refusal too, so the panel is compared with what the proxy holds and not with
    // what was asked for. Columns and acknowledgement follow because both may depend on the source
    // mode.
    m_panel->compareWithFilter(m_proxy->getStructuredFilter(), true);
    m_panel->connectedSystemsChanged(m_proxy->getConnectedSystems());
    showColumns();
    showCounts();
    updateAckActions();
}

void AlarmScreenPage::buildActions()
{
    QToolBar* tools = addToolBar();
    m_exportAction = tools->addAction(QIcon(QStringLiteral(":vrel/icons/exportToCsv.png")),
        QStringLiteral("Export to CSV…"), this, &AlarmScreenPage::exportCsv);
    m_connectionsAction
        = tools->addAction(QStringLiteral("System connections…"), this, &AlarmScreenPage::showSystemConnections);
    tools = addToolBar();
    m_ackSelectedAction = tools->addAction(QIcon(QStringLiteral(":vrel/icons/check.png")),
        QStringLiteral("Acknowledge selected"), this, [this] { acknowledge(true); });
    m_ackAllAction = tools->addAction(QIcon(QStringLiteral(":vrel/icons/ok.png")), QStringLiteral("Acknowledge all"),
        this, [this] { acknowledge(false); });
    // This is the selection model that setModel created in buildTable. Setting a model on the
    // table again would bring a new one, and this connection would have to be made anew.
    connect(
        m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, &AlarmScreenPage::updateAckActions);
    tools = addToolBar();
    m_groupAction = tools->addAction(QStringLiteral("Group by system and priority"));
    m_groupAction->setCheckable(true);
    // Set before toggled is connected: otherwise a screen that starts grouped would run
    // setGrouping here and replace its configured grouping with GroupBySystem.
    m_groupAction->setChecked(m_proxy->isTreeModel());
    connect(m_groupAction, &QAction::toggled, this, &AlarmScreenPage::setGrouping);
    // Both are told: the tree state records the choice so that restoreState can repeat it after a
    // rebuild, and the view opens the rows it has now.
    m_expandAction = tools->addAction(QStringLiteral("Expand all"), this, [this] {
        m_treeState->expandAll();
        m_table->expandAll();
    });
    m_collapseAction = tools->addAction(QStringLiteral("Collapse all"), this, [this] {
        m_treeState->collapseAll();
        m_table->collapseAll();
    });

    m_actions.registerActionControl(ExportCsvAction, m_exportAction);
    m_actions.registerActionControl(SystemConnectionsAction, m_connectionsAction);
    m_actions.registerActionControl(EwoActions::AckSelected, m_ackSelectedAction);
    m_actions.registerActionControl(EwoActions::AckAll, m_ackAllAction);
    m_actions.registerActionControl(GroupBySystemAction, m_groupAction);
    m_actions.registerActionControl(EwoActions::ExpandAllNodes, m_expandAction);
    m_actions.registerActionControl(EwoActions::CollapseAllNodes, m_collapseAction);
    // No signal has come yet, so the first states are set by hand, once the actions are registered
    // under their names.
    updateGroupingActions();
    updateAckActions();
}

// Each bar is also kept in m_toolBars, in the order of creation; screenActions and dump walk that
// list, so a bar made without this method would be missing from both.
QToolBar* AlarmScreenPage::addToolBar()
{
    auto* bar = new QToolBar(m_tools);
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setIconSize(QSize(16, 16)); // the icons' own size: a larger one only widens the buttons
    m_tools->layout()->addWidget(bar);
    m_toolBars.append(bar);
    return bar;
}

// Gives the actions bar by bar in the order they were added; the list is empty as long as
// buildActions has not run.
QList<QAction*> AlarmScreenPage::screenActions() const
{
    QList<QAction*> actions;
    for (const QToolBar* bar : m_toolBars)
        actions += bar->actions();
    return actions;
}

// Collects the settings in force, replaces only the grouping in them and hands the whole back, so
// the other collected settings return unchanged. When switched off, parse is skipped and the
// grouping goes in as constructed, which stands for no grouping.
void AlarmScreenPage::setGrouping(bool on)
{
    UserSettings settings(this);
    m_proxy->collectUserSettings(settings);
    GroupingConfiguration grouping(this, QString());
    if (on && !grouping.parse({ QStringLiteral("<grouping>") }, QJsonDocument::fromJson(GroupBySystem).object())) {
        showMessage(QStringLiteral("Grouping refused: %1").arg(grouping.getError()));
        return;
    }
    settings.setGroupingConfiguration(grouping);
    QString error;
    if (!m_proxy->applyUserSettings(settings, error)) {
        showMessage(QStringLiteral("Grouping refused: %1").arg(error));
        return;
    }
    // Reached only once the proxy has accepted the settings. The tree state needs the new grouping
    // before restoreState works with it, so these lines keep their order.
    m_treeState->setGroupingConfig(m_proxy->getGroupingConfiguration());
    // Branch handles before the top rows are of use only when those rows are groups.
    m_table->setRootIsDecorated(m_proxy->isTreeModel());
    m_treeState->restoreState();
    showColumns();
    updateGroupingActions();
    showCounts();
}

void AlarmScreenPage::updateGroupingActions()
{
    const bool tree = m_proxy->isTreeModel();
    m_actions.setActionPossibility(EwoActions::ExpandAllNodes, tree);
    m_actions.setActionPossibility(EwoActions::CollapseAllNodes, tree);
}

void AlarmScreenPage::exportCsv()
{
    const bool grouped = m_proxy->isTreeModel();
    // False ends the export without a message. The separator chosen here is stored in the exporter
    // and so becomes the starting value of the next export.
    if (!m_csvOptions.getOptions(m_exporter.getSeparatorCSV(), grouped))
        return;
    m_exporter.setSeparatorCSV(m_csvOptions.getSeparator());
    // One level for each grouping rule: 2 with GroupBySystem, 0 for a flat table.
    const int depth = grouped ? m_proxy->getGroupingConfiguration().getRules().size() : 0;
    if (!m_exporter.exportToCsv(m_table, depth, QString(), m_csvOptions.isAllRows(), m_csvOptions.isHeaders(),
            m_csvOptions.isGrouping(), QStringList())) {
        showMessage(QStringLiteral("CSV export failed: %1").arg(m_exporter.getError()));
    }
}

// Works on live alarms only. The proxy supplies the candidate rows; each one still to be
// acknowledged is passed to SimAlerts on its own, so a failure does not stop the rest, and the
// message line sums up the result.
void AlarmScreenPage::acknowledge(bool selectedOnly)
{
    if (m_proxy->getSourceMode() != Constants::Online) {
        showMessage(QStringLiteral("History shows records, which are not acknowledged: switch to live alarms"));
        return;
    }
    // An empty selection stands for every row: never let "selected" with nothing selected become "all".
    ModelRowSelection selection;
    if (selectedOnly) {
        // selectedRows gives one index for a row, not one for each of its cells.
        const QModelIndexList selected = m_table->selectionModel()->selectedRows();
        if (selected.isEmpty()) {
            showMessage(QStringLiteral("No alarm selected: nothing acknowledged"));
            return;
        }
        selection.init(selected);
    }
    const QList<QVariant> rows = m_proxy->getForAcknowledgement(
        selectedOnly ? AlarmsProxyModel::SingleAlarms : AlarmsProxyModel::AllAlarms, &selection);

    // The platform acknowledges an alert with its partner row: the partner of a row done here is done too.
    const auto key = [](const QString& alert, const QDateTime& time, int count) {
        // An alert is identified by all three parts: element, time in milliseconds and count, the
        // count telling apart alerts of one element in the same millisecond. Element "A" at 5000
        // ms with count 1 gives "A;5000;1".
        return QStringLiteral("%1;%2;%3").arg(alert).arg(time.toMSecsSinceEpoch()).arg(count);
    };
    QSet<QString> done;
    QStringList failures;
    int acknowledged = 0;
    SimAlerts& alerts = SimAlerts::instance();
    alerts.beginChange(); // one hot link for the whole batch
    // The loop leaves a row with continue and not with return, so that endChange is reached and
    // closes what beginChange opened.
    for (const QVariant& value : rows) {
        const QVariantMap row = value.toMap();
        if (!row.value(PropertyId::ThisToAck).toBool())
            continue;
        const QString alert = row.value(PropertyId::FullAlarmDpe).toString();
        const QDateTime time = row.value(PropertyId::AlarmTime).toDateTime();
        const int count = row.value(PropertyId::Index).toInt();
        // Skipped without being counted: if a row and its partner are both in the list, the
        // message says "1 alarm acknowledged".
        if (done.contains(key(alert, time, count)))
            continue;
        QString error;
        if (!alerts.acknowledge(alert, time, count, &error)) {
            // A failed row is not entered in done, and neither is its partner, so a partner
            // further down the list is still tried on its own.
            failures.append(QStringLiteral("%1 of %2: %3").arg(alert, time.toString(Qt::ISODateWithMs), error));
            continue;
        }
        ++acknowledged;
        done.insert(key(alert, time, count));
        const QDateTime partnerTime = row.value(PropertyId::PartnerTime).toDateTime();
        // The partner has the same element and differs in time and count. An invalid time means
        // that the row names no partner.
        if (partnerTime.isValid())
            done.insert(key(alert, partnerTime, row.value(PropertyId::PartnerTimeIdx).toInt()));
    }
    alerts.endChange();

    QString text = acknowledged == 1 ? QStringLiteral("1 alarm acknowledged")
                                     : QStringLiteral("%1 alarms acknowledged").arg(acknowledged);
    // Only when nothing was done and nothing failed does the text say that no acknowledgement was
    // needed. Two done and one failed gives "2 alarms acknowledged; not acknowledged: ..." with
    // the reason; a lone failure starts with "0 alarms acknowledged".
    if (acknowledged == 0 && failures.isEmpty())
        text = selectedOnly ? QStringLiteral("The selected alarms need no acknowledgement")
                            : QStringLiteral("No alarm needs an acknowledgement");
    if (!failures.isEmpty()) {
        // The page's log threshold keeps this warning off standard error; the operator reads the
        // same list on the message line.
        MSG_WARNING(this) << "acknowledgement failed: " << failures.join(QStringLiteral("; "));
        text += QStringLiteral("; not acknowledged: %1").arg(failures.join(QStringLiteral("; ")));
    }
    showMessage(text);
}

void AlarmScreenPage::updateAckActions()
{
    // The panel is built before the actions, so a filter applied in between would arrive here
    // without them.
    if (!m_ackSelectedAction)
        return;
    const bool live = m_proxy->getSourceMode() == Constants::Online;
    // "Acknowledge all" depends on the mode alone: whether any alarm needs it is found out by
    // acknowledge, which then says so.
    m_actions.setActionPossibility(EwoActions::AckSelected, live && m_table->selectionModel()->hasSelection());
    m_actions.setActionPossibility(EwoActions::AckAll, live);
}

void AlarmScreenPage::showRowMenu(const QPoint& position)
{
    // A group row has the tree's own menu (expand, collapse).
    const QModelIndex index = m_table->indexAt(position);
    // A click below the last row gives an invalid index and still opens the menu, since
    // "Acknowledge all" needs no row.
    if (index.isValid() && !m_proxy->getAlarmAtRow(index))
        return;
    auto* menu = new QMenu(m_table);
    menu->setObjectName(QStringLiteral("rowMenu"));
    // popup returns at once, so the menu cannot live on the stack and deletes itself when closed.
    // Its actions belong to the tool bars and survive it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(m_ackSelectedAction);
    menu->addAction(m_ackAllAction);
    // For a scroll area the requested position is relative to the viewport and not to the whole
    // widget, so the viewport has to map it; indexAt expects the same coordinates.
    menu->popup(m_table->viewport()->mapToGlobal(position));
}

void AlarmScreenPage::showSystemConnections()
{
    auto* dialog = new DialogSystemConnections(m_proxy, this);
    dialog->show();
}

void AlarmScreenPage::showColumns()
{
    // Visibility may depend on the source mode; the group column of a tree always shows.
    const QVector<QSharedPointer<AlarmsModelColumn>> columns = m_proxy->getColumnsDefinition(true);
    const int first = m_proxy->isTreeModel() ? 1 : 0;
    for (int column = 0; column < m_proxy->columnCount(); ++column) {
        // The tests guard one another from left to right: the definition is dereferenced only when
        // the index is in range and the pointer is set. A column without a definition is shown. In
        // a tree first is 1, so column 0 stays visible whatever its definition says.
        const bool visible = column < first || column >= columns.size() || !columns.at(column)
            || m_proxy->isColumnVisible(*columns.at(column));
        m_table->setColumnHidden(column, !visible);
    }
}

void AlarmScreenPage::showCounts()
{
    if (!m_proxy)
        return;
    m_counts->setText(
        QStringLiteral("%1 of %2 alarms shown").arg(m_proxy->getAlarmsCount()).arg(m_proxy->getTotalAlarmsCount()));
}

void AlarmScreenPage::showMessage(const QString& text)
{
    m_message->setText(text);
}

// Only collects. The notice shows the list just when start finds no readable configuration.
void AlarmScreenPage::addProblem(const QString& text)
{
    m_problems.append(text);
}

// Describes as JSON what the page shows at this moment: texts, counts, the rows in the viewport
// and where rows and buttons are in the window. Without a proxy the result ends after its first
// four entries.
QJsonObject AlarmScreenPage::dump() const
{
    QJsonObject page;
    page.insert(QStringLiteral("configDp"), m_configDp);
    page.insert(QStringLiteral("panel"), m_panel ? QString::fromLatin1(m_panel->metaObject()->className()) : QString());
    // isVisible is also false while the page itself is not shown; the notice is then reported as
    // empty although its text is set.
    page.insert(QStringLiteral("notice"), m_notice->isVisible() ? m_notice->text() : QString());
    page.insert(QStringLiteral("message"), m_message->text());
    if (!m_proxy)
        return page;
    page.insert(QStringLiteral("sourceMode"), sourceModeName(m_proxy->getSourceMode()));
    page.insert(QStringLiteral("grouped"), m_proxy->isTreeModel());
    page.insert(QStringLiteral("connectedSystems"), QJsonArray::fromStringList(m_proxy->getConnectedSystems()));
    page.insert(QStringLiteral("quickFilter"), m_proxy->getQuickFilter().getString());
    page.insert(QStringLiteral("alarmsShown"), m_proxy->getAlarmsCount());
    page.insert(QStringLiteral("alarmsTotal"), m_proxy->getTotalAlarmsCount());
    QJsonArray titles;
    for (int column = 0; column < m_proxy->columnCount(); ++column)
        titles.append(m_proxy->headerData(column, Qt::Horizontal).toString());
    page.insert(QStringLiteral("columns"), titles);

    // The rows the table shows now, top to bottom.
    QJsonArray rows;
    const int height = m_table->viewport()->height();
    // Starts at the row in the top left corner and goes down as the view displays it: indexBelow
    // enters open groups and passes over the rows of closed ones.
    for (QModelIndex index = m_table->indexAt(QPoint(1, 1)); index.isValid(); index = m_table->indexBelow(index)) {
        const QRect rect = m_table->visualRect(index);
        // Stops at the first row that begins below the viewport; one that is cut off at the bottom
        // still counts. With a height of 90 and rows of 20, the tops 0, 20, 40, 60 and 80 are
        // taken and 100 ends the loop.
        if (rect.top() >= height)
            break;
        QJsonArray cells;
        QJsonArray backgrounds;
        QJsonArray foregrounds;
        for (int column = 0; column < m_proxy->columnCount(); ++column) {
            // Hidden columns are included, so that the cells match the titles in "columns" by
            // position.
            const QModelIndex cell = index.sibling(index.row(), column);
            cells.append(cell.data(Qt::DisplayRole).toString());
            // The same lookup the delegate paints with, so a blinking colour is reported in its
            // current phase. An invalid colour becomes an empty string, which means that the
            // palette's colour is used.
            const QColor background = m_delegate->activeColor(cell, Qt::BackgroundRole);
            const QColor foreground = m_delegate->activeColor(cell, Qt::ForegroundRole);
            backgrounds.append(background.isValid() ? background.name() : QString());
            foregrounds.append(foreground.isValid() ? foreground.name() : QString());
        }
        QJsonObject row;
        row.insert(QStringLiteral("cells"), cells);
        // What the model itself answers for the first column, before the colour engine resolves
        // it.
        row.insert(QStringLiteral("backgroundName"), index.sibling(index.row(), 0).data(Qt::BackgroundRole).toString());
        row.insert(QStringLiteral("background"), backgrounds);
        row.insert(QStringLiteral("foreground"), foregrounds);
        // Where the row's first cell shows in the window, for a look at the screenshot.
        const QPoint centre = m_table->viewport()->mapTo(window(), rect.center());
        // Four pixels inside the left edge, while y is the middle of the row, so that the point
        // lies on the row and not on its border.
        row.insert(
            QStringLiteral("x"), m_table->viewport()->mapTo(window(), m_table->visualRect(index).topLeft()).x() + 4);
        row.insert(QStringLiteral("y"), centre.y());
        row.insert(QStringLiteral("group"), !m_proxy->getAlarmAtRow(index));
        rows.append(row);
    }
    page.insert(QStringLiteral("visibleRows"), rows);
    // Where each shown tool button is in the window, for a click from outside.
    QJsonObject tools;
    for (const QToolBar* bar : m_toolBars) {
        for (QAction* action : bar->actions()) {
            const QWidget* button = bar->widgetForAction(action);
            // A button that does not fit on its bar is hidden by Qt and has no place to click, so
            // it is left out.
            if (action->isSeparator() || !button || !button->isVisible())
                continue;
            const QPoint centre = button->mapTo(window(), button->rect().center());
            // The text is the key, so two actions with equal texts would leave one entry; those
            // made in buildActions all differ.
            tools.insert(action->text(),
                QJsonObject { { QStringLiteral("x"), centre.x() }, { QStringLiteral("y"), centre.y() } });
        }
    }
    page.insert(QStringLiteral("toolButtons"), tools);
    QJsonObject actions;
    ActionAccessOwner table = m_actions; // shares the table; reading a state is not const
    // States are written as the numbers of their enum, so a change in its order changes this
    // output.
    for (const QString& name : table.getAllActions())
        actions.insert(name, int(table.getActionState(name)));
    page.insert(QStringLiteral("actions"), actions);
    return page;
}
