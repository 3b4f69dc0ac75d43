#pragma once

#include "AlarmModelsExport.h"
#include "MsgLoggingProducer.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QPointer>
#include <QString>
#include <QVector>

class AlarmsProxyModel;

// Every system the system monitor knows, for one alarm view, as a grid of checkable cells: item k (sorted by name)
// sits in row k / columns and column k % columns, the last row possibly part empty; 1 column below 20 systems, one
// more per ten up to 4. A cell shows the system's name, the "no connect" icon while the system is unreachable, and a
// check mark while the view's proxy has it connected. Ticking a cell asks the proxy to connect or disconnect the
// system; the mark follows only when the proxy reports its connected systems changed. Systems are never removed,
// even when the monitor stops listing them.
//
// Threads: UI thread only, like the monitor's and the proxy's signals. The proxy is not owned and held through a
// guarded pointer: once it is gone the model asks it nothing, keeps the check marks it had and refuses to tick.
// The monitor is the process-wide one; the model logs into the proxy's buffer and leaves the monitor's producers
// when it is destroyed.
class ALARMMODELS_EXPORT SysConnectModel : public QAbstractTableModel, public MsgLoggingProducer
{
    Q_OBJECT

public:
    // proxy must not be null.
    SysConnectModel(AlarmsProxyModel* proxy, QObject* parent);
    ~SysConnectModel() override;

    // Shown for unreachable systems from the next repaint on.
    void setNoConnectIcon(const QIcon& icon) { m_noConnectIcon = icon; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Only the check state of a cell holding a system, and only while the proxy lives; the state itself is left to
    // the proxy's report.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // The views should fit their column widths again.
    void columnWidhtCanChange();

private slots:
    void connectedSystemsChanged();
    void systemListChanged();

private:
    struct SystemItem
    {
        QString name;
        bool connected; // the system is reachable
        bool modelConnected; // the view's proxy has it connected
    };

    bool systemListHasChanged() const;
    void processSystemListChanges();
    void processSystemConnectionChanges();
    // The item of a grid cell, -1 for an index outside the grid or on an empty cell.
    int itemAt(const QModelIndex& index) const;
    QModelIndex indexOfItem(int item) const;
    int findItem(const QString& name) const;
    bool isConnectedInProxy(const QString& name) const;

    QPointer<AlarmsProxyModel> m_proxy; // not owned
    QVector<SystemItem> m_systems; // sorted by name
    int m_columns = 1;
    QIcon m_noConnectIcon;
};
