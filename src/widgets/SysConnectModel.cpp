/*
 * Keeps a name-sorted list of systems with two independent flags, reachable and connected in the
 * proxy, and wraps it into a grid. News from the monitor enters through systemListChanged(), which
 * either rebuilds the list under a model reset or updates single cells; news from the proxy enters
 * through connectedSystemsChanged(). A tick travels the other way, through setData() to the proxy.
 * Lookup by name is a binary search, so the list must be in order whenever findItem() runs.
 */
#include "SysConnectModel.h"

#include "AlarmsProxyModel.h"
#include "SysConnectMonitor.h"

#include <QHash>

#include <algorithm>

SysConnectModel::SysConnectModel(AlarmsProxyModel* proxy, QObject* parent)
    : QAbstractTableModel(parent)
    , MsgLoggingProducer(proxy)
    , m_proxy(proxy)
{
    connect(proxy, &AlarmsProxyModel::connectedSystemsChanged, this, &SysConnectModel::connectedSystemsChanged);
    connect(SysConnectMonitor::getInstance(this), &SysConnectMonitor::systemListChanged, this,
        &SysConnectModel::systemListChanged);
    // The first fill is done by hand. The list is still empty, so any system the monitor knows
    // counts as new and leads to the full rebuild.
    systemListChanged();
}

SysConnectModel::~SysConnectModel()
{
    // The monitor outlives every view and keeps its producers by address.
    SysConnectMonitor::removeConsumer(this);
}

int SysConnectModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid()) {
        return 0;
    }
    // Rounds up to count a part-filled last row: 23 systems in 2 columns give (23 + 1) / 2 = 12
    // rows.
    return (m_systems.size() + m_columns - 1) / m_columns;
}

int SysConnectModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

int SysConnectModel::itemAt(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this || index.column() >= m_columns) {
        return -1;
    }
    // A cell inside the grid can still be empty: with 23 systems in 2 columns, row 11 column 1
    // gives item 23, one past the end, hence -1.
    const int item = index.row() * m_columns + index.column();
    return item < m_systems.size() ? item : -1;
}

QModelIndex SysConnectModel::indexOfItem(int item) const
{
    return index(item / m_columns, item % m_columns);
}

int SysConnectModel::findItem(const QString& name) const
{
    // The search yields the first name not less than the wanted one, so equality still has to be
    // tested. It needs the same ordering that processSystemListChanges() sorts by.
    const auto found = std::lower_bound(m_systems.cbegin(), m_systems.cend(), name,
        [](const SystemItem& item, const QString& wanted) { return item.name < wanted; });
    return found != m_systems.cend() && found->name == name ? int(found - m_systems.cbegin()) : -1;
}

bool SysConnectModel::isConnectedInProxy(const QString& name) const
{
    return m_proxy && m_proxy->isSystemConnected(name);
}

QVariant SysConnectModel::data(const QModelIndex& index, int role) const
{
    const int item = itemAt(index);
    if (item < 0) {
        return QVariant();
    }
    const SystemItem& system = m_systems.at(item);
    switch (role) {
    case Qt::DisplayRole:
        return system.name;
    case Qt::DecorationRole:
        return system.connected ? QVariant() : QVariant(m_noConnectIcon);
    case Qt::CheckStateRole:
        return system.modelConnected ? Qt::Checked : Qt::Unchecked;
    default:
        return QVariant();
    }
}

bool SysConnectModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const int item = itemAt(index);
    if (role != Qt::CheckStateRole || item < 0 || !m_proxy) {
        return false;
    }
    // A copy: the proxy reports its change at once, and the report may reset this model.
    const QString name = m_systems.at(item).name;
    // Anything but Checked disconnects, a partial check included. True means the request was
    // passed on, not that the mark has changed.
    if (value.toInt() == Qt::Checked) {
        m_proxy->connectToSystem(name);
    } else {
        m_proxy->disconnectFromSystem(name);
    }
    return true;
}

Qt::ItemFlags SysConnectModel::flags(const QModelIndex& index) const
{
    // The root is no cell; item views and the model contract expect no flags there.
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
}

QVariant SysConnectModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        return QStringLiteral("System");
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

void SysConnectModel::connectedSystemsChanged()
{
    if (!m_proxy) {
        return;
    }
    for (int item = 0; item < m_systems.size(); ++item) {
        SystemItem& system = m_systems[item];
        const bool connected = m_proxy->isSystemConnected(system.name);
        if (connected != system.modelConnected) {
            // Stored before the signal, because views read data() again while handling it.
            system.modelConnected = connected;
            const QModelIndex cell = indexOfItem(item);
            emit dataChanged(cell, cell, { Qt::CheckStateRole });
        }
    }
}

void SysConnectModel::systemListChanged()
{
    if (systemListHasChanged()) {
        processSystemListChanges();
    } else {
        processSystemConnectionChanges();
    }
}

bool SysConnectModel::systemListHasChanged() const
{
    // Looks for new names only. A system that has dropped out of the monitor's list is no change
    // here and keeps its last reachable state.
    const QMap<uint, SystemInfo>& systems = SysConnectMonitor::getInstance(this)->getSystems();
    return std::any_of(
        systems.cbegin(), systems.cend(), [this](const SystemInfo& system) { return findItem(system.getName()) < 0; });
}

void SysConnectModel::processSystemListChanges()
{
    beginResetModel();
    // Appending breaks the sort order until the end of this method, so names are found through a
    // hash of positions instead of findItem(). New names go into it too, so a repeated name
    // updates its item instead of adding a second.
    QHash<QString, int> items;
    for (int item = 0; item < m_systems.size(); ++item) {
        items.insert(m_systems.at(item).name, item);
    }
    for (const SystemInfo& system : SysConnectMonitor::getInstance(this)->getSystems()) {
        const auto known = items.constFind(system.getName());
        if (known != items.cend()) {
            m_systems[known.value()].connected = system.isConnected();
        } else {
            items.insert(system.getName(), m_systems.size());
            m_systems.append({ system.getName(), system.isConnected(), isConnectedInProxy(system.getName()) });
        }
    }
    // Sorting has to wait for the end of the loop, since the hash holds positions in the unsorted
    // list.
    std::sort(m_systems.begin(), m_systems.end(),
        [](const SystemItem& left, const SystemItem& right) { return left.name < right.name; });
    // Integer division: 19 systems give 1 column, 25 give 2, 60 are capped at 4. The lower bound
    // also keeps rowCount() and indexOfItem() from dividing by zero.
    m_columns = qBound(1, m_systems.size() / 10, 4);
    endResetModel();
    emit columnWidhtCanChange();
}

void SysConnectModel::processSystemConnectionChanges()
{
    bool becameUnreachable = false;
    for (const SystemInfo& system : SysConnectMonitor::getInstance(this)->getSystems()) {
        const int item = findItem(system.getName());
        if (item < 0 || m_systems.at(item).connected == system.isConnected()) {
            continue;
        }
        m_systems[item].connected = system.isConnected();
        becameUnreachable = becameUnreachable || !system.isConnected();
        const QModelIndex cell = indexOfItem(item);
        emit dataChanged(cell, cell, { Qt::DecorationRole });
    }
    // Only a new icon can widen a cell.
    if (becameUnreachable) {
        emit columnWidhtCanChange();
    }
}
