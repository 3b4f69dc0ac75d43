/*
 * Polls every 10 ms with a timer that belongs to the context, and stops it before acting, because
 * the action may run an event loop.
 */
#include "WhenModal.h"

#include <QApplication>
#include <QTimer>

void whenModal(QObject* context, const std::function<void(QWidget*)>& act)
{
    auto* const poll = new QTimer(context);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, context, [poll, act]() {
        QWidget* const modal = QApplication::activeModalWidget();
        if (modal == nullptr)
            return;
        poll->deleteLater();
        poll->stop();
        act(modal);
    });
    poll->start();
}
