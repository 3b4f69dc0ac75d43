/*
 * Feeds pseudo-random alarm traffic, fixed by a seed, into the alarm model and writes the
 * resulting state as text. main reads the arguments, installs a simulated project and runs one
 * object per seed. Replay keeps its own record of living alarms, turns parts of it into batches
 * for BenchAlarmSource, lets the event loop run and prints the model, views and statistics.
 * OnlineReplay raises alerts on the simulated platform instead and waits until the model is quiet
 * before it prints. Both need the project in place before they ask for the model, and both release
 * what hangs on the model before the model itself.
 */
#include "AlarmIdent.h"
#include "AlarmInstance.h"
#include "AlarmModelConfiguration.h"
#include "AlarmProp.h"
#include "AlarmViewColumn.h"
#include "AlarmsModel.h"
#include "AlarmsProxyModel.h"
#include "BenchAlarmSource.h"
#include "ColorEngine.h"
#include "FilterRuleContainer.h"
#include "FilterStatistics.h"
#include "GroupingConfiguration.h"
#include "MsgLoggingOwner.h"
#include "PropertyId.h"
#include "ProxyModelConfiguration.h"
#include "SortingColumn.h"
#include "SystemKeeper.h"
#include "UserSettings.h"
#include "WildcardConfig.h"

#include <Manager.h>
#include <SimAlerts.h>
#include <SimElementAlertConfig.h>
#include <SimProjectBuilder.h>
#include <SimRuntime.h>

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <cstdio>
#include <deque>
#include <memory>
#include <vector>

// Plays one random stream of batches per seed through the shared alarm model, with two plain views, one grouped
// view and several filter statistics over it, and prints after every batch what a user sees: the model's rows, each
// view's rows with their cells and colours, and each statistics' counts, colours and newest times. Two builds of the
// library that should behave alike print the same text (scripts/replay.sh diffs them).
//
// A round is one batch from the source: new alarms (several in one millisecond), changes, acknowledgements, WENTs,
// alarms that go obsolete (at random, the worst or the oldest) and archived alarms of deleted data points (named
// identities) that rank as high as others; between rounds, sometimes, late properties change alarms in place (as a
// plug-in's answer does), and a receiver connected to the model before everything else opens a statistics in the
// middle of that change.
// With -online 1, a stream of alerts of the simulated platform through the online source instead (OnlineReplay).
// Arguments: -seeds <n> (default 10) -rounds <n> (default 200) -first <seed> (default 1) -online 0|1 -named 0|1
// (default 1; 0: new alarms of numbered identities instead of the named ones, the rest of the stream the same).
namespace {

// Origin of the alarm times, in milliseconds since the epoch. Printed times are offsets from it,
// so the text does not depend on when the replay runs.
const qint64 baseMs = 1700000000000;
// main writes a colour database with an entry for each of these names, so a name added here needs
// one there. The list's size is also the bound of the random draws: changing it changes the stream
// of a given seed.
const QStringList colours { QStringLiteral("red"), QStringLiteral("yellow"), QStringLiteral("orange"),
    QStringLiteral("blue") };
// The users of this array index it with a literal 3 (bounded(3) and e % 3), so its length cannot
// change alone.
const int priorities[] = { 60, 80, 99 };

// One alarm as the replay last delivered it.
struct Alarm
{
    // Unique within a run, as it carries the serial number; it is also the key in m_done and the
    // start of the alarm's text.
    QString name;
    // Stays the same for the alarm's whole life, so a later delivery under it addresses the same
    // alarm.
    AlarmIdent came;
    AlarmIdent went; // invalid until it went
    int priority = 60;
    QString colour;
    // The alarm waits for an acknowledgement while needsAck is set and acked is not; instance()
    // and pickExtreme() both derive it that way.
    bool needsAck = false;
    bool acked = false;
    // Raised by the change step of makeBatch and shown in the text, so a redelivery is visible
    // even if the newly drawn priority or colour equals the old one.
    int version = 0;
    // Becomes 1 through changeInPlace and is then carried by later deliveries.
    int comments = 0;
};

// One seed's run. The stream depends on the seed and on this class's own record, not on what the
// model answers, so two differing libraries still receive the same input. An added, removed or
// reordered draw from m_random changes everything after it for a given seed.
class Replay
{
public:
    // named: archived alarms of deleted data points come too.
    Replay(quint32 seed, int rounds, bool named, QTextStream& out)
        : m_random(seed)
        , m_rounds(rounds)
        , m_seed(seed)
        , m_named(named)
        , m_out(out)
    {
    }

    // Builds the model, then its consumer, the views and the statistics, plays the rounds and
    // takes it all down in reverse dependence. Meant to be called once per object, as the clock,
    // serial number and record of alarms are not reset.
    void run()
    {
        // makeView repeats these two settings in the configuration of its views; change them
        // together.
        AlarmModelConfiguration config(&m_log);
        config.parse({ QStringLiteral("<root>") },
            QJsonObject { { QStringLiteral("blockingTime"), 0 }, { QStringLiteral("notifyPartner"), true } });
        m_model = AlarmsModel::getInstance(config, {}, Constants::Online);
        // Client code that hears the model's changes before any view or statistics does.
        QObject::connect(m_model.data(), &QAbstractItemModel::dataChanged, [this]() {
            // The flag goes down before openLate runs, so one armed change opens at most one
            // statistics here, even if it announces several ranges or the opening itself leads to
            // another signal.
            if (m_openInChange) {
                m_openInChange = false;
                openLate();
            }
        });
        m_model->setColorEngine(ColorEngine::getInstance(&m_log));
        // A local object registered with the model: it has to be removed again before run returns,
        // which the teardown below does.
        SystemKeeper keeper(&m_log);
        m_model->addConsumer(&keeper);
        keeper.setAutoConnection(QStringLiteral("Sys1"), SystemConnectionsControl::Connect);

        // View 0 sorts by time descending, view 1 by priority ascending, view 2 by time descending
        // within groups. print numbers them in this order, so a reordering changes the printed
        // text.
        m_views.push_back(makeView(false, PropertyId::AlarmTime, false));
        m_views.push_back(makeView(false, PropertyId::Priority, true));
        m_views.push_back(makeView(true, PropertyId::AlarmTime, false));
        // ?* asks for at least one character, which the text of a replayed alarm has, so this one
        // is meant to cover them all.
        m_stats.push_back(makeStatistics(QStringLiteral("all"), PropertyId::Text, QStringLiteral("?*")));
        // The version is part of the text, so alarms move in and out of this filter as they
        // change: "a3 v0" does not match, "a3 v1" does, "a3 v2" does not again.
        m_stats.push_back(makeStatistics(QStringLiteral("a1x"), PropertyId::Text, QStringLiteral("*1*")));
        // Membership here follows the colour, which both a redelivery and a change in place can
        // alter.
        m_stats.push_back(makeStatistics(QStringLiteral("red"), PropertyId::AlertColor, QStringLiteral("red")));

        for (int round = 0; round < m_rounds; ++round) {
            // Cleared before makeBatch, not after, because add fills it while the batch is being
            // made.
            m_done.clear();
            deliver(makeBatch());
            // In 15 of 100 rounds. The change comes before the event loop runs, so it meets the
            // model with whatever work the delivery has queued still pending.
            if (m_random.bounded(100) < 15) {
                changeInPlace();
            }
            // Gives queued work its turn, so that print sees the state after the round and not one
            // halfway.
            QCoreApplication::processEvents();
            print(round);
        }

        // Statistics and views go first, while the model they work on still exists.
        m_late.clear();
        m_stats.clear();
        m_views.clear();
        m_model->removeConsumer(&keeper);
        // The slot connected above captures this, and this object ends soon after run does; the
        // connection must not outlive it.
        QObject::disconnect(m_model.data(), nullptr, nullptr, nullptr);
        // Drops this run's reference, as the next seed asks getInstance for a model again.
        m_model.clear();
        BenchAlarmSource::forget();
    }

private:
    // Creates a view through the same two steps a user's view takes: a configuration that defines
    // the columns and user settings that choose among them, sort and group. Refused settings are
    // written to the output, so they show up in a comparison of two runs, and the view is still
    // returned.
    std::unique_ptr<AlarmsProxyModel> makeView(bool grouped, const QString& sortBy, bool ascending)
    {
        ProxyModelConfiguration config(&m_log);
        QJsonArray columns;
        UserSettings settings(&m_log);
        // AlarmTime comes last on purpose for printRows, which takes the colours from the last
        // column.
        for (const QString& id : { PropertyId::Text, PropertyId::Priority, PropertyId::AckState, PropertyId::Direction,
                 PropertyId::AlarmTime }) {
            QJsonObject column { { QStringLiteral("id"), id }, { QStringLiteral("title"), id } };
            // The cell background comes from the alarm's colour property, which is how a change of
            // colour gets into the printed rows.
            column.insert(
                QStringLiteral("backColor"), QJsonObject { { QStringLiteral("id"), PropertyId::AlertColor } });
            columns.append(column);
            // Each column goes into the configuration and the settings under the same id; the two
            // lists are built in one loop so that they cannot drift apart.
            settings.addColumn(QSharedPointer<AlarmViewColumn>::create(&m_log, id, 80, Constants::VisibleAlways));
        }
        settings.addSort(QSharedPointer<SortingColumn>::create(&m_log, sortBy, ascending));
        if (grouped) {
            // Two levels: groups by priority, and within them groups by direction. A change of
            // priority therefore moves an alarm between outer groups, and a WENT adds one under
            // another inner group.
            const QJsonArray rules { QJsonObject { { QStringLiteral("alarmPropId"), PropertyId::Priority } },
                QJsonObject { { QStringLiteral("alarmPropId"), PropertyId::Direction } } };
            GroupingConfiguration grouping(&m_log, QString());
            grouping.parse({ QStringLiteral("<root>") },
                QJsonObject { { QStringLiteral("groupHeader"), QStringLiteral("Group") },
                    { QStringLiteral("groupingRules"), rules } });
            settings.setGroupingConfiguration(grouping);
        }
        config.parse({ QStringLiteral("<root>") },
            QJsonObject {
                { QStringLiteral("AlarmModelConfiguration"),
                    QJsonObject { { QStringLiteral("blockingTime"), 0 }, { QStringLiteral("notifyPartner"), true } } },
                { QStringLiteral("columns"), columns } });
        // No parent, since the unique_ptr owns the view; a parent would delete it a second time.
        std::unique_ptr<AlarmsProxyModel> view(new AlarmsProxyModel(config, nullptr));
        QString error;
        if (!view->applyUserSettings(settings, error)) {
            m_out << "settings refused: " << error << '\n';
        }
        view->connectToSystem(QStringLiteral("Sys1"));
        return view;
    }

    // Binds the static helper below to this run's log, model and output; OnlineReplay calls the
    // helper directly with its own.
    std::unique_ptr<FilterStatistics> makeStatistics(
        const QString& name, const QString& property, const QString& pattern)
    {
        return statistics(m_log, m_model, name, property, pattern, m_out);
    }

public:
    // A statistics over model of the alarms whose property matches the wildcard pattern (not a lone star, which
    // a filter refuses).
    static std::unique_ptr<FilterStatistics> statistics(const MsgLoggingOwner& log,
        const QSharedPointer<AlarmsModel>& model, const QString& name, const QString& property, const QString& pattern,
        QTextStream& out)
    {
        // One rule set holding one filter, nested as filterRulesSets, filters, filter; the filter
        // names the property and the pattern.
        const QJsonObject document { { QStringLiteral("filterRulesSets"),
            QJsonArray { QJsonObject { { QStringLiteral("filters"),
                QJsonArray { QJsonObject { { QStringLiteral("filter"),
                    QJsonObject { { QStringLiteral("valueId"), property },
                        { QStringLiteral("pattern"), pattern } } } } } } } } } };
        QString error;
        std::unique_ptr<FilterStatistics> made(new FilterStatistics(&log, name,
            FilterRuleContainer::createFromJson(
                WildcardConfig(&log), QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Compact)), error),
            false));
        // A refused filter does not end the run: the message lands in the output and the
        // statistics is returned as it is.
        if (!error.isEmpty()) {
            out << "filter refused: " << error << '\n';
        }
        made->setModel(model);
        return made;
    }

private:
    // A statistics opened while the model announces a change: the last three stay.
    void openLate()
    {
        // The number in the name is not reused after the oldest one is dropped, so the printed
        // name tells which opening a line belongs to.
        m_late.push_back(
            makeStatistics(QStringLiteral("late%1").arg(m_lateCount++), PropertyId::Text, QStringLiteral("?*")));
        // With late0 to late2 held, late3 comes in and late0 is destroyed. When called from the
        // dataChanged slot this happens while the model is still emitting, so closing a statistics
        // in the middle of a change is exercised as well.
        if (m_late.size() > 3) {
            m_late.pop_front();
        }
    }

    // Builds one half of an alarm afresh from the record, so a delivery carries the complete
    // current state and not a difference. The WENT half may be asked for only once went is valid,
    // which add checks.
    QSharedPointer<AlarmInstance> instance(const Alarm& alarm, bool cameHalf, bool obsolete = false) const
    {
        const AlarmIdent ident = cameHalf ? alarm.came : alarm.went;
        QSharedPointer<AlarmInstance> made(new AlarmInstance(&m_log, ident, Constants::Online));
        // The halves point at each other: the CAME gets the WENT's identity as partner and the
        // other way round. Before the alarm went there is no partner to set.
        if (alarm.went.isValid()) {
            made->setPartnerId(cameHalf ? alarm.went : alarm.came);
        }
        // Taken from the alarm as a whole, so both halves report the same acknowledgement state.
        const bool ackable = alarm.needsAck && !alarm.acked;
        // Some properties need a value under two roles: AckState is 0 or 1 for EditRole and words
        // for DisplayRole, and Direction is a bool and a word likewise.
        const auto set = [&made](const QString& id, const QVariant& value, Qt::ItemDataRole role) {
            made->setProperty(id, value, role, false);
        };
        set(PropertyId::Abbreviation, QStringLiteral("P"), Qt::DisplayRole);
        set(PropertyId::AckType, 2, Qt::DisplayRole);
        set(PropertyId::AckState, ackable ? 0 : 1, Qt::EditRole);
        set(PropertyId::AckState, ackable ? QStringLiteral("not acknowledged") : QStringLiteral("acknowledged"),
            Qt::DisplayRole);
        set(PropertyId::AckTime, QString(), Qt::DisplayRole);
        set(PropertyId::Ackable, ackable, Qt::DisplayRole);
        set(PropertyId::AlertColor, alarm.colour, Qt::DisplayRole);
        set(PropertyId::AlertFontStyle, QStringLiteral("normal"), Qt::DisplayRole);
        set(PropertyId::AlertForeColor, QStringLiteral("black"), Qt::DisplayRole);
        set(PropertyId::AlarmId, alarm.name, Qt::DisplayRole);
        set(PropertyId::Comment, QString(), Qt::DisplayRole);
        set(PropertyId::CommentsCount, alarm.comments, Qt::DisplayRole);
        set(PropertyId::Destination, 0, Qt::DisplayRole);
        set(PropertyId::Direction, cameHalf, Qt::EditRole);
        set(PropertyId::Direction, cameHalf ? QStringLiteral("CAME") : QStringLiteral("WENT"), Qt::DisplayRole);
        set(PropertyId::Filtered, false, Qt::DisplayRole);
        set(PropertyId::ForceFiltered, false, Qt::DisplayRole);
        set(PropertyId::Obsolete, obsolete, Qt::DisplayRole);
        set(PropertyId::PartnerTime, QString(), Qt::DisplayRole);
        set(PropertyId::PartnerTimeIdx, 0, Qt::DisplayRole);
        set(PropertyId::Priority, alarm.priority, Qt::DisplayRole);
        set(PropertyId::Sum, false, Qt::DisplayRole);
        set(PropertyId::Text, QStringLiteral("%1%2 v%3").arg(alarm.name, cameHalf ? "" : "w").arg(alarm.version),
            Qt::DisplayRole);
        set(PropertyId::Value, alarm.version, Qt::DisplayRole);
        set(PropertyId::Visible, true, Qt::DisplayRole);
        set(PropertyId::OldestAck, ackable, Qt::DisplayRole);
        set(PropertyId::AckOblig, false, Qt::DisplayRole);
        set(PropertyId::Panel, QStringLiteral("pump.pnl"), Qt::DisplayRole);
        // Comes last, when the properties and the partner identity are complete.
        made->postProcess(Constants::Online);
        return made;
    }

    // The next alarm time: often the same millisecond as the one before.
    QDateTime nextTime()
    {
        // Draws 0 to 29 leave the clock where it is, draws 30 to 99 move it on by 1 to 20 ms. The
        // clock does not run backwards, so new numbered alarms come in order of time, with ties.
        if (m_random.bounded(100) >= 30) {
            m_clock += 1 + m_random.bounded(20);
        }
        return QDateTime::fromMSecsSinceEpoch(baseMs + m_clock);
    }

    Alarm newAlarm(bool named)
    {
        Alarm alarm;
        // One counter serves both kinds, so names do not collide: a0, n1, a2 and so on.
        const int serial = m_serial++;
        alarm.name = QStringLiteral("%1%2").arg(named ? "n" : "a").arg(serial);
        alarm.priority = priorities[m_random.bounded(3)];
        alarm.colour = colours.at(int(m_random.bounded(colours.size())));
        alarm.needsAck = m_random.bounded(100) < 70;
        if (named) {
            // An archived alarm of a data point deleted since: as high as the others, of any time so far.
            alarm.priority = 99;
            // The offset is drawn from 0 to m_clock inclusive: with the clock at 7 the bound is 8
            // and the result 0 to 7. The alarm is thus inserted among the existing ones and not at
            // the end.
            alarm.came = AlarmIdent(
                QDateTime::fromMSecsSinceEpoch(baseMs + qint64(m_random.bounded(quint32(m_clock + 1)))), 0, 1);
            // The identity rests on these names and not on a data point identifier. The WENT step
            // in makeBatch tests for that identifier and so passes over these alarms.
            alarm.came.setNames(QStringLiteral("Sys1:deleted%1.state").arg(serial), QStringLiteral("Pump"));
        } else {
            // Each alarm gets a data point number of its own, starting at 1 for serial 0, so
            // alarms of the same millisecond still have different identities.
            alarm.came
                = AlarmIdent(DpIdentifier(1, DpIdType(1 + serial), 1, DpIdentifier::ConfigAlertHdl, 1), nextTime(), 0);
        }
        return alarm;
    }

    // An index into m_live of an alarm that satisfies accept and takes no part in this batch yet; -1 for none.
    template <typename Accept> int pick(Accept accept)
    {
        // Candidates are collected first and drawn from once, so each has the same chance. Without
        // candidates no random number is used up. Leaving out the names in m_done keeps an alarm
        // from entering one batch twice, where the batch is keyed by identity. The index returned
        // holds until m_live next changes.
        std::vector<int> candidates;
        for (int i = 0; i < int(m_live.size()); ++i) {
            if (accept(m_live.at(size_t(i))) && !m_done.contains(m_live.at(size_t(i)).name)) {
                candidates.push_back(i);
            }
        }
        return candidates.empty() ? -1 : candidates.at(m_random.bounded(quint32(candidates.size())));
    }

    // The worst alarm without partner (highest priority, waiting for an acknowledgement, oldest), or the oldest.
    int pickExtreme(bool worst)
    {
        int found = -1;
        for (int i = 0; i < int(m_live.size()); ++i) {
            const Alarm& alarm = m_live.at(size_t(i));
            // Alarms that went are left out, as are those of this batch, including ones created a
            // moment ago in it.
            if (alarm.went.isValid() || m_done.contains(alarm.name)) {
                continue;
            }
            if (found < 0) {
                found = i;
                continue;
            }
            const Alarm& best = m_live.at(size_t(found));
            const bool ackable = alarm.needsAck && !alarm.acked;
            const bool bestAckable = best.needsAck && !best.acked;
            // Age decides unless the tests below override it. For the worst, priority counts
            // first, then waiting for an acknowledgement, then age: of an acknowledged 99 from 5
            // ms and a waiting 99 from 9 ms, worst takes the second and oldest the first.
            bool better = alarm.came < best.came;
            if (worst && alarm.priority != best.priority) {
                better = alarm.priority > best.priority;
            } else if (worst && ackable != bestAckable) {
                better = ackable;
            }
            if (better) {
                found = i;
            }
        }
        return found;
    }

    void add(AlarmMap& batch, const Alarm& alarm, bool obsolete = false)
    {
        // Marks the alarm as used, so that a later operation of the same batch does not pick it.
        m_done.insert(alarm.name);
        const QSharedPointer<AlarmInstance> came = instance(alarm, true, obsolete);
        batch.insert(came->getIdent(), came);
        // An alarm that went is delivered with both halves, so a change or an acknowledgement
        // reaches the two together. An obsolete one goes as its CAME alone; the callers pick those
        // among alarms without a WENT.
        if (alarm.went.isValid() && !obsolete) {
            const QSharedPointer<AlarmInstance> went = instance(alarm, false);
            batch.insert(went->getIdent(), went);
        }
    }

    // Later alarms move down by one, so indexes and references into m_live taken before are no
    // longer valid. Callers note the alarm's name first and touch nothing of it afterwards.
    void forget(int index) { m_live.erase(m_live.begin() + index); }

    // Makes the batch of one round from one to six operations and updates the record along the
    // way. An operation that finds no suitable alarm adds nothing, so a batch can come out empty;
    // run delivers it all the same.
    AlarmMap makeBatch()
    {
        AlarmMap batch;
        QStringList what;
        const int operations = 1 + int(m_random.bounded(6));
        for (int o = 0; o < operations; ++o) {
            // The thresholds below share out 100: 28 new, 12 change, 12 acknowledge, 12 WENT, 10
            // obsolete at random, 7 worst, 7 oldest, 7 named and 5 of the same millisecond.
            const int kind = int(m_random.bounded(100));
            int i = -1;
            // With fewer than four alarms left the draw is overruled and new ones are added, so
            // the other operations have something to work on.
            if (kind < 28 || m_live.size() < 4) {
                // One time in four three alarms come at once; as nextTime may keep the clock, they
                // can share a millisecond.
                const int count = m_random.bounded(100) < 25 ? 3 : 1;
                for (int c = 0; c < count; ++c) {
                    m_live.push_back(newAlarm(false));
                    add(batch, m_live.back());
                    what << QStringLiteral("new ") + m_live.back().name;
                }
            } else if (kind < 40) {
                i = pick([](const Alarm&) { return true; });
                if (i >= 0) {
                    Alarm& alarm = m_live.at(size_t(i));
                    ++alarm.version;
                    // Changes either the rank or the colour, not both, so that a difference in the
                    // output can be traced to one of them.
                    if (m_random.bounded(2)) {
                        alarm.priority = priorities[m_random.bounded(3)];
                    } else {
                        alarm.colour = colours.at(int(m_random.bounded(colours.size())));
                    }
                    add(batch, alarm);
                    what << QStringLiteral("change ") + alarm.name;
                }
            } else if (kind < 52) {
                i = pick([](const Alarm& a) { return a.needsAck && !a.acked; });
                if (i >= 0) {
                    m_live.at(size_t(i)).acked = true;
                    add(batch, m_live.at(size_t(i)));
                    what << QStringLiteral("ack ") + m_live.at(size_t(i)).name;
                    // Gone and acknowledged: the alarm's life is over. This batch still delivers
                    // its last state, later ones no longer mention it.
                    if (m_live.at(size_t(i)).went.isValid()) {
                        forget(i);
                    }
                }
            } else if (kind < 64) {
                // Needs a data point identifier, so named alarms do not go; they leave through the
                // obsolete operations.
                i = pick([](const Alarm& a) { return !a.went.isValid() && !a.came.getDpIdentifier().isNull(); });
                if (i >= 0) {
                    Alarm& alarm = m_live.at(size_t(i));
                    // The WENT can fall in the same millisecond as its CAME, since nextTime may
                    // leave the clock unmoved.
                    alarm.went = AlarmIdent::create(alarm.came, nextTime(), 1);
                    add(batch, alarm);
                    what << QStringLiteral("went ") + alarm.name;
                    // Nothing is left to acknowledge, so the alarm ends here; otherwise it stays
                    // in the record until the acknowledge step takes it.
                    if (!alarm.needsAck || alarm.acked) {
                        forget(i);
                    }
                }
            } else if (kind < 74) {
                i = pick([](const Alarm& a) { return !a.went.isValid(); });
                if (i >= 0) {
                    add(batch, m_live.at(size_t(i)), true);
                    // Has to precede forget, after which the index means another alarm or none.
                    what << QStringLiteral("obsolete ") + m_live.at(size_t(i)).name;
                    forget(i);
                }
            } else if (kind < 88) {
                // Kinds 74 to 80 take the worst, 81 to 87 the oldest. Removing an extreme forces
                // whoever keeps a highest priority or a first alarm to find the next one.
                const bool worst = kind < 81;
                i = pickExtreme(worst);
                if (i >= 0) {
                    add(batch, m_live.at(size_t(i)), true);
                    what << (worst ? QStringLiteral("worst ") : QStringLiteral("oldest ")) + m_live.at(size_t(i)).name;
                    forget(i);
                }
            } else if (kind < 95) {
                m_live.push_back(newAlarm(m_named));
                add(batch, m_live.back());
                what << (m_named ? QStringLiteral("named ") : QStringLiteral("new ")) + m_live.back().name;
            } else {
                // An alarm of the same millisecond as the newest.
                Alarm alarm = newAlarm(false);
                alarm.came
                    = AlarmIdent(alarm.came.getDpIdentifier(), QDateTime::fromMSecsSinceEpoch(baseMs + m_clock), 0);
                m_live.push_back(alarm);
                add(batch, alarm);
                what << QStringLiteral("same-ms ") + alarm.name;
            }
        }
        // Replaces the text of the round before; changeInPlace appends to it, so it must run after
        // makeBatch.
        m_what = what.join(QStringLiteral(", "));
        return batch;
    }

    // Needs the source that main installs, and names the system the views are connected to.
    void deliver(const AlarmMap& batch) { BenchAlarmSource::current()->updateAlarms(QStringLiteral("Sys1"), batch); }

    // Late properties of up to three alarms change in place; sometimes a statistics opens during the change.
    void changeInPlace()
    {
        QList<AlarmIdent> idents;
        QStringList names;
        // One to three draws with repetition: an alarm drawn twice counts once, so fewer may
        // change. m_done is not consulted, so an alarm delivered in this very round can be changed
        // too.
        for (int c = 1 + int(m_random.bounded(3)); c > 0 && !m_live.empty(); --c) {
            Alarm& alarm = m_live.at(m_random.bounded(quint32(m_live.size())));
            if (!idents.contains(alarm.came)) {
                idents << alarm.came;
                names << alarm.name;
            }
        }
        // One set of values goes to the chosen alarms alike, with a single property in it.
        PropertiesSet values(&m_log, Constants::Online);
        const int which = int(m_random.bounded(3));
        QString change;
        if (which == 0) {
            const int priority = priorities[m_random.bounded(3)];
            values.setProperty(PropertyId::Priority, priority, Qt::DisplayRole, false);
            change = QStringLiteral("priority %1").arg(priority);
        } else if (which == 1) {
            const QString colour = colours.at(int(m_random.bounded(colours.size())));
            values.setProperty(PropertyId::AlertColor, colour, Qt::DisplayRole, false);
            change = QStringLiteral("colour ") + colour;
        } else {
            values.setProperty(PropertyId::CommentsCount, 1, Qt::DisplayRole, false);
            change = QStringLiteral("comments 1");
        }
        // The replay's own record follows, so that a later delivery of the alarm carries the same values.
        for (Alarm& alarm : m_live) {
            // Only CAME identities are in the list, even for an alarm that went; its next delivery
            // then sets the value on both halves.
            if (idents.contains(alarm.came)) {
                if (which == 0) {
                    alarm.priority = values.getProperty(PropertyId::Priority, Qt::DisplayRole, false).toInt();
                } else if (which == 1) {
                    alarm.colour = values.getProperty(PropertyId::AlertColor, Qt::DisplayRole, false).toString();
                } else {
                    alarm.comments = 1;
                }
            }
        }
        // Sometimes a statistics opens in the receiver's slot during the change, sometimes one also opens just
        // before it, in the same turn of the event loop.
        const int open = int(m_random.bounded(3));
        // Arms the slot connected in run for two of the three cases.
        m_openInChange = open > 0;
        m_what += QStringLiteral("; in place %1: %2%3")
                      .arg(change, names.join(QLatin1Char(' ')),
                          open == 2       ? QStringLiteral(" (statistics open before and during it)")
                              : open == 1 ? QStringLiteral(" (a statistics opens during it)")
                                          : QString());
        if (open == 2) {
            openLate();
        }
        // A direct call, so the model's signals and the slot have run before the next line. The
        // method is looked up by its name at run time: a renamed method or argument type would not
        // stop the build.
        QMetaObject::invokeMethod(m_model.data(), "applyExtendedProperties", Qt::DirectConnection,
            Q_ARG(QList<AlarmIdent>, idents), Q_ARG(PropertiesSet, values));
        // If the change announced nothing, the flag is still up; left so, an unrelated later
        // change would open a statistics.
        m_openInChange = false;
    }

    static QString colourText(const QVariant& value)
    {
        if (!value.isValid()) {
            return QStringLiteral("-");
        }
        // The exact type is asked for as well, because other types, such as a colour, can be
        // converted to a brush; a QColor has its own branch below.
        if (value.canConvert<QBrush>() && value.userType() == qMetaTypeId<QBrush>()) {
            return value.value<QBrush>().color().name();
        }
        if (value.userType() == qMetaTypeId<QColor>()) {
            return value.value<QColor>().name();
        }
        return value.toString();
    }

    // Every row under parent with its cells and its last cell's colours (a grouped view's first column is the
    // group's); group rows with their children.
    static void printRows(QTextStream& out, const QAbstractItemModel& model, const QModelIndex& parent, int depth)
    {
        for (int row = 0; row < model.rowCount(parent); ++row) {
            const QModelIndex first = model.index(row, 0, parent);
            const QModelIndex last = model.index(row, model.columnCount(parent) - 1, parent);
            // Two spaces for the top level and two more for each level of groups.
            out << QString(2 * depth + 2, QLatin1Char(' '));
            for (int column = 0; column < model.columnCount(parent); ++column) {
                out << model.index(row, column, parent).data().toString() << '|';
            }
            out << colourText(last.data(Qt::BackgroundRole)) << '/' << colourText(last.data(Qt::ForegroundRole))
                << '\n';
            // Children hang under column 0, as is usual in Qt models, so the recursion uses the
            // first cell and not the last.
            if (model.hasChildren(first)) {
                printRows(out, model, first, depth + 1);
            }
        }
    }

public:
    static void printStatistics(QTextStream& out, const FilterStatistics& stats)
    {
        // Indexed by the statistics type, so the order must match the enumeration from Total to
        // New.
        static const char* const types[] = { "total", "came", "went", "notAck", "new" };
        out << "  stats " << stats.getName() << ':';
        for (int type = FilterStatistics::Total; type <= FilterStatistics::New; ++type) {
            const auto t = FilterStatistics::StatisticsType(type);
            const QDateTime last = stats.getLastTime(t);
            // Prints count, back colour, fore colour and newest time; "total=3/red/black/17" means
            // three alarms, the newest 17 ms after baseMs. A dash stands for no time.
            out << ' ' << types[type] << '=' << stats.getAlarmCount(t) << '/' << stats.getAlarmBackColor(t) << '/'
                << stats.getAlarmForeColor(t) << '/'
                << (last.isValid() ? QString::number(last.toMSecsSinceEpoch() - baseMs) : "-");
        }
        out << '\n';
    }

private:
    void print(int round)
    {
        m_out << "seed " << m_seed << " round " << round << ": " << m_what << '\n';
        m_out << "  model:";
        for (int row = 0; row < m_model->rowCount(); ++row) {
            const QSharedPointer<AlarmInstance> alarm = m_model->getAlarmAtRow(row);
            // A row for which the model returns no alarm prints as a question mark, so the row
            // count stays readable from the text.
            m_out << ' ' << (alarm ? alarm->getProperty(PropertyId::Text, Qt::DisplayRole, false).toString() : "?");
        }
        m_out << '\n';
        for (size_t v = 0; v < m_views.size(); ++v) {
            // Counts top-level rows, which in the grouped view are the groups and not the alarms.
            m_out << "  view " << v << " (" << m_views.at(v)->rowCount() << " rows)\n";
            printRows(m_out, *m_views.at(v), QModelIndex(), 0);
        }
        for (const auto& stats : m_stats) {
            printStatistics(m_out, *stats);
        }
        for (const auto& stats : m_late) {
            printStatistics(m_out, *stats);
        }
    }

    // Declared first and therefore destroyed last, after the views and statistics that were given
    // its address.
    MsgLoggingOwner m_log;
    QRandomGenerator m_random;
    int m_rounds;
    quint32 m_seed;
    bool m_named;
    QTextStream& m_out;
    QSharedPointer<AlarmsModel> m_model;
    std::vector<std::unique_ptr<AlarmsProxyModel>> m_views;
    std::vector<std::unique_ptr<FilterStatistics>> m_stats;
    std::deque<std::unique_ptr<FilterStatistics>> m_late;
    // In order of creation, which is not order of time, since named alarms get a time from the
    // past.
    std::vector<Alarm> m_live;
    QSet<QString> m_done; // names taking part in the batch being made
    QString m_what;
    // Milliseconds since baseMs.
    qint64 m_clock = 0;
    int m_serial = 0;
    int m_lateCount = 0;
    bool m_openInChange = false;
};

// The same kind of stream through the online source over the simulated platform: each operation is a transaction
// of its own (an alert CAME, WENT or acknowledged), so that each reaches the source as an update of its own; alerts
// often share one millisecond. The updates of a round are dispatched together and handed over together.
class OnlineReplay
{
public:
    OnlineReplay(quint32 seed, int rounds, QTextStream& out)
        : m_random(seed)
        , m_rounds(rounds)
        , m_seed(seed)
        , m_out(out)
    {
    }

    static constexpr int elements = 8;

    // The project: system Sys1 with pump1..pump8, each with one alert range of its own priority and colours.
    static bool install(QString& error)
    {
        // main calls install before every seed, so no alert of the seed before is carried over.
        SimRuntime::instance().reset();
        SimProjectBuilder project;
        project.addSystem(1, QStringLiteral("Sys1"), true);
        project.addType(QStringLiteral("Pump"), { { QStringLiteral("state"), INTEGER_VAR } });
        for (int e = 1; e <= elements; ++e) {
            project.addDp(QStringLiteral("pump%1").arg(e), QStringLiteral("Pump"));
            SimElementAlertConfig config;
            SimElementAlertConfig::Range range;
            // run raises its alerts with this same number; the two have to agree.
            range.detail = 1;
            range.text = LangText(CharString("high"));
            // By remainder: pump1 gets 80, pump2 99, pump3 60, and so on in turn.
            range.prior = priorities[e % 3];
            range.ackType = 2;
            // Four states and four colours, each pump starting one further on: pump1 is yellow,
            // orange, blue, then red. Every change of state thus changes the colour the statistics
            // shows.
            range.cameUnack = { colours.at(e % colours.size()), QStringLiteral("black") };
            range.cameAck = { colours.at((e + 1) % colours.size()), QStringLiteral("black") };
            range.wentUnack = { colours.at((e + 2) % colours.size()), QStringLiteral("black") };
            range.wentAck = { colours.at((e + 3) % colours.size()), QStringLiteral("black") };
            config.ranges.append(range);
            project.setAlertConfig(QStringLiteral("pump%1.state").arg(e), config);
        }
        return project.install(&error);
    }

    // Connects the model, then per round raises alerts, waits and prints. Without a model it
    // writes one line and returns, which leaves the following seeds to be tried.
    void run()
    {
        AlarmModelConfiguration config(&m_log);
        config.parse({ QStringLiteral("<root>") },
            QJsonObject { { QStringLiteral("blockingTime"), 0 }, { QStringLiteral("notifyPartner"), true } });
        m_model = AlarmsModel::getInstance(config, {}, Constants::Online);
        if (!m_model) {
            m_out << "no online model\n";
            return;
        }
        // The counted signals are what settle uses to tell whether the model is still changing, so
        // they must be connected before the first call to it.
        for (const auto signal : { &QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved }) {
            QObject::connect(m_model.data(), signal, [this]() { ++m_announced; });
        }
        QObject::connect(m_model.data(), &QAbstractItemModel::dataChanged, [this]() { ++m_announced; });
        SystemKeeper keeper(&m_log);
        m_model->addConsumer(&keeper);
        m_model->connectToSystem(&keeper, QStringLiteral("Sys1"));
        // Lets the connection finish, so that the statistics and the first round start from a
        // quiet model.
        settle();
        std::unique_ptr<FilterStatistics> all = Replay::statistics(
            m_log, m_model, QStringLiteral("all"), PropertyId::Priority, QStringLiteral("?*"), m_out);
        for (int round = 0; round < m_rounds; ++round) {
            QStringList what;
            for (int o = 1 + int(m_random.bounded(3)); o > 0; --o) {
                // In 40 of 100 cases the alert shares the millisecond of the one before, otherwise
                // it comes 1 to 5 ms later.
                if (m_random.bounded(100) >= 40) {
                    m_clock += 1 + m_random.bounded(5);
                }
                // Set before the operation, so that the alert carries the replay's time and not
                // the wall clock's, which would differ from run to run.
                SimAlerts::instance().setFixedTime(baseMs + m_clock);
                const int e = 1 + int(m_random.bounded(elements));
                const QString element = QStringLiteral("pump%1.state").arg(e);
                const int kind = int(m_random.bounded(3));
                // A pump without a standing alert can only come; with one, it goes in one of three
                // cases and is acknowledged in the other two, possibly more than once.
                if (!m_active.contains(e)) {
                    SimAlerts::instance().came(element, 1);
                    m_active.insert(e);
                    what << QStringLiteral("came pump%1").arg(e);
                } else if (kind == 0) {
                    SimAlerts::instance().went(element);
                    m_active.remove(e);
                    what << QStringLiteral("went pump%1").arg(e);
                } else {
                    SimAlerts::instance().acknowledge(element);
                    what << QStringLiteral("ack pump%1").arg(e);
                }
            }
            settle();
            m_out << "online seed " << m_seed << " round " << round << ": " << what.join(QStringLiteral(", ")) << '\n';
            m_out << "  model:";
            for (int row = 0; row < m_model->rowCount(); ++row) {
                const QSharedPointer<AlarmInstance> alarm = m_model->getAlarmAtRow(row);
                // Prints the name, + for CAME or - for WENT, the offset from baseMs and ! while
                // the acknowledgement is open: an ending of +12! is an unacknowledged CAME at 12
                // ms.
                m_out << ' '
                      << (alarm ? alarm->getIdent().getDataPointName(Qt::DisplayRole).toString()
                                     + (alarm->getDirection() ? QStringLiteral("+") : QStringLiteral("-"))
                                     + QString::number(alarm->getIdent().getTimeMSecs() - baseMs)
                                     + (alarm->getProperty(PropertyId::AckState, Qt::EditRole, false).toInt() == 0
                                             ? QStringLiteral("!")
                                             : QString())
                                : QStringLiteral("?"));
            }
            m_out << '\n';
            Replay::printStatistics(m_out, *all);
        }
        // The statistics goes before the model; the disconnect below matters because the counting
        // slots capture this.
        all.reset();
        SimAlerts::instance().setFixedTime(0);
        QObject::disconnect(m_model.data(), nullptr, nullptr, nullptr);
        m_model->removeConsumer(&keeper);
        m_model.clear();
    }

private:
    // Every update dispatched, parsed and handed over: the model heard nothing for five passes of 20 ms (on a
    // machine too busy for that, a round may print before its last update).
    void settle()
    {
        for (int quiet = 0; quiet < 5;) {
            // Taken before the dispatch, so that signals raised by it count as well.
            const int before = m_announced;
            int dispatched = 0;
            while (Manager::dispatch(0) > 0) {
                ++dispatched;
            }
            QThread::msleep(20);
            QCoreApplication::processEvents();
            // One dispatched item or signal starts the count again, so a call takes at least 5
            // times 20 ms; 200 rounds need 20 seconds or more.
            quiet = dispatched == 0 && m_announced == before ? quiet + 1 : 0;
        }
    }

    MsgLoggingOwner m_log;
    QRandomGenerator m_random;
    int m_rounds;
    quint32 m_seed;
    QTextStream& m_out;
    QSharedPointer<AlarmsModel> m_model;
    // Numbers of the pumps whose alert came and has not gone; acknowledgements are not tracked.
    QSet<int> m_active;
    qint64 m_clock = 0;
    int m_announced = 0; // row signals of the model so far
};

} // namespace

// Returns 2 for an unknown argument, 1 if the project or the colour file cannot be set up, and
// otherwise 0. Differences in behaviour do not show in the exit code but in the printed text.
int main(int argc, char** argv)
{
    // Has to happen before QApplication is created, which reads the variable; a platform the
    // caller has chosen is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    int seeds = 10;
    int rounds = 200;
    int first = 1;
    bool online = false;
    bool named = true;
    const QStringList arguments = app.arguments();
    // Arguments are read in pairs of name and value. A value that is no number reads as 0.
    for (int i = 1; i + 1 < arguments.size(); i += 2) {
        const int value = arguments.at(i + 1).toInt();
        if (arguments.at(i) == QLatin1String("-seeds")) {
            seeds = value;
        } else if (arguments.at(i) == QLatin1String("-rounds")) {
            rounds = value;
        } else if (arguments.at(i) == QLatin1String("-first")) {
            first = value;
        } else if (arguments.at(i) == QLatin1String("-online")) {
            online = value != 0;
        } else if (arguments.at(i) == QLatin1String("-named")) {
            named = value != 0;
        } else {
            std::fprintf(stderr, "unknown argument %s (-seeds N -rounds N -first N -online 0|1 -named 0|1)\n",
                qPrintable(arguments.at(i)));
            return 2;
        }
    }

    QFile output;
    // The text stream writes to the standard output through this file and buffers, hence the flush
    // after each seed.
    output.open(stdout, QIODevice::WriteOnly);
    QTextStream out(&output);
    if (online) {
        for (int seed = first; seed < first + seeds; ++seed) {
            QString error;
            // Installed anew for each seed, whereas the other mode installs its project once.
            if (!OnlineReplay::install(error)) {
                std::fprintf(stderr, "project: %s\n", qPrintable(error));
                return 1;
            }
            OnlineReplay(quint32(seed), rounds, out).run();
            out.flush();
        }
        SimRuntime::instance().reset();
        return 0;
    }

    // System 1 has a name, which the views ask for; the colours the alarms use, for the views' cells.
    SimProjectBuilder project;
    // The number is the system part of the identifiers made in newAlarm, and the name is the one
    // batches are delivered under.
    project.addSystem(1, QStringLiteral("Sys1"), true);
    QString error;
    if (!project.install(&error)) {
        std::fprintf(stderr, "project: %s\n", qPrintable(error));
        return 1;
    }
    // Removed with its contents when main returns, so it exists throughout the runs.
    QTemporaryDir colourDir;
    QDir(colourDir.path()).mkpath(QStringLiteral("colorDB"));
    QFile colourFile(QDir(colourDir.path()).filePath(QStringLiteral("colorDB/colorDB_replay")));
    if (!colourFile.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(colourFile.fileName()));
        return 1;
    }
    // Holds the names in colours and black, which the replayed alarms use as their text colour.
    colourFile.write("\"red\" N {255,0,0}\n\"yellow\" N {255,255,0}\n\"orange\" N {255,165,0}\n\"blue\" N {0,0,255}\n"
                     "\"black\" N {0,0,0}\n");
    // Closed before the path is made known, so that a reader finds the complete file and not a
    // buffered part.
    colourFile.close();
    const QString path = colourDir.path();
    // Captures the path by value and makes it the sole project path. This comes before the first
    // run, which asks for the colour engine.
    SimRuntime::instance().modifyProject([path](SimProject& p) { p.projectPaths = QStringList { path }; });
    // Must precede the first run, whose model and deliveries rely on this source.
    BenchAlarmSource::install();
    for (int seed = first; seed < first + seeds; ++seed) {
        // A new object per seed starts with an empty record and a clock at 0, so a seed does not
        // depend on those before it as far as its input goes: -first 7 -seeds 1 repeats the stream
        // of seed 7.
        Replay(quint32(seed), rounds, named, out).run();
        out.flush();
    }
    return 0;
}
