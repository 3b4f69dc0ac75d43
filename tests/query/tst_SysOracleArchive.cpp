/*
 * Checks how a process-wide map from systems to archive connection keys is filled from
 * "id:name:key" texts and from the list of online systems. Most tests feed a map of their own
 * through TestArchive::parse() or a hand-built hot link group, then compare three outputs: the map
 * as text, the number of contentChanged signals and the log entries. Two tests use the shared
 * instance instead, so their order matters: one needs it unconnected, and the other connects it to
 * a simulated data point element and follows a value change. init() installs a new simulated
 * project for each test, and cleanup() resets the runtime before it deletes the monitor.
 */
#include "SimTestProject.h"
#include "SysConnectMonitor.h"
#include "SysOracleArchive.h"
#include "TestLog.h"

#include <DpHLGroup.h>
#include <DynVar.h>
#include <Manager.h>
#include <SimRuntime.h>
#include <TextVar.h>

#include <QtTest>

namespace {

// An archive map of its own for each test, already connected, its parsing opened.
class TestArchive : public SysOracleArchive
{
public:
    explicit TestArchive(const MsgLoggingProducer* log)
    {
        setLogBuffer(log->getLogBuffer());
        // Set by hand, so that connectionInfo() answers from the parsed values without a connect
        // to the simulated runtime.
        m_connected = true;
    }

    void parse(const QStringList& items)
    {
        auto* list = new DynVar(TEXT_VAR);
        for (const QString& item : items) {
            list->append(new TextVar(item.toUtf8().constData()));
        }
        // The hot link value is one dynamic text holding all records, so the outer list has
        // exactly one entry.
        parseVarList({ list });
        delete list;
    }

    using SysOracleArchive::connectionInfo;
    using SysOracleArchive::hotLinkCallBack;
};

// "key=[a,b]" per connection key, in key order.
QStringList infoText(const QMap<QString, QStringList>& info)
{
    // QMap iterates in ascending key order, so the empty key comes first and "ARCH2" precedes
    // "Arch_1" ('R' sorts before 'r'). The names within a key keep their stored order, which lets
    // a test check record order.
    QStringList result;
    for (auto entry = info.constBegin(); entry != info.constEnd(); ++entry) {
        result << QStringLiteral("%1=[%2]").arg(entry.key(), entry.value().join(QLatin1Char(',')));
    }
    return result;
}

} // namespace

// Qt Test runs the private slots in declaration order, with init() before and cleanup() after each
// test function and each data row.
class tst_SysOracleArchive : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Runs first: the process-wide map is not connected yet.
    void notConnectedBeforeInit();
    void schemaValues_data();
    void schemaValues();
    void wrongValueCount();
    void errorGroups();
    void monitorSystemsUnderEmptyKey();
    // Declared last because it calls SysOracleArchive::init() on the process-wide map, which
    // notConnectedBeforeInit() must find untouched.
    void followsTheElement();

private:
    TestLog m_log;
    SysConnectMonitor* m_monitor = nullptr; // made by a test, deleted in cleanup
};

void tst_SysOracleArchive::init()
{
    m_log.clear();
    SimRuntime::instance().reset();
    QString error;
    // The two records leave System3 without an entry, which followsTheElement() relies on. If the
    // installation fails, the test function is not run and the error text is reported.
    QVERIFY2(SimTestProject::builder()
                 .addType("_RDBArchive", { { "schema", DYNTEXT_VAR } })
                 .addDp("_RDBArchive", "_RDBArchive")
                 .setValue("_RDBArchive.schema", QStringList { "1:System1:ARCH1", "2:System2:ARCH2@LINK" })
                 .install(&error),
        qPrintable(error));
}

void tst_SysOracleArchive::cleanup()
{
    SimRuntime::instance().reset(); // closes the connections first
    // Runs after a failed check too, which a delete at the end of the test function would not.
    // Without a monitor the pointer is null and the delete does nothing; resetting it prevents a
    // second delete after the next test.
    delete m_monitor;
    m_monitor = nullptr;
}

void tst_SysOracleArchive::notConnectedBeforeInit()
{
    QVERIFY(SysOracleArchive::getConnectionInfo(&m_log).isEmpty());
    QCOMPARE(m_log.texts(MsgLoggerEnums::Warning), QStringList { "Not connected to DPE _RDBArchive.schema" });
    QVERIFY(SysOracleArchive::getSystems().isEmpty());
}

// Each string in "values" is one complete element value, parsed in turn by the same archive;
// contentChanged counts the signals over all of them, and the warnings must match in text and
// order.
void tst_SysOracleArchive::schemaValues_data()
{
    QTest::addColumn<QStringList>("values"); // one value per entry, items separated by "|"
    QTest::addColumn<QStringList>("info");
    QTest::addColumn<int>("contentChanged");
    QTest::addColumn<QStringList>("warnings");

    const QStringList none;
    QTest::newRow("two archives, one behind a link")
        << QStringList { "1:SYS1:ARCH1|2:SYS2:ARCH2@LINK" } << QStringList { "ARCH1=[SYS1]", "ARCH2@LINK=[SYS2]" } << 1
        << none;
    // The ids and the names would both sort A before B; the expected [B,A] shows that the position
    // in the list decides.
    QTest::newRow("one archive for two systems, in record order")
        << QStringList { "2:B:K|1:A:K" } << QStringList { "K=[B,A]" } << 1 << none;
    // "1:A:" still has three parts, the last one empty, so it is accepted without a warning.
    QTest::newRow("empty key") << QStringList { "1:A:" } << QStringList { "=[A]" } << 1 << none;
    // A bad record costs only itself: "3:C:K" behind the two is still taken.
    QTest::newRow("two and four parts are skipped")
        << QStringList { "1:A|2:B:K:X|3:C:K" } << QStringList { "K=[C]" } << 1
        << QStringList { "unexpected syntax of value in: not 3 parts separated by : 1:A",
               "unexpected syntax of value in: not 3 parts separated by : 2:B:K:X" };
    QTest::newRow("id that is not a number")
        << QStringList { "x:A:K|-1:B:K|3:C:K" } << QStringList { "K=[C]" } << 1
        << QStringList { "unexpected syntax of value in: first part is not uint x:A:K",
               "unexpected syntax of value in: first part is not uint -1:B:K" };
    // "1::K" has three parts and a valid id, so there is no warning, but the nameless system does
    // not show up under K.
    QTest::newRow("empty name is recorded, not served")
        << QStringList { "1::K|2:B:K" } << QStringList { "K=[B]" } << 1 << none;
    // The second value moves A from K1 to K2. The set of systems stays the same, so the only
    // signal is that of the first value.
    QTest::newRow("a key-only change emits nothing")
        << QStringList { "1:A:K1", "1:A:K2" } << QStringList { "K2=[A]" } << 1 << none;
    // B is missing from the second value, yet it stays a known system and moves to the empty key;
    // no system is new, so there is no second signal.
    QTest::newRow("a dropped system keeps its name under the empty key")
        << QStringList { "1:A:K|2:B:K", "1:A:K" } << QStringList { "=[B]", "K=[A]" } << 1 << none;
    QTest::newRow("a new system later") << QStringList { "2:B:K", "2:B:K|1:A:K" } << QStringList { "K=[B,A]" } << 2
                                        << none;
    // One entry that is empty means one parse of a list without items, unlike no entry at all,
    // which would parse nothing.
    QTest::newRow("empty list") << QStringList { "" } << none << 0 << none;
    // The key becomes part of the SQL: only a schema name, optionally with a database link, made of identifier
    // characters. Any other key leaves its system without an archive, not under the empty key (the connecting
    // user's own schema).
    QTest::newRow("identifier characters, a link with a domain")
        << QStringList { "1:A:Arch_1$#|2:B:ARCH2@LINK.EXAMPLE.COM" }
        << QStringList { "ARCH2@LINK.EXAMPLE.COM=[B]", "Arch_1$#=[A]" } << 1 << none;
    QTest::newRow("a key that is SQL is refused")
        << QStringList { "1:A:ARCH1; DELETE FROM alerthistory --|2:B:K" } << QStringList { "K=[B]" } << 1
        << QStringList { "unexpected syntax of value in: the key is not a schema name with an optional database "
                         "link 1:A:ARCH1; DELETE FROM alerthistory --" };
    // Each record breaks the key rule in another way: quotes, nothing before the "@", nothing
    // after it, two links, a leading digit, a dot outside the link part, and a trailing newline,
    // which a pattern ending in "$" may let through. The names still count as new systems, hence
    // one signal with an empty map.
    QTest::newRow("quoted names, empty parts and a second link are refused")
        << QStringList { "1:A:\"Arch\"|2:B:@LINK|3:C:ARCH@|4:D:ARCH@L1@L2|5:E:1ARCH|6:F:A.B|7:G:K\n" } << none << 1
        << QStringList { "unexpected syntax of value in: the key is not a schema name with an optional database "
                         "link 1:A:\"Arch\"",
               "unexpected syntax of value in: the key is not a schema name with an optional database link 2:B:@LINK",
               "unexpected syntax of value in: the key is not a schema name with an optional database link 3:C:ARCH@",
               "unexpected syntax of value in: the key is not a schema name with an optional database link "
               "4:D:ARCH@L1@L2",
               "unexpected syntax of value in: the key is not a schema name with an optional database link 5:E:1ARCH",
               "unexpected syntax of value in: the key is not a schema name with an optional database link 6:F:A.B",
               "unexpected syntax of value in: the key is not a schema name with an optional database link 7:G:K\n" };
    // The refused second value does not leave the earlier K in force: A loses its archive but
    // stays known, so no further signal comes.
    QTest::newRow("a refused key takes the archive away")
        << QStringList { "1:A:K", "1:A:K K" } << none << 1
        << QStringList { "unexpected syntax of value in: the key is not a schema name with an optional database "
                         "link 1:A:K K" };
    // The one signal belongs to the first value, which makes A known although its key is refused;
    // the second only assigns the key.
    QTest::newRow("a good key later brings it back")
        << QStringList { "1:A:K K", "1:A:K" } << QStringList { "K=[A]" } << 1
        << QStringList { "unexpected syntax of value in: the key is not a "
                         "schema name with an optional database link "
                         "1:A:K K" };
}

void tst_SysOracleArchive::schemaValues()
{
    QFETCH(QStringList, values);
    QFETCH(QStringList, info);
    QFETCH(int, contentChanged);
    QFETCH(QStringList, warnings);

    TestArchive archive(&m_log);
    QSignalSpy changed(&archive, &SysOracleArchive::contentChanged);
    for (const QString& value : values) {
        // split() on an empty text returns one empty item, which would be parsed as a malformed
        // record, so the empty value is turned into an empty list here.
        archive.parse(value.isEmpty() ? QStringList() : value.split(QLatin1Char('|')));
    }
    QCOMPARE(infoText(archive.connectionInfo(&m_log)), info);
    QCOMPARE(changed.count(), contentChanged);
    QCOMPARE(m_log.texts(MsgLoggerEnums::Warning), warnings);
    // Each parse writes one debug entry, even for an empty list.
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Debug).size(), values.size());
}

void tst_SysOracleArchive::wrongValueCount()
{
    TestArchive archive(&m_log);
    archive.parse({ "1:A:K" });
    // Drops what the preparing parse logged, so that only the callback's entries are compared.
    m_log.clear();
    DpHLGroup group;
    group.appendItem(DpIdentifier(), new TextVar("2:B:K"));
    group.appendItem(DpIdentifier(), new TextVar("3:C:K"));
    // Two items make the whole group invalid: neither B nor C is taken, and the earlier map stays.
    archive.hotLinkCallBack(group);
    QCOMPARE(infoText(archive.connectionInfo(&m_log)), QStringList { "K=[A]" });
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Critical),
        QStringList { "[SysOracleArchive]: list of variables contains 2, while 1 item is expected" });
}

void tst_SysOracleArchive::errorGroups()
{
    TestArchive archive(&m_log);
    archive.parse({ "1:A:K" });
    m_log.clear();
    DpHLGroup group;
    group.setError(ErrClass(ErrClass::PRIO_SEVERE, 3, "link lost"));
    // A valid value next to the error: that B does not appear afterwards shows that the error
    // alone decides.
    group.appendItem(DpIdentifier(), new TextVar("2:B:K"));
    archive.hotLinkCallBack(group);
    QCOMPARE(infoText(archive.connectionInfo(&m_log)), QStringList { "K=[A]" });
    const QStringList critical = m_log.textsOfSeverity(MsgLoggerEnums::Critical);
    // Checked first because first() must not be called on an empty list.
    QCOMPARE(critical.size(), 1);
    QVERIFY2(critical.first().startsWith("[SysOracleArchive] error arrived: "), qPrintable(critical.first()));
}

void tst_SysOracleArchive::monitorSystemsUnderEmptyKey()
{
    TestArchive archive(&m_log);
    m_monitor = SysConnectMonitor::getInstance(&m_log);
    QSignalSpy changed(&archive, &SysOracleArchive::contentChanged);
    // Invoked by name, and directly since both sides are in the same thread, so the effect is
    // there on the next line. The result is false if no such slot exists.
    QVERIFY(QMetaObject::invokeMethod(&archive, "onlineSystemListChanged"));
    QCOMPARE(changed.count(), 1);
    archive.parse({ "2:System2:K" });
    // System2 was already known from the notification, so giving it a key emits nothing.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(infoText(archive.connectionInfo(&m_log)), QStringList({ "=[System1,System3]", "K=[System2]" }));
    // A repeated notification must not put System2 back under the empty key.
    QVERIFY(QMetaObject::invokeMethod(&archive, "onlineSystemListChanged"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(infoText(archive.connectionInfo(&m_log)), QStringList({ "=[System1,System3]", "K=[System2]" }));
    // A known system whose key is refused stays listed, but is served by no archive, not even the empty key's.
    archive.parse({ "2:System2:K'" });
    QCOMPARE(infoText(archive.connectionInfo(&m_log)), QStringList({ "=[System1,System3]" }));
    QVERIFY(QMetaObject::invokeMethod(&archive, "onlineSystemListChanged"));
    QCOMPARE(infoText(archive.connectionInfo(&m_log)), QStringList({ "=[System1,System3]" }));
}

void tst_SysOracleArchive::followsTheElement()
{
    QSignalSpy changed(SysOracleArchive::getInstance(), &SysOracleArchive::contentChanged);
    m_monitor = SysConnectMonitor::getInstance(&m_log);
    // Only one connect is refused: the first init() fails and the second gets through.
    SimRuntime::instance().faults().refuse(SimCall::DpConnect, QString(), 1);
    SysOracleArchive::init(&m_log);
    QVERIFY(m_log.texts(MsgLoggerEnums::Warning).contains("Connection failed for DPE _RDBArchive.schema"));
    // The systems come from the monitor, so they are known even though the connect failed.
    QCOMPARE(SysOracleArchive::getSystems(), QStringList({ "System1", "System2", "System3" }));
    QCOMPARE(changed.count(), 1);

    SysOracleArchive::init(&m_log);
    // The element's value reaches the map only when the simulated messages are dispatched.
    Manager::dispatch(0);
    QCOMPARE(infoText(SysOracleArchive::getConnectionInfo(&m_log)),
        QStringList({ "=[System3]", "ARCH1=[System1]", "ARCH2@LINK=[System2]" }));

    // The new value replaces both records: System1 and System2 fall back to the empty key. The id
    // 0 is valid.
    QVERIFY(SimRuntime::instance().setValue("_RDBArchive.schema", QStringList { "4:System4:ARCH1", "0:A0:ARCH1" }));
    Manager::dispatch(0);
    QCOMPARE(infoText(SysOracleArchive::getConnectionInfo(&m_log)),
        QStringList({ "=[System1,System2,System3]", "ARCH1=[System4,A0]" }));
    // Sorted by name, unlike the record order [System4,A0] under ARCH1.
    QCOMPARE(SysOracleArchive::getSystems(), QStringList({ "A0", "System1", "System2", "System3", "System4" }));
    // The first signal came with the monitor's systems and the second with System4 and A0; the
    // element's initial value named only known systems and added none.
    QCOMPARE(changed.count(), 2);
}

// Supplies main() with a QCoreApplication, so no display is needed. The moc include behind it is
// required because the Q_OBJECT class is defined in this source.
QTEST_GUILESS_MAIN(tst_SysOracleArchive)
#include "tst_SysOracleArchive.moc"
