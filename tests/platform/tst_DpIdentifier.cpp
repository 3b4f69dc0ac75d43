/*
 * Checks how a DpIdentifier converts to text and back, how identifiers compare, and how the lookup
 * calls of Manager and DpIdentification answer over an installed test project. It also covers
 * lookups during an injected fault and from pool threads while the project changes. The project is
 * installed once and shared by the tests, which rely on its fixed system, data point and element
 * numbers. Because of that, a test that alters the project affects those that run after it.
 */
#include "SimTestProject.h"

#include <DpIdentList.h>
#include <DpIdentification.h>
#include <LangText.h>
#include <Manager.h>
#include <SimRuntime.h>

#include <QMap>
#include <QThreadPool>
#include <QtTest>
#include <atomic>

namespace {

// Joins the return value and the text, so one comparison covers both: "1 System1:pump1" for
// success and "0 ", with the blank, for a failure that leaves the text empty.
QString textOf(const DpIdentifier& id)
{
    CharString text;
    const int result = id.convertToString(text);
    return QStringLiteral("%1 %2").arg(result).arg(text.toQString());
}

} // namespace

// Identifier text forms, name resolution, order, and the identification calls over the test project.
class tst_DpIdentifier : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void textForms_data();
    void textForms();
    void resolvedNames_data();
    void resolvedNames();
    void orderIgnoresTheTypeNumber();
    void identificationCalls();
    void metadataReads();
    void lookUpsFailOnInjectedFaults_data();
    void lookUpsFailOnInjectedFaults();
    void lookUpsOnPoolThreads();
};

void tst_DpIdentifier::initTestCase()
{
    SimRuntime::instance().reset();
    QString error;
    // identificationCalls() and metadataReads() expect exactly these texts. "pump1." with its
    // trailing dot is the root element, so that alias is read back through DpIdentifier(1, 1, 1).
    QVERIFY2(SimTestProject::builder()
                 .setComment(QStringLiteral("pump1.state"), QStringLiteral("State of pump 1"))
                 .setAlias(QStringLiteral("pump1."), QStringLiteral("P-101"))
                 .setAlias(QStringLiteral("pump1.speed"), QStringLiteral("P-101 speed"))
                 .setFormat(QStringLiteral("pump1.speed"), QStringLiteral("%6.2f"))
                 .setUnit(QStringLiteral("pump1.speed"), QStringLiteral("rpm"))
                 .install(&error),
        qPrintable(error));
}

void tst_DpIdentifier::cleanupTestCase()
{
    SimRuntime::instance().reset();
}

void tst_DpIdentifier::textForms_data()
{
    // The constructor takes system, data point, element, config, detail, attribute and type
    // number, and parts left out are 0. The expected text starts with the return value, as
    // textOf() writes it.
    QTest::addColumn<DpIdentifier>("id");
    QTest::addColumn<QString>("text");

    // System1 pump1 is dp 1, pump2 dp 2; Pump elements: 1 root, 2 state, 3 speed, 4 info, 5 info.text.
    QTest::newRow("element 0: no dot") << DpIdentifier(1, 1) << "1 System1:pump1";
    QTest::newRow("root element") << DpIdentifier(1, 1, 1) << "1 System1:pump1.";
    QTest::newRow("element") << DpIdentifier(1, 2, 5) << "1 System1:pump2.info.text";
    QTest::newRow("own system 0 without prefix") << DpIdentifier(0, 2) << "1 pump2";
    QTest::newRow("remote system") << DpIdentifier(2, 1, 2) << "1 System2:pump1.state";
    // Once a config is present, both dots after it are written even if nothing follows. Detail 0
    // prints as nothing, giving "_alert_hdl..", and detail 2 gives "_alert_hdl.2.".
    QTest::newRow("alert config") << DpIdentifier(1, 1, 2, 23) << "1 System1:pump1.state:_alert_hdl..";
    QTest::newRow("alert config, detail 2") << DpIdentifier(1, 1, 2, 23, 2) << "1 System1:pump1.state:_alert_hdl.2.";
    QTest::newRow("online value") << DpIdentifier(1, 1, 2, 29, 0, 131173) << "1 System1:pump1.state:_online.._value";
    QTest::newRow("type number does not matter") << DpIdentifier(1, 1, 2, 0, 0, 0, 99) << "1 System1:pump1.state";
    // One part that cannot be resolved fails the whole conversion. An unknown element, for
    // example, does not fall back to "System1:pump1".
    QTest::newRow("unknown data point") << DpIdentifier(1, 77) << "0 ";
    QTest::newRow("unknown element") << DpIdentifier(1, 1, 40) << "0 ";
    QTest::newRow("unknown system") << DpIdentifier(9, 1) << "0 ";
    QTest::newRow("unknown config") << DpIdentifier(1, 1, 2, 5) << "0 ";
    QTest::newRow("null") << DpIdentifier() << "0 ";
}

void tst_DpIdentifier::textForms()
{
    QFETCH(DpIdentifier, id);
    QFETCH(QString, text);
    QCOMPARE(textOf(id), text);
}

void tst_DpIdentifier::resolvedNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text"); // of the resolved identifier; empty: does not resolve

    // A name without a prefix is resolved in System1, and converting the identifier back adds the
    // prefix. That is why the two columns differ for short names and agree for full ones.
    QTest::newRow("data point") << "pump1"
                                << "System1:pump1";
    QTest::newRow("root") << "pump1."
                          << "System1:pump1.";
    QTest::newRow("nested element") << "pump2.info.text"
                                    << "System1:pump2.info.text";
    QTest::newRow("with system") << "System2:pump1.state"
                                 << "System2:pump1.state";
    QTest::newRow("online value") << "pump1.state:_online.._value"
                                  << "System1:pump1.state:_online.._value";
    QTest::newRow("system and online value") << "System1:_DistManager.State.SystemNums:_online.._value"
                                             << "System1:_DistManager.State.SystemNums:_online.._value";
    QTest::newRow("alert detail") << "pump1.state:_alert_hdl.2."
                                  << "System1:pump1.state:_alert_hdl.2.";
    QTest::newRow("unknown system") << "System9:pump1.state"
                                    << "";
    QTest::newRow("unknown element") << "pump1.nothing"
                                     << "";
    QTest::newRow("unknown data point") << "pump3.state"
                                        << "";
    QTest::newRow("unknown config") << "pump1.state:_nothing.._value"
                                    << "";
    QTest::newRow("unknown attribute") << "pump1.state:_online.._nothing"
                                       << "";
    QTest::newRow("data point of another system") << "pump9.state"
                                                  << "";
    QTest::newRow("empty") << ""
                           << "";
}

void tst_DpIdentifier::resolvedNames()
{
    QFETCH(QString, name);
    QFETCH(QString, text);

    // Starts from a recognisable value instead of a null identifier, so the failing rows can show
    // that getId() leaves its output untouched.
    DpIdentifier id(5, 5, 5);
    const int result = Manager::getId(name.toLatin1().constData(), id);
    QCOMPARE(result != 0, !text.isEmpty());
    if (text.isEmpty()) {
        QCOMPARE(id, DpIdentifier(5, 5, 5));
        return;
    }
    QCOMPARE(textOf(id), QStringLiteral("1 ") + text);
    // The comparison of identifiers ignores the type number, so the test has to ask separately
    // whether getId() filled it in.
    QVERIFY(id.getDpType() != 0);
}

void tst_DpIdentifier::orderIgnoresTheTypeNumber()
{
    const DpIdentifier plain(1, 1, 2, 23, 1);
    // Differs from plain in the type number alone. Equality and < in both directions must agree
    // that the two are the same, or an ordered container would hold them as two keys.
    DpIdentifier typed = plain;
    typed.setDpType(4);
    QCOMPARE(typed, plain);
    QVERIFY(!(typed < plain) && !(plain < typed));

    // Each part decides when the parts before it are equal.
    const QList<DpIdentifier> ascending = { DpIdentifier(), DpIdentifier(0, 5), DpIdentifier(1, 0, 9),
        DpIdentifier(1, 1, 1), DpIdentifier(1, 1, 2), DpIdentifier(1, 1, 2, 23), DpIdentifier(1, 1, 2, 23, 1),
        DpIdentifier(1, 1, 2, 23, 1, 7), DpIdentifier(1, 2), DpIdentifier(2, 0) };
    // Neighbours are compared both ways, since < must hold in one direction and fail in the other.
    // DpIdentifier(0, 5) comes before DpIdentifier(1, 0, 9), for instance, because the system
    // decides first. The message gives the index of the failing pair.
    for (int i = 0; i + 1 < ascending.size(); ++i) {
        QVERIFY2(ascending.at(i) < ascending.at(i + 1), qPrintable(QString::number(i)));
        QVERIFY(!(ascending.at(i + 1) < ascending.at(i)));
    }

    // QMap tells keys apart by < alone, so the second insert finds the first entry and replaces
    // its value: one entry, holding 2.
    QMap<DpIdentifier, int> map;
    map.insert(plain, 1);
    map.insert(typed, 2);
    QCOMPARE(map.size(), 1);
    QCOMPARE(map.value(plain), 2);

    QVERIFY(DpIdentifier().isNull());
    // Unlike the comparisons, isNull() does take the type number into account, and invalidateAll()
    // has to clear it too.
    DpIdentifier onlyType;
    onlyType.setDpType(3);
    QVERIFY(!onlyType.isNull());
    onlyType.invalidateAll();
    QVERIFY(onlyType.isNull());
}

void tst_DpIdentifier::identificationCalls()
{
    const DpIdentification* identification = Manager::dpIdentificationPtr();
    QVERIFY(identification);
    QCOMPARE(identification->getDefaultSystem(), SystemNumType(1));

    CharString text;
    QCOMPARE(identification->getSystemName(2, text), DpIdentOK);
    QCOMPARE(text, CharString("System2"));
    QCOMPARE(identification->getSystemName(DpIdentification::defaultSystem, text), DpIdentOK);
    QCOMPARE(text, CharString("System1"));
    // A failed lookup must also empty the text, or "System1" from the call before would remain and
    // look like a result.
    QVERIFY(identification->getSystemName(8, text) != DpIdentOK);
    QVERIFY(text.isEmpty());

    // Data point numbers count per system: number 2 is pump2 in System1 and unknown in System2.
    QCOMPARE(identification->getDpName(2, text, 1), DpIdentOK);
    QCOMPARE(text, CharString("pump2"));
    QVERIFY(identification->getDpName(2, text, 2) != DpIdentOK);

    QCOMPARE(identification->getDpAlias(DpIdentifier(1, 1, 1), text), DpIdentOK);
    QCOMPARE(text, CharString("P-101"));
    // The alias belongs to the element, so the config and attribute in the identifier do not
    // disturb the lookup. An element without an alias, as in the next call, is still a success and
    // gives an empty text.
    QCOMPARE(identification->getDpAlias(DpIdentifier(1, 1, 3, 29, 0, 131173), text), DpIdentOK);
    QCOMPARE(text, CharString("P-101 speed"));
    QCOMPARE(identification->getDpAlias(DpIdentifier(1, 2, 2), text), DpIdentOK);
    QVERIFY(text.isEmpty());

    DpIdentifier id(1, 1, 2);
    QCOMPARE(identification->fillInTypeId(id), DpIdentOK);
    QVERIFY(id.getDpType() != 0);
    QCOMPARE(identification->getTypeName(id.getDpType(), text, DpIdentification::defaultSystem, 0), DpIdentOK);
    QCOMPARE(text, CharString("Pump"));

    DpTypeId type = 0;
    // The return conventions differ: this call gives true for success, while the DpIdentification
    // calls give DpIdentOK, which must be compared explicitly.
    QVERIFY(Manager::getTypeId("Pump", type, identification->getDefaultSystem()));
    QCOMPARE(type, id.getDpType());
    // The failed lookup must leave type unchanged, because the getElementId() and getIdSet() calls
    // below still use it as the number of Pump.
    QVERIFY(!Manager::getTypeId("Nothing", type, 1));
    DpElementId element = 0;
    QCOMPARE(identification->getElementId(type, "info.text", element, 1), DpIdentOK);
    QCOMPARE(element, DpElementId(5));
    QCOMPARE(identification->getElementId(type, ".state", element, 1), DpIdentOK);
    QCOMPARE(element, DpElementId(2));
    QVERIFY(identification->getElementId(type, "nothing", element, 1) != DpIdentOK);

    SystemNumType* numbers = nullptr;
    CharString* names = nullptr;
    int count = 0;
    // The call allocates both arrays and the caller frees them with delete[]. count is the length
    // of each, so index 2 is the last entry.
    QCOMPARE(identification->getAllSystems(numbers, names, count), DpIdentOK);
    QCOMPARE(count, 3);
    QCOMPARE(numbers[2], SystemNumType(3));
    QCOMPARE(names[2], CharString("System3"));
    delete[] numbers;
    delete[] names;

    SystemNumType system = 0;
    QCOMPARE(Manager::getSystemId("System2", system), 1);
    QCOMPARE(system, SystemNumType(2));
    QCOMPARE(Manager::getSystemName(text), 1);
    QCOMPARE(text, CharString("System1"));

    DpIdentifier* ids = nullptr;
    long found = 0;
    QVERIFY(Manager::getIdSet("pump?", ids, found, type));
    QCOMPARE(found, 2L);
    QCOMPARE(textOf(ids[1]), QStringLiteral("1 System1:pump2"));
    delete[] ids;
    // No match counts as success, with 0 found and a null pointer. ids still holds the address
    // freed above, so the null check shows that the call overwrites it.
    QVERIFY(Manager::getIdSet("none*", ids, found, 0));
    QCOMPARE(found, 0L);
    QVERIFY(!ids);

    DpIdentifier root;
    QVERIFY(Manager::getRoot(DpIdentifier(1, 2, 5, 23, 1), root));
    QCOMPARE(textOf(root), QStringLiteral("1 System1:pump2."));

    // The UI thread may look names up while it changes the project.
    SimRuntime::instance().modifyProject([](SimProject&) {
        // These lookups run inside the change callback on the same thread, so a lock that this
        // thread could not enter again would hang here.
        QCOMPARE(textOf(DpIdentifier(1, 2)), QStringLiteral("1 System1:pump2"));
        CharString name;
        QCOMPARE(Manager::dpIdentificationPtr()->getDpName(2, name, 1), DpIdentOK);
    });
}

void tst_DpIdentifier::metadataReads()
{
    LangText text;
    // The comment is stored for the element, and the config and detail in the identifier are
    // disregarded. An element without a comment gives 0 and an empty text, whereas an unknown
    // element gives a non-zero result.
    QCOMPARE(Manager::dpGetComment(DpIdentifier(1, 1, 2, 23, 1), text, -2), 0);
    QCOMPARE(text.getText(), CharString("State of pump 1"));
    QCOMPARE(Manager::dpGetComment(DpIdentifier(1, 2, 2), text, -2), 0);
    QVERIFY(text.getText().isEmpty());
    QVERIFY(Manager::dpGetComment(DpIdentifier(1, 2, 40), text, -2) != 0);

    QCOMPARE(Manager::dpGetFormat(DpIdentifier(1, 1, 3, 29, 0, 131173), text), 0);
    QCOMPARE(text.getText(), CharString("%6.2f"));
    QCOMPARE(Manager::dpGetUnit(DpIdentifier(1, 1, 3), text), 0);
    QCOMPARE(text.getText(), CharString("rpm"));
    QCOMPARE(Manager::dpGetUnit(DpIdentifier(1, 1, 2), text), 0);
    QVERIFY(text.getText().isEmpty());
    QVERIFY(Manager::dpGetFormat(DpIdentifier(1, 99, 2), text) != 0);
}

void tst_DpIdentifier::lookUpsFailOnInjectedFaults_data()
{
    QTest::addColumn<int>("call");
    QTest::newRow("comment") << int(SimCall::DpGetComment);
    QTest::newRow("format") << int(SimCall::DpGetFormat);
    QTest::newRow("unit") << int(SimCall::DpGetUnit);
    QTest::newRow("getId") << int(SimCall::GetId);
    QTest::newRow("getTypeId") << int(SimCall::GetTypeId);
    QTest::newRow("getIdSet") << int(SimCall::GetIdSet);
    QTest::newRow("getElementId") << int(SimCall::GetElementId);
    QTest::newRow("getSystemName") << int(SimCall::GetSystemName);
    QTest::newRow("convertToString") << int(SimCall::ConvertToString);
}

void tst_DpIdentifier::lookUpsFailOnInjectedFaults()
{
    QFETCH(int, call);
    const SimCall kind = SimCall(call);
    // Each call kind fails once and then works again.
    auto attempt = [kind]() -> bool {
        LangText text;
        CharString name;
        DpIdentifier id;
        DpTypeId type = 0;
        DpElementId element = 0;
        DpIdentifier* ids = nullptr;
        long count = 0;
        bool ok = false;
        // Each case turns its call's own convention into true for success: 0 for the metadata
        // reads, non-zero for getId(), 1 for convertToString().
        switch (kind) {
        case SimCall::DpGetComment:
            return Manager::dpGetComment(DpIdentifier(1, 1, 2), text, -2) == 0;
        case SimCall::DpGetFormat:
            return Manager::dpGetFormat(DpIdentifier(1, 1, 3), text) == 0;
        case SimCall::DpGetUnit:
            return Manager::dpGetUnit(DpIdentifier(1, 1, 3), text) == 0;
        case SimCall::GetId:
            return Manager::getId("pump1.state", id) != 0;
        case SimCall::GetTypeId:
            return Manager::getTypeId("Pump", type, 1);
        case SimCall::GetIdSet:
            ok = Manager::getIdSet("*", ids, count, 0);
            // ids starts as null, so delete[] does nothing if the call has not set it.
            delete[] ids;
            return ok;
        case SimCall::GetElementId:
            return Manager::dpIdentificationPtr()->getElementId(1, "state", element, 1) == DpIdentOK;
        case SimCall::GetSystemName:
            // Covers both ways to read a system name. If the first fails, && skips the second, so
            // one attempt does not ask again after the refusal.
            return Manager::getSystemName(2, name) == 1 && Manager::dpIdentificationPtr()->getSystemName(2, name) == 0;
        case SimCall::ConvertToString:
            return DpIdentifier(1, 1, 2).convertToString(name) == 1;
        // A kind without a case here yields false, so a data row added without one fails at the
        // first attempt.
        default:
            return false;
        }
    };
    // Success before the fault shows that the call works in this project, which leaves the
    // injected fault as the cause of the failure. The second attempt uses up the single refusal,
    // so none is left for the next row.
    QVERIFY(attempt());
    SimRuntime::instance().faults().refuse(kind, QString(), 1);
    QVERIFY(!attempt());
    QVERIFY(attempt());
}

void tst_DpIdentifier::lookUpsOnPoolThreads()
{
    // Pool threads read names while the UI thread changes the project.
    std::atomic<int> failures { 0 };
    // The tasks hold references to both atomics. They are declared before the pool, and
    // waitForDone() runs before the function ends, so they outlive the tasks.
    std::atomic<bool> stop { false };
    QThreadPool pool;
    pool.setMaxThreadCount(3);
    for (int t = 0; t < 3; ++t) {
        pool.start([&failures, &stop]() {
            while (!stop) {
                CharString text;
                // The changes below touch an alias and append systems, neither of which affects
                // this name. A different text or result would therefore come from reading in the
                // middle of a change.
                if (DpIdentifier(2, 1, 2).convertToString(text) != 1 || text != CharString("System2:pump1.state"))
                    ++failures;
                CharString name;
                if (Manager::dpIdentificationPtr()->getDpName(1, name, 2) != DpIdentOK)
                    ++failures;
            }
        });
    }
    // These changes stay in the project: the alias is replaced 200 times and 200 systems are
    // added. identificationCalls() expects exactly three systems, so it has to run earlier, which
    // it does because Qt Test runs slots in the order of their declaration.
    for (int i = 0; i < 200; ++i) {
        SimRuntime::instance().modifyProject([i](SimProject& project) {
            project.dps.first().elements[2].alias = QString::number(i);
            project.systems.append(SimSystem { 100 + i, QStringLiteral("Extra%1").arg(i), false, false });
        });
    }
    // Must come before waitForDone(), as the tasks loop until they see it. The failures are
    // compared afterwards on the test's own thread.
    stop = true;
    pool.waitForDone();
    QCOMPARE(failures.load(), 0);
}

QTEST_GUILESS_MAIN(tst_DpIdentifier)
#include "tst_DpIdentifier.moc"
