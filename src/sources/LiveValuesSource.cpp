/*
 * Collects alarms by system and element, reads the elements' online values in limited batches and
 * emits each result to the waiting alarms. addRequest() fills m_pending, a timer tick moves chunks
 * of it into dpGet calls, and each accepted call is tracked in m_outstanding until its callback.
 * When both containers are empty the cycle is complete and the refresh period starts anew. The
 * single-shot timer has to be re-armed after every tick, which scheduleTick() does according to
 * what is still queued.
 */
#include "LiveValuesSource.h"

#include "AlarmModelConfiguration.h"
#include "converter.h"

#include <AnswerGroup.h>
#include <AnswerItem.h>
#include <CharString.h>
#include <DpIdentList.h>
#include <DpMsgAnswer.h>
#include <ErrClass.h>
#include <ErrHdl.h>
#include <LangText.h>
#include <Manager.h>
#include <Variable.h>

namespace {

// Lower bound for the configured period: a setting of 2000 is raised to 5000.
const unsigned int MinRefreshPeriodMs = 5000;
const int TickMs = 100;

} // namespace

LiveValuesSource::DpGetResponse::DpGetResponse(LiveValuesSource* owner, const Requests& requested)
    : MsgLoggingProducer(owner)
    , m_owner(owner)
    , m_requested(requested)
{
}

LiveValuesSource::DpGetResponse::~DpGetResponse() = default;

// The response passes its own map by reference, so elements erased while one message is processed
// stay erased for the next message of the same read.
void LiveValuesSource::DpGetResponse::callBack(DpMsgAnswer& answer)
{
    if (m_owner)
        m_owner->processCallbackData(this, m_requested, answer);
}

LiveValuesSource::LiveValuesSource(const AlarmModelConfiguration& configuration, QObject* parent)
    : QObject(parent)
    , MsgLoggingProducer(&configuration)
    , m_timer(this)
    , m_periodStart(QDateTime::currentDateTime().addYears(-1)) // the first tick already ends a period
    , m_refreshPeriod(unsigned(qMax(0, configuration.getLiveDpeRefreshPeriod())))
    , m_maxDpesPerRequest(configuration.getMaxDpesInDpGetRequest())
    , m_maxRequestsPerTick(configuration.getMaxDpGetRequests())
    , m_periodsWanted(configuration.getLiveValuesTriggerType() != AlarmModelConfiguration::LiveValuesNone)
{
    // A negative setting has already been raised to 0, because as an unsigned number -1 would
    // become 4294967295 and pass this test.
    if (m_refreshPeriod < MinRefreshPeriodMs) {
        MSG_WARNING(this) << "Refresh period for online DPE values " << m_refreshPeriod
                          << " is too short, using minimum " << MinRefreshPeriodMs;
        m_refreshPeriod = MinRefreshPeriodMs;
    }
    connect(&m_timer, &QTimer::timeout, this, &LiveValuesSource::timerTick);
    m_timer.setSingleShot(true);
    // With the period start a year back the remaining time is negative, so the first tick comes
    // after 100 ms if live values are wanted.
    scheduleTick();
}

LiveValuesSource::~LiveValuesSource() = default;

const QVariant& LiveValuesSource::missingRawValue()
{
    static const QVariant value(QStringLiteral("? dpGet() ?"));
    return value;
}

const QString& LiveValuesSource::missingFormattedValue()
{
    static const QString text(QStringLiteral("???"));
    return text;
}

void LiveValuesSource::addRequest(const AlarmIdent& alarmId)
{
    MSG_DEBUG(this) << "request for " << alarmId.toString();
    const DpIdentifier alarmDp = alarmId.getDpIdentifier();
    if (alarmDp.isNull())
        return;
    // The alarm's identifier is redirected to the online value of the same element. Alarms that
    // differ only in config, detail or attribute thus get the same key and share one read.
    DpIdentifier element = alarmDp;
    element.setConfig(DpIdentifier::ConfigOnline);
    element.setDetail(0);
    element.setAttr(DpIdentifier::AttrValue);
    const quint32 system = quint32(element.getSystem());

    const auto queued = m_pending.find(system);
    if (queued != m_pending.end()) {
        MSG_DEBUG(this) << "adding alarm ID for exiting " << idToName(element);
        // The index operator creates an empty list for an element not queued yet, so this line
        // serves both a new element and a further alarm of a known one.
        queued.value()[element].append(alarmId);
    } else {
        MSG_DEBUG(this) << "adding new request for " << idToName(element);
        Requests requests;
        requests.insert(element, QList<AlarmIdent> { alarmId });
        m_pending.insert(system, requests);
    }
    MSG_DEBUG(this) << "finish processing addQuery() for " << alarmId.toString();
    // A tick due within 100 ms is left alone; restarting it on every request would let a steady
    // stream of requests postpone the flush again and again.
    if (!m_timer.isActive() || m_timer.remainingTime() > TickMs)
        m_timer.start(TickMs);
}

void LiveValuesSource::timerTick()
{
    // Flushing comes before the period check because a refused read can complete the cycle here
    // and move m_periodStart, which then delays the end of the period.
    flushRequests();
    const QDateTime now = QDateTime::currentDateTime();
    if (m_periodStart.msecsTo(now) >= qint64(m_refreshPeriod)) {
        m_periodStart = now;
        emit updatePeriodGone();
    }
    // Runs after the signal, so that elements queued by its listeners are taken into account.
    scheduleTick();
}

void LiveValuesSource::scheduleTick()
{
    if (!m_pending.isEmpty()) {
        m_timer.start(TickMs);
    } else if (m_periodsWanted) {
        // Nothing queued: the next thing to do is the end of the period.
        const qint64 left = qint64(m_refreshPeriod) - m_periodStart.msecsTo(QDateTime::currentDateTime());
        // The lower bound covers a period that is nearly or already over: with 5000 ms and 4950
        // gone, 50 are left and the timer waits 100. The upper bound keeps the wait within one
        // period if the system clock was set back.
        m_timer.start(int(qBound(qint64(TickMs), left, qint64(m_refreshPeriod))));
    } else {
        m_timer.stop();
    }
}

void LiveValuesSource::flushRequests()
{
    MSG_DEBUG(this) << "start flusing requests: " << m_pending.size();
    if (m_pending.isEmpty()) {
        MSG_DEBUG(this) << "no pending requests";
        return;
    }
    // The chunks are taken out of the queue first: a listener of the refusal placeholders may queue again.
    QList<Requests> chunks;
    // Each round takes at most one chunk per system, so a large system does not hold back the
    // others. With 100 elements per read, 3 reads per tick and systems holding 250 and 50, the
    // first round takes 100 and 50, the second another 100, and the last 50 wait for the next
    // tick.
    while (!m_pending.isEmpty() && chunks.size() < m_maxRequestsPerTick) {
        for (auto system = m_pending.begin(); system != m_pending.end() && chunks.size() < m_maxRequestsPerTick;) {
            Requests& elements = system.value();
            if (elements.size() > m_maxDpesPerRequest) {
                Requests chunk;
                while (chunk.size() < m_maxDpesPerRequest) {
                    const auto first = elements.begin();
                    chunk.insert(first.key(), first.value());
                    elements.erase(first);
                }
                MSG_DEBUG(this) << "flushing request for system " << system.key() << ": " << chunk.size() << " DPE(s)";
                chunks.append(chunk);
                ++system;
            } else if (elements.isEmpty()) {
                // erase() returns the following system, which is why the loop header has no
                // increment and the other branch advances by itself.
                system = m_pending.erase(system);
            } else {
                chunks.append(elements);
                system = m_pending.erase(system);
            }
        }
    }
    // Refusals are only noted during the loop. A completion check in the middle could find no read
    // outstanding while later chunks are still unsent, and end the cycle too early.
    bool refused = false;
    for (Requests& chunk : chunks) {
        if (!startDpGet(chunk))
            refused = true;
    }
    MSG_DEBUG(this) << "finish flusing requests, sent " << chunks.size() << " remaining " << m_pending.size();
    // No answer will come for a refused read: the cycle may be complete already.
    if (refused)
        finishCycleIfComplete(QDateTime::currentDateTime());
}

bool LiveValuesSource::startDpGet(Requests& elements)
{
    if (elements.isEmpty())
        return true;
    MSG_DEBUG(this) << "starting request for " << elements.size() << " DPE(s)";
    DpIdentList ids;
    for (auto element = elements.constBegin(); element != elements.constEnd(); ++element)
        ids.append(element.key());
    // The response gets its own copy of the map, so elements is still intact for the placeholders
    // if the read is refused.
    auto* response = new DpGetResponse(this, elements);
    // The manager owns the response from here on, also when it refuses the read.
    if (Manager::dpGet(ids, Manager::eventId, response, true) != 1) {
        MSG_CRITICAL(this) << "dpGet() call failed for DPE(s): " << idsToNames(ids).join(QStringLiteral(" | "));
        const QDateTime valueTime = QDateTime::currentDateTime();
        for (auto element = elements.constBegin(); element != elements.constEnd(); ++element)
            emit liveValueArrived(element.value(), missingRawValue(), missingFormattedValue(), valueTime);
        return false;
    }
    // Only accepted reads are recorded; a refused one would get no answer and keep the cycle open.
    m_outstanding.insert(response);
    MSG_DEBUG(this) << "request has been sent for " << ids.getNumberOfItems() << " DPE(s), waiting for "
                    << m_outstanding.size() << " response(s)";
    return true;
}

void LiveValuesSource::processCallbackData(const DpGetResponse* response, Requests& requested, DpMsgAnswer& answer)
{
    MSG_DEBUG(this) << "start processing answer, presumably for " << requested.size() << " DPE(s)";
    // Has to happen before the completion check at the end, which would otherwise still count this
    // read as outstanding.
    m_outstanding.remove(response);
    const QDateTime valueTime = QDateTime::currentDateTime();

    for (AnswerGroup* group = answer.getFirstGroup(); group; group = answer.getNextGroup()) {
        // A group error is reported but does not skip the group: its unflagged items are still
        // used.
        if (const ErrClass* error = group->getErrorPtr()) {
            ErrHdl::error(*error);
            MSG_WARNING(this) << "callback for dpGet() brought error: " << error->getErrorText(-1).toQString();
        }
        for (AnswerItem* item = group->getFirstItem(); item; item = group->getNextItem()) {
            // Flagged items carry no usable value: their elements count as unanswered.
            if (item->getFlags() != 0)
                continue;
            processAnsweredItem(item->getDpIdentifier(), item->getValuePtr(), requested, valueTime);
        }
    }
    // Unanswered elements stay in the map: a later message of the same read may still bring their values.
    for (auto element = requested.constBegin(); element != requested.constEnd(); ++element) {
        MSG_WARNING(this) << "No live value arrived for " << idToName(element.key());
        emit liveValueArrived(element.value(), missingRawValue(), missingFormattedValue(), valueTime);
    }
    finishCycleIfComplete(valueTime);
    MSG_DEBUG(this) << "finish processing answer, remaining " << requested.size() << " DPE(s)";
}

void LiveValuesSource::processAnsweredItem(
    const DpIdentifier& element, const Variable* value, Requests& requested, const QDateTime& valueTime)
{
    const auto found = requested.find(element);
    if (found == requested.end())
        return; // not asked for by this read, or answered already
    // The list is copied because erasing invalidates the iterator. Erasing before any signal also
    // keeps the element out of the caller's final loop, which would send placeholders for it as
    // well.
    const QList<AlarmIdent> alarmIds = found.value();
    requested.erase(found);

    if (!value) {
        MSG_WARNING(this) << "NULL value pointer in callback data for " << idToName(element);
        emit liveValueArrived(alarmIds, missingRawValue(), missingFormattedValue(), valueTime);
        return;
    }
    const QVariant rawValue = converter::anyVariableToVariant(this, value);
    QString fmtValue;
    LangText format;
    LangText unit;
    // Format and unit are both needed for the text. If either call fails, the raw value still goes
    // out, with an empty text instead of the placeholder.
    const bool formatRead = Manager::dpGetFormat(element, format) == 0;
    if (!formatRead) {
        MSG_CRITICAL(this) << "Failed to get format for " << idToName(element);
    }
    const bool unitRead = Manager::dpGetUnit(element, unit) == 0;
    if (!unitRead) {
        MSG_CRITICAL(this) << "Failed to get unit for " << idToName(element);
    }
    if (formatRead && unitRead) {
        fmtValue = converter::decodeText(value->formatValue(format.getText()).c_str());
        const QString unitText = converter::decodeText(unit.getText().c_str());
        // A value formatted as 12.50 with the unit bar becomes "12.50 bar"; without a unit no
        // trailing space is added.
        if (!unitText.isEmpty())
            fmtValue += QLatin1Char(' ') + unitText;
    }
    emit liveValueArrived(alarmIds, rawValue, fmtValue, valueTime);
}

void LiveValuesSource::finishCycleIfComplete(const QDateTime& valueTime)
{
    // Queued elements keep the cycle open even when all sent reads are answered, for example when
    // the limit per tick left some of them for the next tick.
    if (!m_outstanding.isEmpty() || !m_pending.isEmpty())
        return;
    MSG_DEBUG(this) << "emitting updateBatchDone()";
    // The period counts from the completed cycle: if the reads finish 2 s into a 5 s period, it
    // ends 7 s after its original start.
    m_periodStart = valueTime;
    emit updateBatchDone();
    scheduleTick(); // the period now ends later
}

QString LiveValuesSource::idToName(const DpIdentifier& id)
{
    CharString text;
    id.convertToString(text);
    return text.toQString();
}

QStringList LiveValuesSource::idsToNames(const DpIdentList& ids)
{
    QStringList names;
    for (int index = 0; index < ids.getNumberOfItems(); ++index)
        names.append(idToName(ids.getItem(index)->getDpIdentifier()));
    return names;
}
