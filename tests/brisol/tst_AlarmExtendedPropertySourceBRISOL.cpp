/*
 * Tests the property source against a simulated platform: properties it gives at once, and those
 * it reads from a data point's configuration and reports later. init builds the same small project
 * for each test; a test then makes alarms, hands them over as a batch and lets dispatchAll deliver
 * the answers. LateRecorder turns each report into one line of text, readsAnswered counts answers
 * in the log, and the cached entry of a data point shows how its read ended. Since answers arrive
 * only while dispatching, a check before dispatchAll sees the waiting state.
 */
#include "AlarmExtendedPropertySourceBRISOL.h"
#include "AlarmInstance.h"
#include "Manager.h"
#include "PropertyId.h"
#include "SimProjectBuilder.h"
#include "SimRuntime.h"
#include "SpecificOptions.h"
#include "TestLog.h"

#include <QtTest>

namespace {

// The milliseconds are not zero, so a lost fraction shows in the expected timeUtc text.
const QDateTime alarmTime(QDate(2026, 3, 1), QTime(10, 15, 30, 250), Qt::UTC);

// Names are looked up in the project that init installs, so this is called from running tests and
// not for static data. The id is moved from the element to its alert config.
DpIdentifier alertId(const QString& element)
{
    DpIdentifier id;
    Manager::getId(element.toLatin1().constData(), id);
    id.setConfig(DpIdentifier::ConfigAlertHdl);
    id.setDetail(1);
    return id;
}

// Alarms made here share alarmTime, so element and count are what tells them apart.
QSharedPointer<AlarmInstance> makeAlarm(const MsgLoggingProducer* log, const QString& element,
    Constants::SourceMode mode = Constants::Online, int count = 0)
{
    return QSharedPointer<AlarmInstance>::create(log, AlarmIdent(alertId(element), alarmTime, count), mode);
}

AlarmMap batch(const QList<QSharedPointer<AlarmInstance>>& alarms)
{
    AlarmMap map;
    for (const auto& alarm : alarms) {
        map.insert(alarm->getIdent(), alarm);
    }
    return map;
}

// "id=value" of the display values, sorted; "id(edit)=value" for the raw values.
QStringList propertiesText(const PropertiesSet& properties)
{
    QStringList result;
    for (auto it = properties.constBegin(); it != properties.constEnd(); ++it) {
        const QString role = it.key().getRole() == Qt::DisplayRole ? QString() : QStringLiteral("(edit)");
        const QString old = it.key().isOld() ? QStringLiteral("(old)") : QString();
        result << it.key().getPropertyId() + role + old + QLatin1Char('=') + it.value().toString();
    }
    // Gives a fixed order to compare with. '(' sorts before '=', so "alarmLevel(edit)=2" stands
    // before "alarmLevel=Alarm" in the expected lists.
    result.sort();
    return result;
}

} // namespace

// Records the late properties as "<alarm count> alarms: <properties>", and whether each came during a call.
class LateRecorder : public QObject
{
    Q_OBJECT

public:
    explicit LateRecorder(AlarmExtendedPropertySourceBRISOL& source)
    {
        // The recorder is the context object, so its connection ends with it; the tests declare it
        // after the source and it is destroyed first.
        connect(&source, &AlarmExtendedPropertySource::extendedPropertiesReady, this,
            [this](const QList<AlarmIdent>& alarms, const PropertiesSet& properties) {
                QStringList idents;
                for (const AlarmIdent& alarm : alarms) {
                    idents << alarm.getFullName(Qt::DisplayRole).toString();
                }
                idents.sort();
                // One arg call with all three texts replaces them in a single pass, so a percent
                // sign in a value is not taken for a placeholder.
                received << QStringLiteral("%1%2: %3")
                                .arg(insideQuery ? QStringLiteral("(inside) ") : QString(),
                                    idents.join(QLatin1Char(',')), propertiesText(properties).join(QLatin1Char(' ')));
            });
    }

    // Set by a test around a call, to tell reports made during the call from those made while
    // dispatching.
    bool insideQuery = false;
    QStringList received;
};

class tst_AlarmExtendedPropertySourceBRISOL : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void catalogue();
    void synchronousProperties_data();
    void synchronousProperties();
    void configurationLines_data();
    void configurationLines();
    void onlyFrameworkAlarmsWait_data();
    void onlyFrameworkAlarmsWait();
    void twoElementsOfOneDpShareOneRead();
    void cacheHitIsReportedBeforeReturn();
    void twoSystemsGiveTwoReads();
    void unresolvedConfigurationFails();
    void refusedReadFails();
    void errorGroupFailsTheRest();
    void spoiledAnswers_data();
    void spoiledAnswers();
    void answerAfterSourceIsGoneIsIgnored();
    void receiverMayDropTheSource();

private:
    // Runs the platform until no answer is left.
    void dispatchAll();
    int readsAnswered() const;

    TestLog m_log;
};

void tst_AlarmExtendedPropertySourceBRISOL::init()
{
    // QtTest runs init before each test function and each data row: neither a configuration that a
    // row overwrites nor a fault that a test sets may reach the next one.
    m_log.clear();
    SimRuntime::instance().reset();
    // Two plain elements allow two alarms on one data point; the third holds the configuration
    // lines. OVD_DigitalAlarm has no such element, which unresolvedConfigurationFails needs.
    const QList<QPair<QString, VariableType>> ovd { { QStringLiteral("value"), FLOAT_VAR },
        { QStringLiteral("limit"), FLOAT_VAR },
        { QStringLiteral("statusInformation.configuration.deviceConfiguration"), DYNTEXT_VAR } };
    SimProjectBuilder builder;
    // The comments are split at '~'. For AnaIn-0001 the tests expect domain Process, nature
    // Analog, alias A1, description Inlet pressure and panel panels/anain.pnl; the fifth part is
    // the alarm type, expected only for Valve-0004. Both elements also have an alias of their own,
    // so that the tests show which one wins.
    builder.addSystem(1, QStringLiteral("System1"), true)
        .addSystem(2, QStringLiteral("System2"))
        .addType(QStringLiteral("OVD_AnalogAlarm"), ovd)
        .addType(QStringLiteral("OVD_DigitalAlarm"), { { QStringLiteral("state"), BIT_VAR } })
        .addType(QStringLiteral("Plain"), { { QStringLiteral("value"), FLOAT_VAR } })
        .addDp(QStringLiteral("br-PLC1-APP1-AnaIn-0001"), QStringLiteral("OVD_AnalogAlarm"))
        .addDp(QStringLiteral("br-PLC1-APP1-AnaIn-0002"), QStringLiteral("OVD_AnalogAlarm"))
        .addDp(QStringLiteral("br-PLC1-APP1-DigIn-0005"), QStringLiteral("OVD_DigitalAlarm"))
        .addDp(QStringLiteral("vy-PLC2-APP2-AnaIn-0003"), QStringLiteral("OVD_AnalogAlarm"), QStringLiteral("System2"))
        .addDp(QStringLiteral("br-PLC1-APP9-Valve-0004"), QStringLiteral("Plain"))
        .addDp(QStringLiteral("X-Y-Z-W"), QStringLiteral("Plain"))
        .setComment(QStringLiteral("br-PLC1-APP1-AnaIn-0001.value"),
            QStringLiteral("Process~Analog~A1~Inlet pressure~PRESSURE~panels/anain.pnl"))
        .setAlias(QStringLiteral("br-PLC1-APP1-AnaIn-0001.value"), QStringLiteral("PT-101"))
        .setComment(QStringLiteral("br-PLC1-APP9-Valve-0004.value"), QStringLiteral("Utility~Valve~V4~Bypass~LEAK~"))
        .setAlias(QStringLiteral("br-PLC1-APP9-Valve-0004.value"), QStringLiteral("XV-4"))
        .setComment(QStringLiteral("X-Y-Z-W.value"), QStringLiteral("free text comment"))
        .setValue(QStringLiteral("br-PLC1-APP1-AnaIn-0001.statusInformation.configuration.deviceConfiguration"),
            QStringList { "TYPE:T1:M1", "TYPE:T2:M2", "ALARM_LEVEL:2" })
        .setValue(QStringLiteral("br-PLC1-APP1-AnaIn-0002.statusInformation.configuration.deviceConfiguration"),
            QStringList { "ALARM_LEVEL:0" })
        .setValue(QStringLiteral("System2:vy-PLC2-APP2-AnaIn-0003.statusInformation.configuration.deviceConfiguration"),
            QStringList { "TYPE:T3:M3" });
    QString error;
    // A failure here makes QtTest skip the test function, so no test runs on half a project.
    QVERIFY2(builder.install(&error), qPrintable(error));
}

void tst_AlarmExtendedPropertySourceBRISOL::dispatchAll()
{
    // Bounded, so that events that keep coming end in a failed check and not in a hang.
    for (int i = 0; i < 100 && SimRuntime::instance().pendingEvents() > 0; ++i) {
        Manager::dispatch(0.1);
    }
}

int tst_AlarmExtendedPropertySourceBRISOL::readsAnswered() const
{
    // Counts the debug messages of answered reads since init cleared the log; the text must stay
    // equal to the message of the response class.
    return m_log.texts(MsgLoggerEnums::Debug).filter(QStringLiteral("callBack() of DpGetResponse")).size();
}

void tst_AlarmExtendedPropertySourceBRISOL::catalogue()
{
    AlarmExtendedPropertySourceBRISOL source(&m_log);
    QStringList ids;
    for (const AlarmProp& property : source.getAllAlarmProperties()) {
        QVERIFY(!property.isAlarmIdProperty());
        QVERIFY(property.getAttrName().isEmpty());
        ids << property.getPropertyId() + (property.isOld() ? QStringLiteral("(old)") : QString());
    }
    // The order is checked too: the old variant comes right before the current one, while timeUtc,
    // master and alarmLevel have none.
    QCOMPARE(ids,
        QStringList({ "timeUtc", "application(old)", "application", "deviceType(old)", "deviceType", "alias(old)",
            "alias", "domain(old)", "domain", "nature(old)", "nature", "description(old)", "description",
            "alarmType(old)", "alarmType", "master", "alarmLevel", "brPanel(old)", "brPanel", "s(old)", "s" }));
}

void tst_AlarmExtendedPropertySourceBRISOL::synchronousProperties_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<QStringList>("properties"); // besides timeUtc

    // The element has the alias PT-101 in init, but A1 from the comment is expected; the comment's
    // PRESSURE must not turn up as alarmType, which for this type comes from the configuration
    // lines.
    QTest::newRow("framework alarm: name, alias overwritten by the comment, no alarm type")
        << "System1:br-PLC1-APP1-AnaIn-0001.value" << false
        << QStringList { "alias=A1", "application=APP1", "brPanel=panels/anain.pnl", "description=Inlet pressure",
               "deviceType=AnaIn", "domain=Process", "nature=Analog", "s=S" };
    // Here LEAK from the comment is the alarm type. The part after the last '~' is empty, and no
    // brPanel is expected.
    QTest::newRow("other type: alarm type from the comment, no panel")
        << "System1:br-PLC1-APP9-Valve-0004.value" << false
        << QStringList { "alarmType=LEAK", "alias=V4", "application=APP9", "description=Bypass", "deviceType=Valve",
               "domain=Utility", "nature=Valve" };
    // init gives the element neither comment nor alias, so only the third and fourth part of the
    // name, APP2 and AnaIn, remain.
    QTest::newRow("vy prefix without comment: alias of the element only")
        << "System2:vy-PLC2-APP2-AnaIn-0003.value" << false << QStringList { "application=APP2", "deviceType=AnaIn" };
    // The name also has four parts, yet without br or vy in front Z and W do not become
    // application and device type. A comment without '~' is kept whole.
    QTest::newRow("no prefix: whole comment as description")
        << "System1:X-Y-Z-W.value" << false << QStringList { "description=free text comment" };
    // The project has no System9, so nothing can be looked up for this alarm.
    QTest::newRow("deleted: name parts only")
        << "System9:br-PLC1-APP1-AnaIn-0007.value" << true << QStringList { "application=APP1", "deviceType=AnaIn" };
}

void tst_AlarmExtendedPropertySourceBRISOL::synchronousProperties()
{
    QFETCH(QString, element);
    QFETCH(bool, deleted);
    QFETCH(QStringList, properties);

    QSharedPointer<AlarmInstance> alarm;
    if (deleted) {
        // A deleted alarm has no data point id in its ident; setNames supplies the element and
        // type names the source reads instead.
        alarm = QSharedPointer<AlarmInstance>::create(&m_log, AlarmIdent(alarmTime, 0, 1), Constants::ArchiveOracle);
        QVERIFY(alarm->setNames(element, QStringLiteral("OVD_AnalogAlarm")));
    } else {
        alarm = makeAlarm(&m_log, element);
    }
    AlarmExtendedPropertySourceBRISOL source(&m_log);
    const PropertiesSet result = source.getExtendedProperties(SpecificOptions(&m_log), *alarm);
    QStringList expected = properties;
    expected << "timeUtc=2026.03.01 10:15:30.250"
             << "timeUtc(edit)=" + alarmTime.toString(Qt::ISODateWithMs);
    // The rows list their properties without the two time entries, so sorting has to follow the
    // adding.
    expected.sort();
    QCOMPARE(propertiesText(result), expected);
}

void tst_AlarmExtendedPropertySourceBRISOL::configurationLines_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("properties"); // empty: nothing reported

    // The line form is TYPE:type:master. Types and masters are joined in line order, and level 2
    // is shown as Alarm with 2 as its raw value.
    QTest::newRow("two types and a level")
        << QStringList { "TYPE:T1:M1", "TYPE:T2:M2", "ALARM_LEVEL:2" }
        << QStringList { "alarmLevel(edit)=2", "alarmLevel=Alarm", "alarmType=T1,T2", "master=M1,M2" };
    QTest::newRow("empty type is dropped, the line ignored")
        << QStringList { "TYPE::M1", "TYPE:T1:M1" } << QStringList { "alarmType=T1", "master=M1" };
    // 7 has no name: it is shown as it is, and no raw value may be given.
    QTest::newRow("level out of range: display only")
        << QStringList { "ALARM_LEVEL:7" } << QStringList { "alarmLevel=7" };
    QTest::newRow("level not a number") << QStringList { "ALARM_LEVEL:high" } << QStringList { "alarmLevel=high" };
    // The raw 3 of the first line must not survive beside the displayed x.
    QTest::newRow("last level wins, its raw value with it")
        << QStringList { "ALARM_LEVEL:3", "ALARM_LEVEL:x" } << QStringList { "alarmLevel=x" };
    QTest::newRow("safety alarm") << QStringList { "ALARM_LEVEL:3" }
                                  << QStringList { "alarmLevel(edit)=3", "alarmLevel=Safety Alarm" };
    // Unknown key, one part too many, no value: with no line usable, no report may come at all.
    QTest::newRow("unknown and malformed lines")
        << QStringList { "FOO:1", "TYPE:a:b:c", "ALARM_LEVEL" } << QStringList();
}

void tst_AlarmExtendedPropertySourceBRISOL::configurationLines()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, properties);

    // Replaces the lines set in init and must precede the query, which starts the read.
    QVERIFY(SimRuntime::instance().setValue(
        QStringLiteral("br-PLC1-APP1-AnaIn-0001.statusInformation.configuration.deviceConfiguration"), lines));
    AlarmExtendedPropertySourceBRISOL source(&m_log);
    LateRecorder recorder(source);
    AlarmMap ready;
    source.queryExtendedProperties(
        Constants::Online, batch({ makeAlarm(&m_log, "System1:br-PLC1-APP1-AnaIn-0001.value") }), ready);
    dispatchAll();
    // No usable line means no signal, which differs from a signal with an empty set: that would be
    // recorded as a line.
    QCOMPARE(recorder.received,
        properties.isEmpty()
            ? QStringList()
            : QStringList { "System1:br-PLC1-APP1-AnaIn-0001.value: " + properties.join(QLatin1Char(' ')) });
}

void tst_AlarmExtendedPropertySourceBRISOL::onlyFrameworkAlarmsWait_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("obsolete");
    QTest::addColumn<bool>("ready");

    // Waiting means missing from the ready map: the alarm's configuration is still to be read.
    QTest::newRow("framework alarm waits")
        << "System1:br-PLC1-APP1-AnaIn-0001.value" << int(Constants::Online) << false << false;
    QTest::newRow("other type is ready") << "System1:br-PLC1-APP9-Valve-0004.value" << int(Constants::Online) << false
                                         << true;
    // Only the mode differs from the next row: an obsolete alarm is not waited for online, but is
    // in the archive.
    QTest::newRow("obsolete online alarm is ready")
        << "System1:br-PLC1-APP1-AnaIn-0001.value" << int(Constants::Online) << true << true;
    QTest::newRow("obsolete archive alarm waits")
        << "System1:br-PLC1-APP1-AnaIn-0001.value" << int(Constants::ArchiveValarch) << true << false;
}

void tst_AlarmExtendedPropertySourceBRISOL::onlyFrameworkAlarmsWait()
{
    QFETCH(QString, element);
    QFETCH(int, mode);
    QFETCH(bool, obsolete);
    QFETCH(bool, ready);

    const auto alarm = makeAlarm(&m_log, element, Constants::SourceMode(mode));
    alarm->setProperty(PropertyId::Obsolete, obsolete, Qt::DisplayRole, false);
    AlarmExtendedPropertySourceBRISOL source(&m_log);
    AlarmMap readyMap;
    QVERIFY(source.queryExtendedProperties(Constants::SourceMode(mode), batch({ alarm }), readyMap));
    // Nothing has been dispatched yet, so the map shows what the call itself decided.
    QCOMPARE(readyMap.contains(alarm->getIdent()), ready);

    AlarmMap none;
    QVERIFY(source.queryExtendedProperties(Constants::SourceMode(mode), AlarmMap(), none));
}

void tst_AlarmExtendedPropertySourceBRISOL::twoElementsOfOneDpShareOneRead()
{
    AlarmExtendedPropertySourceBRISOL source(&m_log);
    LateRecorder recorder(source);
    AlarmMap ready;
    source.queryExtendedProperties(Constants::Online,
        batch({ makeAlarm(&m_log, "System1:br-PLC1-APP1-AnaIn-0001.value"),
            makeAlarm(&m_log, "System1:br-PLC1-APP1-AnaIn-0001.limit") }),
        ready);
    QVERIFY(ready.isEmpty());
    dispatchAll();
    // The configuration belongs to the data point, so one read serves both alarms, and one signal
    // names them together.
    QCOMPARE(readsAnswered(), 1);
    QCOMPARE(recorder.received,
        QStringList { "System1:br-PLC1-APP1-AnaIn-0001.limit,System1:br-PLC1-APP1-AnaIn-0001.value: "
                      "alarmLevel(edit)=2 alarmLevel=Alarm alarmType=T1,T2 master=M1,M2" });
}

// A data point whose configuration is known is reported inside the call, so a receiver that runs then (the shared
// model) sees it before the call returns; nothing is read again.
void tst_AlarmExtendedPropertySourceBRISOL::cacheHitIsReportedBeforeReturn()
{
    AlarmExtendedPropertySourceBRISOL source(&m_log);
    LateRecorder recorder(source);
    AlarmMap ready;
    source.queryExtendedProperties(
        Constants::Online, batch({ makeAlarm(&m_log, "System1:br-PLC1-APP1-AnaIn-0002.value") }), ready);
    // Ends the first read, so that the configuration is cached before the second query.
    dispatchAll();
    QCOMPARE(readsAnswered(), 1);

    recorder.received.clear();
    recorder.insideQuery = true;
    // Another mode, other counts and a new element: the configuration cached for the data point
    // has to serve them all the same.
    source.queryExtendedProperties(Constants::ArchiveOracle,
        batch({ makeAlarm(&m_log, "System1:br-PLC1-APP1-AnaIn-0002.value", Constants::ArchiveOracle, 4),
            makeAlarm(&m_log, "System1:br-PLC1-APP1-AnaIn-0002.limit", Constants::ArchiveOracle, 5) }),
        ready);
    recorder.insideQuery = false;
    QCOMPARE(recorder.received,
        QStringList { "(inside) System1:br-PLC1-APP1-AnaIn-0002.limit,System1:br-PLC1-APP1-AnaIn-0002.value: "
                      "alarmLevel(edit)=0 alarmLevel=Info" });
    // No event is left, so the second query has asked the platform for nothing; the count of 1
    // below is still the first read.
    QCOMPARE(SimRuntime::instance().pendingEvents(), 0);
    dispatchAll();
    QCOMPARE(readsAnswered(), 1);
}

void tst_AlarmExtendedPropertySourceBRISOL::twoSystemsGiveTwoReads()
{
    AlarmExtendedPropertySourceBRISOL source(&m_log);
    LateRecorder recorder(source);
    AlarmMap ready;
    source.queryExtendedProperties(Constants::Online,
        batch({ makeAlarm(&m_log, "System2:vy-PLC2-APP2-AnaIn-0003.value"),
            makeAlarm(&m_log, "System1:br-PLC1-APP1-AnaIn-0002.value") }),
        ready);
    dispatchAll();
    // Alarms of one batch are read by system, each system in a request of its own.
    QCOMPARE(readsAnswered(), 2);
    recorder.received.sort();
    QCOMPARE(recorder.received,
        QStringList({ "System1:br-PLC1-APP1-AnaIn-0002.value: alarmLevel(edit)=0 alarmLevel=Info",
            "System2:vy-PLC2-APP2-AnaIn-0003.value: alarmType=T3 master=M3" }));
}

void tst_AlarmExtendedPropertySourceBRISOL::unresolvedConfigurationFails()
{
    AlarmExtendedPropertySourceBRISOL source(&m_log);
    LateRecorder recorder(source);
    // OVD_DigitalAlarm lacks the configuration element, so the failure shows before any read: one
    // warning, no request, and the alarm does not turn ready.
    const auto alarm = makeAlarm(&m_log, "System1:br-PLC1-APP1-DigIn-0005.state");
    AlarmMap ready;
    QVERIFY(source.queryExtendedProperties(Constants::Online, batch({ alarm }), ready));
    QVERIFY(ready.isEmpty());
    dispatchAll();
    QCOMPARE(readsAnswered(), 0);
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Warning).size(), 1);
    const auto* entry
        = source.cachedDeviceConfig(AlarmExtendedPropertySourceBRISOL::deviceKey(alarm->getIdent().getDpIdentifier()));
    QVERIFY(entry != nullptr);
    QCOMPARE(entry->status, int(AlarmExtendedPropertySourceBRISOL::BrisolDeviceConfig::Failed));
    QCOMPARE(recorder.received, QStringList());
}

void tst_AlarmExtendedPropertySourceBRISOL::refusedReadFails()
{
    SimRuntime::instance().faults().refuse(SimCall::DpGet, QString(), 1);
    AlarmExtendedPropertySourceBRISOL source(&m_log);
    LateRecorder recorder(source);
    const auto alarm = makeAlarm(&m_log, "System1:br-PLC1-APP1-AnaIn-0001.value");
    AlarmMap ready;
    source.queryExtendedProperties(Constants::Online, batch({ alarm }), ready);
    dispatchAll();
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Critical), QStringList { "dpGet() failed for 1 DPE(s)" });
    const auto key = AlarmExtendedPropertySourceBRISOL::deviceKey(alarm->getIdent().getDpIdentifier());
    QCOMPARE(
        source.cachedDeviceConfig(key)->status, int(AlarmExtendedPropertySourceBRISOL::BrisolDeviceConfig::Failed));
    // No alarm may stay listed as waiting for a read that will not come.
    QVERIFY(source.cachedDeviceConfig(key)->waitingAlarms.isEmpty());

    // Failed for good: a later alarm is neither ready nor read.
    source.queryExtendedProperties(
        Constants::Online, batch({ makeAlarm(&m_log, "System1:br-PLC1-APP1-AnaIn-0001.limit") }), ready);
    dispatchAll();
    QVERIFY(ready.isEmpty());
    QCOMPARE(readsAnswered(), 0);
    QCOMPARE(recorder.received, QStringList());
}

// An error group ends the answer: what had no value by then fails instead of waiting for ever.
void tst_AlarmExtendedPropertySourceBRISOL::errorGroupFailsTheRest()
{
    SimAnswerFault fault;
    // With two values in the answer the group falls between them: the first is read, the second
    // counts as failed.
    fault.errorGroup = SimAnswerFault::ErrorGroup::Middle;
    SimRuntime::instance().faults().shapeAnswers(SimCall::DpGet, fault);
    AlarmExtendedPropertySourceBRISOL source(&m_log);
    LateRecorder recorder(source);
    const auto first = makeAlarm(&m_log, "System1:br-PLC1-APP1-AnaIn-0001.value");
    const auto second = makeAlarm(&m_log, "System1:br-PLC1-APP1-AnaIn-0002.value");
    AlarmMap ready;
    source.queryExtendedProperties(Constants::Online, batch({ first, second }), ready);
    dispatchAll();
    QCOMPARE(readsAnswered(), 1);
    QCOMPARE(recorder.received.size(), 1);
    QVERIFY(recorder.received.first().startsWith(QStringLiteral("System1:br-PLC1-APP1-AnaIn-0001.value: ")));
    const auto* failed
        = source.cachedDeviceConfig(AlarmExtendedPropertySourceBRISOL::deviceKey(second->getIdent().getDpIdentifier()));
    QCOMPARE(failed->status, int(AlarmExtendedPropertySourceBRISOL::BrisolDeviceConfig::Failed));
    QVERIFY(failed->waitingAlarms.isEmpty());
}

void tst_AlarmExtendedPropertySourceBRISOL::spoiledAnswers_data()
{
    QTest::addColumn<int>("errorGroup");
    QTest::addColumn<QString>("nullValues");
    QTest::addColumn<QString>("flagged");
    QTest::addColumn<QString>("missing");
    QTest::addColumn<int>("messages");
    QTest::addColumn<QStringList>("reported"); // data points
    QTest::addColumn<QStringList>("failed"); // data points

    // nullValues, flagged and missing are name patterns of the items to spoil. In each row the two
    // data points are shared out between reported and failed, none left over.
    const QString first = QStringLiteral("br-PLC1-APP1-AnaIn-0001");
    const QString second = QStringLiteral("br-PLC1-APP1-AnaIn-0002");
    const QString none;
    const int noError = int(SimAnswerFault::ErrorGroup::None);
    QTest::newRow("whole answer") << noError << none << none << none << 1 << QStringList { first, second }
                                  << QStringList();
    QTest::newRow("two messages") << noError << none << none << none << 2 << QStringList { first, second }
                                  << QStringList();
    // The place of the error group decides: first loses both values, last loses neither.
    QTest::newRow("error group first") << int(SimAnswerFault::ErrorGroup::First) << none << none << none << 1
                                       << QStringList() << QStringList { first, second };
    QTest::newRow("error group last") << int(SimAnswerFault::ErrorGroup::Last) << none << none << none << 1
                                      << QStringList { first, second } << QStringList();
    QTest::newRow("null value") << noError << "*AnaIn-0002*" << none << none << 1 << QStringList { first }
                                << QStringList { second };
    QTest::newRow("flagged item") << noError << none << "*AnaIn-0002*" << none << 1 << QStringList { first }
                                  << QStringList { second };
    // That an item is absent can be told only after the second message, and the entry must not be
    // left pending then.
    QTest::newRow("missing item, two messages")
        << noError << none << none << "*AnaIn-0001*" << 2 << QStringList { second } << QStringList { first };
}

void tst_AlarmExtendedPropertySourceBRISOL::spoiledAnswers()
{
    QFETCH(int, errorGroup);
    QFETCH(QString, nullValues);
    QFETCH(QString, flagged);
    QFETCH(QString, missing);
    QFETCH(int, messages);
    QFETCH(QStringList, reported);
    QFETCH(QStringList, failed);

    SimAnswerFault fault;
    fault.errorGroup = SimAnswerFault::ErrorGroup(errorGroup);
    fault.nullValueElements = nullValues;
    fault.flaggedElements = flagged;
    fault.missingElements = missing;
    fault.splitMessages = messages;
    SimRuntime::instance().faults().shapeAnswers(SimCall::DpGet, fault);
    AlarmExtendedPropertySourceBRISOL source(&m_log);
    LateRecorder recorder(source);
    // QMap walks its keys in order, so failedDps comes out sorted like the expected list.
    QMap<QString, QSharedPointer<AlarmInstance>> alarms;
    for (const QString& dp : { QStringLiteral("br-PLC1-APP1-AnaIn-0001"), QStringLiteral("br-PLC1-APP1-AnaIn-0002") }) {
        alarms.insert(dp, makeAlarm(&m_log, "System1:" + dp + ".value"));
    }
    AlarmMap ready;
    source.queryExtendedProperties(Constants::Online, batch(alarms.values()), ready);
    dispatchAll();

    QStringList reportedDps;
    for (const QString& line : qAsConst(recorder.received)) {
        // From "System1:br-PLC1-APP1-AnaIn-0001.value: ..." the part between the first two colons
        // is taken, then cut at the dot, which leaves br-PLC1-APP1-AnaIn-0001.
        reportedDps << line.section(QLatin1Char(':'), 1, 1).section(QLatin1Char('.'), 0, 0);
    }
    reportedDps.sort();
    QCOMPARE(reportedDps, reported);
    QStringList failedDps;
    for (auto it = alarms.constBegin(); it != alarms.constEnd(); ++it) {
        const auto* entry = source.cachedDeviceConfig(
            AlarmExtendedPropertySourceBRISOL::deviceKey(it.value()->getIdent().getDpIdentifier()));
        QVERIFY(entry != nullptr);
        // However the answer was spoiled, no read may stay open.
        QVERIFY(entry->status != int(AlarmExtendedPropertySourceBRISOL::BrisolDeviceConfig::Pending));
        if (entry->status == int(AlarmExtendedPropertySourceBRISOL::BrisolDeviceConfig::Failed)) {
            failedDps << it.key();
        }
    }
    QCOMPARE(failedDps, failed);
}

void tst_AlarmExtendedPropertySourceBRISOL::answerAfterSourceIsGoneIsIgnored()
{
    {
        // The inner scope destroys the source while its read is still unanswered.
        AlarmExtendedPropertySourceBRISOL source(&m_log);
        AlarmMap ready;
        source.queryExtendedProperties(
            Constants::Online, batch({ makeAlarm(&m_log, "System1:br-PLC1-APP1-AnaIn-0001.value") }), ready);
    }
    dispatchAll();
    const QStringList debug = m_log.texts(MsgLoggerEnums::Debug);
    // Owner 0 shows that the response had lost its source before it was destroyed.
    QVERIFY(!debug.filter(QRegularExpression(QStringLiteral("^destroying DpGetResponse \\d+ for owner 0$"))).isEmpty());
    QCOMPARE(m_log.texts(MsgLoggerEnums::Warning), QStringList());
}

// A receiver that drops the property source on the first properties ends the reading of that answer.
void tst_AlarmExtendedPropertySourceBRISOL::receiverMayDropTheSource()
{
    // On the heap, because the receiver deletes it in the middle of its own signal.
    auto* source = new AlarmExtendedPropertySourceBRISOL(&m_log);
    int reports = 0;
    // The lambda holds locals by reference, which is valid because the source is deleted on its
    // first signal, while this function still runs.
    connect(source, &AlarmExtendedPropertySource::extendedPropertiesReady, this, [&] {
        ++reports;
        delete source;
        source = nullptr;
    });
    AlarmMap ready;
    source->queryExtendedProperties(Constants::Online,
        batch({ makeAlarm(&m_log, "System1:br-PLC1-APP1-AnaIn-0001.value"),
            makeAlarm(&m_log, "System1:br-PLC1-APP1-AnaIn-0002.value") }),
        ready);
    dispatchAll();
    // Two data points would give two reports; the second must not be attempted once the source is
    // gone.
    QCOMPARE(reports, 1);
    QCOMPARE(source, nullptr);
}

// Runs with a QCoreApplication and needs no display. The moc file is included because classes with
// Q_OBJECT are defined in this source file.
QTEST_GUILESS_MAIN(tst_AlarmExtendedPropertySourceBRISOL)
#include "tst_AlarmExtendedPropertySourceBRISOL.moc"
