#pragma once

#include "AlarmModelsExport.h"
#include "MsgLoggingProducer.h"

#include <QList>
#include <QSharedPointer>
#include <QVariant>
#include <QVector>

#include <map>

class AlarmInstance;
class AlarmsProxyModelGroup;

// The rows that one update of the grouping tree inserts into or removes from one group, so that the group gets one
// contiguous insertion or removal instead of one per alarm. An insertion batch collects the alarms whose deepest
// existing group is this group, keyed by their value of the first missing level (one new child group per value, in
// ascending value order), or under the invalid value when the group is a leaf (the alarms become its new rows). A
// removal batch covers a contiguous range of the group's rows and keeps the alarms it removes; when it covers every
// row it can become the removal of the group's own row from its parent (liftToParent). The type is fixed by the
// first alarm. Internal to the library; exported only for the tests and benchmarks.
//
// Threads: UI thread only; nothing is locked. A value type; the group is borrowed from the grouping tree and must
// outlive the batch.
class ALARMMODELS_INTERNAL_EXPORT GroupModelUpdateBatch : public MsgLoggingProducer
{
public:
    enum Type { Empty = 0, Insertion = 1, Removal = 2 };

    struct Entry
    {
        QVector<QSharedPointer<AlarmInstance>> alarms;
        QVector<int> sourceRows; // insertions: the source row of each alarm
        int depth = 0; // the rule whose level is missing below the group
    };
    struct VariantLess
    {
        bool operator()(const QVariant& left, const QVariant& right) const;
    };
    using Entries = std::map<QVariant, Entry, VariantLess>;

    explicit GroupModelUpdateBatch(const MsgLoggingProducer* producer);
    GroupModelUpdateBatch(const GroupModelUpdateBatch& other);
    GroupModelUpdateBatch& operator=(const GroupModelUpdateBatch& other);
    ~GroupModelUpdateBatch() override;

    // False when the batch removes, or belongs to another group.
    bool addAlarm(const QSharedPointer<AlarmInstance>& alarm, AlarmsProxyModelGroup* group, const QVariant& value,
        int depth, int sourceRow = -1);
    // row < 0: looked up in the group. False when the batch inserts, belongs to another group, the row does not
    // extend the range, or the alarm is not in the group.
    bool removeAlarm(const QSharedPointer<AlarmInstance>& alarm, AlarmsProxyModelGroup* group, int row);
    // Insertion batches only: the rows the batch appends to its group.
    bool getRowsToInsert(int& first, int& last) const;
    // Takes over a removal batch of the same group whose range touches this one.
    bool joinOther(const GroupModelUpdateBatch& other);
    // While the batch covers every row of a group that has a parent, it becomes the removal of that group's row.
    // True when it lifted at least once.
    bool liftToParent();

    AlarmsProxyModelGroup* getGroup() const { return m_group; }
    int getFirstRow() const { return m_firstRow; }
    int getLastRow() const { return m_lastRow; }
    Type getType() const { return m_type; }
    const Entries& getEntries() const { return m_entries; }
    // Every alarm of the batch, in the order added.
    QList<QSharedPointer<AlarmInstance>> getAlarms() const;

    // Lower group address first; within one group the removal with the higher rows first, so that each removal
    // leaves the row numbers of the next one valid.
    bool operator<(const GroupModelUpdateBatch& other) const;

private:
    QVector<QSharedPointer<AlarmInstance>>& removedAlarms() { return m_entries[QVariant()].alarms; }

    AlarmsProxyModelGroup* m_group = nullptr; // borrowed
    int m_firstRow = -1;
    int m_lastRow = -1;
    Type m_type = Empty;
    Entries m_entries;
};
