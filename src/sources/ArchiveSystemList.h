#pragma once

#include <QSharedPointer>
#include <QStringList>
#include <QVector>

class AlarmSourceTarget;

// The systems an archive source has been asked for, in the order asked, each once. An archive source opens no
// connection for a system: the next query it runs covers the systems listed here.
//
// Threads: UI thread only, like the source that holds it.
class ArchiveSystemList
{
public:
    // Each logs the request through the model's log producer.
    void connect(const AlarmSourceTarget* model, const QString& system);
    void connectAll(const AlarmSourceTarget* model, const QStringList& systems);
    void disconnect(const AlarmSourceTarget* model, const QString& system);

    const QStringList& systems() const { return m_systems; }
    // Removes every listed system's rows from the targets and empties the list; answers the systems it held.
    QStringList release(const QVector<QSharedPointer<AlarmSourceTarget>>& targets);

private:
    QStringList m_systems;
};
