/*
 * Keeps two maps keyed by system name and lets a wish block a connection at the moment it is
 * added. A later change of the wish to Disconnect does not touch the connected map, so such a
 * system stays connected until removeConnectedSystem or clearSystems takes it out. Both maps are
 * sorted by key, so lists of systems come out in name order.
 */
#include "SystemConnectionsControl.h"

SystemConnectionsControl::SystemConnectionsControl(const MsgLoggingProducer* producer)
    : MsgLoggingMultiProducer(producer)
{
}

SystemConnectionsControl::~SystemConnectionsControl() = default;

QStringList SystemConnectionsControl::getConnectedSystems() const
{
    return m_connected.keys();
}

bool SystemConnectionsControl::isSystemConnected(const QString& system) const
{
    return m_connected.contains(system);
}

bool SystemConnectionsControl::addConnectedSystem(const QString& system)
{
    // The wish lookup runs first, so even a refused duplicate has a wish entry afterwards.
    if (getAutoConnection(system) == Disconnect || m_connected.contains(system))
        return false;
    m_connected.insert(system, true);
    return true;
}

bool SystemConnectionsControl::removeConnectedSystem(const QString& system)
{
    return m_connected.remove(system) > 0;
}

void SystemConnectionsControl::setMirror(SystemConnectionsControl* mirror)
{
    m_mirror = mirror;
}

SystemConnectionsControl::AutoConnection SystemConnectionsControl::getAutoConnection(const QString& system) const
{
    const auto found = m_wishes.constFind(system);
    if (found != m_wishes.constEnd())
        return found.value();
    m_wishes.insert(system, NoWish);
    return NoWish;
}

bool SystemConnectionsControl::setAutoConnection(const QString& system, AutoConnection wish)
{
    // Gives an unknown system the baseline NoWish: setting NoWish on it returns false, setting
    // Connect returns true.
    const AutoConnection before = getAutoConnection(system);
    m_wishes.insert(system, wish);
    return wish != before;
}

QString SystemConnectionsControl::toString() const
{
    return QStringLiteral("%1 @%2: requested (%3) connected (%4)")
        .arg(instanceTypeName(), QString::number(quintptr(this), 16),
            QStringList(m_wishes.keys()).join(QLatin1Char('|')),
            QStringList(m_connected.keys()).join(QLatin1Char('|')));
}

void SystemConnectionsControl::clearSystems()
{
    m_wishes.clear();
    m_connected.clear();
}
