/*
 * Shows the state of a log buffer in a label and reports critical messages. The buffer's
 * contentChanged signal drives text, colour and announcement through the slot of the same name,
 * which the constructor and setModel() also call directly to show a state at once. The history
 * dialog is made on a click and forgotten when it is destroyed.
 */
#include "MsgLoggerStatistics.h"

#include "DialogLogHistory.h"
#include "MsgLoggerColoredModel.h"
#include "MsgLoggerModel.h"

#include <QPalette>

MsgLoggerStatistics::MsgLoggerStatistics(QWidget* parent)
    : QLabel(parent)
{
    contentChanged(0, MsgLoggerEnums::Debug);
}

MsgLoggerStatistics::~MsgLoggerStatistics()
{
    // The open dialog dies with the base widget, after this part is gone: it must not call back into it.
    if (m_dialog) {
        disconnect(m_dialog, nullptr, this, nullptr);
    }
}

void MsgLoggerStatistics::setModel(const QSharedPointer<MsgLoggerModel>& buffer)
{
    if (m_buffer) {
        // Otherwise a replaced buffer that others still hold would go on changing this label.
        disconnect(m_buffer.data(), &MsgLoggerModel::contentChanged, this, &MsgLoggerStatistics::contentChanged);
    }
    m_buffer = buffer;
    if (!m_buffer) {
        contentChanged(0, MsgLoggerEnums::Debug);
        return;
    }
    connect(m_buffer.data(), &MsgLoggerModel::contentChanged, this, &MsgLoggerStatistics::contentChanged);
    // Without this the label would show the previous buffer's count until the new one next changes.
    contentChanged(m_buffer->rowCount(), m_buffer->getMaxSeverity());
}

void MsgLoggerStatistics::contentChanged(int count, MsgLoggerEnums::LogSeverity maxSeverity)
{
    setText(tr("Messages: %1").arg(count));
    // An empty buffer reports Debug as its highest severity, and the count check removes the
    // colour in any case.
    setColor(count != 0 ? MsgLoggerColoredModel::colorOfSeverity(maxSeverity) : QColor());
    if (maxSeverity != MsgLoggerEnums::Critical || !m_buffer) {
        return;
    }
    QString text;
    // The signal also comes for lesser messages while an old critical one is stored. The time
    // bound then finds nothing newer, and the message is not announced again.
    const QDateTime time = m_buffer->getLastOfSeverity(MsgLoggerEnums::Critical, m_lastCriticalTime, text);
    if (time.isValid()) {
        m_lastCriticalTime = time;
        emit criticalMessage(text);
    }
}

// Clears the pointer so that the next click builds a new dialog instead of using the deleted one.
void MsgLoggerStatistics::dialogDestroyed(QObject* obj)
{
    Q_UNUSED(obj)
    m_dialog = nullptr;
}

void MsgLoggerStatistics::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (!m_dialog) {
        // The dialog keeps the buffer it is given here; a later setModel() does not change one
        // already open.
        m_dialog = new DialogLogHistory(m_buffer, this);
        connect(m_dialog, &QObject::destroyed, this, &MsgLoggerStatistics::dialogDestroyed);
    }
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
}

void MsgLoggerStatistics::setColor(const QColor& color)
{
    if (!color.isValid()) {
        // The palette keeps its last colour; it just stops being painted.
        setAutoFillBackground(false);
        return;
    }
    QPalette pal = palette();
    pal.setBrush(QPalette::All, backgroundRole(), QBrush(color));
    setPalette(pal);
    // A label paints its palette background only with this switched on.
    setAutoFillBackground(true);
}
