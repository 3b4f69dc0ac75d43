/*
 * Gathers what one group of the tree gains or loses until it can be announced as a single row
 * range. addAlarm and removeAlarm fill a batch and refuse what does not fit it; joinOther and
 * liftToParent then widen removal batches. Removals carry their range in m_firstRow and m_lastRow,
 * while insertions derive theirs from the entries when getRowsToInsert is called, so that call
 * must come before the group changes.
 */
#include "GroupModelUpdateBatch.h"

#include "AlarmsProxyModelGroup.h"
#include "VariantCompare.h"

#include <functional>

bool GroupModelUpdateBatch::VariantLess::operator()(const QVariant& left, const QVariant& right) const
{
    // Whole numbers and texts, the usual group values, without the general comparison's conversions: same order.
    const int type = left.userType();
    if (type == right.userType()) {
        if (type == QMetaType::Int) {
            return *static_cast<const int*>(left.constData()) < *static_cast<const int*>(right.constData());
        }
        if (type == QMetaType::QString) {
            return *static_cast<const QString*>(left.constData()) < *static_cast<const QString*>(right.constData());
        }
    }
    // Values of mixed or other types land here, so the map's order holds only while this
    // comparison agrees with the two shortcuts above.
    return VariantCompare::lessThan(left, right);
}

GroupModelUpdateBatch::GroupModelUpdateBatch(const MsgLoggingProducer* producer)
    : MsgLoggingProducer(producer)
{
}

GroupModelUpdateBatch::GroupModelUpdateBatch(const GroupModelUpdateBatch& other) = default;
GroupModelUpdateBatch& GroupModelUpdateBatch::operator=(const GroupModelUpdateBatch& other) = default;
GroupModelUpdateBatch::~GroupModelUpdateBatch() = default;

bool GroupModelUpdateBatch::addAlarm(const QSharedPointer<AlarmInstance>& alarm, AlarmsProxyModelGroup* group,
    const QVariant& value, int depth, int sourceRow)
{
    if (m_type == Empty) {
        m_type = Insertion;
        m_group = group;
    } else if (m_type != Insertion) {
        MSG_CRITICAL(this) << "INTERNAL: GroupModelUpdateBatch::addAlarm()): batch of type " << m_type;
        return false;
    } else if (m_group != group) {
        return false;
    }
    // Alarms with an equal value share one entry. The two lists grow together, so index i names
    // the same alarm in both.
    Entry& entry = m_entries[value];
    entry.alarms.append(alarm);
    entry.sourceRows.append(sourceRow);
    entry.depth = depth;
    return true;
}

bool GroupModelUpdateBatch::removeAlarm(
    const QSharedPointer<AlarmInstance>& alarm, AlarmsProxyModelGroup* group, int row)
{
    if (m_type == Insertion) {
        MSG_CRITICAL(this) << "INTERNAL: GroupModelUpdateBatch::removeAlarm()): batch of type " << m_type;
        return false;
    }
    if (m_type == Removal && m_group != group) {
        return false;
    }
    if (row < 0) {
        row = group->getRowInGroup(alarm);
        if (row < 0) {
            // Not in the group the tree names for it: announcing a row for it would name a row of another alarm.
            return false;
        }
    }
    if (m_type == Empty) {
        m_type = Removal;
        m_group = group;
        m_firstRow = row;
        m_lastRow = row;
    } else if (row == m_firstRow - 1) {
        m_firstRow = row;
    } else if (row == m_lastRow + 1) {
        m_lastRow = row;
    } else {
        // The range must stay without gaps: with rows 4 to 6 held, only row 3 or 7 is taken, and
        // row 9 needs another batch.
        return false;
    }
    removedAlarms().append(alarm);
    return true;
}

bool GroupModelUpdateBatch::getRowsToInsert(int& first, int& last) const
{
    if (m_type != Insertion || !m_group) {
        MSG_CRITICAL(this) << "GroupModelUpdateBatch::getRowsToInsert(): wrong group type";
        return false;
    }
    first = m_group->getRowCount();
    // A leaf gains one row per alarm, another group one row per distinct value. With 5 rows
    // present and 3 alarms for a leaf, the range is 5 to 7. There is a first entry to read, as
    // addAlarm sets the type and adds the entry together.
    const int count = m_group->holdsAlarms() ? m_entries.begin()->second.alarms.size() : int(m_entries.size());
    last = first + count - 1;
    return true;
}

bool GroupModelUpdateBatch::joinOther(const GroupModelUpdateBatch& other)
{
    if (other.m_group != m_group) {
        MSG_CRITICAL(this) << "GroupModelUpdateBatch::joinOther(): attempt of joining content of group "
                           << (other.m_group ? other.m_group->toString() : QStringLiteral("NULL"))
                           << " to batch of group " << (m_group ? m_group->toString() : QStringLiteral("NULL"));
        return false;
    }
    if (m_type != Removal || other.m_type != Removal) {
        return false;
    }
    if (other.m_firstRow == m_lastRow + 1) {
        m_lastRow = other.m_lastRow;
    } else if (other.m_lastRow == m_firstRow - 1) {
        m_firstRow = other.m_firstRow;
    } else {
        return false;
    }
    const auto otherAlarms = other.m_entries.find(QVariant());
    if (otherAlarms != other.m_entries.end()) {
        removedAlarms().append(otherAlarms->second.alarms);
    }
    return true;
}

bool GroupModelUpdateBatch::liftToParent()
{
    if (m_type != Removal) {
        return false;
    }
    bool lifted = false;
    // The row in the parent is read before m_group moves up. Rows 0 to 2 of a three-row group that
    // is row 4 of its parent become row 4 to 4 of that parent. The alarms kept in the entries stay
    // as they are.
    while (m_group && m_group->getParent() && m_firstRow <= 0 && m_lastRow >= m_group->getRowCount() - 1) {
        m_firstRow = m_group->getRowInParent();
        m_lastRow = m_firstRow;
        m_group = m_group->getParent();
        lifted = true;
    }
    return lifted;
}

QList<QSharedPointer<AlarmInstance>> GroupModelUpdateBatch::getAlarms() const
{
    QList<QSharedPointer<AlarmInstance>> all;
    for (const auto& entry : m_entries) {
        for (const QSharedPointer<AlarmInstance>& alarm : entry.second.alarms) {
            all.append(alarm);
        }
    }
    return all;
}

bool GroupModelUpdateBatch::operator<(const GroupModelUpdateBatch& other) const
{
    if (m_group != other.m_group) {
        // std::less gives unrelated pointers a consistent order, which the built-in comparison
        // does not promise.
        return std::less<const AlarmsProxyModelGroup*>()(m_group, other.m_group);
    }
    return m_type == Removal && m_firstRow > other.m_firstRow;
}
