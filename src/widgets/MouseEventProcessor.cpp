/*
 * Turns presses, clicks and double clicks in the alarm table into an argument list of three maps:
 * the event, the alarm and its partner. A right press on a group node is taken out first and
 * answered with a local menu. The rest goes out as a signal or into a CTRL function, as the
 * configuration says; the function's answer comes back through a MouseEventDoneCb. Scripts are
 * checked in on first use and kept in a static list shared by the processors, which the last one
 * to be destroyed clears.
 */
#include "MouseEventProcessor.h"

#include "AlarmInstance.h"
#include "AlarmsModelColumn.h"
#include "AlarmsProxyModel.h"
#include "EwoActions.h"
#include "MenuDescription.h"
#include "MouseEventDoneCb.h"
#include "MouseProcessorConfiguration.h"
#include "converter.h"

#include <Controller.h>
#include <DynVar.h>
#include <RecVar.h>

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>

#include <memory>

QAtomicInt MouseEventProcessor::m_instanceCount;
// Looked up by library name in loadCtrlLib, so processors with the same library share one script
// id.
QList<QSharedPointer<MouseEventProcessor::MouseCtrlLib>> MouseEventProcessor::m_ctrlLibInstances;

// ---------------------------------------------------------------------------------------------------------------------
// The library record

MouseEventProcessor::MouseCtrlLib::MouseCtrlLib(const MsgLoggingProducer* logParent, const QString& name)
    : MsgLoggingProducer(logParent)
    , m_name(name)
    , m_origin(QStringLiteral("MouseEventProcessor"), QStringLiteral("MouseEventProcessor"))
{
}

// A negative id means not checked in. A failed attempt leaves it negative, so the next event tries
// again and logs again; a good id is kept and returned at once.
int MouseEventProcessor::MouseCtrlLib::getScriptId()
{
    if (m_scriptId >= 0)
        return m_scriptId;
    if (m_name.isEmpty()) {
        MSG_CRITICAL(this) << "Empty CTRL library for MouseEventProcessor";
        return m_scriptId;
    }
    // The script consists of this one line, e.g. #uses "menu.ctl" for the name menu.ctl; the
    // function started later comes from the library it pulls in. Characters outside Latin-1 do not
    // survive the conversion.
    const QByteArray script = QStringLiteral("#uses \"%1\"").arg(m_name).toLatin1();
    m_scriptId = Controller::checkIn(CharString(script), DynVar(), &m_origin, nullptr, 0, 0, 0);
    if (m_scriptId < 0) {
        MSG_CRITICAL(this) << "Failed to check in script, returned value " << m_scriptId
                           << ", script: " << QString::fromLatin1(script);
    }
    return m_scriptId;
}

// ---------------------------------------------------------------------------------------------------------------------
// Set-up

MouseEventProcessor::MouseEventProcessor(
    const MsgLoggingProducer* logParent, const ActionAccessUser* actions, QObject* parent)
    : QObject(parent)
    , MsgLoggingProducer(logParent)
    , ActionAccessUser(actions)
{
    m_instanceCount.ref();
}

MouseEventProcessor::~MouseEventProcessor()
{
    // deref() returns false when the count has dropped to zero, that is, for the last processor.
    if (!m_instanceCount.deref())
        m_ctrlLibInstances.clear();
}

void MouseEventProcessor::setConfig(const MouseProcessorConfiguration& config)
{
    m_processByEwo = config.isProcessByEwo();
    m_ctrlLib = config.getCtrlLib();
    m_ctrlFunc = config.getCtrlFunc();
}

// To be called once for a view: a second call would connect the signals again and each event would
// be processed twice.
void MouseEventProcessor::connectToTable(QTreeView* view)
{
    m_tableView = view;
    connect(view, &QTreeView::pressed, this, &MouseEventProcessor::tableCellPressed);
    connect(view, &QTreeView::clicked, this, &MouseEventProcessor::tableCellClicked);
    connect(view, &QTreeView::doubleClicked, this, &MouseEventProcessor::tableCellDoubleClicked);
}

// Any other role is logged and the former one stays in force.
void MouseEventProcessor::setAlarmDataRole(Qt::ItemDataRole role)
{
    if (role != Qt::DisplayRole && role != Qt::EditRole) {
        MSG_CRITICAL(this) << "unexpected data role " << int(role) << " for MouseEventProcessor";
        return;
    }
    m_alarmDataRole = role;
}

// ---------------------------------------------------------------------------------------------------------------------
// Events

void MouseEventProcessor::tableCellPressed(QModelIndex index)
{
    processTableEvent(Press, index);
}

void MouseEventProcessor::tableCellClicked(QModelIndex index)
{
    processTableEvent(Click, index);
}

void MouseEventProcessor::tableCellDoubleClicked(QModelIndex index)
{
    processTableEvent(DoubleClick, index);
}

void MouseEventProcessor::processTableEvent(EventType type, const QModelIndex& index)
{
    // Has to come first: a group node has no alarm, so buildAlarmArg below would drop the event
    // without a menu.
    if (processGroupNodeEvent(type, index))
        return;
    QVariantMap event;
    if (!buildSourceArg(type, index, event))
        return;
    QVariantList args { event };
    if (!buildAlarmArg(index, args))
        return;
    if (m_processByEwo)
        processTableEventForEwo(args);
    else
        processTableEventByCtrl(args);
}

void MouseEventProcessor::processTableEventForEwo(const QVariantList& args)
{
    emit tableMouseEvent(args);
}

bool MouseEventProcessor::processGroupNodeEvent(EventType type, const QModelIndex& index)
{
    // mouseButtons() holds all buttons now down, so the comparison asks for the right one alone;
    // with the left one also held the event is treated like any other.
    if (type != Press || QGuiApplication::mouseButtons() != Qt::RightButton || index.column() != 0)
        return false;
    const auto* proxy = qobject_cast<const AlarmsProxyModel*>(index.model());
    if (!proxy || proxy->getAlarmAtRow(index))
        return false;
    runGroupNodeMenu();
    // True even if the menu was dismissed, since the event has been dealt with.
    return true;
}

void MouseEventProcessor::runGroupNodeMenu()
{
    const std::unique_ptr<QMenu> menu(new QMenu());
    addMenuAction(menu.get(), EwoActions::ExpandAllNodes, tr("Expand all nodes"), QString());
    addMenuAction(menu.get(), EwoActions::CollapseAllNodes, tr("Collapse all nodes"), QString());
    // The menu's own event loop may see the view or this processor go.
    const QPointer<MouseEventProcessor> alive(this);
    // Blocks until the menu closes and returns null when nothing was chosen.
    const QAction* chosen = menu->exec(QCursor::pos());
    // alive must be tested first, because m_tableView is a member of this object and may not be
    // read once it is gone.
    if (!alive || !chosen || !m_tableView)
        return;
    // The choice is told by the action's data and not by its text, which is translated.
    const QString action = chosen->data().toString();
    if (action == EwoActions::ExpandAllNodes)
        m_tableView->expandAll();
    else if (action == EwoActions::CollapseAllNodes)
        m_tableView->collapseAll();
}

bool MouseEventProcessor::buildSourceArg(EventType type, const QModelIndex& index, QVariantMap& event) const
{
    const auto* proxy = qobject_cast<const AlarmsProxyModel*>(index.model());
    if (!proxy) {
        MSG_CRITICAL(this) << "Table model is not AlarmsProxyModel";
        return false;
    }
    event.insert(QStringLiteral("type"), int(type));
    // A click is announced after the release, when mouseButtons() no longer holds its button, so
    // the left one is entered outright. For a press the value is a mask: left and right together
    // give 1 + 2 = 3.
    event.insert(QStringLiteral("button"), type == Press ? int(QGuiApplication::mouseButtons()) : int(Qt::LeftButton));
    event.insert(QStringLiteral("row"), buildRowValue(index));
    const QVector<QSharedPointer<AlarmsModelColumn>> columns = proxy->getColumnsDefinition(true);
    const int column = index.column();
    // A column outside the definition does not stop the event: it is sent with the source This and
    // an empty id.
    const bool known = column >= 0 && column < columns.size();
    event.insert(QStringLiteral("columnSource"), known ? int(columns.at(column)->getSource()) : int(Constants::This));
    // The id crosses into CTRL as Latin-1.
    event.insert(
        QStringLiteral("columnId"), known ? QString::fromLatin1(columns.at(column)->getId().toLatin1()) : QString());
    const QPoint cursor = QCursor::pos();
    event.insert(QStringLiteral("screenX"), cursor.x());
    event.insert(QStringLiteral("screenY"), cursor.y());
    return true;
}

// Row numbers from the top level down to the index. The third row below the sixth top-level node
// gives [5, 2], a top-level row 4 just [4].
QVariantList MouseEventProcessor::buildRowValue(const QModelIndex& index)
{
    QVariantList rows { index.row() };
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        rows.prepend(parent.row());
    return rows;
}

bool MouseEventProcessor::buildAlarmArg(const QModelIndex& index, QVariantList& args) const
{
    const auto* proxy = qobject_cast<const AlarmsProxyModel*>(index.model());
    const QSharedPointer<AlarmInstance> alarm = proxy ? proxy->getAlarmAtRow(index) : QSharedPointer<AlarmInstance>();
    // No message here: a row without an alarm is an ordinary case, and the event is simply
    // dropped.
    if (!alarm)
        return false;
    addAlarmDataToArg(*proxy, alarm, args);
    // If no partner is found, a map is appended all the same, so the receiver can count on three
    // arguments.
    addAlarmDataToArg(*proxy, proxy->getAlarmByIdent(alarm->getPartnerId()), args);
    return true;
}

void MouseEventProcessor::addAlarmDataToArg(
    const AlarmsProxyModel& proxy, const QSharedPointer<AlarmInstance>& alarm, QVariantList& args) const
{
    QVariantMap values;
    for (const AlarmProp& property : proxy.getAlarmProperties()) {
        // The old-metadata form of a plug-in property has the same id: the current value is the one sent.
        if (property.isOld())
            continue;
        QVariant value;
        // Without an alarm each property still gets its key, with an invalid value, so both alarm
        // maps have the same keys.
        if (alarm) {
            value = alarm->getProperty(property, m_alarmDataRole);
            // A property that has no edit value is sent with its display value instead of an empty
            // one.
            if (m_alarmDataRole == Qt::EditRole && !value.isValid())
                value = alarm->getProperty(property, Qt::DisplayRole);
        }
        values.insert(property.getPropertyId(), value);
    }
    args.append(values);
}

// ---------------------------------------------------------------------------------------------------------------------
// CTRL

void MouseEventProcessor::processTableEventByCtrl(const QVariantList& args)
{
    const int scriptId = loadCtrlLib();
    if (m_ctrlLib.isEmpty() || m_ctrlFunc.isEmpty() || scriptId < 0)
        return;
    // The record stays owned here and is freed when this method ends; the callback gets the native
    // args, which go out again with the menu.
    const std::unique_ptr<RecVar> record(converter::nativeToCtrlArguments(this, args));
    if (!record) {
        MSG_CRITICAL(this) << "Argumnets conversion for mouse event processing failed";
        return;
    }
    auto* callback = new MouseEventDoneCb(this, m_ctrlFunc, args);
    // Connected before the start, as the callback belongs to the controller afterwards. With this
    // object as receiver, Qt drops the connection when the processor is destroyed.
    connect(callback, &MouseEventDoneCb::menuRequested, this, &MouseEventProcessor::menuRequestes);
    const ExecReturn started
        = Controller::startFunc(scriptId, CharString(m_ctrlFunc.toLatin1()), record.get(), callback);
    if (started == EXEC_ERROR) {
        MSG_CRITICAL(this) << "call of function " << m_ctrlFunc << " in library " << m_ctrlLib << " failed";
        delete callback;
    }
}

int MouseEventProcessor::loadCtrlLib()
{
    if (m_ctrlLib.isEmpty()) {
        MSG_CRITICAL(this) << "Empty CTRL library for MouseEventProcessor";
        return -1;
    }
    if (m_ctrlFunc.isEmpty()) {
        MSG_CRITICAL(this) << "Empty event CTRL function for MouseEventProcessor";
        return -1;
    }
    for (const QSharedPointer<MouseCtrlLib>& library : qAsConst(m_ctrlLibInstances)) {
        if (library->getName() == m_ctrlLib)
            return library->getScriptId();
    }
    const auto library = QSharedPointer<MouseCtrlLib>::create(this, m_ctrlLib);
    // Added before the check-in is tried, so a library that failed is found again at the next
    // event and does not get a second record.
    m_ctrlLibInstances.append(library);
    return library->getScriptId();
}

void MouseEventProcessor::menuRequestes(QSharedPointer<MenuDescription>, QVariantList) { }
