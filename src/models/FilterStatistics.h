#pragma once

#include "AlarmIdent.h"
#include "AlarmModelsExport.h"
#include "MsgLoggingProducer.h"
#include "SourceAndFilter.h"
#include "SystemConnectionsControl.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QModelIndex>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVariant>
#include <QVector>

#include <memory>

class AlarmInstance;
class AlarmStatsSummaries;
class AlarmStatsTable;
class AlarmsModel;

// Counts, for one named filter, the alarms of one shared alarm model that pass it, split by type (Total, Came, Went,
// NotAck, New), and keeps per type the worst counted alarm (its colours) and the newest alarm time. It follows the
// model's row signals row by row; a type that lost its worst alarm searches again only at the model's
// updateBatchCompleted (or at once after a change of row data). A search looks at the worst and the newest counted
// alarm of its type, which the table of counted alarms keeps ready, not at every counted alarm.
//
// The count-only form (Total, NotAck, New; no worst alarm, no time) is the per-view proxy's "internalCounter": the
// proxy is its mirror, and in Online mode, unless connected to data points, only alarms of systems the mirror wishes
// connected (wish Connect) count.
//
// Threads: UI thread only; the model's signals arrive there. Nothing is locked.
// Ownership: the model is shared (the object registers as its consumer while it holds it); the mirror is borrowed and
// must outlive this object or be reset first.
class ALARMMODELS_EXPORT FilterStatistics : public QObject, public SystemConnectionsControl
{
    Q_OBJECT

public:
    enum StatisticsType : int { Total = 0, Came = 1, Went = 2, NotAck = 3, New = 4 };
    static constexpr int TypeCount = 5;

    // The summary of one counted alarm, taken when it is counted or changed.
    class ALARMMODELS_EXPORT AlarmStatsData
    {
    public:
        AlarmStatsData();
        explicit AlarmStatsData(const AlarmInstance& alarm);

        // Severity: a non-empty one, then a higher priority, then Came, then NotAck is worse; otherwise not worse.
        bool isWorseThan(const AlarmStatsData& other) const;
        // Same empty flag, priority, Came, NotAck and New flags.
        bool hasSameRank(const AlarmStatsData& other) const;
        bool isMemberOf(StatisticsType type) const { return memberOf[type]; }
        void clear();
        QString toString() const;

        QDateTime time;
        QString backColor;
        QString foreColor;
        int priority;
        bool memberOf[TypeCount];
        bool empty;
    };

    // The numbers of one type. Each operation answers whether the record changed.
    class ALARMMODELS_EXPORT Statistics : public MsgLoggingProducer
    {
    public:
        Statistics(const MsgLoggingProducer* producer, StatisticsType type, bool onlyAlarmCount);

        bool newMatchingAlarm(const AlarmStatsData& data);
        bool removedMatchingAlarm(const AlarmStatsData& oldData);
        bool changedMatchingAlarm(const AlarmStatsData& newData, const AlarmStatsData& oldData);
        bool calculateColorsIfNeeded(const AlarmStatsTable& alarmsData);
        void reset();

        // The search of calculateColorsIfNeeded in steps: whether this record searches; each candidate alarm;
        // whether the record changed.
        bool beginSearch(const AlarmStatsTable& alarmsData, bool& changed);
        void consider(const AlarmIdent& ident, const AlarmStatsData& data);
        bool endSearch();

        StatisticsType type;
        AlarmStatsData worstAlarm; // empty: none counted, count only, or a search pending
        QDateTime lastTs; // invalid under the same conditions
        int count = 0;
        bool onlyAlarmCount;

    private:
        // The alarms found by the search in progress: the worst (first identity among equals) and the newest.
        const AlarmIdent* m_worstIdent = nullptr;
        const AlarmStatsData* m_worstFound = nullptr;
        const AlarmIdent* m_newestIdent = nullptr;
        const AlarmStatsData* m_newestFound = nullptr;
    };

    FilterStatistics(const MsgLoggingProducer* const producer, const QString& name, const SourceAndFilter& filter,
        bool onlyAlarmCount);
    ~FilterStatistics() override;

    // Another model (or none) recounts; the same one changes nothing.
    void setModel(const QSharedPointer<AlarmsModel>& model);
    QSharedPointer<AlarmsModel> getModel() const { return m_model; }
    void setSingleRowPerPair(bool single);
    // Called by the mirror's owner when the systems it wishes change; recounts.
    void connectedSystemsChanged();
    bool isConnectedToDps() const { return m_connectedToDps; }
    void setConnectedToDps(bool connected) { m_connectedToDps = connected; }

    const QString getName() const { return m_name; }
    const SourceAndFilter getFilter() const { return m_filter; }

    // 0, empty text or an invalid time for a type this form does not keep.
    int getAlarmCount(StatisticsType type) const;
    QString getAlarmBackColor(StatisticsType type) const;
    QString getAlarmForeColor(StatisticsType type) const;
    QDateTime getLastTime(StatisticsType type) const;
    // "%{name}", "%{total}", "%{totalTime}", "%{notAck}", "%{notAckTime}", "%{new}", "%{newTime}".
    QMap<QString, QVariant> getAsMap() const;

signals:
    void changed(const FilterStatistics* source);

protected:
    QString instanceTypeName() const override { return QStringLiteral("FilterStatistics"); }

private slots:
    void rowsInserted(const QModelIndex& parent, int first, int last);
    void rowsAboutToBeRemoved(const QModelIndex& parent, int first, int last);
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles);
    void modelReset();
    void calculateColorsIfNeeded();

private:
    // Unregisters from the model, if any, without giving up any of its systems.
    void leaveModel();
    // The mirror's wish for the system of the alarm asked about last in one walk over rows.
    struct SystemWish
    {
        int system = -1;
        bool connect = false;
    };
    bool alarmMacthes(const QSharedPointer<AlarmInstance>& alarm, SystemWish& wish) const;
    // row: where the model announces alarm now.
    bool addNewMatch(int row, const QSharedPointer<AlarmInstance>& alarm);
    bool removeAlarm(int row, const QSharedPointer<AlarmInstance>& alarm);
    bool updateExistingAlarm(int row, const QSharedPointer<AlarmInstance>& alarm, bool matches);
    void reset();
    // The searches of every record that lost its worst alarm, in one pass; whether any record changed.
    bool searchWorstAlarms();
    const Statistics* find(StatisticsType type) const;

    QString m_name;
    SourceAndFilter m_filter; // only its filter part counts
    QSharedPointer<AlarmsModel> m_model;
    AlarmStatsSummaries* m_summaries = nullptr; // not owned: m_model's, shared with its other statistics
    QList<Statistics> m_statistics; // fixed at construction
    // Every counted alarm; the summaries are shared with the other statistics.
    std::unique_ptr<AlarmStatsTable> m_alarmsData;
    bool m_singleRowPerPair = false;
    bool m_connectedToDps = false;
};
