#pragma once

#include "AlarmLookup.h"
#include "AlarmMap.h"
#include "AlarmModelConfiguration.h"
#include "AlarmModelsExport.h"
#include "AlarmProp.h"
#include "AlarmSourceTarget.h"
#include "ColorUsageCounter.h"
#include "Constants.h"
#include "LiveValuesSource.h"
#include "SystemConnectionsControl.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QMap>
#include <QMutex>
#include <QScopedPointer>
#include <QSharedPointer>
#include <QStringList>
#include <QTimer>
#include <QVector>

class AbstractAlarmSource;
class AlarmStatsSummaries;
class AlarmsModelRowObserver;
class AlarmsModelColumn;
class SourceAndFilter;
template <typename T> class GrowAheadArray;

// The one table of alarms that a source delivers for one model configuration, shared by every view, filter statistics
// and statistics view of an equal configuration (its consumers). It owns its source, connects and disconnects systems
// as its consumers wish, pairs each incoming CAME/WENT alarm with its partner and keeps or drops both, and turns each
// batch into row removals (highest range first), one insertion at the end, repaints and updateBatchCompleted(). Alarms
// kept hidden by keepUnmatched have row -1 and stay reachable through getAlarmByIdent. Colour names of the alarms held
// are counted in the model's own counter, whose final target is normally the colour engine.
//
// Threads: UI thread only. m_mutex guards m_buffer and is held while the buffer is processed, including every model
// signal of that processing; it is not recursive, so a listener must never feed this model (updateAlarms, timerTick)
// from inside one of its signals. Nothing in this library does: the plug-ins are asked for late properties only after
// the lock is released, and applyExtendedProperties takes it only around the buffer. Without buffering and on the
// path without analysis no lock is taken; a batch fed during processing is caught by an assertion in debug builds.
//
// Live values: the model's LiveValuesSource reports through direct connections in the UI thread, possibly inside its
// own timer tick; the slots touch neither m_buffer nor m_mutex. Appending rows only queues requests there, which
// never emits, so it is safe under m_mutex.
//
// Ownership: made only by getInstance and held by QSharedPointers of its users; owns its source (the source keeps
// a weak reference back) and its LiveValuesSource. Consumers are borrowed and must leave (removeConsumer) before they
// are destroyed. Every alarm held has this model as owner.
class ALARMMODELS_EXPORT AlarmsModel : public QAbstractTableModel,
                                       public SystemConnectionsControl,
                                       public AlarmSourceTarget,
                                       public AlarmLookup
{
    Q_OBJECT

public:
    ~AlarmsModel() override;

    // The shared model of an equal configuration on the same source, or a new one; never shared for the Oracle
    // archive. Null when no source can be made for the mode.
    static QSharedPointer<AlarmsModel> getInstance(const AlarmModelConfiguration& config,
        const QMap<QString, QStringList>& queryFilterParams, Constants::SourceMode mode);

    // AlarmSourceTarget: what the source calls.
    const AlarmModelConfiguration& getConfig() const override { return m_config; }
    bool canShareSource(const AlarmModelConfiguration& other) const override;
    void newSourceState(Constants::SourceState state) override;
    void newSourceCounts(uint nArrived, uint nProcessed) override;
    QStringList getConnectedSystems() const override { return SystemConnectionsControl::getConnectedSystems(); }
    // Batches: analysed and maybe buffered; copy makes the model take its own copies of the alarms.
    void updateAlarms(const AlarmMap& batch, bool copy) override;
    QString toString() const override { return SystemConnectionsControl::toString(); }
    const MsgLoggingProducer* targetLogProducer() const override { return this; }

    // QAbstractItemModel
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // source is a Constants::ValueSource.
    QVariant data(
        const QSharedPointer<AlarmInstance>& alarm, const QString& propertyId, int source, int role, bool old) const;
    // An index whose internal id is the value source: the proxy shows the partner's or a side's value through it.
    QModelIndex createIndexForMapping(int row, int column, Constants::ValueSource source) const;

    QSharedPointer<AlarmInstance> getAlarmAtRow(int row) const;
    // The same without a copy of the pointer, for a row in range (0 to rowCount() - 1).
    const QSharedPointer<AlarmInstance>& alarmAtRow(int row) const;
    // The alarm held under that identity, shown or hidden; null when there is none.
    const QSharedPointer<AlarmInstance> getAlarmByIdent(const AlarmIdent& ident) const override;
    AlarmMap getAlarmMap() const { return m_alarms; }
    // The column catalogue: column c shows property c.
    const QVector<AlarmProp> getAlarmProperties() const override { return m_columns; }
    int getColumnIndex(const QSharedPointer<AlarmsModelColumn>& column) const;

    // Consumers and systems. Requests of unregistered consumers are refused and logged. Once the last consumer has
    // left, the model is off its source for good: a new consumer is refused (and logged) and must get the model anew.
    void addConsumer(SystemConnectionsControl* consumer);
    void removeConsumer(SystemConnectionsControl* consumer);
    bool connectToSystem(SystemConnectionsControl* consumer, const QString& system);
    bool connectToSystems(SystemConnectionsControl* consumer, const QStringList& systems);
    // False while another consumer wishes the system.
    bool disconnectFromSystem(SystemConnectionsControl* consumer, const QString& system);
    bool connectToDps(SystemConnectionsControl* consumer, const QStringList& dpNames);
    bool disconnectFromDps(SystemConnectionsControl* consumer);
    bool addConnectedSystem(const QString& system) override;
    bool removeConnectedSystem(const QString& system) override;
    // Drops every alarm of the system (rows first, as one removal); no updateBatchCompleted.
    void removeSystem(const QString& system, bool markDisconnected) override;
    // Takes copies of the other model's alarms of that system, held and buffered.
    void copyAlarmsOfSystemFromOther(const AlarmsModel& other, const QString& system);
    // The online source shares one connection per system between its models: the other target is a model too.
    void copyAlarmsOfSystemFromOther(const AlarmSourceTarget& other, const QString& system) override;
    bool isSystemConnected(const QString& system) const override
    {
        return SystemConnectionsControl::isSystemConnected(system);
    }
    AutoConnection getAutoConnection(const QString& system) const override
    {
        return SystemConnectionsControl::getAutoConnection(system);
    }
    bool isSystemToBeAutoConnected(const QString& system) const;

    // Source control.
    Constants::SourceMode getSourceMode() const;
    Constants::SourceState getSourceState() const;
    QMap<QString, QVariant> getSourceStatistics() const;
    QMap<QString, QStringList> getQueryFilterParams() const;
    void setQueryFilterParams(const QString& key, const QStringList& values);
    QString validateArchiveQueryParms(const QDateTime& start, const QDateTime& end) const;
    void abortSourceQuery();
    void applySourceAndFilter(const SourceAndFilter& filter);
    // self is the caller's pointer to this model, which the new source keeps as target.
    void setSourceMode(Constants::SourceMode mode, const QMap<QString, QStringList>& queryFilterParams,
        QSharedPointer<AlarmsModel>& self);
    bool isUseOldMetaData() const;
    QMap<QString, bool> getOldColumnPropertyIds() const;

    // Colours: the counter given becomes the final target of the model's own counter.
    virtual void setColorEngine(QSharedPointer<ColorUsageCounter> engine);
    QSharedPointer<ColorUsageCounter> getColorEngine() const { return m_colorUsage.getFinalTarget(); }
    const ColorUsageCounter& getColorUsage() const { return m_colorUsage; }

    // Archive results: filtered and appended, nothing else.
    void updateAlarmsBypassAnalyze(const AlarmMap& batch) override;

    void debugPrintCounts() const;
    void checkRowNumbering() const;

signals:
    void updateBatchCompleted();
    void sourceStateChanged(Constants::SourceState state);
    void sourceCountsChanged(uint nArrived, uint nProcessed);
    void oldColumnSetHasChanged();

protected:
    QString instanceTypeName() const override { return QStringLiteral("AlarmsModel"); }

private slots:
    void timerTick();
    void applyExtendedProperties(QList<AlarmIdent> alarmIds, PropertiesSet alarmValues);
    // Queues every alarm whose live value is due.
    void updatePeriodGone();

    // Protected from here on, not private, only so that the library's own registry of row observers and its test
    // inspector reach them as a derived class would: no class derives from the model, whose constructor is private.
protected slots:
    // Stores the value in the alarms; only a changed value counts and widens the rows to repaint.
    void newLiveDpeValue(QList<AlarmIdent> alarmIds, QVariant rawValue, QString fmtValue, QDateTime valueTime);
    // Repaints the rows whose live value changed since the last batch end, once.
    void updateLiveValuesBatchDone();

protected:
    using AlarmPtr = QSharedPointer<AlarmInstance>;

    // Views that take a batch at once (not owned; each removes itself before it goes).
    void addRowObserver(AlarmsModelRowObserver* observer);
    void removeRowObserver(AlarmsModelRowObserver* observer);

private:
    explicit AlarmsModel(const AlarmModelConfiguration& config, QObject* parent = nullptr);

    void addAlarmsToBuffer(const AlarmMap& batch, bool copy);
    void updateAlarmsImmediately(const AlarmMap& batch, bool copy);
    void analyzeAlarm(const AlarmPtr& alarm, const AlarmPtr& partner, bool& addAlarm, bool& addPartner) const;
    AlarmPtr findPartner(const AlarmIdent& partnerId, const AlarmMap& batch, AlarmMap& processed, bool& fromModel);
    void applyAnalysisResult(const AlarmPtr& alarm, const AlarmPtr& existing, bool add, bool copy);
    void addAlarmMatchingFilter(const AlarmPtr& alarm, const AlarmPtr& existing);
    void addAlarmNotMatchingFilter(const AlarmPtr& alarm, const AlarmPtr& existing);
    // Drops an alarm that leaves: erased at once when hidden, its row removed with the batch when shown.
    void dropAlarm(const AlarmPtr& existing);
    void addPartnerToNotify(const AlarmPtr& alarm);
    int processAlarmsToRemove();
    void removeRowRange();
    void processAlarmsToAppend();
    void processAlarmsToModify();
    // The copy this model holds: owned by this model and not shown yet.
    AlarmPtr takeCopy(const AlarmPtr& alarm) const;
    void resetContents(bool& hadOldColumns);

    void countColors(const AlarmPtr& alarm, const AlarmPtr& existing);
    void releaseColors(const AlarmPtr& alarm);

    // Rows while a removal is under way: the removed ones form a gap in m_rows, so each range costs only the rows
    // between it and the previous one, and the table is closed once at the end.
    const AlarmPtr& rowAt(int row) const;
    void closeGap();
    static GrowAheadArray<AlarmPtr>* makeRowArray();

protected:
    AlarmModelConfiguration m_config;
    QSharedPointer<AbstractAlarmSource> m_source; // owned (shared with other models of the source)
    QSharedPointer<LiveValuesSource> m_liveValues; // owned, one per model
    QMap<SystemConnectionsControl*, bool> m_consumers; // borrowed; the value is always true
    QVector<AlarmProp> m_columns;
    QMap<QString, bool> m_oldValueCandidates;
    QMap<QString, bool> m_oldColumnIds;
    AlarmMap m_alarms; // every alarm held, shown or hidden
    AlarmMap m_buffer; // guarded by m_mutex
    // Row r shows m_rows[r], except for the gap of a removal in progress. Owned; it grows ahead of the rows, so that
    // no batch pays for moving them all to new memory.
    const QScopedPointer<GrowAheadArray<AlarmPtr>> m_rows { makeRowArray() };
    QVector<AlarmPtr> m_rowsToRemove;
    QMap<AlarmIdent, bool> m_keptIdents; // their entry in m_alarms already holds the replacement
    QMap<AlarmIdent, bool> m_modifiedIdents;
    QVector<AlarmPtr> m_rowsToAppend;
    QVector<AlarmsModelRowObserver*> m_rowObservers; // not owned
    // Owned; made and connected here, so that it hears every row signal before any receiver connected later, a
    // statistics opened in such a receiver's slot included.
    QScopedPointer<AlarmStatsSummaries> m_statsSummaries;
    ColorUsageCounter m_colorUsage;
    QTimer m_timer;
    QMutex m_mutex;
    QDateTime m_lastProcessing; // in UTC, so that a batch costs no time-zone look-up
    int m_bufferedSinceTick = 0;
    int m_liveValueColumn = -1; // -1: the catalogue has no live-value column
    int m_liveUpdatedCount = 0; // alarms whose live value changed since the last batch end
    int m_liveFirstRow = -1; // rows of those changes; -1 when none of them is shown
    int m_liveLastRow = -1;
    int m_removeFirst = -1;
    int m_removeLast = -1;
    int m_gapFirst = 0; // index in m_rows where the gap starts; rows from here on sit m_gapSize further up
    int m_gapSize = 0;
    bool m_processing = false; // a batch is being turned into rows
    bool m_leftSource = false; // the last consumer left: no longer the source's target, refuses new consumers
};
