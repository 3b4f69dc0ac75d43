#pragma once

#include "AlarmIdent.h"
#include "AlarmModelsExport.h"
#include "MsgLoggingProducer.h"

#include <DpIdentifier.h>
#include <WaitForAnswer.h>

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>

class AlarmModelConfiguration;
class DpIdentList;
class DpMsgAnswer;
class Variable;

// Reads the current values of the elements that raised a model's alarms. The model queues alarms whose value is due
// (addRequest); every 100 ms while any are queued, the queued elements are read per system with asynchronous dpGet
// calls, at most maxDpGetRequests reads of at most maxDpesInDpGetRequest elements each per tick, and every answered
// value goes out once for all alarms queued for its element (liveValueArrived). Alarms whose element has no usable
// answer get the placeholders "? dpGet() ?" and "???", so that they are not asked again before the next period. The
// source also paces the refreshing: updatePeriodGone when liveDpeRefreshPeriod has passed since the last complete
// cycle, and updateBatchDone when no read is outstanding and nothing is queued any more. With nothing queued the timer
// sleeps until the period ends, and for good when the model wants no live values (liveValuesTriggerType none): an idle
// source costs no wake-ups.
//
// A read the manager refuses is not waited for: its alarms get the placeholders at once, so that the cycle can still
// complete and the model goes on repainting.
//
// Threads: UI thread only (timer, the model's direct connections and the manager's callbacks during its dispatch);
// nothing is locked.
//
// Ownership: made and owned by its model. Each read's DpGetResponse belongs to the manager, which deletes it after
// its answer (or after refusing the read); the source keeps only their addresses, and a response answered after the
// source is gone does nothing.
class ALARMMODELS_EXPORT LiveValuesSource : public QObject, public MsgLoggingProducer
{
    Q_OBJECT

public:
    // The answer object of one read: the elements it asked for and, per element, the alarms waiting for its value.
    class ALARMMODELS_EXPORT DpGetResponse : public WaitForAnswer, public MsgLoggingProducer
    {
    public:
        DpGetResponse(LiveValuesSource* owner, const QMap<DpIdentifier, QList<AlarmIdent>>& requested);
        ~DpGetResponse() override;

        void callBack(DpMsgAnswer& answer) override;

    private:
        QPointer<LiveValuesSource> m_owner; // null once the source is gone
        QMap<DpIdentifier, QList<AlarmIdent>> m_requested; // answered elements are taken out
    };

    // Logs into the configuration's buffer. The timer starts at once when live values are wanted.
    LiveValuesSource(const AlarmModelConfiguration& configuration, QObject* parent = nullptr);
    ~LiveValuesSource() override;

    // Queues the alarm's element for the next reads; alarms without data point identifier get no live value.
    void addRequest(const AlarmIdent& alarmId);

    // The values given to alarms whose element has no usable answer.
    static const QVariant& missingRawValue();
    static const QString& missingFormattedValue();

signals:
    void liveValueArrived(QList<AlarmIdent> alarmIds, QVariant rawValue, QString fmtValue, QDateTime valueTime);
    void updateBatchDone();
    void updatePeriodGone();

private slots:
    void timerTick();

private:
    using Requests = QMap<DpIdentifier, QList<AlarmIdent>>;

    void flushRequests();
    // False when the manager refused the read.
    bool startDpGet(Requests& elements);
    void processCallbackData(const DpGetResponse* response, Requests& requested, DpMsgAnswer& answer);
    void processAnsweredItem(
        const DpIdentifier& element, const Variable* value, Requests& requested, const QDateTime& valueTime);
    // Ends the cycle when no read is outstanding and nothing is queued.
    void finishCycleIfComplete(const QDateTime& valueTime);
    // The next tick: in 100 ms while elements are queued, else at the end of the period, else none.
    void scheduleTick();

    static QString idToName(const DpIdentifier& id);
    static QStringList idsToNames(const DpIdentList& ids);

    QTimer m_timer; // single shot, child of the source
    QMap<quint32, Requests> m_pending; // per system number
    QDateTime m_periodStart;
    unsigned int m_refreshPeriod; // ms
    quint16 m_maxDpesPerRequest;
    quint16 m_maxRequestsPerTick;
    bool m_periodsWanted; // the model asks for live values
    QSet<const DpGetResponse*> m_outstanding; // addresses only: the manager owns the responses
};
