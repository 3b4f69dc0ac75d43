#include "WTextFilter.h"

#include <QAction>

WTextFilter::WTextFilter(const MsgLoggingProducer* producer, QWidget* parent)
    : QLineEdit(parent)
    , MsgLoggingProducer(producer)
{
}

WTextFilter::~WTextFilter() = default;

void WTextFilter::enableClearButtonSignal()
{
    if (m_clearConnected)
        return;
    if (!isClearButtonEnabled())
        setClearButtonEnabled(true);
    // Qt gives the line edit no accessor for its clear action; it is the edit's own QAction child.
    const QList<QAction*> actions = findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly);
    if (actions.isEmpty()) {
        MSG_WARNING(this) << "Could not connect action 'clear'"
                          << "to signal 'filterCleared' for instance of 'WTextFilter'";
        return;
    }
    for (QAction* action : actions)
        connect(action, &QAction::triggered, this, &WTextFilter::textCleared);
    m_clearConnected = true;
}
