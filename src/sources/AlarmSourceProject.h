#pragma once

#include "AbstractAlarmSource.h"
#include "AlarmMap.h"
#include "AlarmModelsExport.h"

#include <HotLinkWaitForAnswer.h>

#include <QMutex>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QThreadPool>
#include <QVector>
#include <QWeakPointer>

class DpHLGroup;
class DpMsgAnswer;
class HotLinkProcessorRunnable;

// Base of the sources that query the project itself (live alert connections, value-archive queries): answers of
// the platform reach an AlarmsQueryHotLink in the UI thread, are copied and parsed on the source's own thread pool
// (HotLinkProcessorRunnable), and come back to asyncResultReady / asyncResultError in the UI thread, in the order
// the pool finished them. The query id of the builder is checked when the answer arrives and again when the result
// arrives: answers and results of a replaced query never reach processNewAlarms. Results that finish while the UI
// thread is busy wait together for it: one queued hand-over takes all of them, and a source that merges updates
// (mergesUpdates) gets consecutive updates of one system as one batch, as long as each update's alarms all come after
// the batch's alarms in identity order (the order in which a model takes a batch): no alarm is in two of them, and
// new alarms are still appended in the order they came.
//
// Threads: UI thread, except the parsing on the pool and the hand-over's list, which the pool thread fills under
// m_resultsLock. The pool is owned; destroying the source waits for the runnables already started; their queued
// hand-over dies with the source. Hot links hold the source only weakly, so a late callback after the source is
// gone does nothing.
class ALARMMODELS_EXPORT AlarmSourceProject : public QObject, public AbstractAlarmSource
{
    Q_OBJECT

public:
    // The platform's callback for the alert query of one system. Belongs to the concrete source that made it (or
    // to the manager, for a one-shot query made with flag 1).
    class ALARMMODELS_EXPORT AlarmsQueryHotLink : public HotLinkWaitForAnswer
    {
    public:
        // Carries the builder's query id of this moment.
        AlarmsQueryHotLink(const QString& systemName, const QSharedPointer<AlarmSourceProject>& source);
        ~AlarmsQueryHotLink() override;

        void hotLinkCallBack(DpMsgAnswer& answer) override;
        void hotLinkCallBack(DpHLGroup& group) override;

        const QString& getSystemName() const { return m_systemName; }
        quint32 getQueryId() const { return m_queryId; }

    private:
        // The source when it still exists and still runs this hot link's query; null otherwise.
        QSharedPointer<AlarmSourceProject> currentSource(const char* kind) const;

        QString m_systemName;
        QWeakPointer<AlarmSourceProject> m_source;
        quint32 m_queryId;
    };

    ~AlarmSourceProject() override;

protected:
    AlarmSourceProject(const AlarmSourceConfiguration& configuration,
        const QMap<QString, QStringList>& queryFilterParams, Constants::SourceMode mode);

    // A parsed batch of one system for the current query.
    virtual void processNewAlarms(const QString& system, AlarmMap& alarms) = 0;
    // The answer or an update of one system reported an error.
    virtual void processRequestError(const QString& system) = 0;

    QThreadPool& threadPool() { return m_pool; }
    // Whether consecutive updates of one system that wait for the UI thread together may reach processNewAlarms as
    // one batch (alarm by alarm the same result, one model pass instead of many in a flood). First answers never
    // merge.
    virtual bool mergesUpdates() const { return false; }

protected slots:
    void asyncResultReady(quint32 queryId, const QString& sysName, AlarmMap alarms);
    void asyncResultError(quint32 queryId, const QString& sysName);

private:
    struct Result
    {
        quint32 queryId = 0;
        QString system;
        AlarmMap alarms;
        bool error = false;
        bool update = false; // of a connection, not its first answer
    };

    // Pool thread: queues the result for the UI thread; the first of a batch queues the hand-over.
    void queueResult(Result&& result);
    // UI thread: hands every queued result over, in order.
    void handOverResults();
    void watch(HotLinkProcessorRunnable* runnable, bool update);

    QThreadPool m_pool;
    QMutex m_resultsLock;
    QVector<Result> m_results; // guarded by m_resultsLock
    bool m_handOverQueued = false; // guarded by m_resultsLock
};
