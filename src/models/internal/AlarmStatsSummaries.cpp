#include "AlarmStatsSummaries.h"

#include "AlarmInstance.h"
#include "AlarmsModel.h"

#include <QHash>

namespace {

QHash<const AlarmsModel*, QWeakPointer<AlarmStatsSummaries>>& summariesOfModels()
{
    // Never destroyed: statistics may outlive this file's statics at exit.
    static auto* const summaries = new QHash<const AlarmsModel*, QWeakPointer<AlarmStatsSummaries>>;
    return *summaries;
}

} // namespace

QSharedPointer<AlarmStatsSummaries> AlarmStatsSummaries::of(AlarmsModel* model)
{
    QSharedPointer<AlarmStatsSummaries> summaries = summariesOfModels().value(model).toStrongRef();
    if (!summaries) {
        summaries.reset(new AlarmStatsSummaries(model));
        summariesOfModels().insert(model, summaries);
    }
    return summaries;
}

AlarmStatsSummaries::AlarmStatsSummaries(AlarmsModel* model)
    : m_model(model)
{
    connect(model, &QAbstractItemModel::rowsInserted, this,
        [this](const QModelIndex&, int first, int last) { announced(first, last); });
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

AlarmStatsSummaries::~AlarmStatsSummaries()
{
    // A new one for the same model may be registered already when this one goes late.
    const auto found = summariesOfModels().constFind(m_model);
    if (found != summariesOfModels().constEnd() && found.value().isNull()) {
        summariesOfModels().erase(found);
    }
}

void AlarmStatsSummaries::announced(int first, int last)
{
    m_rows.clear();
    m_first = first;
    if (first >= 0 && last >= first) {
        m_rows.resize(std::size_t(last - first + 1));
    }
}

AlarmStatsSummaries::Row* AlarmStatsSummaries::rowAt(int row, const QSharedPointer<AlarmInstance>& alarm)
{
    const int offset = row - m_first;
    if (row < 0 || offset < 0 || offset >= int(m_rows.size())) {
        return nullptr;
    }
    Row& memo = m_rows[std::size_t(offset)];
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
