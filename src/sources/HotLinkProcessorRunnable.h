#pragma once

#include "AlarmMap.h"
#include "AlarmModelsExport.h"
#include "MsgLoggingProducer.h"

#include <QObject>
#include <QRunnable>
#include <QSharedPointer>
#include <QString>

#include <memory>

class DpHLGroup;
class DpMsgAnswer;
class QueryBuilder;

// Parses one alert answer or update of one system on a source's thread pool and reports the alarms, or that the
// platform reported an error, through a signal. The source receives it directly on the pool thread and queues the
// result for the UI thread itself, so that results that finish together cross once. Every signal carries the query
// id of the hot link that made the runnable, so that the source can drop a replaced query's results.
//
// Threads: made in the UI thread during a hot link callback; run() on a pool thread, which deletes the runnable
// afterwards (auto-delete). It holds its own copy of the platform answer, because the platform's object lives only
// during the callback, and a strong reference to the query builder, which it only reads. It locks nothing itself.
class ALARMMODELS_EXPORT HotLinkProcessorRunnable : public QObject, public QRunnable, public MsgLoggingProducer
{
    Q_OBJECT

public:
    HotLinkProcessorRunnable(quint32 queryId, const QSharedPointer<QueryBuilder>& builder, const DpHLGroup& group,
        const QString& systemName, QObject* parent = nullptr);
    HotLinkProcessorRunnable(quint32 queryId, const QSharedPointer<QueryBuilder>& builder, const DpMsgAnswer& answer,
        const QString& systemName, QObject* parent = nullptr);
    ~HotLinkProcessorRunnable() override;

    void run() override;

signals:
    void resultReady(quint32 queryId, const QString& sysName, AlarmMap alarms);
    void resultError(quint32 queryId, const QString& sysName);

private:
    void processAnswer();
    void processGroup();

    QSharedPointer<QueryBuilder> m_builder;
    QString m_systemName;
    quint32 m_queryId;
    std::unique_ptr<DpMsgAnswer> m_answer; // owned copy; null when an update is held
    std::unique_ptr<DpHLGroup> m_group; // owned copy; null when an answer is held
};
