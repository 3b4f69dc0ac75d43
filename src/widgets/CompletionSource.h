#pragma once

#include "AlarmModelsExport.h"
#include "CCodeExternData.h"
#include "FilterCompletions.h"
#include "FilterWidgetConfiguration.h"
#include "MsgLoggingMultiProducer.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QStringList>

// The broker of value completions between the filter editors and the CTRL functions of the configuration
// ("completerLib", "masterCompleterFunc", "slaveCompleterFunc") or its fixed lists ("completions"). Keeps one
// FilterCompletions per property id, starts the CTRL calls and announces ready values with completionsReady. The
// consumer pointer of a request is opaque and comes back unchanged with its answer; a null consumer addresses every
// consumer.
//
// One broker serves every panel of an equal configuration (getInstance); brokers are never destroyed while the
// library is loaded. Logs into the buffers of all panels that use it. UI thread only; CTRL answers arrive there
// during the manager's dispatch; nothing is locked.
class ALARMMODELS_EXPORT CompletionSource : public QObject, public MsgLoggingMultiProducer
{
    Q_OBJECT

public:
    // The broker that serves `config`, now also logging into `producer`'s buffer; a new one when there is none.
    static QSharedPointer<CompletionSource> getInstance(
        const MsgLoggingProducer* producer, const FilterWidgetConfiguration& config);

    CompletionSource(const MsgLoggingProducer* producer, const FilterWidgetConfiguration& config);
    ~CompletionSource() override;

    // The answer comes as completionsReady, at once or after a CTRL call.
    void requestCompletions(void* consumer, const QString& propName, const QStringList& systems);
    // Asks the slave function again for every property that depends on `propName`; `values` maps property ids to
    // the consumer's filter texts.
    void filterChanged(void* consumer, const QString& propName, const QMap<QString, QString>& values);
    void systemConnectionChanged(void* consumer, const QStringList& systems);
    bool removeLogMsgConsumer(const MsgLoggingProducer* producer);

    bool canBeUsedForConfig(const FilterWidgetConfiguration& config) const;

signals:
    void completionsReady(void* consumer, QSharedPointer<FilterCompletions> completions);

private slots:
    void completionsUpdated(void* consumer, const FilterCompletions* completion);

private:
    bool loadCtrlLib();
    bool queryMasterCompletions(
        void* consumer, const QSharedPointer<FilterCompletions>& completions, const QStringList& systems);
    void querySlaveCompletions(
        void* consumer, const QSharedPointer<FilterCompletions>& completions, const QMap<QString, QString>& values);
    bool startCall(void* consumer, const QSharedPointer<FilterCompletions>& completions, const QString& function,
        const QList<QVariant>& arguments);

    static QList<QSharedPointer<CompletionSource>> m_instances;

    QString m_ctrlLib;
    QString m_masterFunc;
    QString m_slaveFunc;
    QMap<QString, QSharedPointer<FilterCompletions>> m_completions; // property id -> completions, shared with editors
    int m_scriptId = -1;
    CCodeExternData m_externData;
};
