/*
 * Loads JSON projects into the one shared simulation runtime and checks the result through lookups
 * of data points, paths and scripts. Many tests start from one small valid project and change a
 * single place in it, so an expected error or value can be traced to that change; others load the
 * demo project from the source tree. Since a load replaces the runtime's project, the runtime is
 * reset before each test. Script calls run in two steps: a start is accepted or refused at once,
 * and the result reaches its callback later, when the manager dispatches.
 */
#include <Controller.h>
#include <DoneCB.h>
#include <DynVar.h>
#include <IntegerVar.h>
#include <Manager.h>
#include <MappingVar.h>
#include <RecVar.h>
#include <Resources.h>
#include <SimProjectLoader.h>
#include <SimRuntime.h>
#include <SimSectionReader.h>
#include <TextVar.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The valid base that other tests change. The paths given to minimalWith count on its layout:
// types/0/elements/1 is the dyn_string b.c and dps/0 is d1. Moving entries here changes which
// place the error rows hit.
const char* const MinimalProject = R"({
  "systems": [{ "number": 4, "name": "Main", "own": true }],
  "types": [{ "name": "T", "elements": [{ "path": "a", "type": "int" }, { "path": "b.c", "type": "dyn_string" }] }],
  "dps": [{ "name": "d1", "type": "T", "elements": { "a": { "value": 3, "unit": "m" }, "b.c": { "value": ["x"] } } }]
})";

// Replaces the value at a slash-separated path of the minimal project ("dps/0/elements/a/value").
QByteArray minimalWith(const QString& path, const QJsonValue& value)
{
    QJsonObject root = QJsonDocument::fromJson(MinimalProject).object();
    const QStringList keys = path.split('/');
    // A std::function, because the lambda calls itself by name. It goes down one key per level,
    // replaces the value at the bottom and puts each changed copy back into its parent on the way
    // up, since toArray and toObject return copies.
    std::function<QJsonValue(const QJsonValue&, int)> set = [&](const QJsonValue& node, int depth) -> QJsonValue {
        if (depth == keys.size())
            return value;
        bool isIndex = false;
        const int index = keys.at(depth).toInt(&isIndex);
        // A numeric key addresses an array item, which must already exist. An object key may be
        // missing: it reads as an empty object and is then created, so ctrlLibraries/lib/f/result
        // builds four levels the base does not have.
        if (isIndex) {
            QJsonArray array = node.toArray();
            array[index] = set(array.at(index), depth + 1);
            return array;
        }
        QJsonObject object = node.toObject();
        object[keys.at(depth)] = set(object.value(keys.at(depth)), depth + 1);
        return object;
    };
    root = set(root, 0).toObject();
    return QJsonDocument(root).toJson();
}

// Records what the loader asks of it.
class RecordingReader : public SimSectionReader
{
public:
    // Logs the number of systems already in the project, which shows that the systems are read
    // before a section's reader is asked. The text bad makes it fail with an error below its own
    // place, so a test can see that the loader passes this text on.
    bool read(const QJsonValue& value, const QString& place, const SimProject& project, QString& error) override
    {
        calls << QStringLiteral("read %1 %2 systems=%3").arg(place).arg(value.toString()).arg(project.systems.size());
        if (value.toString() == QLatin1String("bad")) {
            error = place + QStringLiteral(".x: bad script");
            return false;
        }
        return true;
    }
    void apply() override { calls << QStringLiteral("apply"); }
    void discard() override { calls << QStringLiteral("discard"); }

    QStringList calls;
};

// Logs what is done with a callback and clears a flag shared with the test when it is deleted, so
// the flag can still be read once the callback is gone.
class ResultCallback : public DoneCB
{
public:
    ResultCallback(QStringList* log, std::shared_ptr<bool> alive)
        : m_log(log)
        , m_alive(std::move(alive))
    {
    }
    ~ResultCallback() override { *m_alive = false; }
    // A clone would add an entry to the log, so the tests' checks of the log size also prove that
    // the callback itself is used and not a copy.
    DoneCB* clone() const override
    {
        m_log->append(QStringLiteral("cloned"));
        return nullptr;
    }
    // A null result is a case of its own and is logged as no value; otherwise the entry holds the
    // type name and the text.
    void execute(const Variable* result) override
    {
        m_log->append(result
                ? QStringLiteral("%1 %2").arg(Variable::getTypeName(result->isA()), result->toText().toQString())
                : QStringLiteral("no value"));
    }

private:
    QStringList* m_log; // not owned
    std::shared_ptr<bool> m_alive;
};

// Built from the place of this source file, so the demo tests need the source tree at run time,
// not just the built program.
QString demoPath()
{
    return QFileInfo(QStringLiteral(__FILE__))
        .absoluteDir()
        .absoluteFilePath(QStringLiteral("../../platform/demo/demo-project.json"));
}

} // namespace

// The JSON project file, the demo project, project paths and the simulated CTRL controller.
class tst_SimProjectLoader : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanupTestCase();

    void demoProjectLoads();
    void errorsNameThePlace_data();
    void errorsNameThePlace();
    void failedLoadKeepsTheRunningProject();
    void dataPointNamesAndNumbers_data();
    void dataPointNamesAndNumbers();
    void sectionReaders();
    void projectPaths();
    void ctrlCalls();
    void ctrlFaults();
};

// Qt Test runs this before each test function and each data row, so they start from a reset
// runtime whichever ran before.
void tst_SimProjectLoader::init()
{
    SimRuntime::instance().reset();
}

void tst_SimProjectLoader::cleanupTestCase()
{
    SimRuntime::instance().reset();
}

void tst_SimProjectLoader::demoProjectLoads()
{
    QString error;
    QVERIFY2(SimProjectLoader::loadFile(demoPath(), error), qPrintable(error));
    const SimProject& project = SimRuntime::instance().project();
    QCOMPARE(project.systems.size(), 3);

    // Every element the library addresses is there.
    const QStringList elements = { "AlarmScreen1.ConfigJSON", "AlarmScreen1.SettingJSON", "AlarmScreen1.DefaultFilter",
        "StatisticsSet1.SetName", "StatisticsSet1.ConfigDp", "StatisticsSet1.SetJSON", "FilterPumps.FilterName",
        "FilterPumps.FilterJSON", "_MrnPellAdmin.ArchiveAccess", "_RDBArchive.schema",
        "System1:_DistManager.State.SystemNums",
        "br-PLC1-APP1-AnaIn-0001.statusInformation.configuration.deviceConfiguration", "ValveInfo.dpType",
        "ValveInfo.type", "System2:pump1.state" };
    for (const QString& element : elements) {
        DpIdentifier id;
        // Looks the element up with a config and attribute behind its name, as in
        // ValveInfo.type:_online.._value. The id must then lead to an element of the project that
        // has a value; a declared but empty one fails too.
        QVERIFY2(Manager::getId((element + ":_online.._value").toLatin1().constData(), id), qPrintable(element));
        QVERIFY2(project.element(id) && project.element(id)->value(), qPrintable(element));
    }
    // The JSON texts stored in elements are JSON.
    for (const QString element : { "AlarmScreen1.ConfigJSON", "StatisticsSet1.SetJSON", "FilterPumps.FilterJSON" }) {
        DpIdentifier id;
        QVERIFY(Manager::getId(element.toLatin1().constData(), id));
        QVERIFY2(QJsonDocument::fromJson(project.element(id)->value()->toText().toByteArray()).isObject(),
            qPrintable(element));
    }
    DpIdentifier alarm;
    QVERIFY(Manager::getId("pump1.state", alarm));
    QVERIFY(project.element(alarm)->alert);
    QCOMPARE(project.element(alarm)->alert->ranges.size(), 2);
    QCOMPARE(project.element(alarm)->alert->range(1)->text.getText(1), CharString("Pumpenstoerung"));
    QCOMPARE(Resources::getColorDbDir(2).toQString(), QFileInfo(demoPath()).absolutePath() + "/product/colorDB/");
    QVERIFY(QDir(Resources::getColorDbDir(1).toQString()).exists());
}

// Each row damages one place and gives the start of the expected message, which names that place
// in the form dps[0].elements.a.value, with indexes from 0. Rows that stop early leave the rest of
// the text open.
void tst_SimProjectLoader::errorsNameThePlace_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error");

    QTest::newRow("not JSON") << QByteArray("{ \"systems\": [") << "offset ";
    QTest::newRow("not an object") << QByteArray("[]") << "<root>: expected an object";
    QTest::newRow("unknown top-level key") << minimalWith("colours", 1) << "colours: unknown key";
    QTest::newRow("no own system") << minimalWith("systems/0/own", false) << "systems: no system is marked \"own\"";
    QTest::newRow("system name with colon") << minimalWith("systems/0/name", "A:B") << "systems[0]: system name";
    QTest::newRow("unknown value type") << minimalWith("types/0/elements/1/type", "matrix")
                                        << "types[0].elements[1].type: unknown value type";
    QTest::newRow("duplicate element") << minimalWith("types/0/elements/1/path", "a") << "types[0]: type T: duplicate";
    QTest::newRow("unknown type of a data point")
        << minimalWith("dps/0/type", "U") << "dps[0]: data point d1: unknown type U";
    QTest::newRow("value of the wrong type")
        << minimalWith("dps/0/elements/a/value", "three") << "dps[0].elements.a.value: expected a whole number";
    // Item 0 is a text, so the error has to name item 1. The dot in b.c belongs to the element
    // path and appears in the place unchanged.
    QTest::newRow("list item of the wrong type") << minimalWith("dps/0/elements/b.c/value", QJsonArray { "x", 2 })
                                                 << "dps[0].elements.b.c.value: item 1: expected a text";
    QTest::newRow("element the type lacks")
        << minimalWith("dps/0/elements/z", QJsonObject()) << "dps[0].elements.z: the type has no such element";
    QTest::newRow("unknown element key") << minimalWith("dps/0/elements/a/colour", "red")
                                         << "dps[0].elements.a.colour: unknown key";
    // 300 is a whole number, yet it is refused as a priority. The message then names element a and
    // the alert configuration of d1.a, not the key prior.
    QTest::newRow("alert range out of range") << minimalWith(
        "dps/0/elements/a/alert", QJsonObject { { "ranges", QJsonArray { QJsonObject { { "prior", 300 } } } } })
                                              << "dps[0].elements.a: alert configuration of d1.a: priority 300";
    QTest::newRow("comment in an unknown language") << minimalWith("dps/0/elements/a/comment",
        QJsonObject { { "xx", "text" } }) << "dps[0].elements.a.comment.xx: not a language";
    QTest::newRow("bad CTRL result") << minimalWith("ctrlLibraries/lib/f/result", QJsonObject { { "k", QJsonValue() } })
                                     << "ctrlLibraries.lib.f.result: k: null";
    // Every place an error can name, with the whole text where it is ours.
    const auto range = [](const QJsonObject& range) {
        return minimalWith("dps/0/elements/a/alert", QJsonObject { { "ranges", QJsonArray { range } } });
    };
    const QString rangePlace = "dps[0].elements.a.alert.ranges[0]";
    QTest::newRow("languages not an array") << minimalWith("languages", "en") << "languages: expected an array";
    QTest::newRow("language not a text") << minimalWith("languages", QJsonArray { "en_US.utf8", 1 })
                                         << "languages[1]: expected a text";
    QTest::newRow("no language") << minimalWith("languages", QJsonArray {})
                                 << "languages: a project needs at least one language, each with a name";
    QTest::newRow("project path not a directory")
        << minimalWith("projectPaths", QJsonArray { "a", "" }) << "projectPaths[1]: expected a directory";
    QTest::newRow("system number not whole")
        << minimalWith("systems/0/number", 4.5) << "systems[0].number: expected a whole number";
    QTest::newRow("type element not an object")
        << minimalWith("types/0/elements/0", 1) << "types[0].elements[0]: expected an object";
    QTest::newRow("unknown root type") << minimalWith("types/0/rootType", "matrix")
                                       << "types[0].rootType: unknown value type (known: ";
    QTest::newRow("data point without name")
        << minimalWith("dps/0", QJsonObject { { "type", "T" } }) << "dps[0].name: missing";
    QTest::newRow("data point number not whole")
        << minimalWith("dps/0/number", 1.5) << "dps[0].number: expected a whole number from 1";
    QTest::newRow("element not an object")
        << minimalWith("dps/0/elements/a", 3) << "dps[0].elements.a: expected an object";
    // The same input as in the row "unknown element key", but with the list of known keys up to
    // its closing bracket. A change to the keys the loader knows, or to their order, has to be
    // repeated here.
    QTest::newRow("unknown element key names the known") << minimalWith("dps/0/elements/a/colour",
        "red") << "dps[0].elements.a.colour: unknown key (known: value, comment, alias, format, unit, alert)";
    QTest::newRow("comment text not a text") << minimalWith("dps/0/elements/a/comment",
        QJsonObject { { "en_US.utf8", 1 } }) << "dps[0].elements.a.comment.en_US.utf8: expected a text";
    QTest::newRow("alert not an object") << minimalWith("dps/0/elements/a/alert", 1)
                                         << "dps[0].elements.a.alert: expected an object";
    QTest::newRow("alert without ranges")
        << minimalWith("dps/0/elements/a/alert", QJsonObject()) << "dps[0].elements.a.alert.ranges: missing";
    // The empty first range raises no error at this stage, so the message names index 1.
    QTest::newRow("second range not an object")
        << minimalWith("dps/0/elements/a/alert", QJsonObject { { "ranges", QJsonArray { QJsonObject(), 1 } } })
        << "dps[0].elements.a.alert.ranges[1]: expected an object";
    QTest::newRow("unknown range key names the known") << range({ { "colour", "red" } })
                                                       << rangePlace
            + ".colour: unknown key (known: fontStyle, panel, cameUnackColor, cameUnackForeColor, cameAckColor, "
              "cameAckForeColor, wentUnackColor, wentUnackForeColor, wentAckColor, wentAckForeColor, detail, prior, "
              "ackType, dest, ackable, ackOblig, sum, text, abbr, panelParams)";
    QTest::newRow("range number not whole")
        << range({ { "detail", 1.5 } }) << rangePlace + ".detail: expected a whole number";
    QTest::newRow("range colour not a text")
        << range({ { "cameAckColor", 1 } }) << rangePlace + ".cameAckColor: expected a text";
    QTest::newRow("range flag not a flag") << range({ { "sum", 1 } }) << rangePlace + ".sum: expected true or false";
    QTest::newRow("panel parameter not a text")
        << range({ { "panelParams", QJsonArray { "a", 2 } } }) << rangePlace + ".panelParams[1]: expected a text";
    QTest::newRow("range text in an unknown language") << range({ { "text", QJsonObject { { "xx", "t" } } } })
                                                       << rangePlace + ".text.xx: not a language of the project";
    QTest::newRow("range abbreviation not a text")
        << range({ { "abbr", 1 } }) << rangePlace + ".abbr: expected a text or an object of texts per language";
    QTest::newRow("bad CTRL result by argument") << minimalWith(
        "ctrlLibraries/lib/f/byFirstArgument", QJsonObject { { "x", QJsonObject { { "k", QJsonValue() } } } })
                                                 << "ctrlLibraries.lib.f.byFirstArgument.x: k: null";
    QTest::newRow("negative CTRL delay") << minimalWith(
        "ctrlLibraries/lib/f", QJsonObject { { "result", 1 }, { "delayMs", -1 } })
                                         << "ctrlLibraries.lib.f.delayMs: expected 0 or more";
}

void tst_SimProjectLoader::errorsNameThePlace()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, error);

    QString message;
    QVERIFY(!SimProjectLoader::loadJson(json, QDir::tempPath(), message));
    QVERIFY2(message.startsWith(error), qPrintable(message));
}

// A failed load must leave the project before it untouched. The first load sets d1.a to 3 with
// unit m; the second gives 1.5 for an int and is refused, after which the same id must still lead
// to 3 and m.
void tst_SimProjectLoader::failedLoadKeepsTheRunningProject()
{
    QString error;
    QVERIFY2(SimProjectLoader::loadJson(MinimalProject, QDir::tempPath(), error), qPrintable(error));
    DpIdentifier id;
    QVERIFY(Manager::getId("d1.a", id));

    QVERIFY(!SimProjectLoader::loadJson(minimalWith("dps/0/elements/a/value", 1.5), QDir::tempPath(), error));
    const SimElement* element = SimRuntime::instance().project().element(id);
    QVERIFY(element && element->value());
    QCOMPARE(element->value()->toText(), CharString("3"));
    LangText unit;
    QCOMPARE(Manager::dpGetUnit(id, unit), 0);
    QCOMPARE(unit.getText(), CharString("m"));
}

void tst_SimProjectLoader::dataPointNamesAndNumbers_data()
{
    QTest::addColumn<QJsonArray>("dps");
    QTest::addColumn<QString>("error"); // empty: the project loads
    QTest::addColumn<QStringList>("found"); // "dp=number" or "dp.element=value"

    // An empty system, a number of 0 and a negative value leave their key out, so the defaults
    // test what the loader does when it is absent. Without a system the data point belongs to the
    // own one, Main.
    const auto dp = [](const QString& name, const QString& system = QString(), int number = 0, int value = -1) {
        QJsonObject made { { "name", name }, { "type", "T" } };
        if (!system.isEmpty())
            made.insert("system", system);
        if (number != 0)
            made.insert("number", number);
        if (value >= 0)
            made.insert("elements", QJsonObject { { "a", QJsonObject { { "value", value } } } });
        return made;
    };
    // Numbers are given in list order: d1 gets 1, as the 7 of d2 comes later, and d3 gets 8.
    // _DistManager is not in the list, but the load adds it to Main with the next number, 9. Other
    // counts for itself, so its d1 is 1 again, and d0 keeps its 4.
    QTest::newRow("numbers follow the highest of their system, a name is unique per system")
        << QJsonArray { dp("d1", {}, 0, 1), dp("d2", {}, 7, 2), dp("d3"), dp("d1", "Other", 0, 3),
               dp("d0", "Other", 4) }
        << QString()
        << QStringList { "d1=1", "d2=7", "d3=8", "_DistManager=9", "Other:d1=1", "Other:d0=4", "d1.a=1", "d2.a=2",
               "Other:d1.a=3" };
    QTest::newRow("a name twice in the own system")
        << QJsonArray { dp("d1"), dp("d2"), dp("d1") } << "dps[2]: data point d1 exists twice in system Main"
        << QStringList();
    QTest::newRow("a name twice in another system")
        << QJsonArray { dp("d1"), dp("d1", "Other"), dp("d1", "Other") }
        << "dps[2]: data point d1 exists twice in system Other" << QStringList();
    QTest::newRow("a number twice") << QJsonArray { dp("d1", {}, 5), dp("d2", {}, 5) }
                                    << "dps[1]: data point number 5 is used twice in system Main" << QStringList();
    // Nothing after the = stands for a name that must not be found. Other:d1 is such a name
    // although Main has a d1.
    QTest::newRow("names of other systems or not loaded are not found")
        << QJsonArray { dp("d1") } << QString() << QStringList { "d1=1", "d2=", "Other:d1=" };
}

void tst_SimProjectLoader::dataPointNamesAndNumbers()
{
    QFETCH(QJsonArray, dps);
    QFETCH(QString, error);
    QFETCH(QStringList, found);

    QJsonObject root = QJsonDocument::fromJson(MinimalProject).object();
    root.insert("systems",
        QJsonArray { QJsonObject { { "number", 4 }, { "name", "Main" }, { "own", true } },
            QJsonObject { { "number", 5 }, { "name", "Other" } } });
    root.insert("dps", dps);
    QString message;
    const bool loaded = SimProjectLoader::loadJson(QJsonDocument(root).toJson(), QDir::tempPath(), message);
    // An empty error means that the load must succeed; the check of the message's start then holds
    // for any message.
    QCOMPARE(loaded, error.isEmpty());
    QVERIFY2(message.startsWith(error), qPrintable(message));
    for (const QString& expected : found) {
        const QString name = expected.section('=', 0, 0);
        DpIdentifier id;
        const bool known = Manager::getId(name.toLatin1().constData(), id);
        // Without a dot the name is a data point and its number is compared; an unknown one gives
        // an empty text, which matches "d2=". With a dot it is an element and its value is
        // compared as text, such as 2 for d2.a.
        if (!name.contains('.')) {
            QCOMPARE(known ? QString::number(id.getDp()) : QString(), expected.section('=', 1));
            continue;
        }
        QVERIFY2(known, qPrintable(name));
        const SimElement* element = SimRuntime::instance().project().element(id);
        QVERIFY2(element && element->value(), qPrintable(name));
        QCOMPARE(element->value()->toText().toQString(), expected.section('=', 1));
    }
}

// A reader is given its section during the load and is then told either to apply or to discard it,
// depending on whether the whole project was accepted. The recorded calls check this for a good
// section, a bad one, and a good one beside an unknown key.
void tst_SimProjectLoader::sectionReaders()
{
    // A key of its own: the alert simulation's reader of "alarmScript" stays in place for the demo project.
    RecordingReader reader;
    SimProjectLoader::registerSectionReader(QStringLiteral("testSection"), &reader);
    QString error;

    QVERIFY2(SimProjectLoader::loadJson(minimalWith("testSection", "ok"), QDir::tempPath(), error), qPrintable(error));
    QCOMPARE(reader.calls, (QStringList { "read testSection ok systems=1", "apply" }));
    reader.calls.clear();

    QVERIFY(!SimProjectLoader::loadJson(minimalWith("testSection", "bad"), QDir::tempPath(), error));
    QCOMPARE(error, QStringLiteral("testSection.x: bad script"));
    QCOMPARE(reader.calls, (QStringList { "read testSection bad systems=1", "discard" }));
    reader.calls.clear();

    // A key without reader after a good section: the good one is discarded too.
    QJsonObject both = QJsonDocument::fromJson(minimalWith("testSection", "ok")).object();
    // QJsonObject keeps its keys sorted, so zzz comes after testSection and the reader has already
    // been called when the unknown key is met.
    both.insert("zzz", 1);
    QVERIFY(!SimProjectLoader::loadJson(QJsonDocument(both).toJson(), QDir::tempPath(), error));
    QCOMPARE(error, QStringLiteral("zzz: unknown key"));
    QCOMPARE(reader.calls, (QStringList { "read testSection ok systems=1", "discard" }));

    // Takes back the pointer to the local reader. The key is unknown again afterwards, which the
    // last load confirms.
    SimProjectLoader::unregisterSectionReader(QStringLiteral("testSection"));
    QVERIFY(!SimProjectLoader::loadJson(minimalWith("testSection", "ok"), QDir::tempPath(), error));
    QCOMPARE(error, QStringLiteral("testSection: unknown key"));
}

void tst_SimProjectLoader::projectPaths()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath("level1/bin/plugins"));
    QVERIFY(QDir(dir.path()).mkpath("product/colorDB"));
    QJsonObject root = QJsonDocument::fromJson(MinimalProject).object();
    // One relative and one absolute path: level1 is taken from the folder of the project file,
    // level2 is used as it is. level2 is not created, and its folders are still reported below, so
    // these lookups do not depend on the folder existing.
    root.insert("projectPaths", QJsonArray { "level1", dir.path() + "/level2" });
    root.insert("productPath", "product");
    QFile file(dir.filePath("project.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(root).toJson());
    file.close();

    QString error;
    QVERIFY2(SimProjectLoader::loadFile(file.fileName(), error), qPrintable(error));
    QCOMPARE(Resources::getNumberOfProjPaths(), 2);
    QCOMPARE(Resources::pathes_.getNumberOfItems(), 2);
    QCOMPARE(Resources::getProjBinDir(1).toQString(), dir.path() + "/level1/bin/");
    QVERIFY(QDir(Resources::getProjBinDir(1).toQString() + "plugins").exists());
    QCOMPARE(Resources::getProjBinDir(2).toQString(), dir.path() + "/level2/bin/");
    // Levels count from 1, so with two paths both 3 and 0 are outside and give an empty text.
    QVERIFY(Resources::getProjBinDir(3).isEmpty());
    QVERIFY(Resources::getProjBinDir(0).isEmpty());
    QCOMPARE(Resources::getColorDbDir(2).toQString(), dir.path() + "/level2/colorDB/");
    // For the colour folders the product follows the project paths as one more level: 1 and 2 are
    // the paths, 3 is the product and 4 is outside.
    QCOMPARE(Resources::getColorDbDir(3).toQString(), dir.path() + "/product/colorDB/");
    QVERIFY(Resources::getColorDbDir(4).isEmpty());

    Resources::addVersionInfo("3.16  platform TEST linked at now");
    QVERIFY(Resources::getVersionInfo().contains("3.16  platform TEST linked at now"));
}

void tst_SimProjectLoader::ctrlCalls()
{
    QString error;
    QVERIFY2(SimProjectLoader::loadFile(demoPath(), error), qPrintable(error));
    QStringList log;
    const DynVar noArgs;
    QCOMPARE(Controller::checkIn("#uses \"unknown.ctl\"", noArgs, nullptr, nullptr, 0, 0, 0), -1);
    // The file name must stand in double quotes; without them the same library is refused with -1.
    QCOMPARE(Controller::checkIn("#uses completer.ctl", noArgs, nullptr, nullptr, 0, 0, 0), -1);
    const int script = Controller::checkIn("#uses \"completer.ctl\"", noArgs, nullptr, nullptr, 0, 0, 0);
    QVERIFY(script >= 0);

    auto alive = std::make_shared<bool>(true);
    auto* args = new RecVar;
    args->append(new TextVar("SystemName"));
    auto* callback = new ResultCallback(&log, alive);
    // A return of 1 means refused. An accepted start takes over the callback, so it is made with
    // new and not deleted here; the alive flag shows at the end that it was deleted after use.
    QVERIFY(Controller::startFunc(script, "masterCompleterFunc", args, callback) != 1);
    delete args; // the caller's, right after the call
    // Nothing has been called back yet. The arguments are already gone, so whatever the call needs
    // from them must have been taken during the start.
    QVERIFY(log.isEmpty());

    // A refused start leaves the callback with the caller, so this one can live on the stack and
    // serve two calls. It shares the log, so running it would break the size check below.
    ResultCallback unknown(&log, std::make_shared<bool>(true));
    QCOMPARE(int(Controller::startFunc(script, "noSuchFunc", nullptr, &unknown)), 1);
    QCOMPARE(int(Controller::startFunc(script + 100, "masterCompleterFunc", nullptr, &unknown)), 1);

    // Repeats until a pass reports nothing handled, since a single call need not deliver
    // everything that is pending.
    while (Manager::dispatch(0) > 0) { }
    QCOMPARE(log.size(), 1);
    QVERIFY2(log.first().startsWith("MappingVar "), qPrintable(log.first()));
    QVERIFY2(log.first().contains("type: 1"), qPrintable(log.first()));
    QVERIFY(!*alive);
}

void tst_SimProjectLoader::ctrlFaults()
{
    QString error;
    QVERIFY2(SimProjectLoader::loadFile(demoPath(), error), qPrintable(error));
    SimFaults& faults = SimRuntime::instance().faults();
    const DynVar noArgs;
    // Refuses a single check-in of mouse.ctl, so the first call gives -1 and the same call right
    // after it succeeds.
    faults.refuse(SimCall::CheckIn, "mouse.ctl", 1);
    QCOMPARE(Controller::checkIn("#uses \"mouse.ctl\"", noArgs, nullptr, nullptr, 0, 0, 0), -1);
    const int script = Controller::checkIn("#uses \"mouse.ctl\"", noArgs, nullptr, nullptr, 0, 0, 0);
    QVERIFY(script >= 0);

    QStringList log;
    ResultCallback refused(&log, std::make_shared<bool>(true));
    faults.refuse(SimCall::StartFunc, QString(), 1);
    QCOMPARE(int(Controller::startFunc(script, "onTableMouseEvent", nullptr, &refused)), 1);

    // Two faults for the same pattern are used up in the order they were set, one start each. The
    // first start gives no value, the second a TextVar, and the third finds no fault left and gets
    // the mapping from the demo project.
    faults.setCtrlResult("onTable*", SimFaults::CtrlResult::Nothing, 1);
    faults.setCtrlResult("onTable*", SimFaults::CtrlResult::WrongType, 1);
    for (int i = 0; i < 3; ++i)
        QVERIFY(Controller::startFunc(
                    script, "onTableMouseEvent", nullptr, new ResultCallback(&log, std::make_shared<bool>(true)))
            != 1);
    while (Manager::dispatch(0) > 0) { }
    // One entry for each accepted start, in the order of the starts; the refused callback has
    // added none.
    QCOMPARE(log.size(), 3);
    QCOMPARE(log.at(0), QStringLiteral("no value"));
    QCOMPARE(log.at(1), QStringLiteral("TextVar wrong type"));
    QVERIFY2(log.at(2).startsWith("MappingVar menu: ["), qPrintable(log.at(2)));
}

QTEST_GUILESS_MAIN(tst_SimProjectLoader)
#include "tst_SimProjectLoader.moc"
