/*
 * Parses the answer of a CTRL function when execute is called and, if it is a valid menu, emits it
 * with the arguments of the call.
 */
#include "MouseEventDoneCb.h"

#include "MenuDescription.h"

MouseEventDoneCb::MouseEventDoneCb(
    const MsgLoggingProducer* logParent, const QString& function, const QVariantList& args)
    : QObject()
    , MsgLoggingProducer(logParent)
    , m_function(function)
    , m_args(args)
{
}

// QObject cannot be copied, so its part is built anew while the other bases are copied.
MouseEventDoneCb::MouseEventDoneCb(const MouseEventDoneCb& other)
    : QObject()
    , DoneCB(other)
    , MsgLoggingProducer(other)
    , m_function(other.m_function)
    , m_args(other.m_args)
{
}

MouseEventDoneCb::~MouseEventDoneCb() = default;

DoneCB* MouseEventDoneCb::clone() const
{
    return new MouseEventDoneCb(*this);
}

void MouseEventDoneCb::execute(const Variable* result)
{
    const auto description = QSharedPointer<MenuDescription>::create(this, m_function, result);
    if (description->isValid())
        emit menuRequested(description, m_args);
}
