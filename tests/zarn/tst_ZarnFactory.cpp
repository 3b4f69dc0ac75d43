/*
 * Tests how the factory builds its map from data point type name to device type, and how the built
 * plug-in extends an alarm. Most tests install a simulated project in the single SimRuntime
 * instance, run the factory against it and compare the map as text together with the logged
 * messages. The project has to be installed before ids are resolved or a source is created, since
 * both look into the runtime. Refusals set in the runtime's faults serve two ends: they force a
 * read to fail, and one that is still pending afterwards proves that the call was not made.
 */
#include "AlarmExtendedPropertySource.h"
#include "AlarmInstance.h"
#include "AlarmSourceConfiguration.h"
#include "AlarmSourceExtensionFactoryZARN.h"
#include "PropertyId.h"
#include "TestJson.h"
#include "TestLog.h"

#include <Manager.h>
#include <SimProjectBuilder.h>
#include <SimProjectLoader.h>
#include <SimRuntime.h>

#include <QJsonObject>
#include <QPluginLoader>
#include <QtTest>

namespace {

// The expected log texts below repeat this name, so a change here has to be made there too.
const QString DefinitionType = QStringLiteral("_ZrDeviceDefinition");

// The factory with its one-time load and its map opened for the test.
class Factory : public AlarmSourceExtensionFactoryZARN
{
public:
    using AlarmSourceExtensionFactoryZARN::interpretTypeMapResult;

    // QMap iterates in key order, so the text does not depend on the order in which definitions
    // were read. Two entries give "Pump=Pump device;Valve=Valve", an empty map gives an empty
    // text.
    QString mapText() const
    {
        QStringList entries;
        for (auto entry = m_deviceTypes.constBegin(); entry != m_deviceTypes.constEnd(); ++entry) {
            entries << entry.key() + QLatin1Char('=') + entry.value();
        }
        return entries.join(QLatin1Char(';'));
    }
    // Gives the map known content, so that a map left alone can be told from one that was cleared.
    void setMap(const QMap<QString, QString>& map) { m_deviceTypes = map; }
};

// A definition data point per name with its ".dpType" and ".type" values.
using Definitions = QList<QPair<QString, QPair<QString, QString>>>;

// With withType false the definition type is missing from the project. The definitions have to be
// empty then, because their data points are created with that type.
SimProjectBuilder projectWith(const Definitions& definitions, bool withType = true)
{
    SimProjectBuilder builder;
    builder.addSystem(1, QStringLiteral("System1"), true);
    if (withType) {
        builder.addType(
            DefinitionType, { { QStringLiteral("dpType"), TEXT_VAR }, { QStringLiteral("type"), TEXT_VAR } });
    }
    for (const auto& definition : definitions) {
        builder.addDp(definition.first, DefinitionType)
            .setValue(definition.first + QStringLiteral(".dpType"), definition.second.first)
            .setValue(definition.first + QStringLiteral(".type"), definition.second.second);
    }
    return builder;
}

// Keeps the order of the properties, which the plug-in test relies on when it compares the end of
// the text.
QString pluginProperties(const QVector<AlarmProp>& properties)
{
    QStringList ids;
    for (const AlarmProp& property : properties) {
        ids << property.getPropertyId();
    }
    return ids.join(QLatin1Char(','));
}

} // namespace

// The ZARN plug-in's root object: the device-type map read once from the project, and the built plug-in as the
// library loads it.
class tst_ZarnFactory : public QObject
{
    Q_OBJECT

private slots:
    void init();
    // init() resets the runtime only before a test, so the project of the last one is removed
    // here.
    void cleanupTestCase() { SimRuntime::instance().reset(); }

    void interpretTypeMapResult_data();
    void interpretTypeMapResult();
    void loadsOnce_data();
    void loadsOnce();
    void noDefinitionsNoRead();
    void metacast_data();
    void metacast();
    void builtPluginFromDemoProject();
    void demoProjectDeviceTypes();

private:
    TestLog m_log;
};

// Runs before every data row as well. The runtime is one instance for the whole process, so
// without the reset a row would start with the project of the row before.
void tst_ZarnFactory::init()
{
    SimRuntime::instance().reset();
    m_log.clear();
}

void tst_ZarnFactory::interpretTypeMapResult_data()
{
    // For n names there should be 2n values: entry 2i is the ".dpType" and entry 2i+1 the ".type"
    // of name i.
    QTest::addColumn<QStringList>("definitions"); // data point names, in the order read
    QTest::addColumn<QStringList>("values"); // ".dpType" and ".type" of each
    QTest::addColumn<QString>("map");
    QTest::addColumn<QStringList>("critical");

    const QStringList none;
    QTest::newRow("values are trimmed") << QStringList { "PumpInfo" } << QStringList { " Pump ", "\tPump device " }
                                        << "Pump=Pump device" << none;
    QTest::newRow("empty values: the name before \"Info\"")
        << QStringList { "ValveInfo" } << QStringList { "", "" } << "Valve=Valve" << none;
    // Trimming comes before the test for empty: two blanks become an empty text, and the name
    // "ValveInfo" then supplies "Valve". The filled second value is kept, so each value is
    // replaced on its own.
    QTest::newRow("blank values count as empty")
        << QStringList { "ValveInfo" } << QStringList { "  ", "Valve unit" } << "Valve=Valve unit" << none;
    QTest::newRow("no \"Info\": the whole name")
        << QStringList { "ValveDefinition" } << QStringList { "", "" } << "ValveDefinition=ValveDefinition" << none;
    // Cutting at the first "Info" would leave an empty type name here; cutting at the last gives
    // "InfoPanel".
    QTest::newRow("the last \"Info\" counts")
        << QStringList { "InfoPanelInfo" } << QStringList { "", "Panel" } << "InfoPanel=Panel" << none;
    QTest::newRow("\"info\" is not \"Info\"")
        << QStringList { "Pumpinfo" } << QStringList { "", "" } << "Pumpinfo=Pumpinfo" << none;
    // Both definitions name the type Pump. The map holds one entry per type, so the second
    // replaces the first.
    QTest::newRow("a later definition of the same type wins")
        << QStringList { "PumpInfo", "ValveInfo" } << QStringList { "Pump", "first", "Pump", "second" } << "Pump=second"
        << none;
    // Two definitions need four values and three arrive. The size is checked before anything is
    // stored: even the complete first pair, Pump and P, is not taken over, and the old entry
    // stays.
    QTest::newRow("too few values: Critical, map unchanged")
        << QStringList { "PumpInfo", "ValveInfo" } << QStringList { "Pump", "P", "Valve" } << "Old=kept"
        << QStringList { "INTERNAL: the result for 2DPs was expected for ZARN device type identification, 3 is real "
                         "result size, while expected 4" };
    // A surplus value is refused as well: one definition needs two values, and with three the
    // pairing can no longer be relied on.
    QTest::newRow("too many values: Critical, map unchanged")
        << QStringList { "PumpInfo" } << QStringList { "Pump", "P", "Valve" } << "Old=kept"
        << QStringList { "INTERNAL: the result for 1DPs was expected for ZARN device type identification, 3 is real "
                         "result size, while expected 2" };
}

void tst_ZarnFactory::interpretTypeMapResult()
{
    QFETCH(QStringList, definitions);
    QFETCH(QStringList, values);
    QFETCH(QString, map);
    QFETCH(QStringList, critical);

    // The data points are created with empty values because the values under test are passed in
    // directly. The project is needed only so that the names resolve to ids.
    Definitions project;
    for (const QString& name : definitions) {
        project << qMakePair(name, qMakePair(QString(), QString()));
    }
    QString error;
    QVERIFY2(projectWith(project).install(&error), qPrintable(error));
    QVector<DpIdentifier> ids;
    for (const QString& name : definitions) {
        DpIdentifier id;
        // The temporary byte array lives until the end of the full expression, so the pointer
        // stays valid during the call.
        QVERIFY(Manager::getId(name.toLatin1().constData(), id));
        ids << id;
    }
    QVariantList read;
    for (const QString& value : values) {
        read << value;
    }

    Factory factory;
    // Only the rows that expect a Critical message start with an entry. The others start empty, so
    // their expected text holds nothing but what was read.
    if (!critical.isEmpty()) {
        factory.setMap({ { QStringLiteral("Old"), QStringLiteral("kept") } });
    }
    factory.interpretTypeMapResult(&m_log, ids.constData(), ids.size(), read);
    QCOMPARE(factory.mapText(), map);
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Critical), critical);
}

void tst_ZarnFactory::loadsOnce_data()
{
    // The keyword selects the fault that loadsOnce() sets up: "type" leaves out the definition
    // type, "idSet" refuses the listing of data points, "read" refuses the reading of values. An
    // empty text means no fault.
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("map"); // after the first create call
    QTest::addColumn<QStringList>("critical");

    QTest::newRow("success") << ""
                             << "Pump=Pump device;Valve=Valve" << QStringList();
    QTest::newRow("no definition type") << "type"
                                        << ""
                                        << QStringList {
                                               "Convert DP type name _ZrDeviceDefinition to DpTypeId failed"
                                           };
    QTest::newRow("data points not listed")
        << "idSet"
        << "" << QStringList { "Get DP names of DP type _ZrDeviceDefinition failed" };
    // One read covers all definitions. The order in the message matters, since the result is
    // interpreted in pairs: dpType and type of the first data point, then those of the second.
    QTest::newRow("read refused: logged by the read, dpType before type")
        << "read"
        << ""
        << QStringList { "dpGet() call failed for DPE(s): System1:PumpInfo.dpType:_online.._value | "
                         "System1:PumpInfo.type:_online.._value | System1:ValveInfo.dpType:_online.._value | "
                         "System1:ValveInfo.type:_online.._value" };
}

// The map is read on the first create call only, whatever its outcome; later calls never read again.
void tst_ZarnFactory::loadsOnce()
{
    QFETCH(QString, failure);
    QFETCH(QString, map);
    QFETCH(QStringList, critical);

    // The first definition shows trimming, the second falls back to its name, which gives
    // "Pump=Pump device;Valve=Valve" on success.
    const Definitions definitions { { "PumpInfo", { "Pump", " Pump device" } }, { "ValveInfo", { "", "" } } };
    QString error;
    const bool withType = failure != QLatin1String("type");
    QVERIFY2(projectWith(withType ? definitions : Definitions(), withType).install(&error), qPrintable(error));
    SimFaults& faults = SimRuntime::instance().faults();
    // The refusal has to be in place before the create call below, because that call does the
    // loading.
    if (failure == QLatin1String("idSet")) {
        faults.refuse(SimCall::GetIdSet, QString(), 1);
    } else if (failure == QLatin1String("read")) {
        faults.refuse(SimCall::DpGet, QString(), 1);
    }

    Factory factory;
    QScopedPointer<AlarmExtendedPropertySource> source(factory.createAlarmExtendedPropertySource(&m_log));
    // A source is returned even when the load failed; the failure shows only in the empty map and
    // the Critical message.
    QVERIFY(source);
    QCOMPARE(factory.mapText(), map);
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Critical), critical);

    // A second call finds the load done: the refusal set now stays untaken, the map as it was.
    faults.clear();
    faults.refuse(SimCall::DpGet, QString(), 1);
    faults.refuse(SimCall::GetIdSet, QString(), 1);
    QScopedPointer<AlarmExtendedPropertySource> second(factory.createAlarmExtendedPropertySource(&m_log));
    QVERIFY(second);
    // True means the refusal was still pending, so the second create call neither listed data
    // points nor read values. This holds after a failed first load as well: there is no retry.
    QVERIFY(faults.takeRefusal(SimCall::GetIdSet));
    QVERIFY(faults.takeRefusal(SimCall::DpGet));
    QCOMPARE(factory.mapText(), map);
}

// The type exists but has no data points. This is reported as a Warning, not as Critical, and the
// read is left out altogether.
void tst_ZarnFactory::noDefinitionsNoRead()
{
    QString error;
    QVERIFY2(projectWith({}).install(&error), qPrintable(error));
    SimFaults& faults = SimRuntime::instance().faults();
    // Serves as a probe: a read would use up this refusal, and the takeRefusal() check below would
    // then fail.
    faults.refuse(SimCall::DpGet, QString(), 1);

    Factory factory;
    QScopedPointer<AlarmExtendedPropertySource> source(factory.createAlarmExtendedPropertySource(&m_log));
    QVERIFY(faults.takeRefusal(SimCall::DpGet));
    QCOMPARE(factory.mapText(), QString());
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Warning),
        QStringList { "No DPs of type _ZrDeviceDefinition found for ZARN device type identification" });
    QVERIFY(m_log.textsOfSeverity(MsgLoggerEnums::Critical).isEmpty());
}

void tst_ZarnFactory::metacast_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("answer"); // 0 null, 1 the object, 2 the interface

    QTest::newRow("class") << QByteArray("AlarmSourceExtensionFactoryZARN") << 1;
    QTest::newRow("interface") << QByteArray("AlarmSourceExtensionFactory") << 2;
    // qobject_cast to an interface asks with this identifier, so it has to lead to the same
    // pointer as the interface's class name.
    QTest::newRow("interface identifier") << QByteArray(AlarmSourceExtensionFactory_iid) << 2;
    QTest::newRow("QObject") << QByteArray("QObject") << 1;
    QTest::newRow("other") << QByteArray("AlarmSourceExtensionFactoryBRISOL") << 0;
}

void tst_ZarnFactory::metacast()
{
    QFETCH(QByteArray, name);
    QFETCH(int, answer);
    AlarmSourceExtensionFactoryZARN factory;
    // The QObject part and the interface part of the factory lie at different addresses, and a
    // void pointer carries no type to correct that. Each cast therefore goes to the base first and
    // to void* second. The class's own name shares the answer of QObject because moc requires
    // QObject as the first base.
    void* expected = answer == 0 ? nullptr
        : answer == 1            ? static_cast<void*>(static_cast<QObject*>(&factory))
                                 : static_cast<void*>(static_cast<AlarmSourceExtensionFactory*>(&factory));
    QCOMPARE(factory.qt_metacast(name.constData()), expected);
}

// The built plug-in, placed in the build's plug-in folder, loads through a source configuration of the demo project
// with that folder as a further project level, and adds its properties to the demo project's alarms.
void tst_ZarnFactory::builtPluginFromDemoProject()
{
    // The metadata can be read without loading the library, so a wrong identifier or class name
    // shows up before the configuration tries to use the plug-in.
    QPluginLoader loader(QStringLiteral(ZARN_PLUGIN_FILE));
    const QJsonObject metaData = loader.metaData();
    QCOMPARE(metaData.value(QStringLiteral("IID")).toString(), QStringLiteral(AlarmSourceExtensionFactory_iid));
    QCOMPARE(metaData.value(QStringLiteral("className")).toString(), QStringLiteral("AlarmSourceExtensionFactoryZARN"));

    QString error;
    QVERIFY2(
        SimProjectLoader::loadFile(QFINDTESTDATA("../../platform/demo/demo-project.json"), error), qPrintable(error));
    // Has to happen before parse(), which looks for the plug-in by name in the project's paths.
    SimRuntime::instance().modifyProject(
        [](SimProject& project) { project.projectPaths.append(QStringLiteral(ZARN_BUILD_LEVEL)); });

    AlarmSourceConfiguration config(&m_log);
    QVERIFY2(config.parse({ QStringLiteral("<root>") },
                 TestJson::fromText(QStringLiteral(R"({"plugins": [{"name": "AlarmSourceZARN"}]})"))),
        qPrintable(config.getError()));
    // Only the end is compared, as other properties come first. The check covers the order of the
    // plug-in's six properties and that nothing follows them.
    QVERIFY(pluginProperties(config.getAllAlarmProps())
                .endsWith(QLatin1String("alias,deviceDescription,onlineValue,cameTime,deviceType,scope")));

    DpIdentifier id;
    QVERIFY(Manager::getId("pump1.pressure", id));
    AlarmInstance alarm(&m_log, AlarmIdent(id, QDateTime::currentDateTime(), 1), Constants::Online);
    // The properties have to be set before extendAlarm() runs. Priority 60 lies in the range 60 to
    // 69, which belongs to scope Local, the value expected below.
    alarm.setProperty(PropertyId::Priority, 60, Qt::DisplayRole, false);
    alarm.setProperty(PropertyId::Direction, true, Qt::EditRole, false);
    alarm.setProperty(PropertyId::Value, 4.5, Qt::DisplayRole, false);
    config.extendAlarm(alarm);
    QCOMPARE(alarm.getProperty(QStringLiteral("deviceType"), Qt::DisplayRole, false).toString(),
        QStringLiteral("Pump device"));
    QCOMPARE(alarm.getProperty(QStringLiteral("alias"), Qt::DisplayRole, false).toString(), QStringLiteral("P-101"));
    // The two leading blanks belong to the expected text: the number is padded to six characters,
    // then the unit follows.
    QCOMPARE(alarm.getProperty(QStringLiteral("onlineValue"), Qt::DisplayRole, false).toString(),
        QStringLiteral("  4.50 bar"));
    QCOMPARE(alarm.getProperty(QStringLiteral("scope"), Qt::DisplayRole, false).toString(), QStringLiteral("Local"));
    QVERIFY(m_log.textsOfSeverity(MsgLoggerEnums::Critical).isEmpty());
}

// The demo project's definitions: trimmed values, an empty definition named "ValveInfo", one without "Info".
void tst_ZarnFactory::demoProjectDeviceTypes()
{
    QString error;
    QVERIFY2(
        SimProjectLoader::loadFile(QFINDTESTDATA("../../platform/demo/demo-project.json"), error), qPrintable(error));
    Factory factory;
    QScopedPointer<AlarmExtendedPropertySource> source(factory.createAlarmExtendedPropertySource(&m_log));
    // The entries appear in key order, whatever the order of the definitions in the project.
    // "Valve=Valve" comes from the empty definition, whose name without "Info" supplies both
    // sides.
    QCOMPARE(factory.mapText(), QStringLiteral("Pump=Pump device;Tank=Storage tank;Valve=Valve"));
    QVERIFY(m_log.texts(MsgLoggerEnums::Warning).isEmpty());
}

QTEST_GUILESS_MAIN(tst_ZarnFactory)
#include "tst_ZarnFactory.moc"
