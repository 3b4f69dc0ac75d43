#pragma once

#include "AlarmModelsExport.h"
#include "MsgLoggingMultiProducer.h"

#include <QMap>
#include <QString>
#include <QStringList>

// What one consumer of a shared alarm model wants of the project's systems and which of them are connected for it:
// per system the automatic-connection wish (none, connect, disconnect) and the set of connected systems, which are
// independent of each other. The shared model asks every consumer for its wish before it disconnects a system.
// Every system ever looked up stays in the wish map, at least with NoWish.
//
// A control may be given a mirror, another control that derived classes consult instead of their own records; the
// base class never does.
//
// Threads: UI thread only; nothing is locked. The mirror is borrowed: never owned, never deleted.
class ALARMMODELS_EXPORT SystemConnectionsControl : public MsgLoggingMultiProducer
{
public:
    enum AutoConnection { NoWish = 0, Connect = 1, Disconnect = 2 };

    explicit SystemConnectionsControl(const MsgLoggingProducer* producer);
    ~SystemConnectionsControl() override;

    SystemConnectionsControl(const SystemConnectionsControl&) = delete;
    SystemConnectionsControl& operator=(const SystemConnectionsControl&) = delete;

    virtual QStringList getConnectedSystems() const;
    virtual bool isSystemConnected(const QString& system) const;
    // False when the wish is Disconnect or the system is already connected.
    virtual bool addConnectedSystem(const QString& system);
    // False when the system was not connected.
    virtual bool removeConnectedSystem(const QString& system);
    virtual void setMirror(SystemConnectionsControl* mirror);

    // Records NoWish for a system without entry.
    AutoConnection getAutoConnection(const QString& system) const;
    // True when the wish changed.
    bool setAutoConnection(const QString& system, AutoConnection wish);

    // "<type> @<address>: requested (<every system with a wish entry>) connected (<own connected systems>)".
    QString toString() const;

protected:
    virtual QString instanceTypeName() const = 0;

    SystemConnectionsControl* getMirror() const { return m_mirror; }
    // Forgets every wish and every connected system at once.
    void clearSystems();

private:
    mutable QMap<QString, AutoConnection> m_wishes;
    QMap<QString, bool> m_connected; // only the keys matter
    SystemConnectionsControl* m_mirror = nullptr; // borrowed
};
