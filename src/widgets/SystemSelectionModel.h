#pragma once

#include "AlarmModelsExport.h"

#include <QAbstractTableModel>
#include <QRegExp>
#include <QStringList>

// Checkable grid of the systems the Oracle archive map knows, for choosing the systems of a history query: the
// system at list position p sits in row p / columns and column p % columns, the last row possibly part empty. A
// case-insensitive wildcard filter (whole names) highlights systems and is what select-all and unselect-all act on.
// The systems are not kept here: every call reads the archive map's current list, so a system the map drops also
// leaves the selection when the map reports its change.
//
// UI thread only, like the archive map's contentChanged().
class ALARMMODELS_EXPORT SystemSelectionModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // A column count below 1 becomes 1.
    explicit SystemSelectionModel(QObject* parent = nullptr, int columns = 4);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Every cell, empty ones included, is checkable.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Only the check state of a cell holding a system; true for such a cell even when nothing changed.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // In the order the systems were selected.
    QStringList getSelectedSystems() const { return m_selected; }
    int getTotalCount() const;
    // Selects or unselects every system matching a non-empty, valid filter.
    void setSelection(bool select);
    // Replaces the selection and ends the time for an initial one; an unknown name gives an error text and changes
    // nothing; an empty list changes nothing.
    QString setSelectedSystems(const QStringList& systems);
    // Only a first selection counts (even an empty list); later calls, and calls after setSelectedSystems chose
    // systems, return an empty text and change nothing.
    QString setInitial(const QStringList& systems);

public slots:
    // Returns the number of systems matching the new pattern (0 for an empty one).
    int setFilter(const QString& filter);

signals:
    void selectionChanged(int nSelected, int nTotal);

protected:
    // The archive map's systems, sorted; virtual so that tests can stand in a map of their own.
    virtual QStringList currentSystems() const;

private slots:
    void systemListChanged();

private:
    int position(const QModelIndex& index) const;
    bool isFilterUsable() const;
    void emitAllCells(int role);

    QStringList m_selected;
    QRegExp m_filter;
    int m_columns;
    bool m_initialised = false;
};
