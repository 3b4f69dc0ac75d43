#pragma once

#include "AlarmModelsExport.h"
#include "MsgLoggingProducer.h"

#include <QMap>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

class QPainter;
class SystemConnectionsControl;
class SystemInfo;

// Compact map of the systems the system monitor knows, one coloured square per system in name order, row by row
// (1 row up to 5 systems, 2 up to 20, 3 up to 45, else 4), the squares as high as the rows allow: green when the
// system is reachable and the alarm view's model has it connected, yellow when reachable only, red when not
// reachable; outlined black while the widget has the keyboard focus. A left click reports the system under the
// mouse (empty between squares), keypad Enter an empty name; the tooltip names the system under the mouse. Systems
// are never removed. Nothing in the library makes one.
//
// Threads: UI thread only, like the monitor's and the model's signals. The model (an AlarmsProxyModel) is not owned
// and held through a guarded pointer: a deleted model reads as none. The widget has a log buffer of its own; it
// joins the process-wide monitor's producers with itself and leaves them when destroyed.
class ALARMMODELS_INTERNAL_EXPORT ConnectionMapWidget : public QWidget, public MsgLoggingProducer
{
    Q_OBJECT

public:
    explicit ConnectionMapWidget(QWidget* parent = nullptr);
    ~ConnectionMapWidget() override;

    // The alarm view's model whose connected systems the squares show; null for none.
    void setConnectionsModel(QObject* model);

    QSize sizeHint() const override { return m_size; }
    QSize minimumSizeHint() const override { return m_size; }

signals:
    void activated(QString systemName);

public slots:
    void connectedSystemsChanged();
    void systemListChanged();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct SystemCell
    {
        QRect rectangle;
        bool connected; // the system is reachable
        bool modelConnected; // the model has it connected
    };

    void updateSystemConnections();
    // True when the computed size changed.
    bool buildSystemGeometry(const QSize& available);
    // True when the cell changed.
    bool updateSystemState(SystemCell& cell, const SystemInfo& system) const;
    void paintSystem(const SystemCell& cell, QPainter* painter, bool focused) const;
    // The name of the first square holding the point, empty when none.
    QString systemAt(const QPoint& point) const;
    const SystemConnectionsControl* control() const;

    QMap<QString, SystemCell> m_cells;
    QSize m_size { 16, 16 };
    QPointer<QObject> m_model; // not owned
    bool m_connectedToMonitor = false;
};
