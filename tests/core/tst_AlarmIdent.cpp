/*
 * Checks the identity of an alarm as a map key and as a source of texts. An identity is either
 * built from a data point identifier or named by element and type texts, and the two kinds sort,
 * split their names and print differently. A simulated project is installed once and shared by all
 * tests, so the data functions can look up identifiers as well. Each data function supplies the
 * rows for the test function of the same name without the suffix. Fault injection changes the
 * shared runtime, so the test that uses it clears the faults at its end.
 */
#include "AlarmIdent.h"
#include "AlarmMap.h"

#include <ExtTimeVar.h>
#include <Manager.h>
#include <SimFaults.h>
#include <SimProjectBuilder.h>
#include <SimRuntime.h>

#include <QtTest>

namespace {

// A whole second, so adding one millisecond gives the smallest step the ordering rows can tell
// apart.
const QDateTime t0 = QDateTime::fromMSecsSinceEpoch(1700000000000);

// The identifier of an alert of the element, as alert answers carry it: no type number yet.
DpIdentifier alertId(const char* element, int detail = 0)
{
    DpIdentifier id;
    // A failed look-up only warns and the function carries on, so the caller still gets an
    // identifier with config, detail and type set; the warning in the test output names the
    // element.
    if (!Manager::getId(element, id)) {
        qWarning("unknown element %s", element);
    }
    id.setConfig(DpIdentifier::ConfigAlertHdl);
    id.setDetail(DpDetailNrType(detail));
    // Removes a type number the look-up may have put in, so the type name tests start from an
    // identity that still has to fill it in.
    id.setDpType(0);
    return id;
}

// Builds an identity known by its element name instead of an identifier. The type name Gone does
// not exist in the project, so reading it back proves that it came from the identity itself.
AlarmIdent named(const QString& element, const QDateTime& time, int count, int detail)
{
    // This constructor takes time, count and detail. The one for identifiers takes identifier,
    // time and count, and the detail is then part of the identifier.
    AlarmIdent ident(time, count, detail);
    ident.setNames(element, QStringLiteral("Gone"));
    return ident;
}

} // namespace

class tst_AlarmIdent : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void ordering_data();
    void ordering();
    void keysOfAlarmMap();
    void typeFillInKeepsKeysInPlace();
    void typeLookUpFailures();
    void getters_data();
    void getters();
    void platformTexts();
    void validity_data();
    void validity();
    void createFromAlertTime();
    void timeText_data();
    void timeText();
};

// Qt Test runs this before the data functions, which is what lets them resolve element names. If
// the check fails, the test functions are not run at all.
void tst_AlarmIdent::initTestCase()
{
    QString error;
    // Two data points of one type are enough to compare identifiers. The alias for "pump1."
    // belongs to the data point itself, the one for "pump1.state" to its element; platformTexts()
    // reads both.
    const bool installed = SimProjectBuilder()
                               .addSystem(1, QStringLiteral("Sys1"), true)
                               .addType(QStringLiteral("Pump"), { { QStringLiteral("state"), INTEGER_VAR } })
                               .addDp(QStringLiteral("pump1"), QStringLiteral("Pump"))
                               .addDp(QStringLiteral("pump2"), QStringLiteral("Pump"))
                               .setAlias(QStringLiteral("pump1."), QStringLiteral("P1"))
                               .setAlias(QStringLiteral("pump1.state"), QStringLiteral("P1 state"))
                               .setComment(QStringLiteral("pump1.state"), QStringLiteral("Pump state"))
                               .install(&error);
    QVERIFY2(installed, qPrintable(error));
}

// The runtime is a single shared instance, so the installed project is removed here and not by any
// destructor of this class.
void tst_AlarmIdent::cleanupTestCase()
{
    SimRuntime::instance().reset();
}

// Each row is written in one direction only; ordering() checks the swapped pair as well.
void tst_AlarmIdent::ordering_data()
{
    QTest::addColumn<AlarmIdent>("a");
    QTest::addColumn<AlarmIdent>("b");
    QTest::addColumn<int>("order"); // -1: a before b, 0: equal, 1: a after b

    const DpIdentifier p1 = alertId("Sys1:pump1.state");
    const DpIdentifier p2 = alertId("Sys1:pump2.state");
    // Same element as p1 but with a type number; 7 only has to differ from the 0 that alertId()
    // sets.
    DpIdentifier p1Typed = p1;
    p1Typed.setDpType(7);
    const QDateTime t1 = t0.addMSecs(1);

    // Identifier and count both point the other way here, so the row fails if either were compared
    // before the time.
    QTest::newRow("earlier time first, whatever the element") << AlarmIdent(p2, t0, 5) << AlarmIdent(p1, t1, 0) << -1;
    // Relies on pump1 having the lower identifier; the higher count of the first identity must not
    // matter.
    QTest::newRow("same time: identifier decides") << AlarmIdent(p1, t0, 5) << AlarmIdent(p2, t0, 0) << -1;
    QTest::newRow("same time and identifier: count decides") << AlarmIdent(p1, t0, 1) << AlarmIdent(p1, t0, 2) << -1;
    QTest::newRow("type number takes no part") << AlarmIdent(p1Typed, t0, 1) << AlarmIdent(p1, t0, 1) << 0;
    // Starts with a detail of 5 and then receives an identifier whose detail is 0. The 5 must lose
    // its meaning, so the identity equals one built from the identifier directly.
    AlarmIdent withDetail(t0, 1, 5);
    withDetail.setDpIdentifier(p1);
    QTest::newRow("detail of an identifier identity takes no part") << withDetail << AlarmIdent(p1, t0, 1) << 0;
    // Named identities form a block in front of the others: the one at t1 still sorts before an
    // identifier at t0.
    QTest::newRow("named before identifier, even when later")
        << named(QStringLiteral("Sys1:a.b"), t1, 0, 0) << AlarmIdent(p1, t0, 0) << -1;
    // Name, count and detail would all give the opposite result, so only the time can make this
    // row pass.
    QTest::newRow("named: time first") << named(QStringLiteral("Sys1:z.b"), t0, 9, 9)
                                       << named(QStringLiteral("Sys1:a.b"), t1, 0, 0) << -1;
    QTest::newRow("named: then element name")
        << named(QStringLiteral("Sys1:a.b"), t0, 9, 9) << named(QStringLiteral("Sys1:z.b"), t0, 0, 0) << -1;
    // Detail 1 against 2 decides although the counts are 9 and 0, so the detail ranks before the
    // count, contrary to their order in the constructor.
    QTest::newRow("named: then detail") << named(QStringLiteral("Sys1:a.b"), t0, 9, 1)
                                        << named(QStringLiteral("Sys1:a.b"), t0, 0, 2) << -1;
    QTest::newRow("named: then count") << named(QStringLiteral("Sys1:a.b"), t0, 1, 2)
                                       << named(QStringLiteral("Sys1:a.b"), t0, 2, 2) << -1;
    QTest::newRow("named: equal") << named(QStringLiteral("Sys1:a.b"), t0, 1, 2)
                                  << named(QStringLiteral("Sys1:a.b"), t0, 1, 2) << 0;
    // A default identity has neither names nor a time. By time alone it would come first; it sorts
    // last here because it does not belong to the named block.
    QTest::newRow("default identity after a named one")
        << named(QStringLiteral("Sys1:a.b"), t1, 0, 0) << AlarmIdent() << -1;
    QTest::newRow("without time before with time") << AlarmIdent(p1, QDateTime(), 3) << AlarmIdent(p1, t0, 0) << -1;
}

void tst_AlarmIdent::ordering()
{
    QFETCH(AlarmIdent, a);
    QFETCH(AlarmIdent, b);
    QFETCH(int, order);

    QCOMPARE(a < b, order < 0);
    // The comma separates two macro arguments: b < a must hold exactly when order is positive.
    // With order 0 neither side may be less, which is how a sorted map recognises equal keys.
    QCOMPARE(b<a, order> 0);
    QCOMPARE(a == b, order == 0);
    QCOMPARE(b == a, order == 0);
}

void tst_AlarmIdent::keysOfAlarmMap()
{
    const DpIdentifier p1 = alertId("Sys1:pump1.state");
    const DpIdentifier p2 = alertId("Sys1:pump2.state");
    // Named keys come first, even the one a second later than p2 at t0. The rest follow by time,
    // then identifier, then count.
    const QList<AlarmIdent> expectedOrder {
        named(QStringLiteral("Sys9:gone.x"), t0, 0, 1),
        named(QStringLiteral("Sys9:gone.x"), t0, 0,
            2), // differs only in its detail: a key of its own
        named(QStringLiteral("Sys9:gone.x"), t0.addSecs(1), 0, 1),
        AlarmIdent(p2, t0, 0),
        AlarmIdent(p1, t0.addSecs(1), 0),
        AlarmIdent(p1, t0.addSecs(1), 1),
        AlarmIdent(p2, t0.addSecs(1), 0),
    };

    AlarmMap alarms;
    // Inserted from last to first, so the expected order cannot simply be the order of insertion.
    // The values are null pointers because only the keys are looked at.
    for (int i = expectedOrder.size() - 1; i >= 0; --i) {
        alarms.insert(expectedOrder.at(i), QSharedPointer<AlarmInstance>());
    }
    alarms.insert(AlarmIdent(p2, t0, 0),
        QSharedPointer<AlarmInstance>()); // same alarm again

    // Comparing the whole list also checks its length: after the repeated insert there must be
    // seven keys, not eight.
    QCOMPARE(alarms.keys(), expectedOrder);
}

// Asking a key for its type name changes the type number inside that key, although the map hands
// it out as const. Look-ups keep working only as long as the type number has no part in ordering
// or equality, and this test guards that rule.
void tst_AlarmIdent::typeFillInKeepsKeysInPlace()
{
    // Three identities at one time: the middle one gets its type number while it keys the map.
    AlarmMap alarms;
    const QList<AlarmIdent> idents { AlarmIdent(alertId("Sys1:pump1.state"), t0, 0),
        AlarmIdent(alertId("Sys1:pump1.state"), t0, 1), AlarmIdent(alertId("Sys1:pump2.state"), t0, 0) };
    for (const AlarmIdent& ident : idents) {
        alarms.insert(ident, QSharedPointer<AlarmInstance>());
    }
    const AlarmMap::const_iterator middle = alarms.constFind(idents.at(1));
    QVERIFY(middle != alarms.constEnd());
    // Still 0: neither inserting the key nor reading its identifier triggers the fill-in.
    QCOMPARE(middle.key().getDpIdentifier().getDpType(), 0);

    // This call has the side effect under test: it fills in the type number in order to find the
    // name.
    QCOMPARE(middle.key().getDpTypeName(), QStringLiteral("Pump"));

    QVERIFY(middle.key().getDpIdentifier().getDpType() != 0);
    QVERIFY(middle.key() == idents.at(1));
    // The neighbours are searched too, since a key that had moved in the order could hide them
    // from the search as well as itself.
    for (const AlarmIdent& ident : idents) {
        QVERIFY2(alarms.contains(ident), qPrintable(ident.toString()));
    }
    QCOMPARE(alarms.keys(), idents);
    // Inserting the untyped identity again must hit the key that now has a type number, so the
    // size stays 3.
    alarms.insert(idents.at(1), QSharedPointer<AlarmInstance>());
    QCOMPARE(alarms.size(), 3);
}

void tst_AlarmIdent::typeLookUpFailures()
{
    SimFaults& faults = SimRuntime::instance().faults();

    // A fill-in that failed is not tried again.
    faults.refuse(SimCall::FillInTypeId, QString(), 1);
    // Only one call is refused, so a second attempt would succeed and return Pump. The second
    // empty answer therefore shows that the failure is remembered.
    const AlarmIdent unfilled(alertId("Sys1:pump1.state"), t0, 0);
    QCOMPARE(unfilled.getDpTypeName(), QString());
    QCOMPARE(unfilled.getDpTypeName(), QString());

    // The name look-up is asked on every call.
    faults.refuse(SimCall::GetTypeName, QString(), 1);
    // Needs a fresh identity, because the first one keeps its failed state. Here the fill-in works
    // and only the first name look-up is refused, so the second call finds Pump.
    const AlarmIdent filled(alertId("Sys1:pump1.state"), t0, 0);
    QCOMPARE(filled.getDpTypeName(), QString());
    QCOMPARE(filled.getDpTypeName(), QStringLiteral("Pump"));
    faults.clear();
}

// The getter is given as text and turned into a member pointer by getters(). An invalid expected
// value means that the role is not served or there is nothing to show; an empty string means that
// the name part could not be found.
void tst_AlarmIdent::getters_data()
{
    QTest::addColumn<AlarmIdent>("ident");
    QTest::addColumn<QString>("getter");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("expected");

    // The two numbers live in different places: detail 2 in the identifier, where it shows up as
    // ":_alert_hdl.2.", and count 4 in the identity, where getIndex() returns it.
    const AlarmIdent byId(alertId("Sys1:pump1.state", 2), t0, 4);
    const AlarmIdent byName = named(QStringLiteral("Sys9:gone.level.max"), t0, 4, 3);
    const AlarmIdent withConfig = named(QStringLiteral("Sys9:gone.level:_alert_hdl.."), t0, 0, 0);
    const AlarmIdent noSystem = named(QStringLiteral("gone.level"), t0, 0, 0);
    const AlarmIdent noTime = named(QStringLiteral("Sys9:gone.level"), QDateTime(), 0, 0);
    const int display = Qt::DisplayRole;
    const int edit = Qt::EditRole;
    const QString timeText = t0.toString(QStringLiteral("yyyy.MM.dd HH:mm:ss.zzz"));

    QTest::newRow("time, display") << byId << "getTime" << display << QVariant(timeText);
    QTest::newRow("time, edit") << byId << "getTime" << edit << QVariant(t0);
    QTest::newRow("time, tool tip") << byId << "getTime" << int(Qt::ToolTipRole) << QVariant();
    QTest::newRow("index") << byId << "getIndex" << edit << QVariant(4);
    QTest::newRow("index, background") << byId << "getIndex" << int(Qt::BackgroundRole) << QVariant();

    QTest::newRow("id: system") << byId << "getSystemName" << display << QVariant(QStringLiteral("Sys1"));
    QTest::newRow("id: data point") << byId << "getDataPointName" << edit << QVariant(QStringLiteral("pump1"));
    QTest::newRow("id: element") << byId << "getElementName" << display << QVariant(QStringLiteral(".state"));
    QTest::newRow("id: full name") << byId << "getFullName" << display << QVariant(QStringLiteral("Sys1:pump1.state"));
    QTest::newRow("id: full alarm dpe") << byId << "getFullAlarmDpeName" << display
                                        << QVariant(QStringLiteral("Sys1:pump1.state:_alert_hdl.2."));
    // For display a deleted alarm is marked "x" and others give no value at all, while the edit
    // role always answers with a bool.
    QTest::newRow("id: not deleted, display") << byId << "isDeleted" << display << QVariant();
    QTest::newRow("id: not deleted, edit") << byId << "isDeleted" << edit << QVariant(false);
    QTest::newRow("id: system, user role") << byId << "getSystemName" << int(Qt::UserRole) << QVariant();

    QTest::newRow("named: system") << byName << "getSystemName" << display << QVariant(QStringLiteral("Sys9"));
    QTest::newRow("named: data point") << byName << "getDataPointName" << display << QVariant(QStringLiteral("gone"));
    // Without a config part after a second colon no element is reported, although the name goes on
    // with ".level.max". The next row has ":_alert_hdl.." appended and yields ".level".
    QTest::newRow("named: no config part, no element") << byName << "getElementName" << display << QVariant(QString());
    QTest::newRow("named: element") << withConfig << "getElementName" << display << QVariant(QStringLiteral(".level"));
    QTest::newRow("named: full name") << byName << "getFullName" << edit
                                      << QVariant(QStringLiteral("Sys9:gone.level.max"));
    QTest::newRow("named: full alarm dpe, detail 3")
        << byName << "getFullAlarmDpeName" << display << QVariant(QStringLiteral("Sys9:gone.level.max:_alert_hdl.3."));
    // The %1 must come through unchanged. If the name were put into a pattern before the detail, a
    // later QString::arg() would replace it with 3.
    QTest::newRow("named: full alarm dpe, name holding a placeholder") << named(QStringLiteral("Sys9:a%1b.level"), t0,
        0, 3) << "getFullAlarmDpeName" << display << QVariant(QStringLiteral("Sys9:a%1b.level:_alert_hdl.3."));
    // Detail 0 is left out between the dots, giving ":_alert_hdl.." and not ":_alert_hdl.0.".
    QTest::newRow("named: full alarm dpe, detail 0")
        << noSystem << "getFullAlarmDpeName" << display << QVariant(QStringLiteral("gone.level:_alert_hdl.."));
    QTest::newRow("named: deleted, display") << byName << "isDeleted" << display << QVariant(QStringLiteral("x"));
    QTest::newRow("named: deleted, edit") << byName << "isDeleted" << edit << QVariant(true);
    QTest::newRow("named without system: system") << noSystem << "getSystemName" << display << QVariant(QString());
    QTest::newRow("named without system: data point")
        << noSystem << "getDataPointName" << display << QVariant(QStringLiteral("gone"));
    // A name alone does not make an alarm deleted; without a time the answer is the same as for an
    // existing element.
    QTest::newRow("named without time: not deleted") << noTime << "isDeleted" << display << QVariant();
    QTest::newRow("named without time: not deleted, edit") << noTime << "isDeleted" << edit << QVariant(false);
    // A colon at the very start does not end a system name, so it stays part of the data point
    // name.
    QTest::newRow("named with leading colon: data point") << named(QStringLiteral(":gone.level"), t0, 0,
        0) << "getDataPointName" << display << QVariant(QStringLiteral(":gone"));
    QTest::newRow("named without point: data point") << named(QStringLiteral("Sys9:gone"), t0, 0,
        0) << "getDataPointName" << display << QVariant(QStringLiteral("gone"));

    // A valid identifier is changed to data point number 999, which the project does not have.
    // Names then come back as empty strings, not as invalid values.
    DpIdentifier unknown = alertId("Sys1:pump1.state");
    unknown.setDp(999);
    const AlarmIdent byUnknownId(unknown, t0, 0);
    QTest::newRow("unknown data point: name empty")
        << byUnknownId << "getDataPointName" << display << QVariant(QString());
    QTest::newRow("unknown data point: full name empty")
        << byUnknownId << "getFullName" << display << QVariant(QString());
}

void tst_AlarmIdent::getters()
{
    QFETCH(AlarmIdent, ident);
    QFETCH(QString, getter);
    QFETCH(int, role);
    QFETCH(QVariant, expected);

    using Getter = QVariant (AlarmIdent::*)(Qt::ItemDataRole) const;
    // All entries share one signature, taking a role and returning a QVariant. A getter with
    // another signature cannot be added here and needs a test of its own, as in platformTexts().
    const QMap<QString, Getter> getters { { QStringLiteral("getTime"), &AlarmIdent::getTime },
        { QStringLiteral("getIndex"), &AlarmIdent::getIndex },
        { QStringLiteral("getSystemName"), &AlarmIdent::getSystemName },
        { QStringLiteral("getDataPointName"), &AlarmIdent::getDataPointName },
        { QStringLiteral("getElementName"), &AlarmIdent::getElementName },
        { QStringLiteral("getFullName"), &AlarmIdent::getFullName },
        { QStringLiteral("getFullAlarmDpeName"), &AlarmIdent::getFullAlarmDpeName },
        { QStringLiteral("isDeleted"), &AlarmIdent::isDeleted } };
    // For an unlisted name, value() below would return a null member pointer, and calling through
    // it is undefined behaviour.
    QVERIFY(getters.contains(getter));

    QCOMPARE((ident.*getters.value(getter))(Qt::ItemDataRole(role)), expected);
}

// Covers the texts that take no role. Identifier identities get them from the project; named ones
// have no alias or comment and return the type name they were given.
void tst_AlarmIdent::platformTexts()
{
    const AlarmIdent byId(alertId("Sys1:pump1.state", 1), t0, 0);
    QCOMPARE(byId.getAlias(), QStringLiteral("P1 state"));
    QCOMPARE(byId.getDpAlias(), QStringLiteral("P1"));
    QCOMPARE(byId.getComment(), QStringLiteral("Pump state"));
    QCOMPARE(byId.getDpTypeName(), QStringLiteral("Pump"));
    // The text consists of time, count in parentheses, full alarm name and a mark for the kind:
    // [ID] for an identifier, [DPE] for a name.
    QCOMPARE(byId.toString(),
        t0.toString(QStringLiteral("yyyy.MM.dd HH:mm:ss.zzz"))
            + QStringLiteral(" (0): Sys1:pump1.state:_alert_hdl.1. [ID]"));

    const AlarmIdent byName = named(QStringLiteral("Sys9:gone.level"), t0, 2, 0);
    QCOMPARE(byName.getAlias(), QString());
    QCOMPARE(byName.getComment(), QString());
    QCOMPARE(byName.getDpTypeName(), QStringLiteral("Gone"));
    QCOMPARE(byName.toString(),
        t0.toString(QStringLiteral("yyyy.MM.dd HH:mm:ss.zzz"))
            + QStringLiteral(" (2): Sys9:gone.level:_alert_hdl.. [DPE]"));
    // Only the end is compared, which leaves open how the missing time is printed.
    QVERIFY(AlarmIdent().toString().endsWith(QStringLiteral(" (0): :_alert_hdl.. [DPE]")));
    // The text has four parts, so a %4 in the name is the placeholder that a last substitution
    // would overwrite.
    QCOMPARE(named(QStringLiteral("Sys9:tank%4.level"), t0, 1, 0).toString(),
        t0.toString(QStringLiteral("yyyy.MM.dd HH:mm:ss.zzz"))
            + QStringLiteral(" (1): Sys9:tank%4.level:_alert_hdl.. [DPE]"));
}

// The rows add up to one rule: an identity is valid when it has a time and either an identifier or
// a name.
void tst_AlarmIdent::validity_data()
{
    QTest::addColumn<AlarmIdent>("ident");
    QTest::addColumn<bool>("valid");

    const DpIdentifier p1 = alertId("Sys1:pump1.state");
    AlarmIdent resetIdent(p1, t0, 3);
    resetIdent.reset();
    // Archive rows begin with time, count and detail only and become valid when the element is
    // supplied later, as resolvedRow is.
    AlarmIdent archiveRow(t0, 0, 1);
    AlarmIdent resolvedRow(t0, 0, 1);
    resolvedRow.setDpIdentifier(p1);

    QTest::newRow("default") << AlarmIdent() << false;
    QTest::newRow("identifier and time") << AlarmIdent(p1, t0, 0) << true;
    QTest::newRow("identifier without time") << AlarmIdent(p1, QDateTime(), 0) << false;
    QTest::newRow("named") << named(QStringLiteral("Sys9:gone.x"), t0, 0, 0) << true;
    QTest::newRow("archive row not yet resolved") << archiveRow << false;
    QTest::newRow("archive row resolved") << resolvedRow << true;
    QTest::newRow("reset") << resetIdent << false;
}

void tst_AlarmIdent::validity()
{
    QFETCH(AlarmIdent, ident);
    QFETCH(bool, valid);

    QCOMPARE(ident.isValid(), valid);
}

void tst_AlarmIdent::createFromAlertTime()
{
    const DpIdentifier p1 = alertId("Sys1:pump1.state", 1);
    // 12 seconds and 345678999 nanoseconds make 12345 milliseconds; the remaining 678999
    // nanoseconds are cut off, not rounded up. The count is the largest 16-bit number and must not
    // come back negative.
    const ExtTimeVar alertTime(p1, BC_CTime(12), 345678999, 65535);

    const AlarmIdent ident = AlarmIdent::create(alertTime);

    QCOMPARE(ident.getTime(Qt::EditRole).toDateTime().toMSecsSinceEpoch(), qint64(12345));
    QCOMPARE(ident.getTimeMSecs(), qint64(12345));
    QCOMPARE(ident.getTime(Qt::EditRole).toDateTime().timeSpec(), Qt::LocalTime);
    // 7000000 nanoseconds are 7 milliseconds, so the result must end in 007. The seconds times
    // 1000 no longer fit into 32 bits.
    const ExtTimeVar recent(p1, BC_CTime(1700000000), 7000000, 1);
    QCOMPARE(AlarmIdent::create(recent).getTimeMSecs(), qint64(1700000000007));
    QCOMPARE(ident.getIndex(Qt::EditRole), QVariant(65535));
    QVERIFY(ident.getDpIdentifier() == p1);
    // The identifier carries detail 1, but getDetail() reports only a detail held by the identity
    // itself, which is 0 here.
    QCOMPARE(ident.getDetail(), 0);
    QCOMPARE(ident.isDeleted(Qt::EditRole), QVariant(false));

    // This overload takes over the identifier and replaces time and count, which is how the
    // identity of a partner alarm is made from a known one.
    const AlarmIdent partner = AlarmIdent::create(ident, t0, 2);
    QVERIFY(partner.getDpIdentifier() == p1);
    QCOMPARE(partner.getTime(Qt::EditRole), QVariant(t0));
    QCOMPARE(partner.getTimeMSecs(), t0.toMSecsSinceEpoch());
    QCOMPARE(partner.getIndex(Qt::EditRole), QVariant(2));
}

// The rows are times at which a formatter for the fixed pattern can go wrong: 67 milliseconds need
// a leading zero (".067"), and some years have three or five digits or are negative.
void tst_AlarmIdent::timeText_data()
{
    QTest::addColumn<QDateTime>("time");

    const QTime clock(3, 4, 5, 67);
    QTest::newRow("local") << QDateTime(QDate(2020, 1, 2), clock, Qt::LocalTime);
    QTest::newRow("utc") << QDateTime(QDate(2020, 12, 31), QTime(23, 59, 59, 999), Qt::UTC);
    QTest::newRow("offset") << QDateTime(QDate(2021, 6, 7), clock, Qt::OffsetFromUTC, 5400);
    QTest::newRow("epoch") << QDateTime::fromMSecsSinceEpoch(0);
    QTest::newRow("three-digit year") << QDateTime(QDate(999, 5, 6), clock, Qt::UTC);
    QTest::newRow("five-digit year") << QDateTime(QDate(12345, 5, 6), clock, Qt::UTC);
    QTest::newRow("year before Christ") << QDateTime(QDate(-44, 3, 15), clock, Qt::UTC);
    QTest::newRow("invalid") << QDateTime();
}

void tst_AlarmIdent::timeText()
{
    QFETCH(QDateTime, time);

    const AlarmIdent ident(time, 1, 0);

    // The expected text is computed by Qt at run time, so the local rows pass in whatever time
    // zone the test runs. For the invalid time it is empty, and the full text then begins with "
    // (1)".
    QCOMPARE(ident.getTime(Qt::DisplayRole), QVariant(time.toString(QStringLiteral("yyyy.MM.dd HH:mm:ss.zzz"))));
    QVERIFY(ident.toString().startsWith(time.toString(QStringLiteral("yyyy.MM.dd HH:mm:ss.zzz")) + " (1)"));
    QCOMPARE(ident.getTimeMSecs(), time.toMSecsSinceEpoch());
}

// Creates a core application only, so no window system is needed. The moc file is included below
// because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(tst_AlarmIdent)
#include "tst_AlarmIdent.moc"
