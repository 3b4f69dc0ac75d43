#pragma once

#include "AlarmModelsExport.h"
#include "AlarmsGroupRule.h"
#include "MsgLoggingProducer.h"

#include <QHash>
#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QVariant>
#include <QVector>

#include <map>

class AlarmInstance;
class GroupingConfiguration;

// One node of the grouping tree: the root, a group of one grouping level (the rule of that level and the value its
// alarms share), or a leaf that holds the alarms themselves. The rows of a group are its child groups (inner group)
// or its alarms (leaf), in the order they were added: children and alarms are only appended or removed, never
// reordered. Internal to the library; exported only for the tests and benchmarks.
//
// Values are compared with VariantCompare, so an alarm without the property (invalid value) joins the one group of
// invalid values. Each group keeps its child groups indexed by value (text values, the usual ones, in a hash of the
// text; VariantCompare compares texts exactly), its own row in its parent and the number of alarms below it, so that
// finding a child, the parent index and the count text cost no walk over the siblings.
//
// Threads: UI thread only; nothing is locked. Ownership: a group owns its child groups (deleted with it); the alarms
// are shared; the parent is borrowed.
class ALARMMODELS_INTERNAL_EXPORT AlarmsProxyModelGroup : public MsgLoggingProducer
{
public:
    using AlarmPtr = QSharedPointer<AlarmInstance>;

    // The root: default rule, invalid value, no parent.
    explicit AlarmsProxyModelGroup(const MsgLoggingProducer* producer);
    // A group of one level; logs into the rule's buffer. Does not enter itself into the parent's child list.
    AlarmsProxyModelGroup(const AlarmsGroupRule& rule, const QVariant& value, AlarmsProxyModelGroup* parent);
    ~AlarmsProxyModelGroup() override;

    AlarmsProxyModelGroup(const AlarmsProxyModelGroup&) = delete;
    AlarmsProxyModelGroup& operator=(const AlarmsProxyModelGroup&) = delete;

    // The value of a rule for an alarm: its current property value in the rule's role.
    static QVariant valueOf(const AlarmInstance& alarm, const AlarmsGroupRule& rule);

    // Places the alarm below this group (depth: the level of the first rule to apply), creating the missing groups;
    // returns the leaf that now holds it. value: the alarm's value of that first rule when the caller has read it.
    AlarmsProxyModelGroup* addAlarm(
        const AlarmPtr& alarm, const GroupingConfiguration& config, int depth, const QVariant* value = nullptr);
    // The deepest existing group on the alarm's path below this one; depth advances by one per level descended and
    // then names the first rule whose group is missing (the number of rules when the leaf exists). missing: receives
    // the alarm's value of that rule.
    AlarmsProxyModelGroup* findDeepestGroup(
        const AlarmPtr& alarm, const GroupingConfiguration& config, int& depth, QVariant* missing = nullptr);

    AlarmsProxyModelGroup* getParent() const { return m_parent; }
    const AlarmsGroupRule& getRule() const { return m_rule; }
    const QVariant& getValue() const { return m_value; }
    bool holdsAlarms() const { return !m_alarms.isEmpty(); }

    // Null when the row is outside the child list.
    AlarmsProxyModelGroup* getChildGroup(int row) const;
    // Null when the row is outside the alarm list.
    AlarmPtr getAlarm(int row) const;
    // The same without a reference of its own; null outside the list.
    const AlarmInstance* borrowAlarm(int row) const
    {
        return row >= 0 && row < m_alarms.size() ? m_alarms.at(row).data() : nullptr;
    }
    // The AlarmTimeTextOrder key of the alarm's own time; false outside the alarm list.
    bool getTimeKey(int row, qint64& key) const
    {
        if (row < 0 || row >= m_timeKeys.size()) {
            return false;
        }
        key = m_timeKeys.at(row);
        return true;
    }
    int getRowCount() const { return m_children.size() + m_alarms.size(); }
    // -1 when absent.
    int getChildRow(const AlarmsProxyModelGroup* child) const;
    // 0 for the root.
    int getRowInParent() const { return m_rowInParent; }
    // Alarms in this group and every group below it.
    int getAlarmCount() const { return m_alarmCount; }
    // The data of this group's own row: "value: count" for the display role, the value for the edit role.
    QVariant getData(int role) const;
    // Invalid when the row is outside the child list.
    QVariant getChildData(int row, int role) const;

    // True when the alarm's values still match this group and every ancestor below the root.
    bool isAlarmOfGroup(const AlarmPtr& alarm) const;
    // The alarm's row, by object; -1 with a Critical message when absent.
    int getRowInGroup(const AlarmPtr& alarm) const;
    // Puts newAlarm where oldAlarm was: at row when it is 0 or more, else where oldAlarm is found (-1 with a
    // Critical message when it is not). Returns the row used.
    int replaceAlarm(const AlarmPtr& oldAlarm, const AlarmPtr& newAlarm, int row);
    // Removes the rows from last down to first (alarms of a leaf, or child groups, deleted with everything below
    // them); a row outside the lists is logged and skipped.
    void removeChildrenRows(int first, int last);

    // "[property <id> value <value>, <n> children of type row|group]", for log texts.
    QString toString() const;

private:
    struct VariantLess
    {
        bool operator()(const QVariant& left, const QVariant& right) const;
    };

    AlarmsProxyModelGroup* childWithValue(const QVariant& value) const;
    AlarmsProxyModelGroup* appendChild(const AlarmsGroupRule& rule, const QVariant& value);
    void appendAlarm(const AlarmPtr& alarm);
    // Adds delta to the alarm count of this group and of every ancestor.
    void addToAlarmCount(int delta);
    // The row of an alarm: a walk outwards from the row found last, since look-ups come in runs of neighbouring
    // rows (a removal from the highest source row down, a repaint from the lowest up).
    int findAlarmRow(const AlarmInstance* alarm) const;

    AlarmsProxyModelGroup* m_parent; // borrowed; null for the root
    AlarmsGroupRule m_rule;
    QVariant m_value;
    QList<AlarmsProxyModelGroup*> m_children; // owned
    QVector<AlarmPtr> m_alarms; // contiguous: walked by findAlarmRow
    // The time key of each alarm, kept with it: a sort by time would otherwise visit every alarm per comparison.
    QVector<qint64> m_timeKeys;
    QHash<QString, AlarmsProxyModelGroup*> m_childByText; // the children of QString values, by value
    std::map<QVariant, AlarmsProxyModelGroup*, VariantLess> m_childByValue; // the others, by value
    int m_rowInParent = 0;
    int m_alarmCount = 0;
    mutable int m_lookupHint = 0; // the alarm row found last, kept in step when rows before it go
};
