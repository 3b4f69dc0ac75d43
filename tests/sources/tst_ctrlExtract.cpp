/*
 * Feeds simulated alert answers to the ctrlExtract functions and checks the alarms, errors and log
 * lines that come out. Before each test init() installs the project, prepares a query builder and
 * empties the log. SimAlertRows then lays out rows for that builder in a DpMsgAnswer, and parse()
 * turns them into an AlarmMap with the same builder, so both sides agree on the columns. Other
 * tests hand a single row or variable straight to the parsing functions, or change a cell of a
 * filled answer before parsing it.
 */
#include "AlarmInstance.h"
#include "PropertyId.h"
#include "QueryBuilder.h"
#include "SimAlertRows.h"
#include "SimTestProject.h"
#include "TestLog.h"
#include "converter.h"
#include "ctrlExtract.h"

#include <AnswerGroup.h>
#include <AnyTypeVar.h>
#include <DpMsgAnswer.h>
#include <DynVar.h>
#include <ErrClass.h>
#include <ExtTimeVar.h>
#include <IntegerVar.h>
#include <SimRuntime.h>
#include <TextVar.h>
#include <UIntegerVar.h>

#include <QtTest>

#include <time.h>

namespace {

const qint64 t0 = 1700000000; // seconds

// The answer's rows: the first item of the first group.
DynVar* rowsOf(DpMsgAnswer& answer)
{
    // The casts are unchecked: the answer must already hold a group whose first item is a dyn of
    // rows. Tests spoil cells through this pointer and then parse the same answer.
    return static_cast<DynVar*>(answer.getGroup(0)->getItem(0)->getValuePtr());
}

// The cell of an attribute in a row.
AnyTypeVar* cellOf(DpMsgAnswer& answer, unsigned row, const QueryBuilder& builder, AlertAttribute::Id attribute)
{
    // The attribute has to be among the queried ones: indexOf() answers -1 for others, and 2 - 1
    // would address a leading cell instead.
    const int index = SimAlertRows::attributes(builder).indexOf(attribute);
    auto* cells = static_cast<DynVar*>(rowsOf(answer)->getAt(row));
    // Two cells precede the attributes in every row, so the attribute at index 3 is in cell 5. Row
    // 0 is the header, which makes row 1 the first alarm.
    return static_cast<AnyTypeVar*>(cells->getAt(unsigned(2 + index)));
}

// A WENT alert 60 seconds after t0, acknowledged at t0 + 90 and with a partner at t0. Its partner
// index 4 equals no alert count used beside it, so a 4 in a result can only come from this field.
SimAlertRecord wentRecord()
{
    SimAlertRecord record = SimAlertRows::record(t0 + 60, 2, false);
    record.ackState = 2;
    // Acknowledge times are in milliseconds, while partnerSeconds and the time given to record()
    // are in seconds: here 1700000090000.
    record.ackTimeMs = (t0 + 90) * 1000;
    record.partnerSeconds = t0;
    record.partnerIndex = 4;
    return record;
}

// Equal times also in spec, offset and daylight-saving flag, which equality of QDateTime does not compare.
void compareTimes(const QVariant& actual, const QVariant& expected)
{
    QCOMPARE(actual, expected);
    const QDateTime a = actual.toDateTime();
    const QDateTime e = expected.toDateTime();
    QCOMPARE(a.timeSpec(), e.timeSpec());
    QCOMPARE(a.offsetFromUtc(), e.offsetFromUtc());
    QCOMPARE(a.isDaylightTime(), e.isDaylightTime());
    QCOMPARE(a.toString(Qt::ISODateWithMs), e.toString(Qt::ISODateWithMs));
}

// Every stored value of actual as in expected.
void compareStored(const AlarmInstance& actual, const AlarmInstance& expected)
{
    // The loop below visits only the expected keys, so a surplus value in actual would go
    // unnoticed without this comparison.
    QCOMPARE(actual.keys(), expected.keys());
    QCOMPARE(actual.getPartnerId(), expected.getPartnerId());
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
        if (it.value().type() == QVariant::DateTime)
            compareTimes(actual.value(it.key()), it.value());
        else
            QCOMPARE(actual.value(it.key()), it.value());
        // A failed comparison in compareTimes() returns from that function only; this check ends
        // the loop as well.
        if (QTest::currentTestFailed())
            return;
    }
}

// TZ set to a zone for the scope's life, then as it was.
class ZoneScope
{
public:
    explicit ZoneScope(const QByteArray& zone)
        : m_set(!zone.isEmpty())
        , m_wasSet(qEnvironmentVariableIsSet("TZ"))
        , m_was(qgetenv("TZ"))
    {
        // The initialisers have saved the old TZ by now. An empty zone changes nothing, here or in
        // the destructor.
        if (m_set) {
            qputenv("TZ", zone);
            // Changing the variable is not enough: the C library may keep the old zone rules until
            // tzset() reads TZ again.
            tzset();
        }
    }
    ~ZoneScope()
    {
        if (!m_set)
            return;
        // An unset TZ and an empty one both read as an empty array but can select different zones,
        // hence the separate flag.
        if (m_wasSet)
            qputenv("TZ", m_was);
        else
            qunsetenv("TZ");
        tzset();
    }
    // A copy would restore TZ a second time, possibly in the middle of another scope.
    ZoneScope(const ZoneScope&) = delete;
    ZoneScope& operator=(const ZoneScope&) = delete;

private:
    const bool m_set;
    const bool m_wasSet;
    const QByteArray m_was;
};

} // namespace

class tst_ctrlExtract : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls these two by name: init() before every test function and every data row,
    // cleanupTestCase() once after the last test. Under another name they would run as ordinary
    // tests.
    void init();
    void cleanupTestCase();

    void rowToAlarm_data();
    void rowToAlarm();
    void identities();
    void duplicateIdentityIsReplacedAndCounted_data();
    void duplicateIdentityIsReplacedAndCounted();
    void rowsOfAListAsEachAlone_data();
    void rowsOfAListAsEachAlone();
    void headerOnly();
    void errorsAreCollectedAndTheirItemsParsed();
    void itemOfAnotherType();
    void badCell_data();
    void badCell();
    void errorsToString();
    void parseDynUIntVar_data();
    void parseDynUIntVar();

private:
    AlarmMap parse(DpMsgAnswer& answer);

    TestLog m_log;
    QSharedPointer<QueryBuilder> m_builder;
};

void tst_ctrlExtract::init()
{
    SimTestProject::install();
    m_builder = SimAlertRows::preparedOnlineBuilder(&m_log);
    // Cleared last, so that lines logged while the builder is prepared do not reach tests that
    // compare the complete list of a severity.
    m_log.clear();
}

void tst_ctrlExtract::cleanupTestCase()
{
    m_builder.reset();
    SimRuntime::instance().reset();
}

AlarmMap tst_ctrlExtract::parse(DpMsgAnswer& answer)
{
    QVector<ErrClass> errors;
    const AlarmMap alarms = ctrlExtract::parseAnswer(m_builder, answer, errors);
    // Errors are only printed, and the alarms are returned all the same. A test that expects
    // errors calls parseAnswer() itself.
    if (!errors.isEmpty())
        qWarning("unexpected errors: %s", qPrintable(ctrlExtract::errorsToString(errors)));
    return alarms;
}

void tst_ctrlExtract::rowToAlarm_data()
{
    QTest::addColumn<bool>("went");
    QTest::addColumn<QString>("property");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("expected");

    const int display = Qt::DisplayRole;
    const int edit = Qt::EditRole;
    // A record that is not acknowledged has its acknowledge time at 0 ms. The raw role keeps that
    // time, while the display role shows an empty text.
    const QDateTime epoch = QDateTime::fromMSecsSinceEpoch(0);
    const QDateTime acked = QDateTime::fromSecsSinceEpoch(t0 + 90);
    QTest::newRow("text") << false << PropertyId::Text << display << QVariant("pump 1700000000");
    QTest::newRow("came: direction shown") << false << PropertyId::Direction << display << QVariant("CAME");
    QTest::newRow("came: direction raw") << false << PropertyId::Direction << edit << QVariant(true);
    QTest::newRow("went: direction shown") << true << PropertyId::Direction << display << QVariant("WENT");
    QTest::newRow("not acknowledged: shown") << false << PropertyId::AckState << display << QVariant("No");
    QTest::newRow("not acknowledged: raw") << false << PropertyId::AckState << edit << QVariant(0);
    QTest::newRow("acknowledged after went: shown") << true << PropertyId::AckState << display << QVariant("Yes");
    QTest::newRow("time at the epoch: shown empty") << false << PropertyId::AckTime << display << QVariant("");
    QTest::newRow("time at the epoch: raw kept") << false << PropertyId::AckTime << edit << QVariant(epoch);
    QTest::newRow("time: shown") << true << PropertyId::AckTime << display
                                 << QVariant(acked.toString(QStringLiteral("yyyy.MM.dd HH:mm:ss.zzz")));
    QTest::newRow("partner count") << true << PropertyId::PartnerTimeIdx << display << QVariant(4);
    // Direction, acknowledge state and acknowledge time answer the edit role with raw values; Text
    // gives an invalid QVariant there.
    QTest::newRow("other property: no raw role") << false << PropertyId::Text << edit << QVariant();
}

void tst_ctrlExtract::rowToAlarm()
{
    QFETCH(bool, went);
    QFETCH(QString, property);
    QFETCH(int, role);
    QFETCH(QVariant, expected);

    DpMsgAnswer answer;
    SimAlertRows::fillAnswer(answer, *m_builder, { went ? wentRecord() : SimAlertRows::record(t0, 3) });
    const AlarmMap alarms = parse(answer);
    QCOMPARE(alarms.size(), 1);
    const QSharedPointer<AlarmInstance> alarm = alarms.first();
    QCOMPARE(alarm->getPropertyOfAlert(property, Qt::ItemDataRole(role), false), expected);
    // Comparing the list rather than its size makes a failure print the unexpected warning.
    QCOMPARE(m_log.texts(MsgLoggerEnums::Warning), QStringList());
}

void tst_ctrlExtract::identities()
{
    const SimAlertRecord came = SimAlertRows::record(t0, 3);
    const SimAlertRecord atEpoch = [] {
        SimAlertRecord record = wentRecord();
        record.partnerSeconds = 0;
        return record;
    }();
    DpMsgAnswer answer;
    SimAlertRows::fillAnswer(answer, *m_builder, { came, wentRecord() });
    const AlarmMap alarms = parse(answer);

    const AlarmIdent cameIdent
        = AlarmIdent::create(ExtTimeVar(came.key.id, BC_CTime(came.key.seconds), 0, came.key.count));
    const AlarmIdent wentIdent = AlarmIdent::create(ExtTimeVar(came.key.id, BC_CTime(t0 + 60), 0, 2));
    // The map iterates in identity order, so the alarm at t0 comes before the one at t0 + 60.
    QCOMPARE(alarms.keys(), (QList<AlarmIdent> { cameIdent, wentIdent }));
    QVERIFY(!alarms.value(cameIdent)->getPartnerId().isValid());
    // The expected partner is the WENT identity with its time replaced by t0 and its count by 4.
    QCOMPARE(
        alarms.value(wentIdent)->getPartnerId(), AlarmIdent::create(wentIdent, QDateTime::fromSecsSinceEpoch(t0), 4));

    // Partner seconds of 0 mean no partner, even though this record still carries partner index 4.
    DpMsgAnswer noPartner;
    SimAlertRows::fillAnswer(noPartner, *m_builder, { atEpoch });
    QVERIFY(!parse(noPartner).first()->getPartnerId().isValid());
}

void tst_ctrlExtract::duplicateIdentityIsReplacedAndCounted_data()
{
    QTest::addColumn<QList<qint64>>("between"); // the seconds of rows between the two of equal identity

    QTest::newRow("adjacent") << QList<qint64> {};
    QTest::newRow("a later alarm between") << QList<qint64> { t0 + 5 };
    // The rows arrive as t0, t0 - 5, t0 + 5, t0, so the repeated identity belongs in the middle of
    // the map rather than beside the alarm parsed just before it.
    QTest::newRow("an earlier and a later alarm between") << QList<qint64> { t0 - 5, t0 + 5 };
}

void tst_ctrlExtract::duplicateIdentityIsReplacedAndCounted()
{
    QFETCH(QList<qint64>, between);

    QVector<SimAlertRecord> records { SimAlertRows::record(t0) };
    for (const qint64 seconds : between)
        records << SimAlertRows::record(seconds);
    // Time and alert count equal those of the first record, which makes the identities equal; only
    // the text tells which row was kept.
    SimAlertRecord later = SimAlertRows::record(t0);
    later.text = LangText(CharString("later"));
    records << later;
    DpMsgAnswer answer;
    SimAlertRows::fillAnswer(answer, *m_builder, records);
    const AlarmMap alarms = parse(answer);
    // With two rows between there are 4 records but 1 + 2 = 3 alarms. The log line checked below
    // still counts all 4 rows.
    QCOMPARE(alarms.size(), 1 + between.size());
    const AlarmIdent ident = AlarmIdent::create(ExtTimeVar(later.key.id, BC_CTime(t0), 0, later.key.count));
    QCOMPARE(alarms.value(ident)->getPropertyOfAlert(PropertyId::Text, Qt::DisplayRole, false), QVariant("later"));
    QVERIFY(m_log.textsOfSeverity(MsgLoggerEnums::Debug)
                .contains(QStringLiteral("dynDynVar parsed into %1 alarms").arg(records.size())));
}

void tst_ctrlExtract::rowsOfAListAsEachAlone_data()
{
    QTest::addColumn<QByteArray>("zone"); // TZ as a rule, which needs no zone file; empty: the process's own
    QTest::addColumn<qint64>("change"); // a daylight-saving change of that zone (seconds), 0 for none

    QTest::newRow("the process's zone") << QByteArray() << qint64(0);
    // The rule puts the change to summer time on the last Sunday in March at 02:00 standard time.
    // The number beside it is 01:00 UTC, which is 02:00 at one hour east.
    QTest::newRow("central Europe") << QByteArray("CET-1CEST,M3.5.0,M10.5.0/3") << qint64(1679792400);
    QTest::newRow("eastern North America") << QByteArray("EST5EDT,M3.2.0,M11.1.0") << qint64(1678604400);
}

// Rows of one list share what the rows before them converted: every alarm must still come out exactly as its row
// parsed alone, with times repeated between rows, at the epoch and around daylight-saving changes of Europe and North
// America.
void tst_ctrlExtract::rowsOfAListAsEachAlone()
{
    QFETCH(QByteArray, zone);
    QFETCH(qint64, change);
    // Lives until the function returns, so TZ is restored after a failed check too.
    const ZoneScope scope(zone);
    if (change != 0) {
        // Proves that the zone took effect: one second before and one second after the change the
        // offsets must differ, for central Europe 3600 and 7200.
        QVERIFY(QDateTime::fromSecsSinceEpoch(change - 1).offsetFromUtc()
            != QDateTime::fromSecsSinceEpoch(change + 1).offsetFromUtc());
    }

    const QList<qint64> changes { 1679792400, 1698541200, 1678604400, 1699164000 };
    QVector<SimAlertRecord> records;
    quint16 count = 0;
    for (const qint64 change : changes) {
        for (const qint64 offset : { -3601, -3600, -1, 0, 1, 1800, 3599, 3600 }) {
            // The running count keeps all 64 identities distinct (4 changes, 8 offsets, 2 rows
            // each) although times repeat: the WENT row of offset -1 has the same time as the CAME
            // row of offset 0.
            SimAlertRecord came = SimAlertRows::record(change + offset, count++);
            came.ackState = offset % 2 == 0 ? 1 : 0;
            // Even offsets are acknowledged at the mirrored time, so offset 1800 gives 1800
            // seconds before the change plus 7 ms. Odd offsets get 0, the epoch.
            came.ackTimeMs = came.ackState ? (change - offset) * 1000 + 7 : 0;
            SimAlertRecord went = SimAlertRows::record(change + offset + 1, count++, false);
            went.partnerSeconds = change + offset;
            went.partnerIndex = came.key.count;
            went.ackState = 2;
            went.ackTimeMs = (change + offset) * 1000;
            records << came << went;
        }
    }
    DpMsgAnswer answer;
    SimAlertRows::fillAnswer(answer, *m_builder, records);
    const AlarmMap alarms = parse(answer);
    QCOMPARE(alarms.size(), records.size());

    DynVar* rows = rowsOf(answer);
    // Starts at 1 because row 0 is the header.
    for (unsigned r = 1; r < rows->getNumberOfItems(); ++r) {
        const QSharedPointer<AlarmInstance> alone
            = ctrlExtract::parseDynVar(m_builder, static_cast<DynVar*>(rows->getAt(r)));
        QVERIFY(alone);
        // value() answers a null pointer for an identity the list did not produce, which the next
        // check reports.
        const QSharedPointer<AlarmInstance> inList = alarms.value(alone->getIdent());
        QVERIFY2(inList, qPrintable(alone->getIdent().toString()));
        compareStored(*inList, *alone);
        if (QTest::currentTestFailed())
            return;
        // The times as the converter makes them from the cells.
        const auto* cells = static_cast<const DynVar*>(rows->getAt(r));
        // Walks the cells in step with the properties. A property without an attribute name has no
        // cell and must not advance the index, while one that is not a time must advance it before
        // being skipped.
        unsigned cell = 2;
        for (const AlarmProp& prop : m_builder->getQueryProps()) {
            if (prop.getAttrName().isEmpty())
                continue;
            const Variable* raw = static_cast<const AnyTypeVar*>(cells->getAt(cell++))->getVar();
            if (prop.getConverter() != &converter::timeVariableToVariant)
                continue;
            // Parsing in a list and parsing alone could share a mistake; converting the cell
            // directly gives a result that depends on neither.
            compareTimes(
                inList->getPropertyOfAlert(prop.getPropertyId(), Qt::EditRole, false), prop.fromVariable(&m_log, raw));
            if (QTest::currentTestFailed())
                return;
        }
    }
}

void tst_ctrlExtract::headerOnly()
{
    DpMsgAnswer answer;
    SimAlertRows::fillAnswer(answer, *m_builder, {});
    QVERIFY(parse(answer).isEmpty());
    QVERIFY(m_log.textsOfSeverity(MsgLoggerEnums::Debug).contains(QStringLiteral("dynDynVar parsed into 0 alarms")));
}

void tst_ctrlExtract::errorsAreCollectedAndTheirItemsParsed()
{
    DpMsgAnswer answer;
    SimAlertRows::fillAnswer(answer, *m_builder, { SimAlertRows::record(t0) });
    DpMsgAnswer second;
    SimAlertRows::fillAnswer(second, *m_builder, { SimAlertRows::record(t0 + 1) });
    // A copy, so that the group of the second answer does not end up in both. It keeps its row
    // beside the error, and the 2 alarms expected below show that the row is still parsed.
    auto* group = new AnswerGroup(*second.getGroup(0));
    group->setError(ErrClass(ErrClass::PRIO_SEVERE, 5, "lost"));
    answer.appendGroup(group);

    QVector<ErrClass> errors;
    QCOMPARE(ctrlExtract::parseAnswer(m_builder, answer, errors).size(), 2);
    QCOMPARE(ctrlExtract::errorsToString(errors),
        ctrlExtract::errorsToString({ ErrClass(ErrClass::PRIO_SEVERE, 5, "lost") }));
}

void tst_ctrlExtract::itemOfAnotherType()
{
    TextVar text("x");
    AlarmMap alarms;
    // An unsuitable variable is refused with false, adds no alarm and leaves exactly one Info
    // line.
    QVERIFY(!ctrlExtract::parseVariablePtr(m_builder, &text, alarms));
    QVERIFY(alarms.isEmpty());
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Info),
        QStringList { QStringLiteral("Unhandled item in group, not of DYNDYNANYTYPE_VAR, but ")
            + Variable::getTypeName(TEXT_VAR) });
}

void tst_ctrlExtract::badCell_data()
{
    QTest::addColumn<QString>("spoil");

    QTest::newRow("empty cell") << "empty";
    QTest::newRow("value of a type the property does not take") << "wrong type";
}

void tst_ctrlExtract::badCell()
{
    QFETCH(QString, spoil);

    // The spoiled row follows one whose text converts: nothing of that row may reach it.
    DpMsgAnswer answer;
    SimAlertRows::fillAnswer(answer, *m_builder, { SimAlertRows::record(t0), SimAlertRows::record(t0 + 1) });
    // The text cell sits between the sum and the value cells.
    AnyTypeVar* text = cellOf(answer, 2, *m_builder, AlertAttribute::Text);
    // Row 2 is the second alarm. A null variable stands for the empty cell, and an integer for a
    // type that Text does not convert.
    text->setVar(spoil == QLatin1String("empty") ? nullptr : new IntegerVar(5));

    const AlarmMap alarms = parse(answer);
    // A bad cell costs only its own property: the alarm is still created, with an invalid QVariant
    // as its text.
    QCOMPARE(alarms.size(), 2);
    QCOMPARE(alarms.first()->getPropertyOfAlert(PropertyId::Text, Qt::DisplayRole, false), QVariant("pump 1700000000"));
    const QSharedPointer<AlarmInstance> alarm = alarms.last();
    QVERIFY(m_log.textsOfSeverity(MsgLoggerEnums::Critical)
                .contains(QStringLiteral("Error during conversion of attribute _alert_hdl.._text")));
    QCOMPARE(alarm->getPropertyOfAlert(PropertyId::Text, Qt::DisplayRole, false), QVariant());
    // The neighbours keep their own cells.
    QCOMPARE(alarm->getPropertyOfAlert(PropertyId::Value, Qt::DisplayRole, false), QVariant(7));
    QCOMPARE(alarm->getPropertyOfAlert(PropertyId::Sum, Qt::DisplayRole, false), QVariant(false));
}

void tst_ctrlExtract::errorsToString()
{
    QCOMPARE(ctrlExtract::errorsToString({}), QString());
    const ErrClass first(ErrClass::PRIO_SEVERE, 1, "first");
    const ErrClass second(ErrClass::PRIO_WARNING, 2, "second");
    // Each error is followed by "; ", the last one included, while an empty list gives an empty
    // string.
    QCOMPARE(ctrlExtract::errorsToString({ first, second }),
        first.toString().toQString() + "; " + second.toString().toQString() + "; ");
}

void tst_ctrlExtract::parseDynUIntVar_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QList<uint>>("numbers"); // appended after an earlier 9

    QTest::newRow("numbers") << "uints" << true << QList<uint> { 9, 1, 2 };
    QTest::newRow("empty dyn") << "empty" << true << QList<uint> { 9 };
    // Refused because of its element type, although it holds a number. In each refused case the
    // list passed in keeps just its 9.
    QTest::newRow("dyn of integers") << "ints" << false << QList<uint> { 9 };
    QTest::newRow("no dyn") << "text" << false << QList<uint> { 9 };
    QTest::newRow("nothing") << "null" << false << QList<uint> { 9 };
}

void tst_ctrlExtract::parseDynUIntVar()
{
    QFETCH(QString, value);
    QFETCH(bool, ok);
    QFETCH(QList<uint>, numbers);

    DynVar uints(UINTEGER_VAR);
    uints.append(new UIntegerVar(1));
    uints.append(new UIntegerVar(2));
    DynVar empty(UINTEGER_VAR);
    DynVar ints(INTEGER_VAR);
    ints.append(new IntegerVar(1));
    TextVar text("1");
    // The data rows name their variable because the variables live only in this function; the map
    // turns the name into a pointer.
    const QMap<QString, const Variable*> values { { "uints", &uints }, { "empty", &empty }, { "ints", &ints },
        { "text", &text }, { "null", nullptr } };

    QList<uint> read { 9 };
    QCOMPARE(ctrlExtract::parseDynUIntVar(values.value(value), read), ok);
    QCOMPARE(read, numbers);
}

QTEST_GUILESS_MAIN(tst_ctrlExtract)
#include "tst_ctrlExtract.moc"
