#include "AlarmStatsLeaders.h"
#include "AlarmTokensTest.h"
#include "AlarmsModel.h"
#include "FakeAlarmSource.h"
#include "FilterRuleContainer.h"
#include "FilterStatistics.h"
#include "PropertiesSet.h"
#include "PropertyId.h"
#include "SystemConnectionsControl.h"
#include "TestLog.h"
#include "WildcardConfig.h"

#include <QAbstractItemModelTester>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

Q_DECLARE_METATYPE(const FilterStatistics*)

using Type = FilterStatistics::StatisticsType;
using ModelPtr = QSharedPointer<AlarmsModel>;

namespace {

const QString pumpFilter
    = QStringLiteral(R"({"filterRulesSets": [{"filters": [{"filter": {"valueId": "Text", "pattern": "pump*"}}]}]})");

// The view side of the counting: the wishes the statistics consult as their mirror.
class Wishes : public SystemConnectionsControl
{
public:
    explicit Wishes(const MsgLoggingProducer* producer)
        : SystemConnectionsControl(producer)
    {
    }

protected:
    QString instanceTypeName() const override { return QStringLiteral("Wishes"); }
};

// "total 2 came 1 went 1 notAck 0 new 1"
QString countsText(const FilterStatistics& stats)
{
    return QStringLiteral("total %1 came %2 went %3 notAck %4 new %5")
        .arg(stats.getAlarmCount(FilterStatistics::Total))
        .arg(stats.getAlarmCount(FilterStatistics::Came))
        .arg(stats.getAlarmCount(FilterStatistics::Went))
        .arg(stats.getAlarmCount(FilterStatistics::NotAck))
        .arg(stats.getAlarmCount(FilterStatistics::New));
}

// The worst alarm's colours and the newest time of one type: "red/black 03:33:20" or "-".
QString worstText(const FilterStatistics& stats, Type type)
{
    if (stats.getAlarmBackColor(type).isEmpty() && !stats.getLastTime(type).isValid()) {
        return QStringLiteral("-");
    }
    return QStringLiteral("%1/%2 %3")
        .arg(stats.getAlarmBackColor(type), stats.getAlarmForeColor(type),
            stats.getLastTime(type).toUTC().toString(QStringLiteral("dd HH:mm:ss")));
}

// Every number of every type: "Total 2 red/black 1700000000000; Came ...". The time is given to the millisecond and
// with its kind, so that two times that are equal but shown differently differ here.
QString numbersText(const std::function<int(Type)>& count, const std::function<QString(Type)>& back,
    const std::function<QString(Type)>& fore, const std::function<QDateTime(Type)>& time)
{
    QStringList parts;
    for (const Type type : { FilterStatistics::Total, FilterStatistics::Came, FilterStatistics::Went,
             FilterStatistics::NotAck, FilterStatistics::New }) {
        const QDateTime at = time(type);
        parts << QStringLiteral("%1 %2 %3/%4 %5")
                     .arg(type)
                     .arg(count(type))
                     .arg(back(type), fore(type),
                         at.isValid() ? QStringLiteral("%1 (%2)").arg(at.toMSecsSinceEpoch()).arg(at.timeSpec())
                                      : QStringLiteral("-"));
    }
    return parts.join(QStringLiteral("; "));
}

QString numbersText(const FilterStatistics& stats)
{
    return numbersText([&stats](Type type) { return stats.getAlarmCount(type); },
        [&stats](Type type) { return stats.getAlarmBackColor(type); },
        [&stats](Type type) { return stats.getAlarmForeColor(type); },
        [&stats](Type type) { return stats.getLastTime(type); });
}

// numbersText() without the fore colours: which of equally ranked alarms is the worst differs between a statistics
// that followed the changes (the first stays) and a recount (the highest row), but not the rank, which the back colours
// of the tests' alarms name.
QString rankText(const FilterStatistics& stats)
{
    return numbersText([&stats](Type type) { return stats.getAlarmCount(type); },
        [&stats](Type type) { return stats.getAlarmBackColor(type); }, [](Type) { return QString(); },
        [&stats](Type type) { return stats.getLastTime(type); });
}

// The numbers of one full statistics found the plain way: the counted alarms in a map in identity order, and a walk
// over all of them whenever a type lost its worst alarm, at the same moments. A FilterStatistics must answer the same
// at every step, down to which of equally ranked alarms is the worst.
class FullSearchStatistics : public QObject
{
public:
    using Data = FilterStatistics::AlarmStatsData;

    FullSearchStatistics(const ModelPtr& model, const SourceAndFilter& filter)
        : m_model(model)
        , m_filter(filter)
    {
        AlarmsModel* source = model.data();
        connect(source, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
            for (int row = first; row <= last; ++row) {
                const QSharedPointer<AlarmInstance> alarm = m_model->getAlarmAtRow(row);
                if (matches(alarm)) {
                    add(alarm);
                }
            }
        });
        connect(
            source, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex&, int first, int last) {
                for (int row = first; row <= last; ++row) {
                    remove(m_model->getAlarmAtRow(row)->getIdent());
                }
            });
        connect(source, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                bool changed = false;
                for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
                    const QSharedPointer<AlarmInstance> alarm = m_model->getAlarmAtRow(row);
                    changed |= update(alarm, matches(alarm));
                }
                if (changed) {
                    search();
                }
            });
        connect(source, &AlarmsModel::updateBatchCompleted, this, [this]() { search(); });
        for (int row = m_model->rowCount() - 1; row >= 0; --row) {
            const QSharedPointer<AlarmInstance> alarm = m_model->getAlarmAtRow(row);
            if (matches(alarm)) {
                add(alarm);
            }
        }
        search();
    }

    QString text() const
    {
        return numbersText([this](Type type) { return m_records[type].count; },
            [this](Type type) { return m_records[type].worst.backColor; },
            [this](Type type) { return m_records[type].worst.foreColor; },
            [this](Type type) { return m_records[type].lastTs; });
    }

private:
    struct Record
    {
        Data worst;
        QDateTime lastTs;
        int count = 0;
    };

    bool matches(const QSharedPointer<AlarmInstance>& alarm) const { return m_filter->alarmMatches(alarm); }

    void add(const QSharedPointer<AlarmInstance>& alarm)
    {
        const Data data(*alarm);
        for (int type = 0; type < FilterStatistics::TypeCount; ++type) {
            added(type, data);
        }
        m_data.insert(alarm->getIdent(), data);
    }

    bool added(int type, const Data& data)
    {
        Record& record = m_records[type];
        if (!data.isMemberOf(Type(type))) {
            return false;
        }
        if (record.worst.empty) {
            if (record.count == 0) {
                record.worst = data;
                record.lastTs = data.time;
            }
        } else {
            if (data.isWorseThan(record.worst)) {
                record.worst = data;
            }
            if (record.lastTs < data.time) {
                record.lastTs = data.time;
            }
        }
        ++record.count;
        return true;
    }

    bool removed(int type, const Data& old)
    {
        Record& record = m_records[type];
        if (!old.isMemberOf(Type(type))) {
            return false;
        }
        --record.count;
        if (old.hasSameRank(record.worst) || old.time == record.lastTs) {
            record.worst.clear();
            record.lastTs = QDateTime();
        }
        return true;
    }

    bool remove(const AlarmIdent& ident)
    {
        const auto stored = m_data.find(ident);
        if (stored == m_data.end()) {
            return false;
        }
        for (int type = 0; type < FilterStatistics::TypeCount; ++type) {
            removed(type, stored.value());
        }
        m_data.erase(stored);
        return true;
    }

    bool update(const QSharedPointer<AlarmInstance>& alarm, bool matching)
    {
        const auto stored = m_data.constFind(alarm->getIdent());
        if (stored == m_data.constEnd()) {
            if (matching) {
                add(alarm);
            }
            return matching;
        }
        if (!matching) {
            return remove(alarm->getIdent());
        }
        const Data data(*alarm);
        const Data old = stored.value();
        bool changed = false;
        for (int type = 0; type < FilterStatistics::TypeCount; ++type) {
            Record& record = m_records[type];
            const bool isMember = data.isMemberOf(Type(type));
            const bool wasMember = old.isMemberOf(Type(type));
            if (isMember && wasMember) {
                if (record.worst.empty) {
                    continue;
                }
                if (data.isWorseThan(record.worst)) {
                    record.worst = data;
                    if (record.lastTs < data.time) {
                        record.lastTs = data.time;
                    }
                    changed = true;
                } else if (old.hasSameRank(record.worst)) {
                    record.worst.clear();
                    record.lastTs = QDateTime();
                    changed = true;
                }
            } else if (isMember) {
                changed |= added(type, data);
            } else {
                changed |= removed(type, old);
            }
        }
        m_data.insert(alarm->getIdent(), data);
        return changed;
    }

    // In identity order, the first of the worst and the first of the newest.
    void search()
    {
        for (int type = 0; type < FilterStatistics::TypeCount; ++type) {
            Record& record = m_records[type];
            if (m_data.isEmpty()) {
                record.worst.clear();
                record.lastTs = QDateTime();
                continue;
            }
            if (!record.worst.empty) {
                continue;
            }
            for (const Data& data : qAsConst(m_data)) {
                if (!data.isMemberOf(Type(type))) {
                    continue;
                }
                if (data.isWorseThan(record.worst)) {
                    record.worst = data;
                }
                if (!record.lastTs.isValid() || record.lastTs < data.time) {
                    record.lastTs = data.time;
                }
            }
        }
    }

    ModelPtr m_model;
    SourceAndFilter m_filter;
    QMap<AlarmIdent, Data> m_data;
    Record m_records[FilterStatistics::TypeCount];
};

// A statistics compared with a walk over every counted alarm at each model signal named with compareOn(); keeps the
// first five differences, each with the signal's label and the moment the test names.
class FullSearchComparison
{
public:
    FullSearchComparison(const FilterStatistics& stats, const ModelPtr& model, const SourceAndFilter& filter)
        : m_stats(stats)
        , m_reference(model, filter)
    {
    }

    // After the reference has taken the signal, which it connected to first.
    template <class Signal> void compareOn(AlarmsModel* model, Signal signal, const QString& label)
    {
        QObject::connect(model, signal, &m_watching, [this, label]() { compare(label); });
    }
    QString moment;
    QString mismatches() const { return m_mismatches.join(QLatin1Char('\n')); }

private:
    void compare(const QString& label)
    {
        if (m_mismatches.size() < 5 && numbersText(m_stats) != m_reference.text()) {
            m_mismatches << label + moment + QStringLiteral(":\n  ") + numbersText(m_stats) + QStringLiteral("\n  ")
                    + m_reference.text();
        }
    }

    const FilterStatistics& m_stats; // not owned
    FullSearchStatistics m_reference;
    QStringList m_mismatches;
    QObject m_watching; // last: its connections go before what they capture
};

// count random alarms in AlarmTokens' notation: of four letters, each with a number below `elements`, came or went,
// alert count 0 or 1, by chance needing acknowledgement, "valve" and (with `comments`) commented, a priority below
// `priorities` that names its colours.
QString randomAlarms(QRandomGenerator& random, int count, int elements, int priorities, bool comments)
{
    QStringList tokens;
    for (int i = 0; i < count; ++i) {
        const bool came = random.bounded(3) != 0;
        tokens << QStringLiteral("%1%2%3#%4/%5%6%7=p%8%9,f%10:%8")
                      .arg(QChar('a' + random.bounded(4)))
                      .arg(random.bounded(elements))
                      .arg(came ? 'c' : 'w')
                      .arg(random.bounded(2))
                      .arg(random.bounded(2) == 0 ? "n" : "")
                      .arg(random.bounded(3) == 0 ? "v" : "")
                      .arg(comments && random.bounded(4) == 0 ? "m" : "")
                      .arg(random.bounded(priorities))
                      .arg(came ? 'c' : 'w')
                      .arg(i);
    }
    return tokens.join(QLatin1Char(' '));
}

} // namespace

class tst_FilterStatistics : public AlarmTokensTest
{
    Q_OBJECT

public:
    tst_FilterStatistics()
        : AlarmTokensTest(MsgLoggerEnums::Debug)
    {
        qRegisterMetaType<const FilterStatistics*>();
    }

private slots:
    void membership_data();
    void membership();
    void worstAlarm_data();
    void worstAlarm();
    void worstAlarmEmptyUntilBatchEnd();
    void searchAmongManyOfEqualRankTakesTheFirstIdentity();
    void acknowledgedWorstAlarmSearchedAtOnce();
    void gating_data();
    void gating();
    void countOnlyForm();
    void singleRowPerPairCountsAPairOnce();
    void modelChanges();
    void backToAModelThatLeftItsSource();
    void randomChangesKeepCountsEqualToRecount();
    void randomBatchesAnswerAsAFullSearch();
    void worstAlarmsLeavingBatchAfterBatch();
    void statisticsJoiningAndLeavingOneModel();
    void statisticsOpenedTogetherAnswerAsOpenedAlone();
    void rowChangedInPlaceTwiceIsReadTwice();
    void openedInAnEarlyReceiverDuringAChangeCountsTheChange_data();
    void openedInAnEarlyReceiverDuringAChangeCountsTheChange();
    void recountAnswersAsCountingOneByOne_data();
    void recountAnswersAsCountingOneByOne();
    void countsHoldWhileTheTablesGrow_data();
    void countsHoldWhileTheTablesGrow();

private:
    void releaseModels() override { m_testers.clear(); }
    ModelPtr model(const QString& json = QStringLiteral("{}"));
    SourceAndFilter filter(const QString& json);
    void deliver(const QString& tokens, const QString& system = QStringLiteral("Sys1"));
    // Late properties of a plug-in for one alarm, as the model's slot receives them: copied in place and repainted.
    static void applyExtendedProperties(AlarmsModel& model, const AlarmIdent& ident, const PropertiesSet& values);
    bool logged(const QString& text) const { return m_log.messages().join(QLatin1Char('\n')).contains(text); }

    QList<QSharedPointer<QAbstractItemModelTester>> m_testers;
};

ModelPtr tst_FilterStatistics::model(const QString& json)
{
    const ModelPtr made = AlarmsModel::getInstance(configuration<AlarmModelConfiguration>(json), {}, Constants::Online);
    m_testers << QSharedPointer<QAbstractItemModelTester>::create(
        made.data(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    return made;
}

SourceAndFilter tst_FilterStatistics::filter(const QString& json)
{
    QString error;
    const SourceAndFilter made = FilterRuleContainer::createFromJson(WildcardConfig(&m_log), json, error);
    if (made.isNull()) {
        qWarning() << "filter refused:" << error;
    }
    return made;
}

void tst_FilterStatistics::deliver(const QString& tokens, const QString& system)
{
    FakeAlarmSource::last()->updateAlarms(system, m_alarms->batch(tokens));
}

void tst_FilterStatistics::applyExtendedProperties(
    AlarmsModel& model, const AlarmIdent& ident, const PropertiesSet& values)
{
    QVERIFY(QMetaObject::invokeMethod(&model, "applyExtendedProperties", Qt::DirectConnection,
        Q_ARG(QList<AlarmIdent>, QList<AlarmIdent> { ident }), Q_ARG(PropertiesSet, values)));
}

// Which types one alarm belongs to, and whether the filter counts it at all.
void tst_FilterStatistics::membership_data()
{
    QTest::addColumn<QString>("tokens");
    QTest::addColumn<QString>("counts");

    QTest::newRow("CAME needing acknowledgement, no comment") << "ac/n"
                                                              << "total 1 came 1 went 0 notAck 1 new 1";
    QTest::newRow("CAME with a comment is not new") << "ac/nm"
                                                    << "total 1 came 1 went 0 notAck 1 new 0";
    QTest::newRow("acknowledged CAME") << "ac/nk"
                                       << "total 1 came 1 went 0 notAck 0 new 1";
    QTest::newRow("CAME that is not ackable") << "ac"
                                              << "total 1 came 1 went 0 notAck 0 new 1";
    QTest::newRow("WENT is never new") << "aw/n"
                                       << "total 1 came 0 went 1 notAck 1 new 0";
    QTest::newRow("an alarm the filter refuses counts nowhere") << "ac/nv aw/n"
                                                                << "total 1 came 0 went 1 notAck 1 new 0";
    QTest::newRow("a pair counts twice") << "bc/pn bw/pn"
                                         << "total 2 came 1 went 1 notAck 2 new 1";
}

void tst_FilterStatistics::membership()
{
    QFETCH(QString, tokens);
    QFETCH(QString, counts);

    const ModelPtr shared = model();
    FilterStatistics stats(&m_log, QStringLiteral("pumps"), filter(pumpFilter), false);
    stats.setModel(shared);
    deliver(tokens);
    QCOMPARE(countsText(stats), counts);

    // A recount finds the same.
    stats.connectedSystemsChanged();
    QCOMPARE(countsText(stats), counts);
}

// The worst alarm of Total after batches arriving one by one, and after a recount (the higher row wins a tie).
void tst_FilterStatistics::worstAlarm_data()
{
    QTest::addColumn<QStringList>("batches");
    QTest::addColumn<QString>("worst");
    QTest::addColumn<QString>("afterRecount");

    QTest::newRow("higher priority is worse")
        << QStringList { "ac/n=green,white:1", "bc/n=red,black:5", "cc/n=blue,white:3" } << "red/black 17 05:46:40"
        << "red/black 17 05:46:40";
    QTest::newRow("at equal priority CAME is worse than WENT")
        << QStringList { "aw/n=grey,white:2", "bc/n=red,black:2" } << "red/black 16 02:00:00"
        << "red/black 16 02:00:00";
    QTest::newRow("at equal priority and direction, not acknowledged is worse")
        << QStringList { "ac/nk=grey,white:2", "bc/n=red,black:2" } << "red/black 16 02:00:00"
        << "red/black 16 02:00:00";
    QTest::newRow("equal rank: the first stays, a recount takes the higher row")
        << QStringList { "ac/n=first,white:2", "bc/n=second,white:2" } << "first/white 16 02:00:00"
        << "second/white 16 02:00:00";
    QTest::newRow("newest time whatever the rank")
        << QStringList { "bc/n=red,black:9", "xc/n=grey,white:0" } << "red/black 24 04:26:40"
        << "red/black 24 04:26:40";
}

void tst_FilterStatistics::worstAlarm()
{
    QFETCH(QStringList, batches);
    QFETCH(QString, worst);
    QFETCH(QString, afterRecount);

    const ModelPtr shared = model();
    FilterStatistics stats(&m_log, QStringLiteral("all"), SourceAndFilter(&m_log), false);
    stats.setModel(shared);
    for (const QString& batch : batches) {
        deliver(batch, AlarmTokens::systemOf(batch.at(0)));
    }
    QCOMPARE(worstText(stats, FilterStatistics::Total), worst);
    stats.connectedSystemsChanged();
    QCOMPARE(worstText(stats, FilterStatistics::Total), afterRecount);
}

// Removing the worst alarm empties the colours while the batch runs; the batch end finds the next worst.
void tst_FilterStatistics::worstAlarmEmptyUntilBatchEnd()
{
    const ModelPtr shared = model();
    FilterStatistics stats(&m_log, QStringLiteral("all"), SourceAndFilter(&m_log), false);
    stats.setModel(shared);
    deliver(QStringLiteral("ac/pn=green,white:1 bc/n=red,black:5 cc/n=blue,white:3"));
    QCOMPARE(worstText(stats, FilterStatistics::Total), QStringLiteral("red/black 17 05:46:40"));

    QStringList seenWhileRemoving;
    connect(shared.data(), &QAbstractItemModel::rowsRemoved, this,
        [&]() { seenWhileRemoving << worstText(stats, FilterStatistics::Total) + " " + countsText(stats); });
    QSignalSpy changed(&stats, &FilterStatistics::changed);
    deliver(QStringLiteral("bc/o"));
    QCOMPARE(seenWhileRemoving, QStringList { "- total 2 came 2 went 0 notAck 2 new 2" });
    QCOMPARE(worstText(stats, FilterStatistics::Total), QStringLiteral("blue/white 17 05:46:40"));
    QCOMPARE(changed.count(), 2); // the removal, then the search at the batch end

    // A removal that leaves the worst alarm and its time in place searches nothing and changes no colour.
    deliver(QStringLiteral("ac/o"));
    QCOMPARE(worstText(stats, FilterStatistics::Total), QStringLiteral("blue/white 17 05:46:40"));

    // The last one gone: empty colours and no time.
    deliver(QStringLiteral("cc/o"));
    QCOMPARE(worstText(stats, FilterStatistics::Total), QStringLiteral("-"));
    QCOMPARE(countsText(stats), QStringLiteral("total 0 came 0 went 0 notAck 0 new 0"));
}

// Many alarms of one rank, each with its own colour: every search takes the earliest identity that is left, however
// the counted alarms are stored; a second statistics over the same alarms agrees.
void tst_FilterStatistics::searchAmongManyOfEqualRankTakesTheFirstIdentity()
{
    const ModelPtr shared = model();
    FilterStatistics stats(&m_log, QStringLiteral("all"), SourceAndFilter(&m_log), false);
    FilterStatistics other(&m_log, QStringLiteral("came"), SourceAndFilter(&m_log), false);
    stats.setModel(shared);
    other.setModel(shared);
    QStringList tokens;
    for (int i = 0; i < 40; ++i) {
        const int number = 1 + (i * 17) % 40; // every number of 1..40 once, out of order
        tokens << QStringLiteral("a%1c/n=c%1,white:2").arg(number);
    }
    deliver(tokens.join(QLatin1Char(' ')));
    QCOMPARE(stats.getAlarmBackColor(FilterStatistics::Total), QStringLiteral("c1"));

    QStringList seen;
    for (const char* removed : { "a1c/o", "a2c/o a3c/o", "a5c/o", "a4c/o a6c/o a7c/o" }) {
        deliver(QString::fromLatin1(removed));
        seen << stats.getAlarmBackColor(FilterStatistics::Total) + QLatin1Char('/')
                + other.getAlarmBackColor(FilterStatistics::Came);
    }
    QCOMPARE(seen, QStringList({ "c2/c2", "c4/c4", "c4/c4", "c8/c8" }));
    QCOMPARE(stats.getLastTime(FilterStatistics::Total), other.getLastTime(FilterStatistics::Came));
    QCOMPARE(stats.getAlarmCount(FilterStatistics::Total), 33);
}

void tst_FilterStatistics::acknowledgedWorstAlarmSearchedAtOnce()
{
    const ModelPtr shared = model();
    FilterStatistics stats(&m_log, QStringLiteral("all"), SourceAndFilter(&m_log), false);
    stats.setModel(shared);
    deliver(QStringLiteral("ac/n=green,white:1 bc/n=red,black:5"));
    QCOMPARE(worstText(stats, FilterStatistics::NotAck), QStringLiteral("red/black 16 02:00:00"));

    QStringList seenAtChange;
    connect(shared.data(), &QAbstractItemModel::dataChanged, this,
        [&]() { seenAtChange << worstText(stats, FilterStatistics::NotAck); });
    deliver(QStringLiteral("bc/nk=red,black:5"));
    // Searched again within dataChanged, not only at the batch end.
    QCOMPARE(seenAtChange, QStringList { "green/white 14 22:13:20" });
    QCOMPARE(stats.getAlarmCount(FilterStatistics::NotAck), 1);
    QCOMPARE(stats.getAlarmCount(FilterStatistics::Total), 2);
}

// What the mirror's wishes and the data-point flag let through in Online mode.
void tst_FilterStatistics::gating_data()
{
    QTest::addColumn<QStringList>("wished");
    QTest::addColumn<bool>("connectedToDps");
    QTest::addColumn<int>("total");

    QTest::newRow("no wish: nothing counts") << QStringList() << false << 0;
    QTest::newRow("Sys1 wished: its alarms count") << QStringList { "Sys1" } << false << 2;
    QTest::newRow("both wished") << QStringList { "Sys1", "Sys2" } << false << 3;
    QTest::newRow("data points: every system counts") << QStringList() << true << 3;
}

void tst_FilterStatistics::gating()
{
    QFETCH(QStringList, wished);
    QFETCH(bool, connectedToDps);
    QFETCH(int, total);

    const ModelPtr shared = model();
    Wishes wishes(&m_log);
    wishes.setAutoConnection(QStringLiteral("Sys2"), SystemConnectionsControl::Disconnect);
    for (const QString& system : wished) {
        wishes.setAutoConnection(system, SystemConnectionsControl::Connect);
    }
    deliver(QStringLiteral("ac/n bc/n"));
    deliver(QStringLiteral("xc/n"), QStringLiteral("Sys2"));

    FilterStatistics stats(&m_log, QStringLiteral("internalCounter"), SourceAndFilter(&m_log), true);
    stats.setMirror(&wishes);
    stats.setConnectedToDps(connectedToDps);
    stats.setModel(shared);
    QCOMPARE(stats.getAlarmCount(FilterStatistics::Total), total);

    // Without a mirror nothing is gated.
    FilterStatistics ungated(&m_log, QStringLiteral("plain"), SourceAndFilter(&m_log), true);
    ungated.setModel(shared);
    QCOMPARE(ungated.getAlarmCount(FilterStatistics::Total), 3);
}

void tst_FilterStatistics::countOnlyForm()
{
    const ModelPtr shared = model();
    FilterStatistics full(&m_log, QStringLiteral("full"), SourceAndFilter(&m_log), false);
    FilterStatistics counter(&m_log, QStringLiteral("counter"), SourceAndFilter(&m_log), true);
    full.setModel(shared);
    counter.setModel(shared);
    deliver(QStringLiteral("ac/n=red,black:4 bw/n=grey,white"));

    QCOMPARE(countsText(counter), QStringLiteral("total 2 came 0 went 0 notAck 2 new 1"));
    for (const Type type : { FilterStatistics::Total, FilterStatistics::Came, FilterStatistics::Went,
             FilterStatistics::NotAck, FilterStatistics::New }) {
        QCOMPARE(worstText(counter, type), QStringLiteral("-"));
    }
    QCOMPARE(counter.getAsMap().keys(), full.getAsMap().keys());
    QStringList keys { "%{name}", "%{total}", "%{totalTime}", "%{notAck}", "%{notAckTime}", "%{new}", "%{newTime}" };
    keys.sort();
    QCOMPARE(counter.getAsMap().keys(), keys);
    QCOMPARE(full.getAsMap().value(QStringLiteral("%{total}")).toInt(), 2);
    QCOMPARE(full.getAsMap().value(QStringLiteral("%{name}")).toString(), QStringLiteral("full"));
    QVERIFY(full.getAsMap().value(QStringLiteral("%{totalTime}")).toDateTime().isValid());
}

void tst_FilterStatistics::singleRowPerPairCountsAPairOnce()
{
    const ModelPtr shared = model();
    FilterStatistics stats(&m_log, QStringLiteral("all"), SourceAndFilter(&m_log), false);
    stats.setModel(shared);
    deliver(QStringLiteral("ac/pn aw/pn bc/n"));
    QCOMPARE(countsText(stats), QStringLiteral("total 3 came 2 went 1 notAck 3 new 2"));

    stats.setSingleRowPerPair(true);
    QCOMPARE(countsText(stats), QStringLiteral("total 2 came 1 went 1 notAck 2 new 1"));
    stats.setSingleRowPerPair(false);
    QCOMPARE(countsText(stats), QStringLiteral("total 3 came 2 went 1 notAck 3 new 2"));
}

// Registration, the same model, a null model.
void tst_FilterStatistics::modelChanges()
{
    const ModelPtr shared = model();
    deliver(QStringLiteral("ac/n bc/n"));
    QScopedPointer<FilterStatistics> stats(
        new FilterStatistics(&m_log, QStringLiteral("all"), SourceAndFilter(&m_log), false));
    QList<const FilterStatistics*> changed;
    connect(stats.data(), &FilterStatistics::changed, this,
        [&changed](const FilterStatistics* source) { changed << source; });

    stats->setModel(shared);
    QCOMPARE(stats->getAlarmCount(FilterStatistics::Total), 2);
    QCOMPARE(changed, QList<const FilterStatistics*> { stats.data() });

    stats->setModel(shared); // the same model: no recount
    QCOMPARE(changed.count(), 1);

    // Another consumer keeps the model on its source while the statistics leave and come back.
    Wishes view(&m_log);
    shared->addConsumer(&view);
    stats->setModel(ModelPtr()); // empties without a signal and leaves the model
    QCOMPARE(stats->getAlarmCount(FilterStatistics::Total), 0);
    QCOMPARE(changed.count(), 1);
    m_log.clear();
    shared->removeConsumer(stats.data());
    QVERIFY(logged(QStringLiteral("Request to remove unregistered consumer for AlarmsModel")));

    stats->setModel(shared);
    QCOMPARE(stats->getAlarmCount(FilterStatistics::Total), 2);
    stats.reset(); // unregisters on destruction: asking the consumers below would touch it otherwise
    view.setAutoConnection(QStringLiteral("Sys1"), SystemConnectionsControl::Connect);
    QVERIFY(shared->connectToSystem(&view, QStringLiteral("Sys1")));
    QVERIFY(shared->disconnectFromSystem(&view, QStringLiteral("Sys1")));
    shared->removeConsumer(&view);
}

// The statistics were the model's only consumer: leaving took the model off its source, so coming back to it
// is refused aloud instead of waiting for alarms that never come.
void tst_FilterStatistics::backToAModelThatLeftItsSource()
{
    const ModelPtr shared = model();
    FilterStatistics stats(&m_log, QStringLiteral("all"), SourceAndFilter(&m_log), false);
    stats.setModel(shared);
    deliver(QStringLiteral("ac/n"));
    QCOMPARE(stats.getAlarmCount(FilterStatistics::Total), 1);
    stats.setModel(ModelPtr());

    m_log.clear();
    stats.setModel(shared);
    QVERIFY(logged(QStringLiteral("Refusing consumer of AlarmsModel that left its source")));
    // A fresh model of the configuration is live.
    const ModelPtr fresh = model();
    QVERIFY(fresh != shared);
    stats.setModel(fresh);
    deliver(QStringLiteral("bc/n"));
    QCOMPARE(stats.getAlarmCount(FilterStatistics::Total), 1);
}

// Inserts, removals and changes in random batches; after each batch every number equals a recount from scratch,
// and each worst alarm has the recount's rank (the colours name the rank).
void tst_FilterStatistics::randomChangesKeepCountsEqualToRecount()
{
    m_log.setLogUserLogThreshold(MsgLoggerEnums::Warning); // thousands of batches: keep the debug lines out
    const ModelPtr shared = model();
    FilterStatistics stats(&m_log, QStringLiteral("pumps"), filter(pumpFilter), false);
    Wishes wishes(&m_log);
    wishes.setAutoConnection(QStringLiteral("Sys1"), SystemConnectionsControl::Connect);
    FilterStatistics counter(&m_log, QStringLiteral("internalCounter"), SourceAndFilter(&m_log), true);
    counter.setMirror(&wishes);
    stats.setModel(shared);
    counter.setModel(shared);

    QRandomGenerator random(20261217);
    const QString letters = QStringLiteral("abcdxy");
    for (int round = 0; round < 150; ++round) {
        QStringList tokens;
        const int size = 1 + random.bounded(6);
        for (int i = 0; i < size; ++i) {
            const QChar letter = letters.at(random.bounded(letters.size()));
            const int number = random.bounded(4);
            const bool came = random.bounded(3) != 0;
            QString flags = QStringLiteral("p");
            if (random.bounded(4) != 0) {
                flags += QLatin1Char('n');
            }
            if (random.bounded(3) == 0) {
                flags += QLatin1Char('k');
            }
            if (random.bounded(4) == 0) {
                flags += QLatin1Char('v');
            }
            if (random.bounded(5) == 0) {
                flags += QLatin1Char('m');
            }
            if (random.bounded(10) == 0) {
                flags += QLatin1Char('o');
            }
            const int priority = random.bounded(3);
            // The colour names the rank, so two worst alarms of equal rank show the same colour.
            const QString colour
                = QStringLiteral("p%1%2%3")
                      .arg(priority)
                      .arg(came ? 'c' : 'w')
                      .arg(flags.contains(QLatin1Char('n')) && !flags.contains(QLatin1Char('k')) ? 'n' : 'a');
            tokens << QStringLiteral("%1%2%3/%4=%5,%5:%6")
                          .arg(letter)
                          .arg(number)
                          .arg(came ? 'c' : 'w')
                          .arg(flags, colour)
                          .arg(priority);
        }
        // One system per batch, as a source delivers.
        const QString system = AlarmTokens::systemOf(tokens.first().at(0));
        QStringList ofSystem;
        for (const QString& token : tokens) {
            if (AlarmTokens::systemOf(token.at(0)) == system) {
                ofSystem << token;
            }
        }
        deliver(ofSystem.join(QLatin1Char(' ')), system);
        if (round % 20 == 7) {
            wishes.setAutoConnection(QStringLiteral("Sys2"),
                wishes.getAutoConnection(QStringLiteral("Sys2")) == SystemConnectionsControl::Connect
                    ? SystemConnectionsControl::Disconnect
                    : SystemConnectionsControl::Connect);
            counter.connectedSystemsChanged();
        }

        FilterStatistics recount(&m_log, QStringLiteral("recount"), filter(pumpFilter), false);
        recount.setModel(shared);
        FilterStatistics counterRecount(&m_log, QStringLiteral("recount"), SourceAndFilter(&m_log), true);
        counterRecount.setMirror(&wishes);
        counterRecount.setModel(shared);
        const QString context = QStringLiteral("round %1: %2").arg(round).arg(ofSystem.join(QLatin1Char(' ')));
        QVERIFY2(countsText(stats) == countsText(recount), qPrintable(context));
        QVERIFY2(countsText(counter) == countsText(counterRecount), qPrintable(context));
        for (const Type type : { FilterStatistics::Total, FilterStatistics::Came, FilterStatistics::Went,
                 FilterStatistics::NotAck, FilterStatistics::New }) {
            QVERIFY2(worstText(stats, type) == worstText(recount, type),
                qPrintable(context + QStringLiteral(" type %1: ").arg(type) + worstText(stats, type) + " vs "
                    + worstText(recount, type)));
        }
    }
}

// Random batches of new, changed, removed and equally ranked alarms (equal times too, through the alert count), with
// sweeps that take the oldest alarms away: at every row signal a FilterStatistics answers exactly what a walk over all
// counted alarms answers, and after every batch what a statistics counted afresh answers, but for which of equally
// ranked alarms is the worst (a recount takes the highest row). The back colour names the rank, the fore colour the
// alarm.
void tst_FilterStatistics::randomBatchesAnswerAsAFullSearch()
{
    m_log.setLogUserLogThreshold(MsgLoggerEnums::Warning);
    // Few leaders, so that a few hundred alarms make them run short and refill over the batches that follow.
    const int capacity = AlarmStatsLeaders::defaultCapacity();
    AlarmStatsLeaders::setDefaultCapacity(64);
    const auto restore = qScopeGuard([capacity]() { AlarmStatsLeaders::setDefaultCapacity(capacity); });
    const ModelPtr shared = model();
    FilterStatistics stats(&m_log, QStringLiteral("pumps"), filter(pumpFilter), false);
    stats.setModel(shared);
    FullSearchComparison comparison(stats, shared, filter(pumpFilter));
    comparison.compareOn(shared.data(), &QAbstractItemModel::rowsInserted, QStringLiteral("insertion "));
    comparison.compareOn(shared.data(), &QAbstractItemModel::rowsRemoved, QStringLiteral("removal "));
    comparison.compareOn(shared.data(), &QAbstractItemModel::dataChanged, QStringLiteral("change "));
    comparison.compareOn(shared.data(), &AlarmsModel::updateBatchCompleted, QStringLiteral("batch "));

    QRandomGenerator random(41);
    const QString letters = QStringLiteral("abcdef");
    int sweep = 0;
    int most = 0;
    for (int round = 0; round < 48; ++round) {
        QStringList tokens;
        if (round % 12 == 11) {
            // The oldest alarms go, the leaders of every order among them.
            const QChar letter = letters.at(sweep++ % letters.size());
            for (int number = 0; number < 20; ++number) {
                for (int count = 0; count < 2; ++count) {
                    tokens << QStringLiteral("%1%2c#%3/o").arg(letter).arg(number).arg(count);
                }
            }
        } else {
            const int size = 1 + random.bounded(25);
            for (int i = 0; i < size; ++i) {
                const QChar letter = letters.at(random.bounded(letters.size()));
                const int number = random.bounded(20);
                const int count = random.bounded(2);
                const bool came = random.bounded(4) != 0;
                QString flags;
                for (const char flag : { 'p', 'n', 'k', 'v', 'm', 'o' }) {
                    const int odds = flag == 'n' ? 2 : flag == 'o' ? 12 : flag == 'v' ? 8 : 4;
                    if (random.bounded(odds) == 0) {
                        flags += QLatin1Char(flag);
                    }
                }
                const int priority = random.bounded(3);
                const bool notAck = flags.contains(QLatin1Char('n')) && !flags.contains(QLatin1Char('k'));
                tokens << QStringLiteral("%1%2%3#%4/%5=p%6%7%8,%1%2%3%4:%6")
                              .arg(letter)
                              .arg(number)
                              .arg(came ? 'c' : 'w')
                              .arg(count)
                              .arg(flags)
                              .arg(priority)
                              .arg(came ? 'c' : 'w')
                              .arg(notAck ? 'n' : 'a');
            }
        }
        comparison.moment = QStringLiteral("round %1").arg(round);
        deliver(tokens.join(QLatin1Char(' ')));
        QVERIFY2(comparison.mismatches().isEmpty(), qPrintable(comparison.mismatches()));

        FilterStatistics recount(&m_log, QStringLiteral("recount"), filter(pumpFilter), false);
        recount.setModel(shared);
        for (const Type type : { FilterStatistics::Total, FilterStatistics::Came, FilterStatistics::Went,
                 FilterStatistics::NotAck, FilterStatistics::New }) {
            QCOMPARE(stats.getAlarmCount(type), recount.getAlarmCount(type));
            QCOMPARE(stats.getAlarmBackColor(type), recount.getAlarmBackColor(type));
            QCOMPARE(stats.getLastTime(type), recount.getLastTime(type));
        }
        most = qMax(most, stats.getAlarmCount(FilterStatistics::Total));
    }
    QVERIFY(most > AlarmStatsLeaders::defaultCapacity());
}

// A flood whose batches take away the worst alarms, while more come and the tables grow: the leaders run short
// again and again and are refilled over the batches that follow; at every row signal the statistics answers what a
// walk over all counted alarms answers.
void tst_FilterStatistics::worstAlarmsLeavingBatchAfterBatch()
{
    m_log.setLogUserLogThreshold(MsgLoggerEnums::Warning);
    const int capacity = AlarmStatsLeaders::defaultCapacity();
    AlarmStatsLeaders::setDefaultCapacity(6);
    const auto restore = qScopeGuard([capacity]() { AlarmStatsLeaders::setDefaultCapacity(capacity); });
    const ModelPtr shared = model();
    FilterStatistics stats(&m_log, QStringLiteral("pumps"), filter(pumpFilter), false);
    stats.setModel(shared);
    FullSearchComparison comparison(stats, shared, filter(pumpFilter));
    comparison.compareOn(shared.data(), &QAbstractItemModel::rowsInserted, QStringLiteral("insertion "));
    comparison.compareOn(shared.data(), &QAbstractItemModel::rowsRemoved, QStringLiteral("removal "));
    comparison.compareOn(shared.data(), &AlarmsModel::updateBatchCompleted, QStringLiteral("batch "));

    QRandomGenerator random(54);
    QMap<int, QStringList> byPriority; // the alarms held, by priority
    int serial = 0;
    int removed = 0;
    for (int round = 0; round < 16; ++round) {
        QStringList tokens;
        int taking = round < 2 ? 0 : 4;
        for (auto it = byPriority.end(); taking > 0 && it != byPriority.begin();) {
            --it;
            while (taking > 0 && !it.value().isEmpty()) {
                tokens << it.value().takeFirst() + QStringLiteral("/o");
                --taking;
                ++removed;
            }
        }
        for (int i = 0; i < 10; ++i, ++serial) {
            const int priority = int(random.bounded(12));
            const QString name = QStringLiteral("%1%2c").arg(QChar('a' + serial % 6)).arg(serial / 6);
            byPriority[priority] << name;
            tokens << QStringLiteral("%1/n%2=p%3,%1:%3").arg(name, random.bounded(5) == 0 ? "k" : "").arg(priority);
        }
        comparison.moment = QStringLiteral("round %1").arg(round);
        deliver(tokens.join(QLatin1Char(' ')));
        QVERIFY2(comparison.mismatches().isEmpty(), qPrintable(comparison.mismatches()));
    }
    QVERIFY(removed >= 50);
    QVERIFY(stats.getAlarmCount(FilterStatistics::Total) > 90);
}

// Statistics of different filters over one model hear each announcement one after another and share what they read
// of each alarm. Joining and leaving between batches (the last one over the model among them), each answers as a
// statistics counted afresh.
void tst_FilterStatistics::statisticsJoiningAndLeavingOneModel()
{
    m_log.setLogUserLogThreshold(MsgLoggerEnums::Warning);
    const ModelPtr shared = model();
    const QString valveFilter = QString(pumpFilter).replace(QStringLiteral("pump*"), QStringLiteral("valve*"));
    const QStringList filters { pumpFilter, valveFilter, QString() };
    std::vector<std::unique_ptr<FilterStatistics>> stats;
    for (const QString& json : filters) {
        stats.emplace_back(new FilterStatistics(&m_log, QStringLiteral("cell"), filter(json), false));
        stats.back()->setModel(shared);
    }
    QRandomGenerator random(1217);
    for (int round = 0; round < 60; ++round) {
        // Each in turn leaves or joins again; every ninth round all leave and rejoin.
        FilterStatistics& moving = *stats[size_t(round % 3)];
        moving.setModel(moving.getModel() ? ModelPtr() : shared);
        if (round % 9 == 8) {
            for (const auto& one : stats) {
                one->setModel(ModelPtr());
            }
            for (const auto& one : stats) {
                one->setModel(shared);
            }
        }
        QStringList tokens;
        for (int i = 0, size = 1 + random.bounded(20); i < size; ++i) {
            const int priority = random.bounded(3);
            const bool came = random.bounded(3) != 0;
            const bool notAck = random.bounded(2) == 0;
            tokens << QStringLiteral("%1%2%3#%4/%5%6%7=p%8%9,x:%8")
                          .arg(QChar('a' + random.bounded(4)))
                          .arg(random.bounded(8))
                          .arg(came ? 'c' : 'w')
                          .arg(random.bounded(2))
                          .arg(notAck ? "n" : "")
                          .arg(random.bounded(3) == 0 ? "v" : "")
                          .arg(random.bounded(8) == 0 ? "o" : "")
                          .arg(priority)
                          .arg(came ? 'c' : 'w');
        }
        deliver(tokens.join(QLatin1Char(' ')));
        // The same alarm changed by two batches in a row: two announcements of the same row.
        const QString again = QStringLiteral("e%1c/n=p0c,x:0").arg(round % 4);
        deliver(again);
        deliver(QString(again).replace(QStringLiteral("/n=p0c,x:0"), QStringLiteral("/nk=p2c,x:2")));
        for (int i = 0; i < filters.size(); ++i) {
            const FilterStatistics& one = *stats[size_t(i)];
            if (!one.getModel()) {
                continue;
            }
            FilterStatistics recount(&m_log, QStringLiteral("recount"), filter(filters.at(i)), false);
            recount.setModel(shared);
            for (const Type type : { FilterStatistics::Total, FilterStatistics::Came, FilterStatistics::Went,
                     FilterStatistics::NotAck, FilterStatistics::New }) {
                const QString context = QStringLiteral("round %1, filter %2, type %3").arg(round).arg(i).arg(type);
                QVERIFY2(one.getAlarmCount(type) == recount.getAlarmCount(type), qPrintable(context));
                QVERIFY2(one.getAlarmBackColor(type) == recount.getAlarmBackColor(type), qPrintable(context));
                QVERIFY2(one.getLastTime(type) == recount.getLastTime(type), qPrintable(context));
            }
        }
    }
}

// Statistics opened one after another without the event loop running between them share what they read of each
// alarm; each answers exactly as one opened alone. An alarm changed in place between two openings, and a batch between
// them, are seen by the one opened after.
void tst_FilterStatistics::statisticsOpenedTogetherAnswerAsOpenedAlone()
{
    m_log.setLogUserLogThreshold(MsgLoggerEnums::Warning);
    const ModelPtr shared = model();
    QRandomGenerator random(1218);
    deliver(randomAlarms(random, 120, 30, 3, true));
    const QString valveFilter = QString(pumpFilter).replace(QStringLiteral("pump*"), QStringLiteral("valve*"));
    std::vector<std::unique_ptr<FilterStatistics>> together;
    QStringList filters;
    const auto open = [&](const QString& json) {
        together.emplace_back(new FilterStatistics(&m_log, QStringLiteral("cell"), filter(json), false));
        filters << json;
        together.back()->setModel(shared);
        return numbersText(*together.back());
    };
    const auto openAlone = [&](const QString& json) {
        QCoreApplication::processEvents(); // nothing kept from the statistics opened before
        std::unique_ptr<FilterStatistics> alone(
            new FilterStatistics(&m_log, QStringLiteral("alone"), filter(json), false));
        alone->setModel(shared);
        return alone;
    };

    // Four in one pass of the event loop.
    QStringList seen;
    QStringList fresh;
    for (const QString& json : { pumpFilter, valveFilter, QString(), pumpFilter }) {
        seen << open(json);
    }
    for (const QString& json : qAsConst(filters)) {
        fresh << numbersText(*openAlone(json));
    }
    QCOMPARE(seen, fresh);

    // The first row's alarm changed in place between two openings: the second sees its new colour and priority.
    open(QString());
    PropertiesSet recoloured(&m_log, Constants::Online);
    recoloured.setProperty(PropertyId::AlertColor, QStringLiteral("recoloured"), Qt::DisplayRole, false);
    recoloured.setProperty(PropertyId::Priority, 7, Qt::DisplayRole, false);
    applyExtendedProperties(*shared, shared->getAlarmAtRow(0)->getIdent(), recoloured);
    const QString afterChange = open(QString());
    QVERIFY2(afterChange.contains(QStringLiteral("recoloured")), qPrintable(afterChange));
    QCOMPARE(afterChange, numbersText(*openAlone(QString())));

    // A batch between two openings.
    open(pumpFilter);
    deliver(randomAlarms(random, 40, 30, 3, true));
    QCOMPARE(open(pumpFilter), numbersText(*openAlone(pumpFilter)));

    // Every one has followed what came since it opened.
    for (size_t i = 0; i < together.size(); ++i) {
        QCOMPARE(rankText(*together[i]), rankText(*openAlone(filters.at(int(i)))));
    }
}

// The model changes one alarm in place twice, each announced by a repaint of its row, without a batch end between:
// every statistics reads the alarm again at each, whenever it joined the model and whatever listens before it.
void tst_FilterStatistics::rowChangedInPlaceTwiceIsReadTwice()
{
    const ModelPtr shared = model();
    deliver(QStringLiteral("ac/n=green,white:1 bc/n=grey,white:2"));
    QStringList heardFirst; // a listener connected before any statistics
    connect(shared.data(), &QAbstractItemModel::dataChanged, this, [&heardFirst]() { heardFirst << "changed"; });
    FilterStatistics early(&m_log, QStringLiteral("early"), SourceAndFilter(&m_log), false);
    early.setModel(shared);
    {
        // One that joins and leaves again before the others join.
        FilterStatistics passing(&m_log, QStringLiteral("passing"), SourceAndFilter(&m_log), false);
        passing.setModel(shared);
        early.setModel(ModelPtr());
        passing.setModel(ModelPtr());
    }
    early.setModel(shared);
    FilterStatistics late(&m_log, QStringLiteral("late"), SourceAndFilter(&m_log), false);
    late.setModel(shared);

    const AlarmIdent ident = shared->getAlarmAtRow(0)->getIdent();
    QStringList seen;
    for (const auto& colourAndPriority :
        { qMakePair(QStringLiteral("red"), 5), qMakePair(QStringLiteral("blue"), 9) }) {
        PropertiesSet values(&m_log, Constants::Online);
        values.setProperty(PropertyId::AlertColor, colourAndPriority.first, Qt::DisplayRole, false);
        values.setProperty(PropertyId::Priority, colourAndPriority.second, Qt::DisplayRole, false);
        applyExtendedProperties(*shared, ident, values);
        seen << early.getAlarmBackColor(FilterStatistics::Total) + QLatin1Char('/')
                + late.getAlarmBackColor(FilterStatistics::Total);
    }
    QCOMPARE(seen, QStringList({ "red/red", "blue/blue" }));
    QCOMPARE(heardFirst.size(), 2);
}

// A receiver connected to the model before any statistics opens one in its slot while the model announces alarms it
// changed in place, right after another statistics counted them: the new one counts the alarms as they are now.
void tst_FilterStatistics::openedInAnEarlyReceiverDuringAChangeCountsTheChange_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected"); // part of the new statistics' numbers

    QTest::newRow("worst colour") << QString(PropertyId::AlertColor) << QVariant(QStringLiteral("red99"))
                                  << "0 2 red99/";
    QTest::newRow("priority") << QString(PropertyId::Priority) << QVariant(99) << "0 2 green10/";
    QTest::newRow("comment count") << QString(PropertyId::CommentsCount) << QVariant(1) << "4 1 ";
}

void tst_FilterStatistics::openedInAnEarlyReceiverDuringAChangeCountsTheChange()
{
    QFETCH(QString, property);
    QFETCH(QVariant, value);
    QFETCH(QString, expected);

    const ModelPtr shared = model();
    deliver(QStringLiteral("ac/n=yellow60,white:60 bc/n=green10,white:10"));
    std::unique_ptr<FilterStatistics> opened;
    connect(shared.data(), &QAbstractItemModel::dataChanged, this, [&]() {
        if (!opened) {
            opened.reset(new FilterStatistics(&m_log, QStringLiteral("opened"), SourceAndFilter(&m_log), false));
            opened->setModel(shared);
        }
    });
    FilterStatistics before(&m_log, QStringLiteral("before"), SourceAndFilter(&m_log), false);
    before.setModel(shared);

    QVERIFY2(numbersText(before).contains(QStringLiteral("0 2 yellow60/")), qPrintable(numbersText(before)));
    AlarmIdent ident;
    for (int row = 0; row < shared->rowCount(); ++row) {
        const QSharedPointer<AlarmInstance> alarm = shared->getAlarmAtRow(row);
        if (alarm->getProperty(PropertyId::Priority, Qt::DisplayRole, false).toInt() == 10) {
            ident = alarm->getIdent();
        }
    }
    QVERIFY(ident.isValid());
    PropertiesSet values(&m_log, Constants::Online);
    values.setProperty(property, value, Qt::DisplayRole, false);
    if (property == PropertyId::AlertColor) {
        values.setProperty(PropertyId::Priority, 99, Qt::DisplayRole, false);
    }
    applyExtendedProperties(*shared, ident, values);
    QVERIFY(opened);
    const QString numbers = numbersText(*opened);
    QVERIFY2(numbers.contains(expected), qPrintable(numbers));
    QCOMPARE(numbers, numbersText(before));
    QCoreApplication::processEvents(); // nothing kept from the openings before
    FilterStatistics alone(&m_log, QStringLiteral("alone"), SourceAndFilter(&m_log), false);
    alone.setModel(shared);
    QCOMPARE(numbers, numbersText(alone));
}

// A recount counts the summaries of all rows at once unless the records trace every step, when it hands them to the
// records one by one: both answer as the plain recount, down to which of equally ranked alarms is the worst and which
// of equal times is kept, whether the statistics open together (one set of summaries) or each in a pass of its own.
void tst_FilterStatistics::recountAnswersAsCountingOneByOne_data()
{
    QTest::addColumn<int>("priorities");
    QTest::addColumn<QString>("filterJson");
    QTest::addColumn<bool>("together");

    const QString everything = QString(pumpFilter).replace(QStringLiteral("pump*"), QStringLiteral("?*"));
    QTest::newRow("one rank, pumps, together") << 1 << QString(pumpFilter) << true;
    QTest::newRow("one rank, all, alone") << 1 << everything << false;
    QTest::newRow("three ranks, pumps, alone") << 3 << QString(pumpFilter) << false;
    QTest::newRow("three ranks, all, together") << 3 << everything << true;
}

void tst_FilterStatistics::recountAnswersAsCountingOneByOne()
{
    QFETCH(int, priorities);
    QFETCH(QString, filterJson);
    QFETCH(bool, together);
    const ModelPtr shared = model();
    QRandomGenerator random(77);
    deliver(randomAlarms(random, 150, 20, priorities, false));
    QVERIFY(shared->rowCount() > 60);

    const auto open = [&](MsgLoggerEnums::LogSeverity threshold) {
        if (!together) {
            QCoreApplication::processEvents(); // nothing kept from the statistics opened before
        }
        m_log.setLogUserLogThreshold(threshold);
        std::unique_ptr<FilterStatistics> stats(
            new FilterStatistics(&m_log, QStringLiteral("cell"), filter(filterJson), false));
        stats->setModel(shared);
        m_log.setLogUserLogThreshold(MsgLoggerEnums::Warning);
        return stats;
    };
    const auto traced = open(MsgLoggerEnums::Debug);
    const auto quiet = open(MsgLoggerEnums::Warning);
    const auto countOnly = [&]() {
        std::unique_ptr<FilterStatistics> stats(
            new FilterStatistics(&m_log, QStringLiteral("count"), filter(filterJson), true));
        stats->setModel(shared);
        return stats;
    }();
    const FullSearchStatistics reference(shared, filter(filterJson));
    QVERIFY(logged(QStringLiteral("new matching alarm")));
    QCOMPARE(numbersText(*traced), reference.text());
    QCOMPARE(numbersText(*quiet), reference.text());
    QVERIFY(quiet->getAlarmCount(FilterStatistics::Total) > 30);
    for (const Type type : { FilterStatistics::Total, FilterStatistics::NotAck, FilterStatistics::New }) {
        QCOMPARE(countOnly->getAlarmCount(type), quiet->getAlarmCount(type));
        QVERIFY(countOnly->getAlarmBackColor(type).isEmpty());
        QVERIFY(!countOnly->getLastTime(type).isValid());
    }
}

// Batches that take the count of counted alarms past several sizes at which the tables grow, removing and changing
// alarms counted before while a table moves its entries: after each batch every number equals a recount. The
// statistics join the model before the first batch, or after it, when their tables are sized by their recount.
void tst_FilterStatistics::countsHoldWhileTheTablesGrow_data()
{
    QTest::addColumn<int>("joinAfterRound");

    QTest::newRow("joined empty") << -1;
    QTest::newRow("sized by a recount") << 0;
    QTest::newRow("sized by a larger recount") << 2;
}

void tst_FilterStatistics::countsHoldWhileTheTablesGrow()
{
    QFETCH(int, joinAfterRound);
    m_log.setLogUserLogThreshold(MsgLoggerEnums::Warning);
    const ModelPtr shared = model();
    FilterStatistics stats(&m_log, QStringLiteral("pumps"), filter(pumpFilter), false);
    FilterStatistics all(&m_log, QStringLiteral("all"), SourceAndFilter(&m_log), true);
    if (joinAfterRound < 0) {
        stats.setModel(shared);
        all.setModel(shared);
    }
    const int perRound = 40;
    for (int round = 0; round < 7; ++round) {
        QStringList tokens;
        for (int i = 0; i < perRound; ++i) {
            const int number = round * perRound + i;
            tokens << QStringLiteral("a%1c/n%2=p%3,f%1:%3").arg(number).arg(number % 7 == 0 ? "v" : "").arg(number % 5);
        }
        for (int i = 0; round >= 1 && i < 8; ++i) {
            tokens << QStringLiteral("a%1c/o").arg((round - 1) * perRound + i); // removed
        }
        for (int i = 10; round >= 2 && i < 18; ++i) {
            const int number = (round - 2) * perRound + i;
            tokens << QStringLiteral("a%1c/nk=q%2,f%1:%2").arg(number).arg(number % 3); // acknowledged, another rank
        }
        deliver(tokens.join(QLatin1Char(' ')));
        if (round == joinAfterRound) {
            stats.setModel(shared);
            all.setModel(shared);
        } else if (round < joinAfterRound) {
            continue;
        }
        FilterStatistics recount(&m_log, QStringLiteral("recount"), filter(pumpFilter), false);
        recount.setModel(shared);
        FilterStatistics allRecount(&m_log, QStringLiteral("recount"), SourceAndFilter(&m_log), true);
        allRecount.setModel(shared);
        const QString context = QStringLiteral("round %1").arg(round);
        QVERIFY2(rankText(stats) == rankText(recount),
            qPrintable(context + ":\n" + rankText(stats) + "\n" + rankText(recount)));
        QVERIFY2(countsText(all) == countsText(allRecount), qPrintable(context));
        QCOMPARE(all.getAlarmCount(FilterStatistics::Total), shared->rowCount());
    }
    QVERIFY(shared->rowCount() > 205); // past the growth at 205 of 256 slots
}

QTEST_MAIN(tst_FilterStatistics)
#include "tst_FilterStatistics.moc"
