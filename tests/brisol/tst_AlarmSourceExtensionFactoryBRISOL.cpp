/*
 * Checks the BRISOL alarm source plug-in at three depths: the factory object as linked into the
 * test, the metadata of the built library, and a full run in a simulated project. The first two
 * need no project. The last one goes through the stages in a fixed order: load the project, add
 * the plug-in folder, parse a configuration naming the plug-in, extend an alarm, then query and
 * wait for the properties that arrive later through a signal. Those late properties are collected
 * by a small receiver object as text lines, so that one list comparison covers them.
 */
#include "AlarmExtendedPropertySource.h"
#include "AlarmInstance.h"
#include "AlarmSourceConfiguration.h"
#include "AlarmSourceExtensionFactoryBRISOL.h"
#include "Manager.h"
#include "OracleValueFilter.h"
#include "SimProjectLoader.h"
#include "SimRuntime.h"
#include "TestJson.h"
#include "TestLog.h"
#include "ValarchValueFilter.h"

#include <QJsonObject>
#include <QPluginLoader>
#include <QtTest>

namespace {

// The path is joined by the compiler from adjacent literals, so BRISOL_PLUGIN_LEVEL has to be
// defined as a string literal by the build.
QString builtPlugin()
{
    return QStringLiteral(BRISOL_PLUGIN_LEVEL "/bin/plugins/AlarmSourceBRISOL.so");
}

} // namespace

// Receives late plug-in properties the way the alarm models do: "<alarm count> <id>=<value>" per property.
class LateReceiver : public QObject
{
    Q_OBJECT

public:
    QStringList m_received;

public slots:
    // Only display role values are recorded, so values for other roles do not show up in the
    // comparison. The id and the value go into one arg() call, which replaces both places in a
    // single pass: a value that itself contains "%2" stays as it is.
    void applyExtendedProperties(const QList<AlarmIdent>& alarms, const PropertiesSet& properties)
    {
        for (auto it = properties.constBegin(); it != properties.constEnd(); ++it) {
            if (it.key().getRole() == Qt::DisplayRole) {
                m_received << QStringLiteral("%1 %2=%3")
                                  .arg(alarms.size())
                                  .arg(it.key().getPropertyId(), it.value().toString());
            }
        }
    }
};

class tst_AlarmSourceExtensionFactoryBRISOL : public QObject
{
    Q_OBJECT

private slots:
    void typeQuery_data();
    void typeQuery();
    void everyCreateMakesANewObject();
    void metaDataOfTheBuiltPlugin();
    void demoProjectLoadsThePlugin();

private:
    TestLog m_log;
};

// The expected answer is a word and not a pointer, because the addresses exist only once the test
// function has created its factory.
void tst_AlarmSourceExtensionFactoryBRISOL::typeQuery_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("answer"); // "object", "interface" or "null"

    QTest::newRow("class") << "AlarmSourceExtensionFactoryBRISOL"
                           << "object";
    QTest::newRow("interface") << "AlarmSourceExtensionFactory"
                               << "interface";
    // The interface has to be found by its IID as well as by its class name, since qobject_cast to
    // an interface asks with the IID.
    QTest::newRow("IID") << AlarmSourceExtensionFactory_iid << "interface";
    QTest::newRow("QObject") << "QObject"
                             << "object";
    QTest::newRow("other") << "AlarmSourceExtensionFactoryZARN"
                           << "null";
    QTest::newRow("case differs") << "alarmsourceextensionfactory"
                                  << "null";
}

void tst_AlarmSourceExtensionFactoryBRISOL::typeQuery()
{
    QFETCH(QString, name);
    QFETCH(QString, answer);

    AlarmSourceExtensionFactoryBRISOL factory;
    // The cast to the interface base shifts the address. The check below makes sure that the two
    // addresses really differ; if they were equal, the "object" and "interface" rows could not
    // tell a right answer from a wrong one.
    const void* const interface = static_cast<AlarmSourceExtensionFactory*>(&factory);
    QVERIFY(interface != static_cast<const void*>(&factory));
    const void* const expected
        = answer == QLatin1String("object") ? &factory : answer == QLatin1String("interface") ? interface : nullptr;
    QCOMPARE(factory.qt_metacast(name.toLatin1().constData()), expected);
}

// The scoped pointers delete what the factory returns, so the caller is the owner here. They are
// declared after the factory and the criteria data and are therefore destroyed before them. A
// source with a parent would have a second owner, hence the check for a null parent.
void tst_AlarmSourceExtensionFactoryBRISOL::everyCreateMakesANewObject()
{
    AlarmSourceExtensionFactoryBRISOL factory;
    AlarmSourceConfiguration config(&m_log);
    OracleCriteriaData oracleData(config);
    ValarchCriteriaData valarchData(config, QList<AlarmProp>());

    QScopedPointer<AlarmExtendedPropertySource> source1(factory.createAlarmExtendedPropertySource(&m_log));
    QScopedPointer<AlarmExtendedPropertySource> source2(factory.createAlarmExtendedPropertySource(&m_log));
    QScopedPointer<OracleValueFilter> oracle1(factory.createOracleCriteriaBuilder(&oracleData));
    QScopedPointer<OracleValueFilter> oracle2(factory.createOracleCriteriaBuilder(&oracleData));
    QScopedPointer<ValarchValueFilter> valarch1(factory.createValarchCriteriaBuilder(&valarchData));
    QScopedPointer<ValarchValueFilter> valarch2(factory.createValarchCriteriaBuilder(&valarchData));
    QVERIFY(source1 && source2 && oracle1 && oracle2 && valarch1 && valarch2);
    QVERIFY(source1.data() != source2.data());
    QVERIFY(oracle1.data() != oracle2.data());
    QVERIFY(valarch1.data() != valarch2.data());
    QCOMPARE(source1->parent(), nullptr);
    QCOMPARE(oracle1->getParent(), &oracleData);
}

void tst_AlarmSourceExtensionFactoryBRISOL::metaDataOfTheBuiltPlugin()
{
    // Reading the metadata does not load the library, so this works without a running project and
    // without resolving the plug-in's symbols.
    QPluginLoader loader(builtPlugin());
    const QJsonObject metaData = loader.metaData();
    QCOMPARE(metaData.value(QStringLiteral("IID")).toString(), QStringLiteral(AlarmSourceExtensionFactory_iid));
    QCOMPARE(
        metaData.value(QStringLiteral("className")).toString(), QStringLiteral("AlarmSourceExtensionFactoryBRISOL"));
    // An absent "MetaData" entry and an empty one both give an empty object, so either passes.
    QCOMPARE(metaData.value(QStringLiteral("MetaData")).toObject(), QJsonObject());
}

// As a user's screen does: the demo project, with the build's plug-in folder as a further project level, and a
// source configuration naming the plug-in.
void tst_AlarmSourceExtensionFactoryBRISOL::demoProjectLoadsThePlugin()
{
    QString error;
    QVERIFY2(SimProjectLoader::loadFile(QStringLiteral(DEMO_PROJECT_FILE), error), qPrintable(error));
    // The folder has to be among the project paths before the configuration is parsed, because the
    // JSON gives just the plug-in's bare name.
    SimRuntime::instance().modifyProject(
        [](SimProject& project) { project.projectPaths << QStringLiteral(BRISOL_PLUGIN_LEVEL); });

    AlarmSourceConfiguration config(&m_log);
    QVERIFY2(config.parse({ QStringLiteral("<root>") }, TestJson::fromText(R"({"plugins": ["AlarmSourceBRISOL"]})")),
        qPrintable(config.getError()));
    // The JSON text lists no properties of its own, only the plug-in.
    QVERIFY(config.findAlarmProperty(QStringLiteral("master")) != nullptr);
    QVERIFY(config.findAlarmProperty(QStringLiteral("alarmLevel")) != nullptr);

    DpIdentifier id;
    QVERIFY(Manager::getId("System1:br-PLC1-APP1-AnaIn-0001.value", id));
    id.setConfig(DpIdentifier::ConfigAlertHdl);
    id.setDetail(1);
    const auto alarm = QSharedPointer<AlarmInstance>::create(
        &m_log, AlarmIdent(id, QDateTime::currentDateTime(), 0), Constants::Online);
    config.extendAlarm(*alarm);
    // The application is the third part of the hyphenated name: br-PLC1-APP1-AnaIn-0001 gives
    // APP1. The domain does not occur in the name.
    QCOMPARE(
        alarm->getProperty(QStringLiteral("application"), Qt::DisplayRole, false).toString(), QStringLiteral("APP1"));
    QCOMPARE(
        alarm->getProperty(QStringLiteral("domain"), Qt::DisplayRole, false).toString(), QStringLiteral("Process"));

    LateReceiver receiver;
    // Connected before the query starts, so that no delivery can be missed. The signature is
    // matched as text at run time, so a changed slot parameter would still compile and only fail
    // here.
    config.connectPluginSignals(&receiver, SLOT(applyExtendedProperties(QList<AlarmIdent>, PropertiesSet)));
    AlarmMap ready;
    QVERIFY(config.queryExtendedProperties(Constants::Online, AlarmMap { { alarm->getIdent(), alarm } }, ready));
    // The query succeeds but hands back no alarm as ready, since this one still waits for its late
    // properties.
    QVERIFY(ready.isEmpty());
    // Runs the event handling until something arrives, for 100 rounds at most, so a missing answer
    // fails the comparison below and does not hang the test. The loop stops at the first delivery,
    // so the three properties are expected together.
    for (int i = 0; i < 100 && receiver.m_received.isEmpty(); ++i) {
        Manager::dispatch(0.05);
    }
    // Sorted so that the iteration order of the property set does not matter. The leading 1 in the
    // expected lines is the number of alarms in the delivery.
    receiver.m_received.sort();
    QCOMPARE(receiver.m_received,
        QStringList({ "1 alarmLevel=Alarm", "1 alarmType=PRESSURE", "1 master=br-PLC1-APP1-AnaIn-0000" }));
}

QTEST_GUILESS_MAIN(tst_AlarmSourceExtensionFactoryBRISOL)
#include "tst_AlarmSourceExtensionFactoryBRISOL.moc"
