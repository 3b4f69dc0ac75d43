/*
 * Keeps the tree behind the grouped alarm list. addAlarm() applies one rule per level, creates the
 * groups that are lacking and puts the alarm into the group at the end of the path;
 * removeChildrenRows() takes rows out again. A child group is recorded in the ordered list, in one
 * of two value indexes and by its own row number, and alarms run in parallel with their time keys,
 * so a change has to keep these in step. Alarm counts are passed up to the root.
 */
#include "AlarmsProxyModelGroup.h"

#include "AlarmInstance.h"
#include "AlarmTimeTextOrder.h"
#include "GroupModelUpdateBatch.h"
#include "GroupingConfiguration.h"
#include "VariantCompare.h"

#include <algorithm>

bool AlarmsProxyModelGroup::VariantLess::operator()(const QVariant& left, const QVariant& right) const
{
    return GroupModelUpdateBatch::VariantLess()(left, right);
}

AlarmsProxyModelGroup::AlarmsProxyModelGroup(const MsgLoggingProducer* producer)
    : MsgLoggingProducer(producer)
    , m_parent(nullptr)
    , m_rule(producer)
{
}

AlarmsProxyModelGroup::AlarmsProxyModelGroup(
    const AlarmsGroupRule& rule, const QVariant& value, AlarmsProxyModelGroup* parent)
    : MsgLoggingProducer(&rule)
    , m_parent(parent)
    , m_rule(rule)
    , m_value(value)
{
}

AlarmsProxyModelGroup::~AlarmsProxyModelGroup()
{
    qDeleteAll(m_children);
}

QVariant AlarmsProxyModelGroup::valueOf(const AlarmInstance& alarm, const AlarmsGroupRule& rule)
{
    return alarm.getProperty(rule.getAlarmPropId(), rule.getGroupingRole(), false);
}

// With three rules and depth 1, levels 1 and 2 are walked and the alarm lands in the level 2
// group. A depth equal to the number of rules puts it straight into this group. An alarm already
// present is not noticed and would be listed twice.
AlarmsProxyModelGroup* AlarmsProxyModelGroup::addAlarm(
    const AlarmPtr& alarm, const GroupingConfiguration& config, int depth, const QVariant* value)
{
    const QList<QSharedPointer<AlarmsGroupRule>>& rules = config.getRules();
    AlarmsProxyModelGroup* group = this;
    for (const int first = depth; depth < rules.size(); ++depth) {
        const AlarmsGroupRule& rule = *rules.at(depth);
        const QVariant read = value && depth == first ? *value : valueOf(*alarm, rule);
        AlarmsProxyModelGroup* child = group->childWithValue(read);
        group = child ? child : group->appendChild(rule, read);
    }
    group->appendAlarm(alarm);
    return group;
}

// Creates nothing, unlike addAlarm(). The returned group, the advanced depth and the missing value
// fit addAlarm(), which can go on from there without reading that property again. When the leaf
// exists, missing is left untouched.
AlarmsProxyModelGroup* AlarmsProxyModelGroup::findDeepestGroup(
    const AlarmPtr& alarm, const GroupingConfiguration& config, int& depth, QVariant* missing)
{
    const QList<QSharedPointer<AlarmsGroupRule>>& rules = config.getRules();
    AlarmsProxyModelGroup* group = this;
    while (depth < rules.size()) {
        QVariant value = valueOf(*alarm, *rules.at(depth));
        AlarmsProxyModelGroup* child = group->childWithValue(value);
        if (!child) {
            if (missing) {
                *missing = std::move(value);
            }
            break;
        }
        group = child;
        ++depth;
    }
    return group;
}

AlarmsProxyModelGroup* AlarmsProxyModelGroup::childWithValue(const QVariant& value) const
{
    // A text is looked up by hash first. While its siblings are texts too, that settles it, hit or
    // miss; once a sibling of another type exists, a miss must go on to the map, since such a
    // value may compare equal to the text.
    if (value.userType() == QMetaType::QString) {
        AlarmsProxyModelGroup* child = m_childByText.value(*static_cast<const QString*>(value.constData()));
        if (child || m_childByValue.empty()) {
            return child;
        }
    } else if (!m_childByText.isEmpty()) {
        // Another type may equal a text (a byte array); rare enough for a walk.
        for (AlarmsProxyModelGroup* child : m_childByText) {
            if (VariantCompare::isEqual(child->m_value, value)) {
                return child;
            }
        }
    }
    const auto found = m_childByValue.find(value);
    return found == m_childByValue.end() ? nullptr : found->second;
}

AlarmsProxyModelGroup* AlarmsProxyModelGroup::appendChild(const AlarmsGroupRule& rule, const QVariant& value)
{
    AlarmsProxyModelGroup* child = new AlarmsProxyModelGroup(rule, value, this);
    child->m_rowInParent = m_children.size();
    m_children.append(child);
    // This type test must match the one in removeChildrenRows(), or a deleted child would stay
    // behind in one of the indexes.
    if (value.userType() == QMetaType::QString) {
        m_childByText.insert(value.toString(), child);
    } else {
        m_childByValue.emplace(value, child);
    }
    return child;
}

namespace {

qint64 timeKeyOf(const AlarmInstance* alarm)
{
    return alarm ? AlarmTimeTextOrder::keyOf(alarm->getIdent().getTime(Qt::EditRole).toDateTime())
                 : AlarmTimeTextOrder::ByText;
}

} // namespace

void AlarmsProxyModelGroup::appendAlarm(const AlarmPtr& alarm)
{
    m_alarms.append(alarm);
    m_timeKeys.append(timeKeyOf(alarm.data()));
    addToAlarmCount(1);
}

void AlarmsProxyModelGroup::addToAlarmCount(int delta)
{
    for (AlarmsProxyModelGroup* group = this; group; group = group->m_parent) {
        group->m_alarmCount += delta;
    }
}

AlarmsProxyModelGroup* AlarmsProxyModelGroup::getChildGroup(int row) const
{
    return row >= 0 && row < m_children.size() ? m_children.at(row) : nullptr;
}

AlarmsProxyModelGroup::AlarmPtr AlarmsProxyModelGroup::getAlarm(int row) const
{
    return row >= 0 && row < m_alarms.size() ? m_alarms.at(row) : AlarmPtr();
}

int AlarmsProxyModelGroup::getChildRow(const AlarmsProxyModelGroup* child) const
{
    // The stored row counts only if the list really holds the child there. A group built with this
    // parent but never appended also says row 0, and the pointer comparison turns it away.
    if (child && child->m_parent == this && child->m_rowInParent < m_children.size()
        && m_children.at(child->m_rowInParent) == child) {
        return child->m_rowInParent;
    }
    return -1;
}

QVariant AlarmsProxyModelGroup::getData(int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        // The count covers the whole subtree: value A with two child groups of 3 and 4 alarms
        // shows "A: 7".
        return QStringLiteral("%1: %2").arg(m_value.toString()).arg(m_alarmCount);
    case Qt::EditRole:
        return m_value;
    default:
        return QVariant();
    }
}

QVariant AlarmsProxyModelGroup::getChildData(int row, int role) const
{
    const AlarmsProxyModelGroup* child = getChildGroup(row);
    return child ? child->getData(role) : QVariant();
}

bool AlarmsProxyModelGroup::isAlarmOfGroup(const AlarmPtr& alarm) const
{
    for (const AlarmsProxyModelGroup* group = this; group && group->m_parent; group = group->m_parent) {
        if (!VariantCompare::isEqual(valueOf(*alarm, group->m_rule), group->m_value)) {
            return false;
        }
    }
    return true;
}

// Compares pointers, so another object for the same alarm is not found. With five alarms and a
// hint of 3 the rows are tried in the order 3, 2, 4, 1, 0.
int AlarmsProxyModelGroup::findAlarmRow(const AlarmInstance* alarm) const
{
    const int count = m_alarms.size();
    // Pulls a hint beyond the end back to the last row. An empty list gives a start of -1, with
    // which no row is read and the result is -1.
    const int start = std::min(std::max(m_lookupHint, 0), count - 1);
    for (int distance = 0; start - distance >= 0 || start + distance < count; ++distance) {
        if (start - distance >= 0 && m_alarms.at(start - distance).data() == alarm) {
            return m_lookupHint = start - distance;
        }
        if (distance > 0 && start + distance < count && m_alarms.at(start + distance).data() == alarm) {
            return m_lookupHint = start + distance;
        }
    }
    return -1;
}

int AlarmsProxyModelGroup::getRowInGroup(const AlarmPtr& alarm) const
{
    const int row = findAlarmRow(alarm.data());
    if (row < 0) {
        MSG_CRITICAL(this) << "AlarmsProxyModelGroup::getRowInGroup(): alarm "
                           << (alarm ? alarm->toString() : QStringLiteral("NULL")) << " not found in group "
                           << toString();
    }
    return row;
}

// A row of 0 or more is taken as given: what stands there is not compared with oldAlarm. The new
// alarm stays in this group even if its values differ; isAlarmOfGroup() can tell.
int AlarmsProxyModelGroup::replaceAlarm(const AlarmPtr& oldAlarm, const AlarmPtr& newAlarm, int row)
{
    if (row < 0) {
        row = findAlarmRow(oldAlarm.data());
        if (row < 0) {
            MSG_CRITICAL(this) << "AlarmsProxyModelGroup::replaceAlarm(): alarm "
                               << (oldAlarm ? oldAlarm->toString() : QStringLiteral("NULL")) << " not found in group "
                               << toString();
            return -1;
        }
    }
    if (row >= m_alarms.size()) {
        MSG_CRITICAL(this) << "AlarmsProxyModelGroup::replaceAlarm(): row " << row << " outside group " << toString();
        return -1;
    }
    m_alarms[row] = newAlarm;
    m_timeKeys[row] = timeKeyOf(newAlarm.data());
    return row;
}

void AlarmsProxyModelGroup::removeChildrenRows(int first, int last)
{
    // A group without alarms counts as an inner one, so an emptied leaf has size 0 and a row asked
    // of it is only logged.
    const bool leaf = !m_alarms.isEmpty();
    const int size = leaf ? m_alarms.size() : m_children.size();
    // Rows outside the list are reported one by one, highest first; the rest goes in one piece.
    for (int row = last; row >= first; --row) {
        if (row < 0 || row >= size) {
            MSG_CRITICAL(this) << "AlarmsProxyModelGroup::removeChildrenRows(): group " << toString()
                               << " attempt to remove row " << row << " for range " << first << "..." << last;
        }
    }
    // Clamps to what exists: rows 3 to 6 of a five-row group log 6 and 5, then remove 3 and 4.
    const int from = std::max(first, 0);
    const int to = std::min(last, size - 1);
    if (from > to) {
        return;
    }
    // The look-up hint moves with the rows: after the removal of rows 4 to 6, a hint of 9 becomes
    // 6 and a hint of 5 becomes 3.
    if (leaf) {
        m_alarms.erase(m_alarms.begin() + from, m_alarms.begin() + to + 1);
        m_timeKeys.erase(m_timeKeys.begin() + from, m_timeKeys.begin() + to + 1);
        // The next look-up of a removal is likely just below the rows that went.
        m_lookupHint = m_lookupHint > to ? m_lookupHint - (to - from + 1) : std::max(from - 1, 0);
        addToAlarmCount(-(to - from + 1));
        return;
    }
    int removedAlarms = 0;
    for (int row = to; row >= from; --row) {
        AlarmsProxyModelGroup* child = m_children.at(row);
        // The index entry and the alarm count are dealt with before the delete, because both are
        // read from the child.
        if (child->m_value.userType() == QMetaType::QString) {
            m_childByText.remove(child->m_value.toString());
        } else {
            m_childByValue.erase(child->m_value);
        }
        removedAlarms += child->m_alarmCount;
        delete child;
    }
    m_children.erase(m_children.begin() + from, m_children.begin() + to + 1);
    // Later siblings close the gap: with rows 2 and 3 gone, the former row 4 becomes row 2. With
    // stale numbers getChildRow() would return -1 for them.
    for (int row = from; row < m_children.size(); ++row) {
        m_children.at(row)->m_rowInParent = row;
    }
    addToAlarmCount(-removedAlarms);
}

QString AlarmsProxyModelGroup::toString() const
{
    return QStringLiteral("[property %1 value %2, %3 children of type %4]")
        .arg(m_rule.getAlarmPropId(), m_value.toString())
        .arg(m_alarms.size() + m_children.size())
        .arg(m_alarms.isEmpty() ? QStringLiteral("group") : QStringLiteral("row"));
}
