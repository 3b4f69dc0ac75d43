/*
 * Checks how a row of alarm history texts becomes an alarm, along with the time parsing and
 * element id decoding used on the way. Tests of whole rows add one row to a fresh archive, read it
 * back through readRow and compare the alarm's properties or identity. Conversion has two steps:
 * parseQueryResultRow builds the alarm and leaves some values pending, then finalizeAlarm uses
 * them to identify the element and to fill deferred columns. Both steps take the same list of
 * query items, which has to match the selected columns in order.
 */
#include "AlarmInstance.h"
#include "AlarmSourceConfiguration.h"
#include "PropertyId.h"
#include "SimTestProject.h"
#include "SqliteArchive.h"
#include "TestLog.h"
#include "converterOracle.h"

#include <CharString.h>
#include <DpIdentifier.h>
#include <Manager.h>
#include <SimRuntime.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

namespace {

// Serves as column text and, through utcToLocal, as the expected time. The milliseconds are not
// zero, so losing them would show.
const QString TimeText = QStringLiteral("2020.01.02 03:04:05.678");

QDateTime utcToLocal(const QString& text)
{
    QDateTime time = QDateTime::fromString(text, QStringLiteral("yyyy.MM.dd HH:mm:ss.zzz"));
    // fromString gives a local time. Setting the spec keeps the clock digits and only declares
    // them to be UTC; the shift happens in toLocalTime. In a zone one hour ahead, 03:04:05.678
    // becomes 04:04:05.678. Converting first would shift the wrong way.
    time.setTimeSpec(Qt::UTC);
    return time.toLocalTime();
}

// The archive element id of an identifier: system high byte in bits 56-63, low byte in bits 0-7, data point in bits
// 24-55, element in bits 8-23.
qint64 encodeElementId(int system, quint32 dp, int element)
{
    // Each part is widened to 64 bits before it is shifted; a 32-bit data point number moved up by
    // 24 bits would otherwise lose its upper bits. System 258 is 0x0102, so 1 goes into the top
    // byte and 2 into the lowest.
    const quint64 e = (quint64((system >> 8) & 0xFF) << 56) | (quint64(dp) << 24) | (quint64(element & 0xFFFF) << 8)
        | quint64(system & 0xFF);
    // The id is passed on as a signed number, so a system number from 0x8000 up gives a negative
    // id.
    return qint64(e);
}

// A deferred plug-in column: shows the raw value and whether the alarm's identity was set when it was converted.
PropertiesSet identityProbe(const converterOracle::QueryItem& item, const QVariant& raw, const AlarmInstance& alarm)
{
    PropertiesSet result(&alarm, alarm.getSourceMode());
    // The suffix tells when the probe ran: a raw "n" converted while the row is read gives
    // "n@anonymous", and a raw "d" converted during finalisation gives "d@identified".
    result.setProperty(item.propertyId,
        raw.toString() + (alarm.getIdent().isValid() ? QStringLiteral("@identified") : QStringLiteral("@anonymous")),
        Qt::DisplayRole, false);
    return result;
}

} // namespace

// Archive rows read through Qt's SQLite driver from a table holding the texts the archive returns, converted into
// alarms and finalised.
class tst_converterOracle : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase once, but init and cleanup around every test and every data row,
    // so no archive row is carried over to the next one.
    void initTestCase();
    void init();
    void cleanup();

    void rowProperties_data();
    void rowProperties();
    void invalidTime();
    void parseOraTime_data();
    void parseOraTime();
    void identityOfTheRow();
    void elementIdDecoding_data();
    void elementIdDecoding();
    void finalizeByNames();
    void finalizeByExistingElement();
    void deferredColumns();

private:
    // The first row of the table with the base columns and the extra select expressions.
    QSharedPointer<AlarmInstance> readRow(
        const QVector<converterOracle::QueryItem>& items, const QStringList& extraColumns = QStringList());
    QVector<converterOracle::QueryItem> baseItems() const;

    // Declared before m_config, which is built with its address, so on destruction the log goes
    // last.
    TestLog m_log;
    QScopedPointer<SqliteArchive> m_archive;
    QScopedPointer<AlarmSourceConfiguration> m_config;
};

void tst_converterOracle::initTestCase()
{
    SimTestProject::install();
}

void tst_converterOracle::init()
{
    m_log.clear();
    m_archive.reset(new SqliteArchive);
    // A failure here keeps the test function from running on an archive that could not be set up.
    QVERIFY(m_archive->isValid());
    m_config.reset(new AlarmSourceConfiguration(&m_log));
}

void tst_converterOracle::cleanup()
{
    // By now the database and query objects of readRow are gone, as removeDatabase requires. The
    // connection is dropped before the archive whose file it has open. For tests that never call
    // readRow the name is unknown and the call does nothing.
    QSqlDatabase::removeDatabase(QStringLiteral("reader"));
    m_config.reset();
    m_archive.reset();
}

// The items come from the same builder class that supplies the column list in readRow, which keeps
// the two in step. The builder is local, so the list is returned by value.
QVector<converterOracle::QueryItem> tst_converterOracle::baseItems() const
{
    SqliteArchiveBuilder builder(*m_config);
    builder.prepare();
    return builder.getQueryItems();
}

// A null result can mean that the database did not open, that the query failed or found no row, or
// that the row could not be converted. Callers have to check it before using the alarm.
QSharedPointer<AlarmInstance> tst_converterOracle::readRow(
    const QVector<converterOracle::QueryItem>& items, const QStringList& extraColumns)
{
    // The connection name is fixed, so a second call within one test would replace the first
    // connection. cleanup removes it by the same name.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
    db.setDatabaseName(m_archive->fileName());
    if (!db.open()) {
        return QSharedPointer<AlarmInstance>();
    }
    QSqlQuery query(db);
    QStringList columns { SqliteArchiveBuilder::columnList() };
    // Extra expressions go behind the base columns, so a test has to append its own items to
    // baseItems() in the same order.
    columns += extraColumns;
    // The query stands before its first record after exec, so next() has to succeed before any
    // value can be read. Sorting by seq settles which row comes first.
    if (!query.exec(QStringLiteral("SELECT %1 FROM alerthistory ORDER BY seq").arg(columns.join(", ")))
        || !query.next()) {
        return QSharedPointer<AlarmInstance>();
    }
    return converterOracle::parseQueryResultRow(&m_log, items, query);
}

void tst_converterOracle::rowProperties_data()
{
    QTest::addColumn<QVariantMap>("columns");
    QTest::addColumn<QString>("property");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("expected"); // invalid: no such property

    const int display = Qt::DisplayRole;
    const int edit = Qt::EditRole;
    // The archive holds the type code as decimal text: 0x80000 becomes "524288", which some tests
    // below write out directly.
    const auto type = [](int code) { return QString::number(code); };
    const QString value = PropertyId::Value;

    // The type code decides both which column the value is taken from (value_number, value_string
    // or value_timestamp) and the type of the resulting QVariant.
    QTest::newRow("bit 0 is false") << QVariantMap { { "value_type", type(0x40000) }, { "value_number", "0" } } << value
                                    << display << QVariant(false);
    QTest::newRow("bit 1 is true") << QVariantMap { { "value_type", type(0x40000) }, { "value_number", "1" } } << value
                                   << display << QVariant(true);
    QTest::newRow("integer") << QVariantMap { { "value_type", type(0x50000) }, { "value_number", "-12" } } << value
                             << display << QVariant(-12);
    QTest::newRow("unsigned") << QVariantMap { { "value_type", type(0x60000) }, { "value_number", "12" } } << value
                              << display << QVariant(12u);
    QTest::newRow("float") << QVariantMap { { "value_type", type(0x70000) }, { "value_number", "1.5" } } << value
                           << display << QVariant(1.5);
    // An unreadable float still gives a value, 0.0, whereas an unreadable priority in the last row
    // gives no property at all.
    QTest::newRow("float that is no number is zero") << QVariantMap { { "value_type", type(0x70000) },
        { "value_number", "x" } } << value << display << QVariant(0.0);
    QTest::newRow("text") << QVariantMap { { "value_type", type(0x80000) }, { "value_string", "abc" } } << value
                          << display << QVariant("abc");
    // Nine thousand million does not fit into 32 bits, so a detour through int would show.
    QTest::newRow("64-bit") << QVariantMap { { "value_type", type(0x460000) }, { "value_number", "9000000000" } }
                            << value << display << QVariant(qlonglong(9000000000LL));
    // The number is above the largest signed 64-bit value, about 9.22e18, so it has to be read as
    // unsigned.
    QTest::newRow("unsigned 64-bit") << QVariantMap { { "value_type", type(0x490000) },
        { "value_number", "18000000000000000000" } }
                                     << value << display << QVariant(qulonglong(18000000000000000000ULL));
    // The edit role carries the time itself and the display role, in the next row, its text; both
    // are in local time although the archive text is UTC.
    QTest::newRow("time edit value") << QVariantMap { { "value_type", type(0x30000) }, { "value_timestamp", TimeText } }
                                     << value << edit << QVariant(utcToLocal(TimeText));
    QTest::newRow("time display text") << QVariantMap {
        { "value_type", type(0x30000) }, { "value_timestamp", TimeText }
    } << value << display << QVariant(utcToLocal(TimeText).toString("yyyy.MM.dd HH:mm:ss.zzz"));
    // An unknown code gives no value property, even though value_number is filled.
    QTest::newRow("unknown value type") << QVariantMap { { "value_type", type(0x20000) }, { "value_number", "1" } }
                                        << value << display << QVariant();
    QTest::newRow("not acknowledged") << QVariantMap { { "ack_state", "0" } } << PropertyId::AckState << display
                                      << QVariant("No");
    QTest::newRow("acknowledged, edit value")
        << QVariantMap { { "ack_state", "2" } } << PropertyId::AckState << edit << QVariant(2);
    QTest::newRow("acknowledged") << QVariantMap { { "ack_state", "2" } } << PropertyId::AckState << display
                                  << QVariant("Yes");
    QTest::newRow("came") << QVariantMap { { "alarm_direction", "1" } } << PropertyId::Direction << display
                          << QVariant("CAME");
    QTest::newRow("went, edit value") << QVariantMap { { "alarm_direction", "0" } } << PropertyId::Direction << edit
                                      << QVariant(false);
    // Language texts arrive as a quoted list, of which only the first entry is used.
    QTest::newRow("two languages keep the first")
        << QVariantMap { { "abbr", "'first','second'" } } << PropertyId::Abbreviation << display << QVariant("first");
    // The blanks outside the quotes are removed together with the quotes.
    QTest::newRow("one language") << QVariantMap { { "alarm_text", " 'only' " } } << PropertyId::Text << display
                                  << QVariant("only");
    // An empty text leaves the property out instead of setting an empty string; the quoted null
    // marker in the next row does the same.
    QTest::newRow("empty quoted text") << QVariantMap { { "alarm_text", "''" } } << PropertyId::Text << display
                                       << QVariant();
    QTest::newRow("null quoted text") << QVariantMap { { "abbr", "'<null>'" } } << PropertyId::Abbreviation << display
                                      << QVariant();
    QTest::newRow("plain text") << QVariantMap { { "alert_color", "red" } } << PropertyId::AlertColor << display
                                << QVariant("red");
    QTest::newRow("plain null text") << QVariantMap { { "panel", "'<null>'" } } << PropertyId::Panel << display
                                     << QVariant();
    QTest::newRow("no partner time") << QVariantMap {} << PropertyId::PartnerTime << display << QVariant();
    // The epoch counts as no partner time, just like a missing one, so no date in 1970 is shown.
    QTest::newRow("partner time at the epoch") << QVariantMap { { "partner_time", "1970.01.01 00:00:00.000" } }
                                               << PropertyId::PartnerTime << edit << QVariant();
    QTest::newRow("acknowledge time") << QVariantMap { { "ack_time", TimeText } } << PropertyId::AckTime << display
                                      << QVariant(utcToLocal(TimeText).toString("yyyy.MM.dd HH:mm:ss.zzz"));
    QTest::newRow("priority") << QVariantMap { { "prio", "60" } } << PropertyId::Priority << display << QVariant(60);
    QTest::newRow("priority that is no number")
        << QVariantMap { { "prio", "high" } } << PropertyId::Priority << display << QVariant();
}

void tst_converterOracle::rowProperties()
{
    QFETCH(QVariantMap, columns);
    QFETCH(QString, property);
    QFETCH(int, role);
    QFETCH(QVariant, expected);
    // Every row needs a readable alarm time, since a row without one is not converted and readRow
    // would return null.
    columns.insert("atime_ts", TimeText);
    if (!columns.contains("value_type")) {
        // Rows about other properties get the text type, so the value column plays no part in
        // them.
        columns.insert("value_type", QString::number(0x80000));
    }
    QVERIFY(m_archive->addRow(columns));

    const QSharedPointer<AlarmInstance> alarm = readRow(baseItems());
    QVERIFY(alarm);
    const QVariant actual = alarm->getPropertyOfAlert(property, Qt::ItemDataRole(role), false);
    // Validity is compared first because an invalid expected value, meaning the property must be
    // missing, has no type or content to compare.
    QCOMPARE(actual.isValid(), expected.isValid());
    if (expected.isValid()) {
        // QVariant's comparison converts between number types, so 12 and 12u would count as equal;
        // the type needs its own check.
        QCOMPARE(actual.userType(), expected.userType());
        QCOMPARE(actual, expected);
    }
}

void tst_converterOracle::invalidTime()
{
    // Month 13 makes the alarm time unreadable. The whole row is then given up: readRow returns
    // null and one warning quotes the raw text.
    QVERIFY(m_archive->addRow({ { "atime_ts", "2020.13.02 03:04:05.678" } }));
    QVERIFY(!readRow(baseItems()));
    QCOMPARE(m_log.texts(MsgLoggerEnums::Warning),
        QStringList { "parseQueryResultRow(): invalid date+time resulted from 2020.13.02 03:04:05.678" });
}

void tst_converterOracle::parseOraTime_data()
{
    // The rows hold only input; the expected time is worked out in the test from Qt's own parser.
    QTest::addColumn<QString>("text");

    QTest::newRow("archive form") << "2020.01.02 03:04:05.678";
    // 2020 is a leap year and 2021 is not, so the same day of the month is valid here and invalid
    // in the next row.
    QTest::newRow("leap day") << "2020.02.29 23:59:59.999";
    QTest::newRow("no leap day") << "2021.02.29 00:00:00.000";
    QTest::newRow("month 13") << "2020.13.02 03:04:05.678";
    QTest::newRow("hour 24") << "2020.01.02 24:00:00.000";
    // Where the local zone has summer time, this row needs a different offset than the January
    // rows.
    QTest::newRow("summer") << "2020.07.01 12:00:00.500";
    // This row and those below are near misses of the format: a missing digit, a trailing blank,
    // other separators, or no text.
    QTest::newRow("one-digit month") << "2020.1.02 03:04:05.678";
    QTest::newRow("short milliseconds") << "2020.01.02 03:04:05.6";
    QTest::newRow("trailing blank") << "2020.01.02 03:04:05.678 ";
    QTest::newRow("other separators") << "2020-01-02 03:04:05.678";
    QTest::newRow("empty") << "";
}

void tst_converterOracle::parseOraTime()
{
    QFETCH(QString, text);

    // What Qt's own reading of the format gives, taken as UTC and shown in local time.
    QDateTime expected = QDateTime::fromString(text, converterOracle::getQtTimeFmt());
    // An invalid reading is left as it is, so the comparisons below also check that parseOraTime
    // rejects the same texts as Qt.
    if (expected.isValid()) {
        expected.setTimeSpec(Qt::UTC);
        expected = expected.toLocalTime();
    }

    const QDateTime time = converterOracle::parseOraTime(text);

    QCOMPARE(time.isValid(), expected.isValid());
    QCOMPARE(time, expected);
    // QDateTime compares moments, so a UTC time and its local form are equal. The spec and the
    // formatted text are compared as well to catch a result left in UTC.
    QCOMPARE(time.timeSpec(), expected.timeSpec());
    QCOMPARE(time.toString(converterOracle::getQtTimeFmt()), expected.toString(converterOracle::getQtTimeFmt()));
}

void tst_converterOracle::identityOfTheRow()
{
    QVERIFY(m_archive->addRow({ { "atime_ts", TimeText }, { "atime_idx", "2" }, { "detail", "1" } }));
    const QSharedPointer<AlarmInstance> alarm = readRow(baseItems());
    QVERIFY(alarm);
    // The identity consists of the local alarm time, the index from atime_idx and the detail; the
    // next check shows that a different index alone makes it unequal.
    QCOMPARE(alarm->getIdent(), AlarmIdent(utcToLocal(TimeText), 2, 1));
    QVERIFY(alarm->getIdent() != AlarmIdent(utcToLocal(TimeText), 3, 1));
    QCOMPARE(alarm->getIdent().getDetail(), 1);
}

void tst_converterOracle::elementIdDecoding_data()
{
    QTest::addColumn<qint64>("elementId");
    QTest::addColumn<int>("system");
    QTest::addColumn<quint32>("dp");
    QTest::addColumn<int>("element");

    QTest::newRow("system 1, dp 5, element 3") << encodeElementId(1, 5, 3) << 1 << 5u << 3;
    // 258 needs both system bytes, which lie at opposite ends of the id: 1 * 256 + 2.
    QTest::newRow("system number above 255") << encodeElementId(258, 7, 1) << 258 << 7u << 1;
    // All 32 data point bits are set, so a field boundary off by one bit would change a
    // neighbouring value.
    QTest::newRow("largest data point number") << encodeElementId(2, 0xFFFFFFFFu, 0x7FFF) << 2 << 0xFFFFFFFFu << 0x7FFF;
}

void tst_converterOracle::elementIdDecoding()
{
    QFETCH(qint64, elementId);
    QFETCH(int, system);
    QFETCH(quint32, dp);
    QFETCH(int, element);
    // The arguments 2 and 17 come back as detail and data point type. The config number 23 is not
    // passed in; decodeElementId sets it itself.
    const DpIdentifier id = converterOracle::decodeElementId(elementId, 2, 17);
    QCOMPARE(id.getSystem(), system);
    QCOMPARE(id.getDp(), dp);
    QCOMPARE(int(id.getEl()), element);
    QCOMPARE(int(id.getConfig()), 23);
    QCOMPARE(int(id.getDetail()), 2);
    QCOMPARE(id.getAttr(), 0);
    QCOMPARE(id.getDpType(), 17);
}

void tst_converterOracle::finalizeByNames()
{
    // With an element id of 0 there is no element to look up, so the alarm's full name has to come
    // from element_name.
    QVERIFY(m_archive->addRow({ { "atime_ts", TimeText }, { "element_name", "System1:gone.state" },
        { "dpt_name", "Pump" }, { "atime_dpe_id", "0" }, { "value_type", "524288" } }));
    const QVector<converterOracle::QueryItem> items = baseItems();
    const QSharedPointer<AlarmInstance> alarm = readRow(items);
    QVERIFY(alarm);
    QVERIFY(converterOracle::finalizeAlarm(items, alarm));
    QCOMPARE(alarm->getIdent().getFullName(Qt::DisplayRole).toString(), QStringLiteral("System1:gone.state"));
    // Finalisation uses up the pending values; no list and an empty list both count as done.
    // Calling it again therefore returns false and logs a critical message.
    QVERIFY(!alarm->getPendingValues() || alarm->getPendingValues()->isEmpty());

    // Nothing is pending any more: a second finalisation fails.
    QVERIFY(!converterOracle::finalizeAlarm(items, alarm));
    QCOMPARE(m_log.texts(MsgLoggerEnums::Critical), QStringList { "finalizeAlarm(): alarm has no pending values!!!" });
}

void tst_converterOracle::finalizeByExistingElement()
{
    DpIdentifier existing;
    QVERIFY(Manager::getId("System1:pump1.state", existing));
    // The id is built from the element found in the running project, so the test does not rely on
    // fixed numbers.
    const qint64 e = encodeElementId(existing.getSystem(), existing.getDp(), existing.getEl());
    // The name in the row differs from the current one on purpose: the checks below expect the
    // element behind the id, with the detail taken from its own column.
    QVERIFY(m_archive->addRow({ { "atime_ts", TimeText }, { "element_name", "System1:renamed.state" },
        { "dpt_name", "Pump" }, { "atime_dpe_id", QString::number(e) }, { "detail", "1" } }));
    const QVector<converterOracle::QueryItem> items = baseItems();
    const QSharedPointer<AlarmInstance> alarm = readRow(items);
    QVERIFY(alarm);
    QVERIFY(converterOracle::finalizeAlarm(items, alarm));
    const DpIdentifier id = alarm->getIdent().getDpIdentifier();
    QCOMPARE(id.getDp(), existing.getDp());
    QCOMPARE(id.getEl(), existing.getEl());
    QCOMPARE(int(id.getConfig()), 23);
    QCOMPARE(int(id.getDetail()), 1);
}

void tst_converterOracle::deferredColumns()
{
    QVERIFY(m_archive->addRow({ { "atime_ts", TimeText }, { "element_name", "System1:gone.state" },
        { "dpt_name", "Pump" }, { "value_type", "524288" } }));
    QVector<converterOracle::QueryItem> items = baseItems();
    // The last argument marks a column as deferred. The same probe is used with true and false, so
    // only the time of conversion differs; the third item has no converter at all.
    items << converterOracle::QueryItem("plug.deferred", QString(), "deferred", "PlugDeferred", identityProbe, true)
          << converterOracle::QueryItem("plug.now", QString(), "now", "PlugNow", identityProbe, false)
          << converterOracle::QueryItem("plug.raw", QString(), "raw", "PlugRaw", nullptr, false);
    // The extra columns are SQL string constants, so they need no column in the table. Their order
    // matches the three items added above.
    const QSharedPointer<AlarmInstance> alarm = readRow(items, { "'d'", "'n'", "'r'" });
    QVERIFY(alarm);
    QCOMPARE(alarm->getPropertyOfAlert("PlugNow", Qt::DisplayRole, false).toString(), QStringLiteral("n@anonymous"));
    // The deferred value is only pending at this point, so its property must not exist yet.
    QVERIFY(!alarm->getPropertyOfAlert("PlugDeferred", Qt::DisplayRole, false).isValid());

    // Finalisation still succeeds although plug.raw has a pending value and no converter; that
    // column gets no property and is reported in the log.
    QVERIFY(converterOracle::finalizeAlarm(items, alarm));
    QCOMPARE(
        alarm->getPropertyOfAlert("PlugDeferred", Qt::DisplayRole, false).toString(), QStringLiteral("d@identified"));
    QVERIFY(!alarm->getPropertyOfAlert("PlugRaw", Qt::DisplayRole, false).isValid());
    // The index depends on how many base items come before plug.raw, so it changes when a base
    // column is added or removed.
    QCOMPARE(m_log.texts(MsgLoggerEnums::Critical),
        QStringList { "INTERNAL: unexpected pending value at idx 28: (plug.raw -> PlugRaw)" });
}

// No GUI is needed, but Qt's SQL classes require the QCoreApplication that this macro creates.
QTEST_GUILESS_MAIN(tst_converterOracle)
#include "tst_converterOracle.moc"
