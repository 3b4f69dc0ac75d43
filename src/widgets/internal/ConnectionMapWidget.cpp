/*
 * Draws the reachability of the known systems and reports clicks on them. Two sources feed the
 * shared cell map: the system monitor brings new systems and their reachability through
 * updateSystemConnections, the model reports its own connections through connectedSystemsChanged.
 * New cells need buildSystemGeometry before they can be seen or hit; state changes need only a
 * repaint. Painting, tooltips and clicks read the rectangles computed there, so what is drawn and
 * what answers the mouse agree. setConnectionsModel has to be called with a model once, since that
 * joins the monitor.
 */
#include "ConnectionMapWidget.h"

#include "AlarmsProxyModel.h"
#include "SysConnectMonitor.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QToolTip>

ConnectionMapWidget::ConnectionMapWidget(QWidget* parent)
    : QWidget(parent)
    , MsgLoggingProducer()
{
    setFocusPolicy(Qt::StrongFocus);
}

ConnectionMapWidget::~ConnectionMapWidget()
{
    // The monitor outlives every widget and keeps its producers by address.
    SysConnectMonitor::removeConsumer(this);
}

// A model of another class gives null here, as does none at all, so callers test the result.
const SystemConnectionsControl* ConnectionMapWidget::control() const
{
    return qobject_cast<const AlarmsProxyModel*>(m_model.data());
}

void ConnectionMapWidget::setConnectionsModel(QObject* model)
{
    if (model == m_model) {
        return;
    }
    if (auto* previous = qobject_cast<AlarmsProxyModel*>(m_model.data())) {
        disconnect(
            previous, &AlarmsProxyModel::connectedSystemsChanged, this, &ConnectionMapWidget::connectedSystemsChanged);
    }
    m_model = model;
    if (model != nullptr) {
        auto* proxy = qobject_cast<AlarmsProxyModel*>(model);
        if (proxy != nullptr) {
            // A buffer already set stays when the model changes.
            if (!getLogBuffer()) {
                setLogBuffer(proxy->getLogBuffer());
            }
            connect(
                proxy, &AlarmsProxyModel::connectedSystemsChanged, this, &ConnectionMapWidget::connectedSystemsChanged);
        }
        // Joined once and kept across model changes; a second connect would run systemListChanged
        // twice per signal.
        if (!m_connectedToMonitor) {
            // The widget itself joins the monitor: the model may be gone long before the monitor is.
            connect(SysConnectMonitor::getInstance(this), &SysConnectMonitor::systemListChanged, this,
                &ConnectionMapWidget::systemListChanged);
            m_connectedToMonitor = true;
        }
    }
    updateSystemConnections();
}

void ConnectionMapWidget::systemListChanged()
{
    MSG_DEBUG(this) << "systemListChanged";
    updateSystemConnections();
}

void ConnectionMapWidget::updateSystemConnections()
{
    const SystemConnectionsControl* model = control();
    bool added = false;
    bool changed = false;
    for (const SystemInfo& system : SysConnectMonitor::getInstance(this)->getSystems()) {
        const auto cell = m_cells.find(system.getName());
        if (cell == m_cells.end()) {
            // The rectangle stays empty until the geometry is built below; a name inserted between
            // others also shifts the squares after it, so all are placed anew.
            m_cells.insert(system.getName(),
                { QRect(), system.isConnected(), model != nullptr && model->isSystemConnected(system.getName()) });
            added = true;
        } else if (updateSystemState(cell.value(), system)) {
            changed = true;
        }
    }
    if (added) {
        if (buildSystemGeometry(size())) {
            MSG_DEBUG(this) << "adjust size to " << m_size.width() << " x " << m_size.height();
            updateGeometry();
        }
        update();
    } else if (changed) {
        update();
    }
}

bool ConnectionMapWidget::updateSystemState(SystemCell& cell, const SystemInfo& system) const
{
    const SystemCell before = cell;
    cell.connected = system.isConnected();
    if (const SystemConnectionsControl* model = control()) {
        cell.modelConnected = model->isSystemConnected(system.getName());
    }
    return cell.connected != before.connected || cell.modelConnected != before.modelConnected;
}

bool ConnectionMapWidget::buildSystemGeometry(const QSize& available)
{
    const int count = m_cells.size();
    // Example: 7 systems in a height of 41 give 2 rows, squares of (41 - 1) / 2 = 20 and (7 + 1) /
    // 2 = 4 per row; position 5 lands at x 20, y 20. Without systems perRow is 0, but the loop
    // that divides by it does not run.
    const int rows = count <= 5 ? 1 : count <= 20 ? 2 : count <= 45 ? 3 : 4;
    // One pixel is kept for the outline, which drawRect draws just outside the bottom and right
    // edge of the rectangle.
    const int side = (available.height() - 1) / rows;
    const int perRow = (count + rows - 1) / rows;

    const QSize before = m_size;
    m_size = QSize(16, 16);
    int position = 0;
    for (SystemCell& cell : m_cells) {
        cell.rectangle = QRect(side * (position % perRow), side * (position / perRow), side, side);
        // QRect::right() is the last pixel inside, so 4 squares of 20 end at 79, the outline lies
        // at 80 and the width becomes 81.
        if (cell.rectangle.right() >= m_size.width()) {
            m_size.setWidth(cell.rectangle.right() + 2);
        }
        if (cell.rectangle.bottom() > m_size.height()) {
            m_size.setHeight(cell.rectangle.bottom());
        }
        ++position;
    }
    if (m_size.height() < available.height()) {
        m_size.setHeight(available.height());
    }
    MSG_DEBUG(this) << "systems " << count << ", limit " << m_size.width() << " X " << m_size.height() << ", size "
                    << available.width() << " x " << available.height();
    return m_size != before;
}

void ConnectionMapWidget::resizeEvent(QResizeEvent* event)
{
    // updateGeometry asks the layout for a new pass, so it is called only when the hint really
    // changed.
    if (buildSystemGeometry(event->size())) {
        updateGeometry();
    }
    update();
}

void ConnectionMapWidget::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    MSG_DEBUG(this) << "paint for size " << width() << " x " << height();
    QPainter painter(this);
    const bool focused = hasFocus();
    for (const SystemCell& cell : qAsConst(m_cells)) {
        paintSystem(cell, &painter, focused);
    }
}

void ConnectionMapWidget::paintSystem(const SystemCell& cell, QPainter* painter, bool focused) const
{
    QColor fill(255, 0, 0);
    // What the model reports counts only while the system is reachable; otherwise the square stays
    // red.
    if (cell.connected) {
        fill = cell.modelConnected ? QColor(0, 255, 0) : QColor(255, 255, 0);
    }
    painter->setBrush(fill);
    painter->setPen(focused ? QColor(0, 0, 0) : QColor(128, 128, 128));
    painter->drawRect(cell.rectangle);
}

QString ConnectionMapWidget::systemAt(const QPoint& point) const
{
    for (auto cell = m_cells.cbegin(); cell != m_cells.cend(); ++cell) {
        if (cell.value().rectangle.contains(point)) {
            return cell.key();
        }
    }
    return QString();
}

bool ConnectionMapWidget::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip) {
        return QWidget::event(event);
    }
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString name = systemAt(help->pos());
    if (name.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        // The rectangle makes Qt hide the tooltip once the mouse leaves this square.
        QToolTip::showText(help->globalPos(), name, this, m_cells.value(name).rectangle);
    }
    return true;
}

void ConnectionMapWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    emit activated(systemAt(event->pos()));
    event->accept();
}

void ConnectionMapWidget::keyPressEvent(QKeyEvent* event)
{
    // Key_Return is another key and goes to the base class.
    if (hasFocus() && event->key() == Qt::Key_Enter) {
        event->accept();
        emit activated(QString());
        return;
    }
    QWidget::keyPressEvent(event);
}

void ConnectionMapWidget::connectedSystemsChanged()
{
    MSG_DEBUG(this) << "connectedSystemsChanged";
    // Covers a model that reports before any system was read from the monitor.
    if (m_cells.isEmpty()) {
        updateSystemConnections();
    }
    const SystemConnectionsControl* model = control();
    const QStringList connected = model != nullptr ? model->getConnectedSystems() : QStringList();
    bool changed = false;
    // Only existing squares are updated; a connected system without a square gets one only through
    // updateSystemConnections.
    for (auto cell = m_cells.begin(); cell != m_cells.end(); ++cell) {
        const bool modelConnected = connected.contains(cell.key());
        if (cell.value().modelConnected != modelConnected) {
            cell.value().modelConnected = modelConnected;
            changed = true;
        }
    }
    if (changed) {
        update();
    }
}
