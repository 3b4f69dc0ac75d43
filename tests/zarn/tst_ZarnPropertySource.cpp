/*
 * Checks which extra properties the ZARN source gives an alarm, using a small simulated project
 * instead of a running system. Before each test function and each data row, a new project, an
 * empty log and a new source are set up. The tests then build an alarm on one of the project's
 * elements, set the properties that matter, and compare the returned set with the expected values.
 * Where an expected value is empty, the property must be missing altogether, not just blank.
 * Several tests also compare the logged messages, so a lookup that fails has to be reported, or
 * stay silent, exactly as listed.
 */
#include "AlarmExtendedPropertySourceZARN.h"
#include "AlarmInstance.h"
#include "PropertyId.h"
#include "SpecificOptions.h"
#include "TestJson.h"
#include "TestLog.h"

#include <Manager.h>
#include <SimProjectBuilder.h>
#include <SimRuntime.h>

#include <QtTest>

namespace {

// The order counts: catalogue() compares the source's own list with this one, and propertiesText()
// joins its parts in this order. Reordering it changes the strings expected by deletedAlarm() and
// nothingArrivesLater().
const QStringList ZarnIds { "alias", "deviceDescription", "onlineValue", "cameTime", "deviceType", "scope" };

// "id=value" for each ZARN property the set holds (display role), in catalogue order.
QString propertiesText(const PropertiesSet& properties)
{
    QStringList parts;
    for (const QString& id : ZarnIds) {
        const QVariant value = properties.getProperty(id, Qt::DisplayRole, false);
        // A property the set lacks comes back as an invalid variant and is left out. Comparing the
        // whole joined text therefore also proves that no other listed property is present.
        if (value.isValid()) {
            parts << id + QLatin1Char('=') + value.toString();
        }
    }
    return parts.join(QLatin1Char('|'));
}

} // namespace

// The properties the ZARN plug-in adds to one alarm from the alarm, its element's metadata and the device-type map.
class tst_ZarnPropertySource : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and again before every data row, so rows do
    // not share a source or log messages.
    void init();
    void cleanupTestCase() { SimRuntime::instance().reset(); }

    void catalogue();
    void scopeByPriority_data();
    void scopeByPriority();
    void description_data();
    void description();
    void formattedValue_data();
    void formattedValue();
    void cameTime_data();
    void cameTime();
    void deletedAlarm();
    void nothingArrivesLater();

private:
    // Needs the project installed by init(), because the element name is resolved to an
    // identifier. The alarm carries m_time and no priority or value, which tests add when they
    // need them.
    AlarmInstance alarmOf(const QString& element, bool came = true);
    SpecificOptions options(const QString& json);
    QSharedPointer<AlarmExtendedPropertySourceZARN> m_source;
    TestLog m_log;
    // The 89 milliseconds check the zero padding of the display text, which must end in ".089".
    const QDateTime m_time = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89));
};

void tst_ZarnPropertySource::init()
{
    SimRuntime::instance().reset();
    // The tests compare complete message lists, so a text left over from an earlier row would make
    // the next one fail.
    m_log.clear();
    SimProjectBuilder builder;
    // The gaps in this project are as important as its entries. pump1 has an alias and a root
    // comment, but its state element has no comment and no unit. pump2 has neither alias nor
    // comment. tank1 has a comment on its level but no alias. The trailing dot in "pump1."
    // addresses the root element.
    builder.addSystem(1, QStringLiteral("System1"), true)
        .addType(QStringLiteral("Pump"),
            { { QStringLiteral("state"), INTEGER_VAR }, { QStringLiteral("pressure"), FLOAT_VAR } })
        .addType(QStringLiteral("Tank"), { { QStringLiteral("level"), FLOAT_VAR } })
        .addDp(QStringLiteral("pump1"), QStringLiteral("Pump"))
        .setAlias(QStringLiteral("pump1."), QStringLiteral("P-1"))
        .setComment(QStringLiteral("pump1."), QStringLiteral("Pump one"))
        .setComment(QStringLiteral("pump1.pressure"), QStringLiteral("Outlet pressure"))
        .setFormat(QStringLiteral("pump1.pressure"), QStringLiteral("%6.2f"))
        .setUnit(QStringLiteral("pump1.pressure"), QStringLiteral("bar"))
        .setFormat(QStringLiteral("pump1.state"), QStringLiteral("%d"))
        .addDp(QStringLiteral("pump2"), QStringLiteral("Pump"))
        .addDp(QStringLiteral("tank1"), QStringLiteral("Tank"))
        .setComment(QStringLiteral("tank1.level"), QStringLiteral("Fill level"));
    QString installError;
    QVERIFY2(builder.install(&installError), qPrintable(installError));
    // "Pump device" differs from the type name, so a test can tell a mapped text from the bare
    // name. Tank is left out of the map on purpose; nothingArrivesLater() relies on that.
    m_source.reset(new AlarmExtendedPropertySourceZARN(&m_log,
        { { QStringLiteral("Pump"), QStringLiteral("Pump device") },
            { QStringLiteral("Valve"), QStringLiteral("Valve") } }));
}

AlarmInstance tst_ZarnPropertySource::alarmOf(const QString& element, bool came)
{
    DpIdentifier id;
    // QVERIFY contains a plain return and cannot be used in a function that returns a value, so a
    // wrong element name ends the run through qFatal.
    if (!Manager::getId(element.toLatin1().constData(), id)) {
        qFatal("no element %s", qPrintable(element));
    }
    AlarmInstance alarm(&m_log, AlarmIdent(id, m_time, 1), Constants::Online);
    alarm.setProperty(PropertyId::Direction, came, Qt::EditRole, false);
    return alarm;
}

SpecificOptions tst_ZarnPropertySource::options(const QString& json)
{
    SpecificOptions result(&m_log);
    // Empty text skips parsing and yields the options as constructed, which is how tests ask for
    // no option at all.
    if (!json.isEmpty() && !result.parse({ QStringLiteral("options") }, TestJson::fromText(json))) {
        qFatal("bad options in test");
    }
    return result;
}

void tst_ZarnPropertySource::catalogue()
{
    QStringList ids;
    for (const AlarmProp& property : m_source->getAllAlarmProperties()) {
        QVERIFY(!property.isOld());
        QVERIFY(property.getAttrName().isEmpty());
        QVERIFY(property.isAvailableForMode(Constants::ArchiveValarch));
        ids << property.getPropertyId();
    }
    // Comparing the lists as a whole catches a missing, extra or reordered property.
    QCOMPARE(ids, ZarnIds);
}

void tst_ZarnPropertySource::scopeByPriority_data()
{
    QTest::addColumn<QVariant>("priority");
    QTest::addColumn<QString>("scope");

    // The rows sit on both sides of each change of scope. 40 to 49, 60 to 69 and 80 to 89 give
    // Local; 50 to 59, 70 to 79 and 90 to 255 give Global. 1 stands alone as Local-Global, while
    // 0, 2, 39 and 256 give none.
    QTest::newRow("0") << QVariant(0) << "";
    QTest::newRow("1") << QVariant(1) << "Local-Global";
    QTest::newRow("2") << QVariant(2) << "";
    QTest::newRow("39") << QVariant(39) << "";
    QTest::newRow("40") << QVariant(40) << "Local";
    QTest::newRow("49") << QVariant(49) << "Local";
    QTest::newRow("50") << QVariant(50) << "Global";
    QTest::newRow("59") << QVariant(59) << "Global";
    QTest::newRow("60") << QVariant(60) << "Local";
    QTest::newRow("69") << QVariant(69) << "Local";
    QTest::newRow("70") << QVariant(70) << "Global";
    QTest::newRow("79") << QVariant(79) << "Global";
    QTest::newRow("80") << QVariant(80) << "Local";
    QTest::newRow("89") << QVariant(89) << "Local";
    QTest::newRow("90") << QVariant(90) << "Global";
    QTest::newRow("255") << QVariant(255) << "Global";
    QTest::newRow("256") << QVariant(256) << "";
    // A priority may arrive as text: "60" has to land in the same band as the number 60, and text
    // that is no number gives no scope.
    QTest::newRow("text 60") << QVariant(QStringLiteral("60")) << "Local";
    QTest::newRow("text that is no number") << QVariant(QStringLiteral("high")) << "";
}

void tst_ZarnPropertySource::scopeByPriority()
{
    QFETCH(QVariant, priority);
    QFETCH(QString, scope);
    AlarmInstance alarm = alarmOf(QStringLiteral("tank1.level"));
    alarm.setProperty(PropertyId::Priority, priority, Qt::DisplayRole, false);
    const PropertiesSet properties = m_source->getExtendedProperties(options(QString()), alarm);
    QCOMPARE(properties.getProperty(QStringLiteral("scope"), Qt::DisplayRole, false).toString(), scope);
    // A missing property and an empty text both turn into "", so only the validity check tells
    // them apart.
    QCOMPARE(properties.getProperty(QStringLiteral("scope"), Qt::DisplayRole, false).isValid(), !scope.isEmpty());
}

void tst_ZarnPropertySource::description_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("options");
    QTest::addColumn<bool>("commentRefused");
    QTest::addColumn<QString>("description"); // empty: none
    QTest::addColumn<QStringList>("warnings");

    const QStringList none;
    QTest::newRow("the element comment") << "pump1.pressure"
                                         << "" << false << "Outlet pressure" << none;
    QTest::newRow("a comment wins over deviceName")
        << "pump1.pressure"
        << R"({"descriptionWhenEmpty": "deviceName"})" << false << "Outlet pressure" << none;
    QTest::newRow("empty comment, no option: none, not the root's comment") << "pump1.state"
                                                                            << "" << false << "" << none;
    QTest::newRow("empty comment, deviceName")
        << "pump1.state"
        << R"({"descriptionWhenEmpty": "deviceName"})" << false << "pump1" << none;
    QTest::newRow("empty comment, aliasOrName with alias")
        << "pump1.state"
        << R"({"descriptionWhenEmpty": "aliasOrName"})" << false << "P-1" << none;
    QTest::newRow("empty comment, aliasOrName without alias")
        << "pump2.state"
        << R"({"descriptionWhenEmpty": "aliasOrName"})" << false << "pump2" << none;
    // The option text is matched with its case: "DeviceName" is not "deviceName", so it yields no
    // description and one Warning.
    QTest::newRow("empty comment, unknown option text: Warning")
        << "pump1.state"
        << R"({"descriptionWhenEmpty": "DeviceName"})" << false << ""
        << QStringList { "Unexpected value 'DeviceName' for option descriptionWhenEmpty" };
    // Unlike an unknown text, a value of another JSON type is passed over without a Warning.
    QTest::newRow("empty comment, option not a text") << "pump1.state"
                                                      << R"({"descriptionWhenEmpty": true})" << false << "" << none;
    // An unreadable comment and an empty one are different cases: only the unreadable one falls
    // back to the root's comment, here "Pump one".
    QTest::newRow("element comment unreadable: the root's comment") << "pump1.state"
                                                                    << "" << true << "Pump one" << none;
}

void tst_ZarnPropertySource::description()
{
    QFETCH(QString, element);
    QFETCH(QString, options);
    QFETCH(bool, commentRefused);
    QFETCH(QString, description);
    QFETCH(QStringList, warnings);

    if (commentRefused) {
        // The refusal names just this element, for example System1:pump1.state, so the root's
        // comment can still be read. It has to be in place before the properties are requested.
        SimRuntime::instance().faults().refuse(SimCall::DpGetComment, QStringLiteral("System1:") + element, 1);
    }
    // The fetched local named options hides the method of the same name, hence this->.
    const PropertiesSet properties = m_source->getExtendedProperties(this->options(options), alarmOf(element));
    const QVariant value = properties.getProperty(QStringLiteral("deviceDescription"), Qt::DisplayRole, false);
    QCOMPARE(value.toString(), description);
    QCOMPARE(value.isValid(), !description.isEmpty());
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Warning), warnings);
}

void tst_ZarnPropertySource::formattedValue_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("refused"); // "format", "unit" or nothing
    QTest::addColumn<QString>("text"); // empty: none
    QTest::addColumn<QStringList>("critical");

    const QStringList none;
    // "%6.2f" pads 4.2 to six characters, which gives two leading blanks, then 4.20, one blank and
    // the unit.
    QTest::newRow("format and unit") << "pump1.pressure" << QVariant(4.2) << ""
                                     << "  4.20 bar" << none;
    QTest::newRow("no unit: no blank") << "pump1.state" << QVariant(3) << ""
                                       << "3" << none;
    QTest::newRow("no value") << "pump1.pressure" << QVariant() << ""
                              << "" << none;
    // If either the format or the unit cannot be read, the whole value is dropped and one Critical
    // message names the element; no partly formatted text is shown.
    QTest::newRow("format unreadable") << "pump1.pressure" << QVariant(4.2) << "format"
                                       << "" << QStringList { "Failed to get format for System1:pump1.pressure" };
    QTest::newRow("unit unreadable") << "pump1.pressure" << QVariant(4.2) << "unit"
                                     << "" << QStringList { "Failed to get unit for System1:pump1.pressure" };
}

void tst_ZarnPropertySource::formattedValue()
{
    QFETCH(QString, element);
    QFETCH(QVariant, value);
    QFETCH(QString, refused);
    QFETCH(QString, text);
    QFETCH(QStringList, critical);

    if (!refused.isEmpty()) {
        SimRuntime::instance().faults().refuse(
            refused == QLatin1String("format") ? SimCall::DpGetFormat : SimCall::DpGetUnit, QString(), 1);
    }
    AlarmInstance alarm = alarmOf(element);
    // For the "no value" row the property is never set, rather than set to an invalid variant.
    if (value.isValid()) {
        alarm.setProperty(PropertyId::Value, value, Qt::DisplayRole, false);
    }
    const PropertiesSet properties = m_source->getExtendedProperties(options(QString()), alarm);
    const QVariant shown = properties.getProperty(QStringLiteral("onlineValue"), Qt::DisplayRole, false);
    QCOMPARE(shown.toString(), text);
    QCOMPARE(shown.isValid(), !text.isEmpty());
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Critical), critical);
}

void tst_ZarnPropertySource::cameTime_data()
{
    QTest::addColumn<bool>("came");
    QTest::addColumn<bool>("partner");
    QTest::addColumn<QString>("display"); // empty: none

    // A partner is present here too, with an earlier time, so the row shows that a CAME alarm
    // ignores it.
    QTest::newRow("CAME: its own time") << true << true << "2026.03.04 05:06:07.089";
    QTest::newRow("WENT: the time of its CAME partner") << false << true << "2026.03.04 04:00:00.001";
    QTest::newRow("WENT without partner: none") << false << false << "";
}

void tst_ZarnPropertySource::cameTime()
{
    QFETCH(bool, came);
    QFETCH(bool, partner);
    QFETCH(QString, display);

    AlarmInstance alarm = alarmOf(QStringLiteral("pump1.state"), came);
    const QDateTime partnerTime(QDate(2026, 3, 4), QTime(4, 0, 0, 1));
    if (partner) {
        // The partner's identifier is derived from the alarm's own and differs in its time, which
        // a WENT alarm must report as its came time.
        alarm.setPartnerId(AlarmIdent::create(alarm.getIdent(), partnerTime, 2));
    }
    const PropertiesSet properties = m_source->getExtendedProperties(options(QString()), alarm);
    const QVariant shown = properties.getProperty(QStringLiteral("cameTime"), Qt::DisplayRole, false);
    QCOMPARE(shown.toString(), display);
    QCOMPARE(shown.isValid(), !display.isEmpty());
    // The edit role holds the date and time itself, the display role the formatted text; both must
    // be present or missing together.
    const QVariant raw = properties.getProperty(QStringLiteral("cameTime"), Qt::EditRole, false);
    if (!display.isEmpty()) {
        QCOMPARE(raw.toDateTime(), came ? m_time : partnerTime);
    } else {
        QVERIFY(!raw.isValid());
    }
}

// An archive alarm whose element no longer exists: no alias, description or value, but the came time, the device
// type of its stored type name and the scope.
void tst_ZarnPropertySource::deletedAlarm()
{
    // This identifier is built without a datapoint identifier. The names set next are all that
    // ties the alarm to pump9, which the project does not contain, and the device type is found
    // through the stored name "Pump".
    AlarmIdent ident(m_time, 1, 1);
    ident.setNames(QStringLiteral("System1:pump9.state"), QStringLiteral("Pump"));
    AlarmInstance alarm(&m_log, ident, Constants::ArchiveOracle);
    alarm.setProperty(PropertyId::Direction, true, Qt::EditRole, false);
    alarm.setProperty(PropertyId::Priority, 90, Qt::DisplayRole, false);
    // A value is set, and the deviceName option is given below, so that their absence from the
    // result comes from the missing element and not from missing input.
    alarm.setProperty(PropertyId::Value, 7, Qt::DisplayRole, false);
    const PropertiesSet properties
        = m_source->getExtendedProperties(options(QStringLiteral(R"({"descriptionWhenEmpty": "deviceName"})")), alarm);
    QCOMPARE(propertiesText(properties),
        QStringLiteral("cameTime=2026.03.04 05:06:07.089|deviceType=Pump device|scope=Global"));
    // The returned set carries the mode of the alarm it was made for.
    QCOMPARE(properties.getSourceMode(), Constants::ArchiveOracle);
    QVERIFY(m_log.texts(MsgLoggerEnums::Warning).isEmpty());
}

void tst_ZarnPropertySource::nothingArrivesLater()
{
    // The spy records only signals emitted after its construction, so it must exist before the
    // query.
    QSignalSpy spy(m_source.data(), &AlarmExtendedPropertySource::extendedPropertiesReady);
    AlarmMap in;
    AlarmMap ready;
    const AlarmInstance alarm = alarmOf(QStringLiteral("pump1.state"));
    in.insert(alarm.getIdent(), QSharedPointer<AlarmInstance>::create(alarm));
    // The source has nothing to deliver later: the query returns false, leaves the ready map empty
    // and emits no signal, since getExtendedProperties() already returns the properties directly.
    QVERIFY(!m_source->queryExtendedProperties(Constants::ArchiveValarch, in, ready));
    QVERIFY(ready.isEmpty());
    QCOMPARE(spy.count(), 0);
    // An alarm of a type the map lacks gets no device type.
    QCOMPARE(
        propertiesText(m_source->getExtendedProperties(options(QString()), alarmOf(QStringLiteral("tank1.level")))),
        QStringLiteral("deviceDescription=Fill level|cameTime=2026.03.04 05:06:07.089"));
}

// The test needs no GUI application. The moc include below is required because a class with
// Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(tst_ZarnPropertySource)
#include "tst_ZarnPropertySource.moc"
