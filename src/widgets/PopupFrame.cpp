#include "PopupFrame.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

PopupFrame::PopupFrame(QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setFrameShadow(QFrame::Raised);
    setFrameShape(QFrame::Box);
}

void PopupFrame::togglePopup(QWidget* anchor)
{
    if (anchor == nullptr)
        return;
    if (!anchor->isVisible() || isVisible()) {
        hide();
        return;
    }

    const QWindow* handle = anchor->window()->windowHandle();
    const QScreen* screen = handle != nullptr ? handle->screen() : nullptr;
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    QPoint position = anchor->mapToGlobal(anchor->rect().bottomLeft());
    if (screen != nullptr) {
        const QRect area = screen->geometry();
        if (position.x() < area.left())
            position.setX(area.left());
        else if (area.right() < position.x() + width())
            position.setX(area.right() - width());
    }
    move(position);
    show();
}
