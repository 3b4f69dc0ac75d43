/*
 * Turns each row signal of the model into a summary of the alarm, gives it to every per-type
 * record and stores it in the table of counted alarms. When an alarm goes, the stored summary is
 * subtracted, not the alarm as it reads now, so each record takes back exactly what it once added.
 * A record that may have lost its worst or newest alarm empties both values, and
 * searchWorstAlarms() later refills them from the table. Records and table must therefore change
 * together: a search sees only what the table holds.
 */
#include "FilterStatistics.h"

#include "AlarmInstance.h"
#include "AlarmStatsSummaries.h"
#include "AlarmStatsTable.h"
#include "AlarmsModel.h"
#include "PropertyId.h"
#include "PropertyKey.h"

#include <limits>
#include <vector>

namespace {

// Hexadecimal, padded with zeros to 16 digits, so 0x7ffe becomes 0000000000007ffe.
QString addressText(const void* address)
{
    return QStringLiteral("%1").arg(reinterpret_cast<quintptr>(address), 16, 16, QLatin1Char('0'));
}

// Feeds a search the counted alarms it could pick: where the table keeps them ready, only the worst and the newest
// of the record's type; otherwise every one.
void considerCandidates(FilterStatistics::Statistics& record, const AlarmStatsTable& alarmsData)
{
    if (!alarmsData.keepsLeaders()) {
        alarmsData.forEach([&record](const AlarmIdent& ident, const FilterStatistics::AlarmStatsData& data) {
            record.consider(ident, data);
        });
        return;
    }
    // Both may be the same alarm; considering it twice is harmless, because it is neither worse
    // nor of a smaller identity than itself. A null item adds nothing, and with two of them the
    // search ends without a find.
    for (const AlarmStatsLeaders::Item* item : { alarmsData.worstOf(record.type), alarmsData.newestOf(record.type) }) {
        if (item) {
            record.consider(item->ident, item->data);
        }
    }
}

// Whether b's time is later than a's, as QDateTime compares them; the milliseconds kept with the entries decide
// unless a time is invalid.
bool laterTime(const AlarmStatsTable::Entry& a, const AlarmStatsTable::Entry& b)
{
    constexpr qint64 invalid = std::numeric_limits<qint64>::min();
    if (a.time != invalid && b.time != invalid) {
        return a.time < b.time;
    }
    return a.data.time < b.data.time;
}

// A reset record counting the summaries of a recount: what newMatchingAlarm() for each in turn leaves, the first
// worst and the first newest in their order, compared by the numbers the entries keep. A record that traces takes
// them one by one.
void countAll(FilterStatistics::Statistics& record, const std::vector<AlarmStatsTable::EntryRef>& summaries)
{
    if (record.isLogged(MsgLoggerEnums::Debug)) {
        for (const AlarmStatsTable::EntryRef& summary : summaries) {
            record.newMatchingAlarm(summary->data);
        }
        return;
    }
    const AlarmStatsTable::Entry* worst = nullptr;
    const AlarmStatsTable::Entry* newest = nullptr;
    int count = 0;
    for (const AlarmStatsTable::EntryRef& summary : summaries) {
        const AlarmStatsTable::Entry& entry = *summary;
        if (!entry.data.isMemberOf(record.type)) {
            continue;
        }
        ++count;
        // The first member starts as both, so newest is set whenever worst is, and the code after
        // the loop needs to test only worst.
        if (!worst) {
            worst = &entry;
            newest = &entry;
            continue;
        }
        // Strictly greater, so the earlier entry stays among equals: of ranks 4, 7, 7 the second
        // entry is kept.
        if (entry.rank > worst->rank) {
            worst = &entry;
        }
        if (laterTime(*newest, entry)) {
            newest = &entry;
        }
    }
    record.count += count;
    // Only pointers move during the walk; the winner's texts and time are copied once here.
    // Without any member the record stays as reset() left it.
    if (worst && !record.onlyAlarmCount) {
        record.worstAlarm = worst->data;
        record.lastTs = newest->data.time;
    }
}

// The numbers of the properties a summary reads, interned once: a summary is taken of every counted alarm.
struct PropertyNumbers
{
    int alertColor = number(PropertyId::AlertColor);
    int alertForeColor = number(PropertyId::AlertForeColor);
    int priority = number(PropertyId::Priority);
    int direction = number(PropertyId::Direction);
    int ackState = number(PropertyId::AckState);
    int ackable = number(PropertyId::Ackable);
    int commentsCount = number(PropertyId::CommentsCount);

    // The number stands for the id alone: it is taken with DisplayRole here, while the direction
    // and the acknowledgement state are later read by it with EditRole.
    static int number(const QString& id) { return PropertyKey(id, Qt::DisplayRole, false).getIdNumber(); }
};

const PropertyNumbers& propertyNumbers()
{
    // Built at the first call and kept until the program ends, so later calls cost no look-up of
    // the ids.
    static const PropertyNumbers numbers;
    return numbers;
}

} // namespace

// ---- AlarmStatsData ----

FilterStatistics::AlarmStatsData::AlarmStatsData()
{
    // priority, memberOf and empty have no initial values of their own; clear() gives them their
    // first ones.
    clear();
}

// memberOf is not in the initialiser list, so the body must set all its entries. A came,
// unacknowledged, ackable alarm without comments belongs to Total, Came, NotAck and New; the same
// alarm once gone belongs to Total, Went and NotAck. A priority that is not a number reads as 0.
FilterStatistics::AlarmStatsData::AlarmStatsData(const AlarmInstance& alarm)
    : time(alarm.getIdent().getTime(Qt::EditRole).toDateTime())
    , backColor(alarm.getPropertyTextByNumber(propertyNumbers().alertColor, Qt::DisplayRole, false))
    , foreColor(alarm.getPropertyTextByNumber(propertyNumbers().alertForeColor, Qt::DisplayRole, false))
    , priority(alarm.getPropertyByNumber(propertyNumbers().priority, Qt::DisplayRole, false).toInt())
    , empty(false)
{
    const PropertyNumbers& numbers = propertyNumbers();
    const bool came = alarm.getPropertyByNumber(numbers.direction, Qt::EditRole, false).toBool();
    const bool acked = alarm.getPropertyByNumber(numbers.ackState, Qt::EditRole, false).toInt() > 0;
    memberOf[Total] = true;
    memberOf[Came] = came;
    // The exact opposite of Came, so the counts of Came and Went add up to that of Total.
    memberOf[Went] = !came;
    // Not AlarmInstance::isAckNotNeeded(): the same test, but by number.
    memberOf[NotAck] = !acked && alarm.getPropertyByNumber(numbers.ackable, Qt::DisplayRole, false).toBool();
    // A gone alarm is never New, even without comments. A missing comment count converts to 0 and
    // so counts as none.
    memberOf[New] = came && alarm.getPropertyByNumber(numbers.commentsCount, Qt::DisplayRole, false).toInt() == 0;
}

// The first difference decides: priority 60 gone is worse than priority 50 come, while at equal
// priority a come, acknowledged alarm is worse than a gone, unacknowledged one. Equal alarms are
// not worse than each other, in either direction, which the searches rely on to detect a tie.
bool FilterStatistics::AlarmStatsData::isWorseThan(const AlarmStatsData& other) const
{
    if (empty != other.empty) {
        return !empty;
    }
    if (priority != other.priority) {
        return priority > other.priority;
    }
    if (memberOf[Came] != other.memberOf[Came]) {
        return memberOf[Came];
    }
    if (memberOf[NotAck] != other.memberOf[NotAck]) {
        return memberOf[NotAck];
    }
    return false;
}

// Stricter than a tie in isWorseThan(), which ignores New: two alarms that differ only in New are
// equally bad but not of the same rank. A record uses this to tell whether an alarm could be the
// one it holds as worst.
bool FilterStatistics::AlarmStatsData::hasSameRank(const AlarmStatsData& other) const
{
    return empty == other.empty && priority == other.priority && memberOf[Came] == other.memberOf[Came]
        && memberOf[NotAck] == other.memberOf[NotAck] && memberOf[New] == other.memberOf[New];
}

void FilterStatistics::AlarmStatsData::clear()
{
    time = QDateTime();
    backColor.clear();
    foreColor.clear();
    priority = 0;
    for (bool& member : memberOf) {
        member = false;
    }
    empty = true;
}

QString FilterStatistics::AlarmStatsData::toString() const
{
    if (empty) {
        return QStringLiteral("empty");
    }
    // The three texts go into one arg() call, which replaces them in a single pass, so a percent
    // sign inside a colour text is not taken for a placeholder.
    return QStringLiteral("priority %1 back %2 fore %3 time %4")
        .arg(priority)
        .arg(backColor, foreColor, time.toString(QStringLiteral("yyyy.MM.dd HH:mm:ss.zzz")));
}

// ---- Statistics ----

FilterStatistics::Statistics::Statistics(
    const MsgLoggingProducer* producer, StatisticsType statisticsType, bool countOnly)
    : MsgLoggingProducer(producer)
    , type(statisticsType)
    , onlyAlarmCount(countOnly)
{
    MSG_DEBUG(this) << "new Statistics, type " << type << (onlyAlarmCount ? ", count only" : "");
}

bool FilterStatistics::Statistics::newMatchingAlarm(const AlarmStatsData& data)
{
    if (!data.isMemberOf(type)) {
        return false;
    }
    MSG_DEBUG(this) << "new matching alarm, type " << type << ": " << data.toString();
    if (!onlyAlarmCount) {
        // An empty worst alarm has two meanings, told apart by the count: at 0 this alarm is the
        // first and is taken directly; above 0 the earlier worst was lost. With 3 counted and none
        // held, a new alarm only raises the count to 4.
        if (worstAlarm.empty) {
            if (count == 0) {
                worstAlarm = data;
                lastTs = data.time;
            }
            // Otherwise a search is pending and will find this alarm too.
        } else {
            if (data.isWorseThan(worstAlarm)) {
                worstAlarm = data;
            }
            if (lastTs < data.time) {
                lastTs = data.time;
            }
        }
    }
    // Raised last, because the test for the first alarm above needs the count without this one.
    ++count;
    return true;
}

// Expects the summary that was counted, so that the count goes down for the same types it went up
// for.
bool FilterStatistics::Statistics::removedMatchingAlarm(const AlarmStatsData& oldData)
{
    if (!oldData.isMemberOf(type)) {
        return false;
    }
    --count;
    // The record keeps a copy of the worst alarm's data, not its identity, so an alarm of equal
    // rank or time might be the one held. Another alarm with the same values causes a search that
    // was not strictly needed, but never a stale result.
    if (!onlyAlarmCount && (oldData.hasSameRank(worstAlarm) || oldData.time == lastTs)) {
        // Both are dropped even if only one is lost, since the empty worst alarm is the one sign
        // that a search is pending.
        worstAlarm.clear();
        lastTs = QDateTime();
    }
    return true;
}

// The count moves only when membership changes. An alarm that stays a member can at most replace
// the worst alarm or cause a search for it.
bool FilterStatistics::Statistics::changedMatchingAlarm(const AlarmStatsData& newData, const AlarmStatsData& oldData)
{
    const bool newMember = newData.isMemberOf(type);
    const bool oldMember = oldData.isMemberOf(type);
    if (newMember && oldMember) {
        // A search is pending and will read the new data from the table.
        if (worstAlarm.empty) {
            return false;
        }
        // Being worse than the worst, it wins whatever it was before, without a search: with 50
        // held, an alarm rising from 40 to 70 makes 70 the worst.
        if (newData.isWorseThan(worstAlarm)) {
            worstAlarm = newData;
            if (lastTs < newData.time) {
                lastTs = newData.time;
            }
            return true;
        }
        // The alarm may be the worst itself, now milder or merely recoloured. If 70 falls to 30,
        // another counted alarm of 60 may have to take over, which only a search can find.
        if (oldData.hasSameRank(worstAlarm)) {
            worstAlarm.clear();
            lastTs = QDateTime();
            return true;
        }
        return false;
    }
    if (newMember) {
        return newMatchingAlarm(newData);
    }
    // Also reached when neither state is a member; the membership test in there then answers
    // false.
    return removedMatchingAlarm(oldData);
}

bool FilterStatistics::Statistics::calculateColorsIfNeeded(const AlarmStatsTable& alarmsData)
{
    bool changed = false;
    if (!beginSearch(alarmsData, changed)) {
        return changed;
    }
    considerCandidates(*this, alarmsData);
    return endSearch();
}

// When it returns false, changed already holds the final answer; when it returns true, the answer
// comes from endSearch().
bool FilterStatistics::Statistics::beginSearch(const AlarmStatsTable& alarmsData, bool& changed)
{
    changed = false;
    if (onlyAlarmCount) {
        return false;
    }
    MSG_DEBUG(this) << "calc. color if needed for my type " << type << ", worst " << worstAlarm.toString();
    // Nothing is left to search, so the values are cleared here. It counts as a change only if a
    // worst alarm was still held.
    if (alarmsData.isEmpty()) {
        changed = !worstAlarm.empty;
        worstAlarm.clear();
        lastTs = QDateTime();
        return false;
    }
    // A worst alarm is held, so no search is pending. An empty one may also mean that no counted
    // alarm is of this type; the search then finds nothing and reports no change.
    if (!worstAlarm.empty) {
        return false;
    }
    m_worstIdent = nullptr;
    m_worstFound = nullptr;
    m_newestIdent = nullptr;
    m_newestFound = nullptr;
    return true;
}

// Keeps pointers to its arguments instead of copies, so the table must not change between
// beginSearch() and endSearch().
void FilterStatistics::Statistics::consider(const AlarmIdent& ident, const AlarmStatsData& data)
{
    if (!data.isMemberOf(type)) {
        return;
    }
    // Walked in identity order, the first of the worst and the first of the newest would win; the candidates come in
    // no such order, so among equals the smaller identity wins.
    if (!m_worstFound || data.isWorseThan(*m_worstFound)
        || (!m_worstFound->isWorseThan(data) && ident < *m_worstIdent)) {
        m_worstIdent = &ident;
        m_worstFound = &data;
    }
    // An invalid time gives way to whichever candidate follows, so it lasts only if no other
    // candidate comes after it.
    if (!m_newestFound || !m_newestFound->time.isValid() || m_newestFound->time < data.time
        || (m_newestFound->time == data.time && ident < *m_newestIdent)) {
        m_newestIdent = &ident;
        m_newestFound = &data;
    }
}

bool FilterStatistics::Statistics::endSearch()
{
    // The first matching candidate sets both the worst and the newest, so testing one of them
    // covers both.
    const bool found = m_worstFound != nullptr;
    if (found) {
        worstAlarm = *m_worstFound;
        lastTs = m_newestFound->time;
    }
    // The pointers lead into table entries that may go with the next removal, so none is kept
    // beyond the search.
    m_worstIdent = nullptr;
    m_worstFound = nullptr;
    m_newestIdent = nullptr;
    m_newestFound = nullptr;
    return found;
}

void FilterStatistics::Statistics::reset()
{
    MSG_DEBUG(this) << "reset Statistics, type " << type;
    count = 0;
    worstAlarm.clear();
    lastTs = QDateTime();
}

// ---- FilterStatistics ----

FilterStatistics::FilterStatistics(
    const MsgLoggingProducer* const producer, const QString& name, const SourceAndFilter& filter, bool onlyAlarmCount)
    : QObject(nullptr)
    , SystemConnectionsControl(producer)
    , m_name(name)
    , m_filter(filter)
    , m_alarmsData(new AlarmStatsTable)
{
    // The count-only form has no record for Came and Went, so find() answers null for them and the
    // getters fall back to their defaults.
    const QList<StatisticsType> types = onlyAlarmCount ? QList<StatisticsType> { Total, NotAck, New }
                                                       : QList<StatisticsType> { Total, Came, Went, NotAck, New };
    for (const StatisticsType type : types) {
        m_statistics.append(Statistics(this, type, onlyAlarmCount));
    }
    // Records that only count never search, so their table need not keep a worst and a newest
    // alarm ready.
    if (!onlyAlarmCount) {
        m_alarmsData->keepLeaders(types.toVector());
    }
    MSG_DEBUG(this) << "[FilterStatistics::FilterStatistics] this " << addressText(this);
}

FilterStatistics::~FilterStatistics()
{
    MSG_DEBUG(this) << "[FilterStatistics::~FilterStatistics] this " << addressText(this);
    leaveModel();
}

void FilterStatistics::setModel(const QSharedPointer<AlarmsModel>& model)
{
    if (model == m_model) {
        return;
    }
    if (m_model) {
        // Cut before leaving, so that nothing the old model announces from here on reaches the
        // slots.
        disconnect(m_model.data(), nullptr, this, nullptr);
        leaveModel();
    }
    m_model = model;
    // It belonged to the old model, and must not be used once that model is let go.
    m_summaries = nullptr;
    if (m_model) {
        m_model->addConsumer(this);
        AlarmsModel* source = m_model.data();
        m_summaries = AlarmStatsSummaries::of(*source);
        connect(source, &QAbstractItemModel::rowsInserted, this, &FilterStatistics::rowsInserted);
        // The signal before the removal is needed: afterwards the rows could no longer be asked
        // for their alarms.
        connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this, &FilterStatistics::rowsAboutToBeRemoved);
        connect(source, &QAbstractItemModel::dataChanged, this, &FilterStatistics::dataChanged);
        connect(source, &QAbstractItemModel::modelReset, this, &FilterStatistics::modelReset);
        // Searching is left to the end of a batch: if a hundred removals each hit the worst alarm,
        // one search per record is enough.
        connect(source, &AlarmsModel::updateBatchCompleted, this,
            static_cast<void (FilterStatistics::*)()>(&FilterStatistics::calculateColorsIfNeeded));
    }
    modelReset();
}

void FilterStatistics::leaveModel()
{
    if (!m_model) {
        return;
    }
    // The model reports every system it connects to each consumer, but a statistics never asks for one. Leaving
    // with them recorded would make the model drop every system nobody wishes, such as those of a view connected
    // to data points, and their alarms with them.
    clearSystems();
    m_model->removeConsumer(this);
}

// The flag decides in alarmMacthes() which rows count, and the table holds only rows that did, so
// rows newly let in can be found only by a recount.
void FilterStatistics::setSingleRowPerPair(bool single)
{
    if (single != m_singleRowPerPair) {
        m_singleRowPerPair = single;
        modelReset();
    }
}

void FilterStatistics::connectedSystemsChanged()
{
    modelReset();
}

const FilterStatistics::Statistics* FilterStatistics::find(StatisticsType type) const
{
    for (const Statistics& record : m_statistics) {
        if (record.type == type) {
            return &record;
        }
    }
    return nullptr;
}

int FilterStatistics::getAlarmCount(StatisticsType type) const
{
    const Statistics* record = find(type);
    return record ? record->count : 0;
}

// Empty as well while a search is pending, even though the count is not 0.
QString FilterStatistics::getAlarmBackColor(StatisticsType type) const
{
    const Statistics* record = find(type);
    return record ? record->worstAlarm.backColor : QString();
}

QString FilterStatistics::getAlarmForeColor(StatisticsType type) const
{
    const Statistics* record = find(type);
    return record ? record->worstAlarm.foreColor : QString();
}

QDateTime FilterStatistics::getLastTime(StatisticsType type) const
{
    const Statistics* record = find(type);
    return record ? record->lastTs : QDateTime();
}

// Came and Went are left out, so both forms can fill the counts; in the count-only form the times
// are invalid.
QMap<QString, QVariant> FilterStatistics::getAsMap() const
{
    QMap<QString, QVariant> result;
    result.insert(QStringLiteral("%{name}"), m_name);
    result.insert(QStringLiteral("%{total}"), getAlarmCount(Total));
    result.insert(QStringLiteral("%{totalTime}"), getLastTime(Total));
    result.insert(QStringLiteral("%{notAck}"), getAlarmCount(NotAck));
    result.insert(QStringLiteral("%{notAckTime}"), getLastTime(NotAck));
    result.insert(QStringLiteral("%{new}"), getAlarmCount(New));
    result.insert(QStringLiteral("%{newTime}"), getLastTime(New));
    return result;
}

// The system test comes first, then the hidden part of a pair, then the filter. wish belongs to
// one walk over rows, so a changed wish of the mirror is seen at the next walk.
bool FilterStatistics::alarmMacthes(const QSharedPointer<AlarmInstance>& alarm, SystemWish& wish) const
{
    SystemConnectionsControl* mirror = getMirror();
    if (mirror && m_model && m_model->getSourceMode() == Constants::Online && !m_connectedToDps) {
        // The alarms of one system mostly come together: its name and the mirror's wish are asked once for them.
        const DpIdentifier id = alarm->getIdent().getDpIdentifier();
        // For 500 alarms in a row from system 3, the mirror is asked at the first only. A null
        // identifier has no system to compare, so its alarm is asked about each time.
        if (id.isNull() || int(id.getSystem()) != wish.system) {
            const QString system = alarm->getIdent().getSystemName(Qt::DisplayRole).toString();
            wish.connect = mirror->getAutoConnection(system) == SystemConnectionsControl::Connect;
            wish.system = id.isNull() ? -1 : int(id.getSystem());
        }
        if (!wish.connect) {
            return false;
        }
    }
    if (m_singleRowPerPair && alarm->isHiddenPartOfPair()) {
        return false;
    }
    // Without a filter every alarm that got this far counts.
    return m_filter.isNull() || m_filter->alarmMatches(alarm);
}

bool FilterStatistics::addNewMatch(int row, const QSharedPointer<AlarmInstance>& alarm)
{
    AlarmStatsTable::EntryRef summary = m_summaries->summaryAt(row, alarm);
    bool changedAny = false;
    for (Statistics& record : m_statistics) {
        // The call stands on the right of |=, so each record gets the alarm; with || the first
        // change would keep it from the rest.
        changedAny |= record.newMatchingAlarm(summary->data);
    }
    // Last, because the move leaves summary empty and the records above read from it.
    m_alarmsData->put(std::move(summary)); // an entry of the same identity is let go
    return changedAny;
}

bool FilterStatistics::removeAlarm(int row, const QSharedPointer<AlarmInstance>& alarm)
{
    const uint hash = m_summaries->hashAt(row, alarm);
    const AlarmStatsTable::EntryRef taken = m_alarmsData->take(alarm->getIdent(), hash);
    // Not in the table means never counted, for instance because the filter refused it, so there
    // is nothing to subtract. The filter is not asked again here.
    if (!taken) {
        return false;
    }
    bool changedAny = false;
    for (Statistics& record : m_statistics) {
        // The stored summary is used because the alarm may have changed since: one counted as
        // NotAck still lowers NotAck after being acknowledged.
        changedAny |= record.removedMatchingAlarm(taken->data);
    }
    return changedAny;
}

bool FilterStatistics::updateExistingAlarm(int row, const QSharedPointer<AlarmInstance>& alarm, bool matches)
{
    if (!matches) {
        return removeAlarm(row, alarm);
    }
    AlarmStatsTable::EntryRef summary = m_summaries->summaryAt(row, alarm);
    // Taken before the move. The table then holds the entry, so the reference stays valid for the
    // loop below.
    const AlarmStatsTable::Data& data = summary->data;
    const AlarmStatsTable::EntryRef previous = m_alarmsData->put(std::move(summary)); // one look-up for both
    bool changedAny = false;
    for (Statistics& record : m_statistics) {
        // No previous entry means that the alarm did not pass before and does now, so it counts as
        // new.
        changedAny |= previous ? record.changedMatchingAlarm(data, previous->data) : record.newMatchingAlarm(data);
    }
    return changedAny;
}

void FilterStatistics::reset()
{
    for (Statistics& record : m_statistics) {
        record.reset();
    }
    m_alarmsData->clear();
}

void FilterStatistics::rowsInserted(const QModelIndex&, int first, int last)
{
    if (!m_model) {
        MSG_CRITICAL(this) << "rowsInserted() is called with NULL model";
        return;
    }
    MSG_DEBUG(this) << "FilterStatistics::rowsInserted() start " << first << "..." << last;
    bool changedAny = false;
    SystemWish wish;
    for (int row = first; row <= last; ++row) {
        const QSharedPointer<AlarmInstance> alarm = m_model->getAlarmAtRow(row);
        if (!alarm) {
            MSG_CRITICAL(this) << "no alarm at row " << row << " of inserted range " << first << "..." << last;
            // The rest of the range is skipped; alarms counted before this row stay counted and
            // are still announced.
            break;
        }
        if (alarmMacthes(alarm, wish)) {
            changedAny |= addNewMatch(row, alarm);
        }
    }
    if (changedAny) {
        emit changed(this);
    }
}

void FilterStatistics::rowsAboutToBeRemoved(const QModelIndex&, int first, int last)
{
    if (!m_model) {
        MSG_CRITICAL(this) << "rowsAboutToBeRemoved() is called with NULL model";
        return;
    }
    bool changedAny = false;
    for (int row = first; row <= last; ++row) {
        const QSharedPointer<AlarmInstance> alarm = m_model->getAlarmAtRow(row);
        if (!alarm) {
            MSG_CRITICAL(this) << "no alarm at row " << row << " of range to be removed " << first << "..." << last;
            break;
        }
        changedAny |= removeAlarm(row, alarm);
    }
    // Colours and times may be empty at this point; the search follows when the model completes
    // its batch.
    if (changedAny) {
        emit changed(this);
    }
}

void FilterStatistics::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>&)
{
    if (!m_model) {
        MSG_CRITICAL(this) << "dataChanged() is called with NULL model";
        return;
    }
    bool changedAny = false;
    SystemWish wish;
    // Columns and roles are ignored: each row of the range is summarised anew.
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const QSharedPointer<AlarmInstance> alarm = m_model->getAlarmAtRow(row);
        if (!alarm) {
            MSG_CRITICAL(this) << "no alarm at row " << row << " of range of changed " << topLeft.row() << "..."
                               << bottomRight.row();
            break;
        }
        changedAny |= updateExistingAlarm(row, alarm, alarmMacthes(alarm, wish));
    }
    if (changedAny) {
        // Before the signal, so that its receivers already read the new colours and times.
        searchWorstAlarms();
        emit changed(this);
    }
}

void FilterStatistics::modelReset()
{
    reset();
    if (!m_model) {
        MSG_DEBUG(this) << "modelReset() is called with NULL model";
        return;
    }
    const int rows = m_model->rowCount();
    SystemWish wish;
    // The summaries first, so that the table is sized once for all of them.
    std::vector<AlarmStatsTable::EntryRef> matches;
    for (int row = rows - 1; row >= 0; --row) {
        const QSharedPointer<AlarmInstance> alarm = m_model->getAlarmAtRow(row);
        if (!alarm) {
            MSG_CRITICAL(this) << "no alarm at row " << row << " of " << rows;
            break;
        }
        if (alarmMacthes(alarm, wish)) {
            matches.push_back(m_summaries->recountSummaryAt(row, rows, alarm));
        }
    }
    // The records must count before the table is filled, since filling it moves the references out
    // of matches.
    for (Statistics& record : m_statistics) {
        countAll(record, matches);
    }
    m_alarmsData->reserve(int(matches.size()));
    for (AlarmStatsTable::EntryRef& summary : matches) {
        m_alarmsData->put(std::move(summary));
    }
    matches.clear();
    calculateColorsIfNeeded();
    emit changed(this);
}

void FilterStatistics::calculateColorsIfNeeded()
{
    if (searchWorstAlarms()) {
        emit changed(this);
    }
}

bool FilterStatistics::searchWorstAlarms()
{
    bool changedAny = false;
    for (Statistics& record : m_statistics) {
        bool changed = false;
        // Without a search, changed keeps what beginSearch() set, such as true when the table has
        // become empty.
        if (record.beginSearch(*m_alarmsData, changed)) {
            considerCandidates(record, *m_alarmsData);
            changed = record.endSearch();
        }
        changedAny |= changed;
    }
    return changedAny;
}
