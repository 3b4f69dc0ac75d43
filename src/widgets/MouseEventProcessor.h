#pragma once

#include "ActionAccessUser.h"
#include "AlarmModelsExport.h"
#include "CCodeExternData.h"
#include "MsgLoggingProducer.h"

#include <QAtomicInt>
#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QTreeView>
#include <QVariantList>
#include <QVariantMap>

class AlarmInstance;
class AlarmsProxyModel;
class MenuDescription;
class MouseProcessorConfiguration;

// Hands the presses, clicks and double clicks on the cells of an alarm table on: each as three mappings (the event,
// the row's alarm, that alarm's CAME/WENT partner), either as the signal tableMouseEvent for the EWO or as the call
// of the configured CTRL function, whose answer may describe a popup menu (MouseEventDoneCb). Rows without an alarm
// report nothing; a right press on the tree column of a grouping node opens the built-in menu "Expand all nodes" /
// "Collapse all nodes" instead, which follows the named actions "expandAllNodes" and "collapseAllNodes".
//
// Each CTRL library is checked in once per process (the record in m_ctrlLibInstances, shared by all processors);
// a failed check-in is tried again at the next event; the records go with the last processor, so that a later one
// checks its library in again.
//
// Threads: UI thread only (the view's signals, the configuration calls, the CTRL answers during the manager's
// dispatch); m_ctrlLibInstances is not locked, m_instanceCount is atomic. The view is not owned (guarded, as the
// group-node menu runs a nested event loop); the action table is shared with the ActionAccessUser given to the
// constructor; a result callback belongs to the CTRL controller once the call started.
class ALARMMODELS_EXPORT MouseEventProcessor : public QObject, public MsgLoggingProducer, public ActionAccessUser
{
    Q_OBJECT

public:
    enum EventType { Press = 0, Click = 1, DoubleClick = 2 };

    // One CTRL library as the processors use it: its name and, once checked in, its script id. Logs into the buffer
    // of the processor that made it. UI thread only.
    class MouseCtrlLib : public MsgLoggingProducer
    {
    public:
        MouseCtrlLib(const MsgLoggingProducer* logParent, const QString& name);

        const QString& getName() const { return m_name; }
        // The script id (0 or more); checks the library in while it is not. Negative when that failed.
        int getScriptId();

    private:
        QString m_name;
        int m_scriptId = -1;
        CCodeExternData m_origin;
    };

    // Neither logParent nor actions may be null.
    MouseEventProcessor(const MsgLoggingProducer* logParent, const ActionAccessUser* actions, QObject* parent);
    ~MouseEventProcessor() override;

    // Takes effect with the next event.
    void setConfig(const MouseProcessorConfiguration& config);
    void connectToTable(QTreeView* view);
    // Only Qt::DisplayRole and Qt::EditRole; another role is logged and changes nothing.
    void setAlarmDataRole(Qt::ItemDataRole role);
    Qt::ItemDataRole getAlarmDataRole() const { return m_alarmDataRole; }

    void processTableEventForEwo(const QVariantList& args);

signals:
    // [event, alarm, partner], each a QVariantMap.
    void tableMouseEvent(QVariantList args);

public slots:
    void tableCellPressed(QModelIndex index);
    void tableCellClicked(QModelIndex index);
    void tableCellDoubleClicked(QModelIndex index);

private slots:
    // The menu a CTRL function described in its answer. Not shown: what a chosen entry should do is not settled.
    void menuRequestes(QSharedPointer<MenuDescription> menuDescription, QVariantList args);

private:
    void processTableEvent(EventType type, const QModelIndex& index);
    // True when the event belonged to a grouping node's menu.
    bool processGroupNodeEvent(EventType type, const QModelIndex& index);
    void runGroupNodeMenu();
    // False (logged) when the index does not come from an AlarmsProxyModel.
    bool buildSourceArg(EventType type, const QModelIndex& index, QVariantMap& event) const;
    // False when the row has no alarm.
    bool buildAlarmArg(const QModelIndex& index, QVariantList& args) const;
    void addAlarmDataToArg(
        const AlarmsProxyModel& proxy, const QSharedPointer<AlarmInstance>& alarm, QVariantList& args) const;
    void processTableEventByCtrl(const QVariantList& args);
    int loadCtrlLib();
    static QVariantList buildRowValue(const QModelIndex& index);

    static QAtomicInt m_instanceCount;
    static QList<QSharedPointer<MouseCtrlLib>> m_ctrlLibInstances;

    QPointer<QTreeView> m_tableView; // not owned; null until connectToTable
    bool m_processByEwo = true;
    QString m_ctrlLib;
    QString m_ctrlFunc;
    Qt::ItemDataRole m_alarmDataRole = Qt::EditRole;
};
