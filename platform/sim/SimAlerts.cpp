/*
 * Runs the alert side of the simulated platform: operations such as came, went and acknowledge
 * change rows in a table per system, and alert queries read those rows. Such an operation opens a
 * SimAlertChangeScope, resolves its element, changes rows and notes their earlier state. When the
 * outermost scope ends, commit() tests old and new state against the connected queries and posts
 * the matching rows to their channels. One-shot queries and the first answer of a connection
 * select from the tables directly. Installing a project stops the script and clears tables,
 * connections and noted changes.
 */
#include "SimAlerts.h"

#include "AlertQuery.h"
#include "AlertQueryEvaluator.h"
#include "DpHLGroup.h"
#include "DpMsgAnswer.h"
#include "HotLinkWaitForAnswer.h"
#include "SimAlertAnswer.h"
#include "SimAlertRecordView.h"
#include "SimAlertScript.h"
#include "SimAlertTable.h"
#include "SimProject.h"
#include "SimProjectLoader.h"
#include "SimRuntime.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

#include <optional>

namespace {

const QString scriptSection = QStringLiteral("alarmScript");

void setError(QString* error, const QString& text)
{
    if (error) {
        *error = text;
    }
}

// The alert simulation is there whenever an application is, so that loaded projects may carry alarm scripts.
void registerAlertSimulation()
{
    SimAlerts::instance();
}

} // namespace

// Qt runs the function while the QCoreApplication object is constructed. It builds the instance,
// whose constructor registers the query handler and the script section.
Q_COREAPP_STARTUP_FUNCTION(registerAlertSimulation)

class SimAlerts::Private
{
public:
    // One connected alert query. A refused query is stored too, so that its id can still be
    // disconnected, but without an evaluator commit() passes over it.
    struct Connection
    {
        SimRuntime::ChannelId channel = 0;
        AlertQuery query;
        std::shared_ptr<AlertQueryEvaluator> evaluator; // owned; null when the query was refused
    };

    // One row touched in the open transaction, with a copy of its state before the first touch.
    // The row is kept as an index, because appending may move the records.
    struct Change
    {
        SystemNumType system = 0;
        int row = 0;
        std::optional<SimAlertRecord> before; // none for a new row
    };

    // The element an operation is about, resolved in the installed project.
    struct Target
    {
        DpIdentifier element; // real system number, no config
        QString fullName;
        // Points into the project, as does `config`, and is not owned. came() and went() fetch it
        // again after they have set a value.
        const SimElement* state = nullptr;
        const SimElementAlertConfig* config = nullptr;
        QString systemName;
        QString dpName;
        QString elementName;
        QString typeName;
    };

    explicit Private(SimAlerts& owner)
        : script(owner)
    {
    }

    SimRuntime& runtime() const { return SimRuntime::instance(); }
    const SimProject& project() const { return runtime().project(); }

    // A fixed time counts only above 0; 0 or less means the running clock.
    qint64 nowMs() const { return fixedTimeMs > 0 ? fixedTimeMs : QDateTime::currentMSecsSinceEpoch(); }

    bool resolve(const QString& name, bool needsAlertConfig, Target& target, QString* error) const;
    SimAlertTable& table(SystemNumType system) { return tables[system]; }

    void noteChange(SystemNumType system, int row, const SimAlertRecord* before);
    void commit();
    // Connections whose callback was destroyed are closed by the runtime; forget them here too.
    void pruneClosed();

    SimAlertRecord newRecord(
        const Target& target, const SimElementAlertConfig::Range& range, bool came, SimAlertTable& table) const;
    int goAlert(SimAlertTable& table, int cameRow, const Target& target);
    // The range of the project's alert config that made `record`; null when the config no longer has it.
    const SimElementAlertConfig::Range* rangeOf(const SimAlertRecord& record) const;
    // The colours of the record's state; a record whose range is gone keeps the colours it has.
    static void paint(SimAlertRecord& record, const SimElementAlertConfig::Range* range);
    void acknowledgeRow(SystemNumType system, SimAlertTable& table, int row);
    int newestCurrentRow(const SimAlertTable& table, const Target& target) const;
    bool changePair(const QString& element, QString* error, const std::function<void(SimAlertRecord&)>& change);

    // Systems a query reads; false with the error text for an unknown or disconnected system.
    bool scopeSystems(const AlertQuery& query, QVector<SystemNumType>& systems, QString& error) const;
    QVector<const SimAlertRecord*> select(
        const AlertQueryEvaluator& evaluator, const QVector<SystemNumType>& systems, bool history) const;
    QString systemNameOf(const QString& name) const;

    QMap<SystemNumType, SimAlertTable> tables;
    QMap<unsigned, Connection> connections;
    unsigned nextConnectionId = 1;
    // Number of open scopes, nested ones included; commit() runs when it falls back to 0.
    int changeDepth = 0;
    QVector<Change> changes;
    QHash<QPair<SystemNumType, int>, int> changeIndex; // (system, row) -> position in changes
    qint64 fixedTimeMs = 0;
    int hookId = -1;
    SimAlertScript script;
};

// Begin and end of one change transaction around an operation, also when it fails half way.
class SimAlertChangeScope
{
public:
    explicit SimAlertChangeScope(SimAlerts& alerts)
        : m_alerts(alerts)
    {
        m_alerts.beginChange();
    }
    ~SimAlertChangeScope() { m_alerts.endChange(); }

private:
    SimAlerts& m_alerts;
};

// Fills `target` from the installed project. A failure can leave it partly filled, so use it only
// after true. Pass null as `error` when the reason does not matter.
bool SimAlerts::Private::resolve(const QString& name, bool needsAlertConfig, Target& target, QString* error) const
{
    const SimProject& p = project();
    DpIdentifier id;
    if (!p.resolve(name, id)) {
        setError(error, QStringLiteral("unknown element \"%1\"").arg(name));
        return false;
    }
    // One number for the root element, so that a name with and a name without it lead to the same
    // table key.
    const DpElementId elementNumber = id.getEl() == 0 ? DpIdentifier::RootElement : id.getEl();
    const SimDp* dp = p.dp(id);
    const SimSystem* system = p.system(id.getSystem());
    const SimDpType* type = dp ? p.type(dp->type) : nullptr;
    target.element = DpIdentifier(id.getSystem(), id.getDp(), elementNumber, 0, 0, 0, dp ? dp->type : 0);
    target.state = p.element(target.element);
    // Data point, system, type and the element within the type must all be known, since the names
    // below are read from them.
    if (!dp || !system || !type || !p.typeElement(target.element)) {
        setError(error, QStringLiteral("unknown element \"%1\"").arg(name));
        return false;
    }
    target.config = target.state && target.state->alert ? &*target.state->alert : nullptr;
    if (needsAlertConfig && !target.config) {
        setError(error, QStringLiteral("element \"%1\" has no alert config").arg(name));
        return false;
    }
    target.systemName = system->name;
    target.dpName = dp->name;
    target.elementName = p.elementName(target.element);
    target.typeName = type->name();
    target.fullName = target.systemName + QLatin1Char(':') + target.elementName;
    return true;
}

// `before` is a copy from ahead of the change, null for a row just appended. A row that is made
// and acknowledged in one transaction therefore stays a new row without an earlier state.
void SimAlerts::Private::noteChange(SystemNumType system, int row, const SimAlertRecord* before)
{
    const QPair<SystemNumType, int> key(system, row);
    if (changeIndex.contains(key)) {
        return; // the first state of the transaction is what connections saw last
    }
    Change change;
    change.system = system;
    change.row = row;
    if (before) {
        change.before = *before;
    }
    changeIndex.insert(key, changes.size());
    changes.append(change);
}

void SimAlerts::Private::pruneClosed()
{
    for (auto it = connections.begin(); it != connections.end();) {
        it = runtime().isChannelOpen(it.value().channel) ? std::next(it) : connections.erase(it);
    }
}

// Pushes the noted rows to the connections whose query they match, as one group per connection. A
// row is sent once, in its present state, however often it changed in the transaction.
void SimAlerts::Private::commit()
{
    // Taken over and cleared first, so that the list is empty for the next transaction on every
    // return path below.
    const QVector<Change> done = changes;
    changes.clear();
    changeIndex.clear();
    pruneClosed();
    if (done.isEmpty() || connections.isEmpty()) {
        return;
    }
    const SimProject& p = project();
    const int latency = runtime().latencyFor(SimCall::HotLink);
    for (auto it = connections.begin(); it != connections.end(); ++it) {
        Connection& connection = it.value();
        if (!connection.evaluator) {
            continue;
        }
        // Worked out anew for each commit, so that a query over all systems follows systems that
        // connect or disconnect. A named system that is not connected gets no push.
        QVector<SystemNumType> systems;
        QString scopeError;
        if (!scopeSystems(connection.query, systems, scopeError)) {
            continue;
        }
        QVector<const SimAlertRecord*> rows;
        for (const Change& change : done) {
            if (!systems.contains(change.system)) {
                continue;
            }
            // No row is appended during this loop, so the addresses in `rows` stay valid until the
            // group is filled.
            const SimAlertRecord& now = tables[change.system].record(change.row);
            // Both views read alias and comment from the project as it is now; only what the
            // record itself holds can differ between the old and the new state.
            const bool matchesNow = connection.evaluator->matches(SimAlertRecordView(&now, &p));
            // A row that leaves the selection is still pushed, so that its reader learns of the change.
            if (matchesNow
                || (change.before && connection.evaluator->matches(SimAlertRecordView(&*change.before, &p)))) {
                rows.append(&now);
            }
        }
        if (rows.isEmpty()) {
            continue;
        }
        DpHLGroup group;
        SimAlertAnswer::fillGroup(group, connection.query.attributes(), rows);
        runtime().postHotLinkGroup(connection.channel, std::move(group), latency);
    }
}

// Builds a row from the settings of the range and the element's value at this moment, but does not
// append it. Each call takes a count from the table, so build a row only to store it.
SimAlertRecord SimAlerts::Private::newRecord(
    const Target& target, const SimElementAlertConfig::Range& range, bool came, SimAlertTable& table) const
{
    SimAlertRecord record;
    const qint64 ms = nowMs();
    record.key.id = DpIdentifier(target.element.getSystem(), target.element.getDp(), target.element.getEl(),
        DpIdentifier::ConfigAlertHdl, static_cast<DpDetailNrType>(range.detail), 0, target.element.getDpType());
    // 5123 ms gives 5 seconds and 123000000 nanoseconds.
    record.key.seconds = ms / 1000;
    record.key.nanoseconds = static_cast<quint32>(ms % 1000) * 1000000u;
    record.key.count = table.nextCount(record.key.seconds, record.key.nanoseconds);
    record.systemName = target.systemName;
    record.dpName = target.dpName;
    record.elementName = target.elementName;
    record.typeName = target.typeName;
    record.direction = came;
    record.abbr = range.abbr;
    record.text = range.text;
    record.ackType = range.ackType;
    record.ackable = range.ackable;
    record.ackOblig = range.ackOblig;
    record.oldestAck = range.ackable;
    // Has to come after direction and ackable are set, as these choose the colours.
    paint(record, &range);
    record.fontStyle = range.fontStyle;
    // The nanoseconds are padded to nine digits: 5 s, 123 ms and count 0 end in ";5.123000000;0".
    // The key has to be complete by now.
    record.alertId = QStringLiteral("%1;%2.%3;%4")
                         .arg(record.alertText())
                         .arg(record.key.seconds)
                         .arg(record.key.nanoseconds, 9, 10, QLatin1Char('0'))
                         .arg(record.key.count);
    record.dest = range.dest;
    // Held within 0 to 255: a configured 300 becomes 255, and -5 becomes 0.
    record.prior = static_cast<uint>(qBound(0, range.prior, 255));
    record.sum = range.sum;
    record.panel = range.panel;
    record.panelParams = range.panelParams;
    if (target.state && target.state->value()) {
        // A clone, so that the alert keeps the value it was made with when the element changes
        // later.
        record.value.reset(target.state->value()->clone());
    }
    return record;
}

// The WENT row of the alert whose CAME row is `cameRow`; both rows are noted as changed.
int SimAlerts::Private::goAlert(SimAlertTable& table, int cameRow, const Target& target)
{
    // A copy, not a reference: append() below may move the records, and noteChange() needs the
    // state from before the change.
    const SimAlertRecord cameBefore = table.record(cameRow);
    const SimElementAlertConfig::Range* range
        = target.config ? target.config->range(cameBefore.key.id.getDetail()) : nullptr;
    // With the range gone from the config, a default range that carries just the old detail number
    // lets newRecord() build the row; text, priority and colours then come from the CAME row.
    SimElementAlertConfig::Range fallback;
    fallback.detail = cameBefore.key.id.getDetail();
    SimAlertRecord went = newRecord(target, range ? *range : fallback, false, table);
    if (!range) {
        // The config lost the range meanwhile: the alert keeps what it came with.
        went.abbr = cameBefore.abbr;
        went.text = cameBefore.text;
        went.prior = cameBefore.prior;
    }
    // The pair is acknowledged as one: the WENT row takes the acknowledgement state of its CAME row.
    went.ackType = cameBefore.ackType;
    // An alert not yet acknowledged keeps 0; one acknowledged while active (1) becomes 2, because
    // it has now gone.
    went.ackState = cameBefore.ackState == 0 ? 0 : 2;
    went.ackTimeMs = cameBefore.ackTimeMs;
    went.ackable = cameBefore.ackable;
    went.oldestAck = cameBefore.oldestAck;
    went.comments = cameBefore.comments;
    went.obsolete = cameBefore.obsolete;
    went.partnerSeconds = cameBefore.key.seconds;
    went.partnerNanoseconds = cameBefore.key.nanoseconds;
    went.partnerIndex = cameBefore.key.count;
    if (range) {
        // Painted again, since newRecord() chose the colours before the acknowledgement state was
        // copied over.
        paint(went, range);
    } else {
        went.alertColor = cameBefore.alertColor;
        went.alertForeColor = cameBefore.alertForeColor;
    }

    const int wentRow = table.append(went);
    // Taken only after append(), so that it refers to the record at its present place.
    SimAlertRecord& came = table.record(cameRow);
    came.partnerSeconds = went.key.seconds;
    came.partnerNanoseconds = went.key.nanoseconds;
    came.partnerIndex = went.key.count;
    table.setPartners(cameRow, wentRow);
    // From here on the element has no active alert, even while its rows still wait for an
    // acknowledgement.
    table.setActiveCame(SimAlertTable::elementKey(came.key.id), -1);
    const bool waitsForAck = came.needsAck();
    // A pair that needs no acknowledgement leaves the current table at once; otherwise both rows
    // stay until acknowledgeRow() takes them out.
    table.setCurrent(cameRow, waitsForAck);
    table.setCurrent(wentRow, waitsForAck);

    const SystemNumType system = came.key.id.getSystem();
    noteChange(system, cameRow, &cameBefore);
    noteChange(system, wentRow, nullptr);
    return wentRow;
}

const SimElementAlertConfig::Range* SimAlerts::Private::rangeOf(const SimAlertRecord& record) const
{
    const SimElement* element = project().element(record.key.id);
    return element && element->alert ? element->alert->range(record.key.id.getDetail()) : nullptr;
}

void SimAlerts::Private::paint(SimAlertRecord& record, const SimElementAlertConfig::Range* range)
{
    if (!range) {
        return;
    }
    const SimElementAlertConfig::StateColors& colors = range->colors(record.direction, record.needsAck());
    record.alertColor = colors.color;
    record.alertForeColor = colors.foreColor;
}

void SimAlerts::Private::acknowledgeRow(SystemNumType system, SimAlertTable& table, int row)
{
    // -1 while the alert is active. Once it has gone, `row` may be either half of the pair, and
    // both halves get the same state and time.
    const int partner = table.partnerRow(row);
    // An alert that has gone is acknowledged for good (2); an active one stays current (1).
    const int state = partner >= 0 ? 2 : 1;
    const qint64 ackTime = nowMs();
    for (int r : { row, partner }) {
        if (r < 0) {
            continue;
        }
        SimAlertRecord& record = table.record(r);
        const SimAlertRecord before = record;
        record.ackState = state;
        record.ackTimeMs = ackTime;
        record.ackable = false;
        record.oldestAck = false;
        // Only after ackable is cleared, because the choice of colours depends on needsAck().
        paint(record, rangeOf(record));
        // Only the CAME row of an alert that is still active stays current; the rows of a gone
        // alert both leave the current table.
        const bool activeCame = record.direction && table.activeCame(SimAlertTable::elementKey(record.key.id)) == r;
        table.setCurrent(r, activeCame);
        noteChange(system, r, &before);
    }
}

// The active alert comes first, else the last made of the rows still current. -1 when the element
// has no current row.
int SimAlerts::Private::newestCurrentRow(const SimAlertTable& table, const Target& target) const
{
    const quint64 element = SimAlertTable::elementKey(target.element);
    const int active = table.activeCame(element);
    if (active >= 0) {
        return active;
    }
    const QVector<int> rows = table.currentRowsOf(element);
    return rows.isEmpty() ? -1 : rows.last();
}

// Applies `change` to the newest current alert of an element and to its partner, and notes both,
// so that the CAME and WENT rows stay alike. addComment() and setObsolete() differ only in the
// function they pass.
bool SimAlerts::Private::changePair(
    const QString& element, QString* error, const std::function<void(SimAlertRecord&)>& change)
{
    Target target;
    if (!resolve(element, true, target, error)) {
        return false;
    }
    const SystemNumType system = target.element.getSystem();
    SimAlertTable& t = table(system);
    const int row = newestCurrentRow(t, target);
    if (row < 0) {
        setError(error, QStringLiteral("no current alert on \"%1\"").arg(element));
        return false;
    }
    for (int r : { row, t.partnerRow(row) }) {
        if (r < 0) {
            continue;
        }
        const SimAlertRecord before = t.record(r);
        change(t.record(r));
        noteChange(system, r, &before);
    }
    return true;
}

// A query over all systems silently leaves out those that are not connected, while naming such a
// system is an error. The own system is taken without a look at its connection.
bool SimAlerts::Private::scopeSystems(const AlertQuery& query, QVector<SystemNumType>& systems, QString& error) const
{
    const SimProject& p = project();
    systems.clear();
    switch (query.scope()) {
    case AlertQuery::Scope::OwnSystem:
        systems.append(p.ownSystem());
        return true;
    case AlertQuery::Scope::AllSystems:
        for (const SimSystem& system : p.systems) {
            if (system.connected) {
                systems.append(system.number);
            }
        }
        return true;
    case AlertQuery::Scope::NamedSystem: {
        const SimSystem* system = p.systemByName(query.remoteSystem());
        if (!system) {
            error = QStringLiteral("alert query: unknown system \"%1\"").arg(query.remoteSystem());
            return false;
        }
        if (!system->connected) {
            error = QStringLiteral("alert query: system \"%1\" is not connected").arg(query.remoteSystem());
            return false;
        }
        systems.append(system->number);
        return true;
    }
    }
    return false;
}

// The result points into the tables, so it has to be used before the next row is appended. A
// system without a table has had no alert and adds nothing.
QVector<const SimAlertRecord*> SimAlerts::Private::select(
    const AlertQueryEvaluator& evaluator, const QVector<SystemNumType>& systems, bool history) const
{
    const SimProject& p = project();
    QVector<SimAlertRecordView> views;
    for (SystemNumType system : systems) {
        const auto found = tables.constFind(system);
        if (found == tables.constEnd()) {
            continue;
        }
        const SimAlertTable& t = found.value();
        if (history) {
            views.reserve(views.size() + t.size());
            for (const SimAlertRecord& record : t.history()) {
                views.append(SimAlertRecordView(&record, &p));
            }
        } else {
            for (int row : t.currentRows()) {
                views.append(SimAlertRecordView(&t.record(row), &p));
            }
        }
    }
    // Addresses are taken only once `views` is complete, as each append may move its elements.
    QVector<const AlertRecordView*> candidates;
    candidates.reserve(views.size());
    for (const SimAlertRecordView& view : qAsConst(views)) {
        candidates.append(&view);
    }
    QVector<const SimAlertRecord*> selected;
    for (const AlertRecordView* view : evaluator.select(candidates)) {
        selected.append(static_cast<const SimAlertRecordView*>(view)->record());
    }
    return selected;
}

QString SimAlerts::Private::systemNameOf(const QString& name) const
{
    const SimProject& p = project();
    // An empty name means the own system; an unknown name passes through and fails in the caller's
    // lookup.
    if (name.isEmpty()) {
        const SimSystem* own = p.system(p.ownSystem());
        return own ? own->name : QString();
    }
    return name;
}

SimAlerts& SimAlerts::instance()
{
    static SimAlerts alerts;
    return alerts;
}

SimAlerts::SimAlerts()
    : d(new Private(*this))
{
    SimRuntime& runtime = SimRuntime::instance();
    runtime.setAlertQueryHandler(this);
    SimProjectLoader::registerSectionReader(scriptSection, &d->script);
    d->hookId = runtime.addProjectInstalledHook([this] {
        // A new project: its alerts start afresh, its channels were closed by the runtime.
        d->script.stop();
        d->tables.clear();
        // nextConnectionId is not reset, so an id kept from the old project does not name a new
        // connection.
        d->connections.clear();
        d->changes.clear();
        d->changeIndex.clear();
    });
}

SimAlerts::~SimAlerts()
{
    SimRuntime& runtime = SimRuntime::instance();
    runtime.removeProjectInstalledHook(d->hookId);
    SimProjectLoader::unregisterSectionReader(scriptSection);
    // Another handler may have been set since; that one stays.
    if (runtime.alertQueryHandler() == this) {
        runtime.setAlertQueryHandler(nullptr);
    }
}

// Sets the value first when one is given, then lets an alert that is still active go, then stores
// the new CAME row. An element therefore has at most one active alert, and a came() on top of
// another one makes two rows.
bool SimAlerts::came(const QString& element, int range, const QVariant& value, QString* error)
{
    SimAlertChangeScope scope(*this);
    Private::Target target;
    if (!d->resolve(element, true, target, error)) {
        return false;
    }
    const SimElementAlertConfig::Range* config = target.config->range(range);
    if (!config) {
        setError(error, QStringLiteral("element \"%1\" has no alert range %2").arg(element).arg(range));
        return false;
    }
    // An invalid value leaves the element as it is. A refused value ends the operation before any
    // row is made.
    if (value.isValid() && !d->runtime().setValue(target.fullName, value, error)) {
        return false;
    }
    // Fetched again after setValue(), so that the new row copies the value just set.
    target.state = d->project().element(target.element);
    SimAlertTable& table = d->table(target.element.getSystem());
    const quint64 elementKey = SimAlertTable::elementKey(target.element);
    const int active = table.activeCame(elementKey);
    if (active >= 0) {
        // Under a fixed time this WENT row and the new CAME row have the same time; nextCount()
        // tells them apart, for example as 0 and 1.
        d->goAlert(table, active, target);
    }
    const int row = table.append(d->newRecord(target, *config, true, table));
    table.setActiveCame(elementKey, row);
    table.setCurrent(row, true);
    d->noteChange(target.element.getSystem(), row, nullptr);
    return true;
}

bool SimAlerts::went(const QString& element, const QVariant& value, QString* error)
{
    SimAlertChangeScope scope(*this);
    Private::Target target;
    if (!d->resolve(element, true, target, error)) {
        return false;
    }
    SimAlertTable& table = d->table(target.element.getSystem());
    const int active = table.activeCame(SimAlertTable::elementKey(target.element));
    // Checked before the value is set, so that a went() without an active alert leaves the element
    // unchanged.
    if (active < 0) {
        setError(error, QStringLiteral("no active alert on \"%1\"").arg(element));
        return false;
    }
    if (value.isValid() && !d->runtime().setValue(target.fullName, value, error)) {
        return false;
    }
    target.state = d->project().element(target.element);
    d->goAlert(table, active, target);
    return true;
}

bool SimAlerts::acknowledge(const QString& element, QString* error)
{
    SimAlertChangeScope scope(*this);
    Private::Target target;
    if (!d->resolve(element, true, target, error)) {
        return false;
    }
    const SystemNumType system = target.element.getSystem();
    SimAlertTable& table = d->table(system);
    bool any = false;
    // The list is a snapshot, so acknowledgeRow() may change the table meanwhile. For a gone alert
    // in rows 4 and 5, row 4 acknowledges both, and row 5 then no longer needs it.
    for (int row : table.currentRowsOf(SimAlertTable::elementKey(target.element))) {
        if (table.record(row).needsAck()) {
            d->acknowledgeRow(system, table, row);
            any = true;
        }
    }
    if (!any) {
        setError(error, QStringLiteral("no alert on \"%1\" waits for an acknowledgement").arg(element));
    }
    return any;
}

bool SimAlerts::acknowledge(const SimAlertRecord::Key& alert, QString* error)
{
    SimAlertChangeScope scope(*this);
    const SystemNumType system = alert.id.getSystem();
    const auto found = d->tables.find(system);
    // Only current rows are searched, so the key of an alert that has left the current table is
    // refused. find() avoids making a table for an unknown system.
    const int row = found == d->tables.end() ? -1 : found.value().findCurrent(alert);
    if (row < 0 || !found.value().record(row).needsAck()) {
        setError(error, QStringLiteral("the alert does not wait for an acknowledgement"));
        return false;
    }
    d->acknowledgeRow(system, found.value(), row);
    return true;
}

// Translates the textual form of an alert into a key and hands it to the overload above. No scope
// is opened here, as that overload opens its own.
bool SimAlerts::acknowledge(const QString& alertConfig, const QDateTime& time, int count, QString* error)
{
    const SimProject& project = d->project();
    DpIdentifier id;
    if (!project.resolve(alertConfig, id) || id.getConfig() != DpIdentifier::ConfigAlertHdl || id.getDetail() == 0
        || !project.dp(id)) {
        setError(error, QStringLiteral("unknown alert \"%1\"").arg(alertConfig));
        return false;
    }
    // An invalid time becomes -1 and is refused together with times before 1970.
    const qint64 ms = time.isValid() ? time.toMSecsSinceEpoch() : -1;
    if (ms < 0 || count < 0 || count > 0xffff) {
        setError(error, QStringLiteral("alert \"%1\": no valid time and count").arg(alertConfig));
        return false;
    }
    const SimDp* dp = project.dp(id);
    const DpElementId element = id.getEl() == 0 ? DpIdentifier::RootElement : id.getEl();
    // Has to be built the way newRecord() builds it, including the root element number and the
    // data point type, because findCurrent() compares whole keys.
    SimAlertRecord::Key key;
    key.id
        = DpIdentifier(id.getSystem(), id.getDp(), element, DpIdentifier::ConfigAlertHdl, id.getDetail(), 0, dp->type);
    key.seconds = ms / 1000;
    key.nanoseconds = static_cast<quint32>(ms % 1000) * 1000000u;
    key.count = static_cast<quint16>(count);
    return acknowledge(key, error);
}

bool SimAlerts::addComment(const QString& element, const QString& comment, QString* error)
{
    SimAlertChangeScope scope(*this);
    return d->changePair(element, error, [&comment](SimAlertRecord& record) { record.comments.append(comment); });
}

bool SimAlerts::setObsolete(const QString& element, bool obsolete, QString* error)
{
    SimAlertChangeScope scope(*this);
    return d->changePair(element, error, [obsolete](SimAlertRecord& record) { record.obsolete = obsolete; });
}

bool SimAlerts::setValue(const QString& element, const QVariant& value, QString* error)
{
    SimAlertChangeScope scope(*this);
    return d->runtime().setValue(element, value, error);
}

SimAlerts::ElementAlerts SimAlerts::elementAlerts(const QString& element) const
{
    ElementAlerts found;
    Private::Target target;
    // An unknown element, or one without an alert config, gives the default result and no error
    // text.
    if (!d->resolve(element, true, target, nullptr)) {
        return found;
    }
    const auto table = d->tables.constFind(target.element.getSystem());
    if (table == d->tables.constEnd()) {
        return found;
    }
    const quint64 key = SimAlertTable::elementKey(target.element);
    // Kept apart from `current`: a gone alert that waits for its acknowledgement is current
    // without being active.
    found.active = table->activeCame(key) >= 0;
    for (int row : table->currentRowsOf(key)) {
        found.current = true;
        found.waitsForAck = found.waitsForAck || table->record(row).needsAck();
    }
    return found;
}

void SimAlerts::beginChange()
{
    // Only the outermost begin reaches the runtime, so nested operations share one transaction:
    // the depth goes 0, 1, 2 and back, and a single commit follows.
    if (d->changeDepth++ == 0) {
        d->runtime().beginChange();
    }
}

void SimAlerts::endChange()
{
    Q_ASSERT(d->changeDepth > 0);
    // Without assertions an unmatched call returns here, before the counter can drop below 0.
    if (d->changeDepth <= 0 || --d->changeDepth > 0) {
        return;
    }
    // Done while the runtime's own transaction is still open, so that the alert pushes are posted
    // inside it.
    d->commit();
    d->runtime().endChange();
}

void SimAlerts::setFixedTime(qint64 msSinceEpoch)
{
    d->fixedTimeMs = msSinceEpoch;
}

qint64 SimAlerts::fixedTime() const
{
    return d->fixedTimeMs;
}

QVector<SimAlertRecord> SimAlerts::history(const QString& system) const
{
    const SimSystem* found = d->project().systemByName(d->systemNameOf(system));
    QVector<SimAlertRecord> result;
    if (found && d->tables.contains(found->number)) {
        const SimAlertTable& table = d->tables[found->number];
        result = QVector<SimAlertRecord>(table.history().begin(), table.history().end());
    }
    return result;
}

QVector<SimAlertRecord> SimAlerts::currentAlerts(const QString& system) const
{
    const SimSystem* found = d->project().systemByName(d->systemNameOf(system));
    QVector<SimAlertRecord> result;
    if (found && d->tables.contains(found->number)) {
        const SimAlertTable& table = d->tables[found->number];
        for (int row : table.currentRows()) {
            result.append(table.record(row));
        }
    }
    return result;
}

int SimAlerts::connectionCount() const
{
    d->pruneClosed();
    return d->connections.size();
}

void SimAlerts::clearAlerts()
{
    d->tables.clear();
    // The noted changes go too, as they hold row numbers of the tables just cleared. Connections
    // stay and are told nothing of it.
    d->changes.clear();
    d->changeIndex.clear();
}

bool SimAlerts::loadScript(const QString& path, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    // A syntax error gives a null document, which is not an object either, so this one check
    // covers both cases.
    if (!document.isObject()) {
        error = QStringLiteral("%1: not a JSON object (%2 at offset %3)")
                    .arg(path, parseError.errorString())
                    .arg(parseError.offset);
        return false;
    }
    // A file without the section fails as well, because a missing value is not an array.
    if (!d->script.read(document.object().value(scriptSection), scriptSection, d->project(), error)) {
        d->script.discard();
        return false;
    }
    // Steps scheduled earlier go on beside the new ones, as the generation is not raised here.
    d->script.apply();
    return true;
}

// Registers a lasting query and, when asked, answers with the alerts current now; later changes
// come from commit(). It returns 0 only without a callback: a refused query returns 1 as well, and
// its error arrives in the answer.
int SimAlerts::dpQueryConnectSingle(
    const CharString& query, unsigned& connId, bool wantAnswer, HotLinkWaitForAnswer* callback, bool del)
{
    if (!callback) {
        return 0;
    }
    Private::Connection connection;
    connection.query = AlertQuery::parse(QString::fromLocal8Bit(query.toByteArray()));
    // Opened before the query is judged, as a refusal is delivered over the same channel.
    connection.channel = d->runtime().openChannel(callback, del, SimRuntime::ChannelKind::Connection);

    DpMsgAnswer answer;
    QVector<SystemNumType> systems;
    QString error = connection.query.errorText();
    if (connection.query.isValid() && d->scopeSystems(connection.query, systems, error)) {
        connection.evaluator = std::make_shared<AlertQueryEvaluator>(connection.query);
        if (wantAnswer) {
            // A connection starts from the current alerts; only dpQuery() can read the history.
            SimAlertAnswer::fillAnswer(
                answer, connection.query.attributes(), d->select(*connection.evaluator, systems, false));
        }
    } else {
        // Refused queries still answer, so that their reader learns why.
        SimAlertAnswer::fillError(answer, error);
    }
    // An error is posted even when no answer was asked for.
    if (wantAnswer || !connection.evaluator) {
        d->runtime().postShapedAnswer(SimCall::DpQueryConnectSingle, connection.channel, answer,
            d->runtime().latencyFor(SimCall::DpQueryConnectSingle), true, false);
    }
    connId = d->nextConnectionId++;
    d->connections.insert(connId, connection);
    return 1;
}

int SimAlerts::dpQueryDisconnect(unsigned connId, HotLinkWaitForAnswer* callback)
{
    Q_UNUSED(callback)
    const auto found = d->connections.find(connId);
    // The id alone decides. One that is unknown, already disconnected or pruned with its closed
    // channel gives 0.
    if (found == d->connections.end()) {
        return 0;
    }
    d->runtime().closeChannel(found.value().channel);
    d->connections.erase(found);
    return 1;
}

// Gives a single answer and leaves no entry among the connections, so commit() does not push to
// it. As with connecting, a refused query returns 1 and reports its error in the answer.
int SimAlerts::dpQuery(const CharString& query, HotLinkWaitForAnswer* callback, bool del)
{
    if (!callback) {
        return 0;
    }
    const AlertQuery parsed = AlertQuery::parse(QString::fromLocal8Bit(query.toByteArray()));
    const SimRuntime::ChannelId channel = d->runtime().openChannel(callback, del, SimRuntime::ChannelKind::OneShot);
    DpMsgAnswer answer;
    QVector<SystemNumType> systems;
    QString error = parsed.errorText();
    if (parsed.isValid() && d->scopeSystems(parsed, systems, error)) {
        const AlertQueryEvaluator evaluator(parsed);
        // With a time range the query reads the history, else the alerts present now.
        SimAlertAnswer::fillAnswer(answer, parsed.attributes(), d->select(evaluator, systems, parsed.hasTimeRange()));
    } else {
        SimAlertAnswer::fillError(answer, error);
    }
    d->runtime().postShapedAnswer(
        SimCall::DpQuery, channel, answer, d->runtime().latencyFor(SimCall::DpQuery), true, true);
    return 1;
}
