/*
 * Keeps summaries in two tables: m_rows, indexed by offset within the range announced last, and
 * m_recounted, indexed by row over the whole model. The model's signals all end in announced(),
 * which empties both and sets the range that rowAt() checks each question against. When rowAt()
 * finds no matching memo, the answer is computed for that caller alone and not stored.
 */
#include "AlarmStatsSummaries.h"

#include "AlarmInstance.h"
#include "AlarmsModel.h"

#include <QTimer>

namespace {
// The model's protected member, reached as a derived class does; never instantiated.
struct SummarisedAlarmsModel : AlarmsModel
{
    using AlarmsModel::m_statsSummaries;
};
} // namespace

AlarmStatsSummaries::AlarmStatsSummaries(AlarmsModel* model)
{
    connect(model, &QAbstractItemModel::rowsInserted, this,
        [this](const QModelIndex&, int first, int last) { announced(first, last); });
    // Heard before the removal, while the model still holds the rows.
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
        [this](const QModelIndex&, int first, int last) { announced(first, last); });
    connect(model, &QAbstractItemModel::dataChanged, this,
        [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
            announced(topLeft.row(), bottomRight.row());
        });
    // Nothing is kept from one batch to the next, removed alarms least of all.
    connect(model, &AlarmsModel::updateBatchCompleted, this, [this]() { announced(0, -1); });
    connect(model, &QAbstractItemModel::modelReset, this, [this]() { announced(0, -1); });
}

AlarmStatsSummaries::~AlarmStatsSummaries() = default;

AlarmStatsSummaries* AlarmStatsSummaries::of(AlarmsModel& model)
{
    // Naming the member through the derived struct satisfies the access check, yet the pointer's
    // type belongs to AlarmsModel, so it applies to the model directly.
    return (model.*(&SummarisedAlarmsModel::m_statsSummaries)).data();
}

void AlarmStatsSummaries::announced(int first, int last)
{
    if (!m_rows.empty()) {
        m_rows.clear();
    }
    m_first = first;
    // Both ends count: 3 to 5 makes 3 rows. The 0 to -1 of a reset or a finished batch makes 0, so
    // rowAt() then refuses every row.
    m_count = first >= 0 && last >= first ? last - first + 1 : 0;
    // The rows or their alarms change: what a recount saw before may be gone.
    if (!m_recounted.empty()) {
        dropRecounted();
    }
}

AlarmStatsSummaries::Row* AlarmStatsSummaries::rowAt(int row, const QSharedPointer<AlarmInstance>& alarm)
{
    const int offset = row - m_first;
    if (row < 0 || offset < 0 || offset >= m_count) {
        return nullptr;
    }
    if (m_rows.empty()) {
        m_rows.resize(std::size_t(m_count));
    }
    Row& memo = m_rows[std::size_t(offset)];
    // The first alarm asked about claims the memo; a different one at the same row gets null and
    // leaves the memo alone.
    if (!memo.alarm) {
        memo.alarm = alarm;
    }
    return memo.alarm == alarm ? &memo : nullptr;
}

AlarmStatsTable::EntryRef AlarmStatsSummaries::summaryAt(int row, const QSharedPointer<AlarmInstance>& alarm)
{
    Row* memo = rowAt(row, alarm);
    if (!memo) {
        return AlarmStatsTable::summarise(*alarm);
    }
    if (!memo->summary) {
        memo->summary = AlarmStatsTable::summarise(*alarm);
        // The summary brings the hash along, so a later hashAt() for this row computes nothing.
        memo->hash = memo->summary->hash;
        memo->hashed = true;
    }
    return AlarmStatsTable::hold(memo->summary.get());
}

uint AlarmStatsSummaries::hashAt(int row, const QSharedPointer<AlarmInstance>& alarm)
{
    Row* memo = rowAt(row, alarm);
    if (!memo) {
        return AlarmStatsTable::hashOf(alarm->getIdent());
    }
    if (!memo->hashed) {
        memo->hash = AlarmStatsTable::hashOf(alarm->getIdent());
        memo->hashed = true;
    }
    return memo->hash;
}

AlarmStatsTable::EntryRef AlarmStatsSummaries::recountSummaryAt(
    int row, int rows, const QSharedPointer<AlarmInstance>& alarm)
{
    if (row < 0 || row >= rows) {
        return AlarmStatsTable::summarise(*alarm);
    }
    // Also true on first use, when the table is empty.
    if (int(m_recounted.size()) != rows) {
        m_recounted.clear();
        m_recounted.resize(std::size_t(rows));
    }
    if (!m_dropPosted) {
        // Kept for the statistics opened in the same pass of the event loop only.
        m_dropPosted = true;
        // The flag keeps a count of 5000 rows from posting a timer for each; with this as context,
        // a call still pending when the object is destroyed is not made.
        QTimer::singleShot(0, this, [this]() { dropRecounted(); });
    }
    Recounted& memo = m_recounted[std::size_t(row)];
    if (!memo.summary || memo.alarm != alarm.data()) {
        memo.alarm = alarm.data();
        memo.summary = AlarmStatsTable::summarise(*alarm);
    }
    return AlarmStatsTable::hold(memo.summary.get());
}

void AlarmStatsSummaries::dropRecounted()
{
    m_recounted.clear();
    // clear() alone would keep the room for one entry per model row.
    m_recounted.shrink_to_fit();
    m_dropPosted = false;
}
