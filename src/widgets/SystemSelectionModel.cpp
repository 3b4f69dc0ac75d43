/*
 * Presents a list of system names as a checkable grid and keeps the selection as names, not
 * positions, so that it survives a reordered list. Cells are translated to list positions by
 * position(), which data() and setData() both go through. The filter only colours cells until
 * setSelection() applies it to the selection. Changes to the selection end in selectionChanged()
 * with the new counts, and a changed system list resets the model and prunes names that are gone.
 */
#include "SystemSelectionModel.h"

#include "SysOracleArchive.h"

#include <QColor>

SystemSelectionModel::SystemSelectionModel(QObject* parent, int columns)
    : QAbstractTableModel(parent)
    , m_filter(QString(), Qt::CaseInsensitive, QRegExp::WildcardUnix)
    , m_columns(qMax(1, columns))
{
    connect(SysOracleArchive::getInstance(), &SysOracleArchive::contentChanged, this,
        &SystemSelectionModel::systemListChanged);
    systemListChanged();
}

int SystemSelectionModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // Rounds up for a part-filled last row: 10 systems in 4 columns give (10 + 3) / 4 = 3 rows.
    return (currentSystems().size() + m_columns - 1) / m_columns;
}

int SystemSelectionModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

int SystemSelectionModel::position(const QModelIndex& index) const
{
    if (!index.isValid() || index.column() >= m_columns)
        return -1;
    // With 10 systems in 4 columns, row 2 column 2 gives position 10, which is past the end: an
    // empty cell, reported as -1.
    const int p = index.row() * m_columns + index.column();
    return p < currentSystems().size() ? p : -1;
}

bool SystemSelectionModel::isFilterUsable() const
{
    // An empty pattern means no filter at all, and a malformed one can match nothing, so neither
    // highlights or selects.
    return !m_filter.isEmpty() && m_filter.isValid();
}

QVariant SystemSelectionModel::data(const QModelIndex& index, int role) const
{
    const int p = position(index);
    if (p < 0)
        return QVariant();
    const QString name = currentSystems().at(p);
    switch (role) {
    case Qt::DisplayRole:
        return name;
    case Qt::BackgroundRole:
        if (isFilterUsable() && m_filter.exactMatch(name))
            return QColor(Qt::cyan);
        return QVariant();
    case Qt::CheckStateRole:
        return m_selected.contains(name) ? Qt::Checked : Qt::Unchecked;
    default:
        return QVariant();
    }
}

Qt::ItemFlags SystemSelectionModel::flags(const QModelIndex& index) const
{
    // The root is no cell; item views and the model contract expect no flags there.
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
}

QVariant SystemSelectionModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return QStringLiteral("System");
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool SystemSelectionModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const int p = position(index);
    if (role != Qt::CheckStateRole || p < 0)
        return false;
    const QString name = currentSystems().at(p);
    bool changed = false;
    // Anything but Checked unselects. The contains() test keeps names unique in the selection,
    // which lets a single removeOne() clear a name completely.
    if (value.toInt() == Qt::Checked) {
        if (!m_selected.contains(name)) {
            m_selected.append(name);
            changed = true;
        }
    } else {
        changed = m_selected.removeOne(name);
    }
    if (changed)
        emit selectionChanged(m_selected.size(), getTotalCount());
    return true;
}

int SystemSelectionModel::getTotalCount() const
{
    return currentSystems().size();
}

int SystemSelectionModel::setFilter(const QString& filter)
{
    m_filter.setPattern(filter);
    const int rows = rowCount();
    // The whole grid is reported, because cells that matched the old pattern must lose their
    // colour as well as new matches gain it. This comes before the early return so that clearing
    // the filter also clears the highlights.
    if (rows > 0)
        emit dataChanged(index(0, 0), index(rows - 1, m_columns - 1), { Qt::BackgroundRole });
    if (filter.isEmpty())
        return 0;
    int matching = 0;
    for (const QString& name : currentSystems()) {
        // The match covers the whole name: "ab*" counts "ABC" but not "cab". A malformed pattern
        // counts 0.
        if (m_filter.exactMatch(name))
            ++matching;
    }
    return matching;
}

void SystemSelectionModel::setSelection(bool select)
{
    if (!isFilterUsable())
        return;
    bool changed = false;
    // Selected systems outside the filter are left alone. The signals wait until after the loop,
    // so a bulk change is announced once, and not at all when nothing changed.
    for (const QString& name : currentSystems()) {
        if (!m_filter.exactMatch(name))
            continue;
        if (select && !m_selected.contains(name)) {
            m_selected.append(name);
            changed = true;
        } else if (!select && m_selected.removeOne(name)) {
            changed = true;
        }
    }
    if (!changed)
        return;
    emitAllCells(Qt::CheckStateRole);
    emit selectionChanged(m_selected.size(), getTotalCount());
}

QString SystemSelectionModel::setSelectedSystems(const QStringList& systems)
{
    if (systems.isEmpty())
        return QString();
    // All names are checked before anything is touched, so an error leaves the old selection
    // whole.
    const QStringList known = currentSystems();
    for (const QString& name : systems) {
        if (!known.contains(name))
            return tr("Unknwon system name: %1").arg(name);
    }
    // An explicit selection is the first one: a later initial selection must not replace it.
    m_initialised = true;
    m_selected.clear();
    // Repeated names in the request are taken once, at their first place.
    for (const QString& name : systems) {
        if (!m_selected.contains(name))
            m_selected.append(name);
    }
    emitAllCells(Qt::CheckStateRole);
    emit selectionChanged(m_selected.size(), known.size());
    return QString();
}

QString SystemSelectionModel::setInitial(const QStringList& systems)
{
    if (m_initialised)
        return QString();
    // Set before the names are checked, so a first call that ends in an error text also uses up
    // the one chance.
    m_initialised = true;
    return setSelectedSystems(systems);
}

QStringList SystemSelectionModel::currentSystems() const
{
    return SysOracleArchive::getSystems();
}

void SystemSelectionModel::systemListChanged()
{
    beginResetModel();
    const QStringList known = currentSystems();
    // Runs backwards so that removing an entry does not shift those still to be looked at.
    for (int i = m_selected.size() - 1; i >= 0; --i) {
        if (!known.contains(m_selected.at(i)))
            m_selected.removeAt(i);
    }
    endResetModel();
    emit selectionChanged(m_selected.size(), known.size());
}

void SystemSelectionModel::emitAllCells(int role)
{
    const int rows = rowCount();
    // Without rows there is no last cell to name, so nothing is emitted.
    if (rows > 0)
        emit dataChanged(index(0, 0), index(rows - 1, m_columns - 1), { role });
}
