#pragma once

#include "ActionAccessOwner.h"
#include "AlarmScreenConfiguration.h"
#include "ExportCsvOptions.h"
#include "ExporterCSV.h"
#include "MsgLoggingOwner.h"

#include <QJsonObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class AlarmColorDelegate;
class AlarmsProxyModel;
class MouseEventProcessor;
class QAction;
class QLabel;
class QToolBar;
class QTreeView;
class SourceAndFiltersUi;
class TreeNodesState;

// The alarm screen page of the host, built only from the library's public classes as an alarm-screen EWO that links
// the library builds it: the configuration read from its data point, the proxy of the configured alarm model with
// the user settings of the same data point, the source-and-filter panel the configuration names (built-in or from
// a panel plug-in) driving the proxy, the alarm table painted in the alarm colours with the tree of the grouping
// rules and its expansion state, mouse events handed to the configured CTRL function, and tool bars with CSV
// export, the "System Connections" dialog, the acknowledgement of the selected or of all alarms (also in the
// rows' context menu), grouping and the expand/collapse actions, which follow the named actions of the screen. A
// group of actions that does not fit beside the others goes to the next line, so that every action stays in sight.
// It acknowledges in the place of a panel's script: the rows the proxy collects for acknowledgement go to the
// platform, whose hot links then change the rows.
//
// UI thread only. Owns the proxy, the panel, the table and the helpers (Qt children); the action table is shared
// with the mouse event processor.
class AlarmScreenPage : public QWidget, public MsgLoggingOwner
{
    Q_OBJECT

public:
    explicit AlarmScreenPage(QWidget* parent = nullptr);
    ~AlarmScreenPage() override;

    // Reads the configuration of `configDp` and builds the screen; what fails is in problems(). A screen without a
    // proxy model configuration still shows the reason in its place.
    void start(const QString& configDp);
    // The source mode, the filter state, the counts, and the table's visible rows with each cell's text and colours.
    QJsonObject dump() const;
    QStringList problems() const { return m_problems; }

    // The screen's actions, for the window's menu.
    QList<QAction*> screenActions() const;

private:
    bool readConfiguration(const QString& configDp);
    void buildTable();
    void buildPanel();
    void buildActions();
    // A tool bar for one group of actions, added to the flow of tool bars.
    QToolBar* addToolBar();
    void applyPanelFilter(const SourceAndFilter& filter);
    void setGrouping(bool on);
    void updateGroupingActions();
    void exportCsv();
    void acknowledge(bool selectedOnly);
    void updateAckActions();
    void showRowMenu(const QPoint& position);
    void showSystemConnections();
    void showColumns();
    void showCounts();
    void showMessage(const QString& text);
    void addProblem(const QString& text);

    AlarmScreenConfiguration m_config;
    ActionAccessOwner m_actions;
    ExporterCSV m_exporter;
    ExportCsvOptions m_csvOptions;
    AlarmsProxyModel* m_proxy = nullptr; // child
    QPointer<SourceAndFiltersUi> m_panel; // child
    QWidget* m_tools; // child: the tool bars in a flow, which wraps a group that does not fit to the next line
    QList<QToolBar*> m_toolBars; // children of m_tools
    QTreeView* m_table; // child
    AlarmColorDelegate* m_delegate = nullptr; // child of the table
    TreeNodesState* m_treeState; // child
    MouseEventProcessor* m_mouse = nullptr; // child
    QLabel* m_notice; // child: what the panel cannot do here
    QLabel* m_counts; // child
    QLabel* m_message; // child: the outcome of the last user operation
    QAction* m_exportAction = nullptr;
    QAction* m_connectionsAction = nullptr;
    QAction* m_ackSelectedAction = nullptr;
    QAction* m_ackAllAction = nullptr;
    QAction* m_groupAction = nullptr;
    QAction* m_expandAction = nullptr;
    QAction* m_collapseAction = nullptr;
    QString m_configDp;
    QStringList m_problems;
};
