/*
 * Turns a JSON array of timed alert operations into calls on the alert simulation. read() checks
 * the whole array against the project and keeps the steps; apply() then posts them as tasks on the
 * runtime, history first, while discard() drops them. A periodic step posts its next run after the
 * present one, so it has one task waiting at a time. Each task carries the generation it was
 * posted in, and stop() raises that number, which turns waiting tasks into no-ops.
 */
#include "SimAlertScript.h"

#include "SimAlerts.h"
#include "SimProject.h"
#include "SimRuntime.h"
#include "SimValueCodec.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>
#include <memory>

namespace {

struct ActionName
{
    const char* key;
    int action;
};

// Also part of the keys readStep() accepts: a timing key that is not listed here is refused as
// unknown.
const QStringList timingKeys { QStringLiteral("at"), QStringLiteral("every"), QStringLiteral("start"),
    QStringLiteral("times"), QStringLiteral("ago") };

// Leaves `ms` as it was on failure. The limits are checked on the double, before the conversion,
// so the cast cannot overflow. A fraction is cut off: 1500.7 is read as 1500.
bool readMs(
    const QJsonObject& object, const QString& key, const QString& place, qint64 minimum, qint64& ms, QString& error)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble() || value.toDouble() < double(minimum) || value.toDouble() > 1e12) {
        error = QStringLiteral("%1.%2: expected a number of milliseconds of at least %3").arg(place, key).arg(minimum);
        return false;
    }
    ms = qint64(value.toDouble());
    return true;
}

} // namespace

SimAlertScript::SimAlertScript(SimAlerts& alerts)
    : m_alerts(alerts)
{
}

bool SimAlertScript::read(const QJsonValue& value, const QString& place, const SimProject& project, QString& error)
{
    // Cleared first, so that a failed read leaves no steps of an earlier one for apply().
    m_read.clear();
    if (!value.isArray()) {
        error = QStringLiteral("%1: expected an array of steps").arg(place);
        return false;
    }
    const QJsonArray steps = value.toArray();
    // Steps gather here and reach m_read only when all are valid; one bad step refuses the whole
    // array.
    QVector<Step> read;
    for (int i = 0; i < steps.size(); ++i) {
        Step step;
        if (!readStep(steps.at(i), QStringLiteral("%1[%2]").arg(place).arg(i), project, step, error)) {
            return false;
        }
        read.append(step);
    }
    m_read = read;
    return true;
}

void SimAlertScript::apply()
{
    QVector<Step> history;
    for (const Step& step : qAsConst(m_read)) {
        if (step.agoMs >= 0) {
            history.append(step);
        }
    }
    // Posted first, so that history is made before any step at 0 ms runs.
    if (!history.isEmpty()) {
        // Taken now and compared when the task runs: a stop() in between makes the task do
        // nothing.
        const quint64 generation = m_generation;
        SimRuntime::instance().postTask(0, [this, history, generation] {
            if (generation == m_generation) {
                runHistory(history);
            }
        });
    }
    for (const Step& step : qAsConst(m_read)) {
        if (step.agoMs < 0) {
            schedule(step, step.startMs, step.times);
        }
    }
    // The tasks hold their own copies of the steps, and a second apply() without a read() posts
    // nothing.
    m_read.clear();
}

void SimAlertScript::runHistory(QVector<Step> steps)
{
    // Largest "ago" first, so that rows enter the history in rising time: 7200000 runs before
    // 3600000. The sort is stable, so steps with equal "ago" keep the order of the array.
    std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.agoMs > b.agoMs; });
    const qint64 previous = m_alerts.fixedTime();
    // One `now` for all steps, so that the distances between them are exact. A time that was
    // already fixed serves as the base and is put back at the end; 0 returns to the running clock.
    const qint64 now = previous > 0 ? previous : QDateTime::currentMSecsSinceEpoch();
    for (const Step& step : qAsConst(steps)) {
        m_alerts.setFixedTime(now - step.agoMs);
        run(step);
    }
    m_alerts.setFixedTime(previous);
}

void SimAlertScript::discard()
{
    m_read.clear();
}

void SimAlertScript::stop()
{
    // Posted tasks are not removed; they find another generation when they run and return.
    ++m_generation;
}

bool SimAlertScript::readStep(
    const QJsonValue& value, const QString& place, const SimProject& project, Step& step, QString& error) const
{
    static const ActionName actions[] = {
        { "came", int(Action::Came) },
        { "went", int(Action::Went) },
        { "ack", int(Action::Ack) },
        { "comment", int(Action::Comment) },
        { "obsolete", int(Action::Obsolete) },
        { "setValue", int(Action::SetValue) },
    };
    if (!value.isObject()) {
        error = QStringLiteral("%1: expected an object").arg(place);
        return false;
    }
    const QJsonObject object = value.toObject();
    QString actionKey;
    // Collects the permitted keys. The action names are added in the loop below, so the check for
    // unknown keys has to come after it.
    QStringList known = timingKeys;
    known << QStringLiteral("range") << QStringLiteral("value") << QStringLiteral("text");
    for (const ActionName& action : actions) {
        const QString key = QString::fromLatin1(action.key);
        known.append(key);
        if (object.contains(key)) {
            if (!actionKey.isEmpty()) {
                error = QStringLiteral("%1: more than one operation (%2, %3)").arg(place, actionKey, key);
                return false;
            }
            actionKey = key;
            step.action = Action(action.action);
        }
    }
    for (const QString& key : object.keys()) {
        if (!known.contains(key)) {
            error = QStringLiteral("%1: unknown key \"%2\"").arg(place, key);
            return false;
        }
    }
    if (actionKey.isEmpty()) {
        error = QStringLiteral("%1: needs one of came, went, ack, comment, obsolete, setValue").arg(place);
        return false;
    }

    const QString elementPlace = QStringLiteral("%1.%2").arg(place, actionKey);
    step.element = object.value(actionKey).toString();
    DpIdentifier id;
    if (step.element.isEmpty() || !project.resolve(step.element, id)) {
        error = QStringLiteral("%1: unknown element \"%2\"")
                    .arg(elementPlace, object.value(actionKey).toVariant().toString());
        return false;
    }
    // A resolved name without an element number stands for the root element of the data point.
    if (id.getEl() == 0) {
        id.setEl(DpIdentifier::RootElement);
    }
    if (step.action != Action::SetValue) {
        const SimElement* element = project.element(DpIdentifier(id.getSystem(), id.getDp(), id.getEl()));
        if (!element || !element->alert) {
            error = QStringLiteral("%1: element \"%2\" has no alert config").arg(elementPlace, step.element);
            return false;
        }
        if (step.action == Action::Came) {
            const QJsonValue range = object.value(QStringLiteral("range"));
            if (!range.isDouble() || !element->alert->range(range.toInt())) {
                error = QStringLiteral("%1.range: expected a range of the alert config of \"%2\"")
                            .arg(place, step.element);
                return false;
            }
            step.range = range.toInt();
        }
    }
    // A missing key gives an invalid variant, which the actions treat differently: setValue
    // refuses it, came and went leave the element's value alone, and obsolete takes it as true.
    step.value = object.value(QStringLiteral("value")).toVariant();
    if (step.action == Action::SetValue && !step.value.isValid()) {
        error = QStringLiteral("%1.value: missing").arg(place);
        return false;
    }
    if (step.action == Action::Obsolete && step.value.isValid() && step.value.type() != QVariant::Bool) {
        error = QStringLiteral("%1.value: expected true or false").arg(place);
        return false;
    }
    // A value the element cannot take fails the project now, not as a warning when the step runs.
    const bool setsValue
        = step.action == Action::Came || step.action == Action::Went || step.action == Action::SetValue;
    const SimDpType::Element* typeElement = project.typeElement(id);
    if (setsValue && step.value.isValid() && typeElement && typeElement->valueType != NOTYPE_VAR) {
        QString problem;
        // Converted only as a trial and thrown away; the step keeps the value from the JSON.
        const std::unique_ptr<Variable> converted(
            SimValueCodec::fromVariant(typeElement->valueType, step.value, problem));
        if (!converted) {
            error = QStringLiteral("%1.value: %2").arg(place, problem);
            return false;
        }
    }
    if (step.action == Action::Comment) {
        step.text = object.value(QStringLiteral("text")).toString();
        if (step.text.isEmpty()) {
            error = QStringLiteral("%1.text: expected the comment text").arg(place);
            return false;
        }
    }

    const bool once = object.contains(QStringLiteral("at"));
    const bool periodic = object.contains(QStringLiteral("every"));
    const bool past = object.contains(QStringLiteral("ago"));
    // Exactly one timing is allowed: "at" together with "every" adds up to 2, no timing to 0, and
    // both are refused.
    if (int(once) + int(periodic) + int(past) != 1) {
        error = QStringLiteral("%1: needs one of \"at\", \"every\" or \"ago\"").arg(place);
        return false;
    }
    if (!periodic && (object.contains(QStringLiteral("start")) || object.contains(QStringLiteral("times")))) {
        error = QStringLiteral("%1: \"start\" and \"times\" belong to \"every\"").arg(place);
        return false;
    }
    if (past) {
        // At least 1 ms: an alert at "now" would not be history.
        return readMs(object, QStringLiteral("ago"), place, 1, step.agoMs, error);
    }
    if (once) {
        return readMs(object, QStringLiteral("at"), place, 0, step.startMs, error);
    }
    if (!readMs(object, QStringLiteral("every"), place, 1, step.periodMs, error)) {
        return false;
    }
    // The default when "start" is absent: "every" 20000 runs first at 20000; with "start" 9000 it
    // runs at 9000 and then about 29000.
    step.startMs = step.periodMs;
    if (object.contains(QStringLiteral("start"))
        && !readMs(object, QStringLiteral("start"), place, 0, step.startMs, error)) {
        return false;
    }
    if (object.contains(QStringLiteral("times"))) {
        const QJsonValue times = object.value(QStringLiteral("times"));
        if (!times.isDouble() || times.toInt() < 1) {
            error = QStringLiteral("%1.times: expected a whole number of at least 1").arg(place);
            return false;
        }
        step.times = times.toInt();
    }
    return true;
}

void SimAlertScript::schedule(const Step& step, qint64 delayMs, int remaining)
{
    const quint64 generation = m_generation;
    // A delay above INT_MAX milliseconds, about 24.8 days, is cut to that length.
    SimRuntime::instance().postTask(
        static_cast<int>(qMin<qint64>(delayMs, INT_MAX)), [this, step, generation, remaining] {
            if (generation != m_generation) {
                return;
            }
            run(step);
            if (step.periodMs > 0 && remaining != 1) {
                // The count is 1 on the last run: "times" 3 runs with 3, 2 and 1 remaining, then
                // stops. -1 is passed on unchanged and so never reaches 1.
                schedule(step, step.periodMs, remaining < 0 ? -1 : remaining - 1);
            }
        });
}

void SimAlertScript::run(const Step& step)
{
    // A step that finds nothing to do is normal: in a loop, and after an operator or a test did it first. It is
    // skipped without a word; anything else that fails is a fault of the script or the project, worth saying.
    const SimAlerts::ElementAlerts now = m_alerts.elementAlerts(step.element);
    QString error;
    bool ok = true;
    switch (step.action) {
    case Action::Came:
        // No check of the present state here: came() itself lets an alert that is still active go
        // first.
        ok = m_alerts.came(step.element, step.range, step.value, &error);
        break;
    case Action::Went:
        if (!now.active) {
            return;
        }
        ok = m_alerts.went(step.element, step.value, &error);
        break;
    case Action::Ack:
        if (!now.waitsForAck) {
            return;
        }
        ok = m_alerts.acknowledge(step.element, &error);
        break;
    case Action::Comment:
        if (!now.current) {
            return;
        }
        ok = m_alerts.addComment(step.element, step.text, &error);
        break;
    case Action::Obsolete:
        if (!now.current) {
            return;
        }
        ok = m_alerts.setObsolete(step.element, !step.value.isValid() || step.value.toBool(), &error);
        break;
    case Action::SetValue:
        ok = m_alerts.setValue(step.element, step.value, &error);
        break;
    }
    if (!ok) {
        qWarning("alarmScript: %s", qPrintable(error));
    }
}
