#pragma once

#include "AlarmModelsExport.h"
#include "MsgLoggingProducer.h"

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class Variable;

// The completions of one alarm property: what kind they are (told by the CTRL master function, or a fixed list of
// the configuration) and the values: one list for all systems, the list of the last slave answer for values that
// depend on other filters, or one list per system. Also records systems asked for while a master call is in flight,
// and the start time of the call in flight.
//
// Made and held by a CompletionSource and shared with the editors. Logs into the buffer of the producer given. UI
// thread only; nothing is locked.
class ALARMMODELS_EXPORT FilterCompletions : public QObject, public MsgLoggingProducer
{
    Q_OBJECT

public:
    enum Type : int { NoCompletions = 0, SingleList = 1, DependsOnFilter = 2, PerSystem = 3, NotKnown = 100 };
    Q_ENUM(Type)

    // Type NotKnown; each system gets an empty list.
    FilterCompletions(const MsgLoggingProducer* producer, const QString& propName, const QStringList& systems);
    ~FilterCompletions() override;

    // A fixed list: type SingleList, or NoCompletions for an empty list.
    void setFixedList(const QStringList& values);

    const QStringList& getCompletions() const { return m_completions; }
    const QString& getPropName() const { return m_propName; }
    Type getType() const { return m_type; }
    // The property ids whose filter texts the slave function needs (type DependsOnFilter).
    const QStringList& getDependencies() const { return m_dependencies; }
    const QDateTime& getRequestTime() const { return m_requestTime; }
    bool isRequestPending() const { return m_requestTime.isValid(); }

    // The lists of the given systems merged in their order, each value once.
    QStringList getCompletionsForSystems(const QStringList& systems) const;
    // The given systems that have no list yet.
    QStringList findMissingSystems(const QStringList& systems) const;
    void addPendingSystems(const QStringList& systems);
    QStringList getPendingSystems() const;
    void clearPendingSystems();
    bool dependsOnFilter(const QString& propName) const;

    // The CTRL function whose answer is parsed next; only named in messages.
    void setCtrlFunctionName(const QString& name);
    void requestStarted();
    void requestCompletedOrLost();
    // Parses the answer of a master or slave call. On success emits requestCompleted: to `consumer` for a slave
    // answer, to every consumer (null) for a master answer. On failure emits nothing.
    void applyCtrlCallReturnValue(void* consumer, const Variable* result);
    // Type NoCompletions, everything emptied; emits requestCompleted to every consumer.
    void masterCallFailed(void* consumer);

signals:
    void requestCompleted(void* consumer, const FilterCompletions* completions);

private:
    bool parseReturnValue(const Variable* result);
    // The value of `key`, a mixed value unwrapped, when it has the `expected` type; null with `error` otherwise.
    const Variable* mappingValue(const Variable& mapping, const char* key, unsigned expected, QString& error) const;
    const Variable* checkedValue(const Variable* value, const QString& key, unsigned expected, QString& error) const;
    bool readList(const Variable& mapping, QStringList& target);
    bool readMap(const Variable& mapping);
    void logMappingError(const QString& error) const;

    QString m_propName;
    QString m_functionName;
    Type m_type = NotKnown;
    QStringList m_completions;
    QMap<QString, QStringList> m_systemCompletions;
    QStringList m_dependencies;
    QStringList m_pendingSystems;
    QDateTime m_requestTime;
};
