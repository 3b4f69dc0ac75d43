/*
 * Checks how an alarm source configuration is parsed from JSON, compared, and extended by plug-ins
 * loaded from a project folder. Each test gets a fresh temporary directory in which it lays out
 * project levels, copies real plug-in libraries into them and installs a simulated project that
 * points there. The project must be in place before the first call that needs the plug-ins,
 * because a configuration tries to load them once and keeps the outcome. What the plug-ins do is
 * then seen through the merged properties, the extended alarms, the signals sent later and the
 * chains that turn filters into query criteria.
 */
#include "AlarmInstance.h"
#include "AlarmProp.h"
#include "AlarmSourceConfiguration.h"
#include "PropertyId.h"
#include "SimProjectBuilder.h"
#include "TestJson.h"
#include "TestLog.h"
#include "ValueFilterSingleValue.h"
#include "WildcardConfig.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <typeinfo>

namespace {
// The plug-in files built for these tests, by the name under which a project holds them.
QString builtPlugin(const QString& name)
{
    // The paths are macros set by the build. The keys are also the file names in the project
    // folder, where addLevel() adds ".so" to them.
    static const QMap<QString, QString> files {
        { QStringLiteral("alpha"), QStringLiteral(TEST_PLUGIN_ALPHA) },
        { QStringLiteral("beta"), QStringLiteral(TEST_PLUGIN_BETA) },
        { QStringLiteral("bare"), QStringLiteral(TEST_PLUGIN_BARE) },
        { QStringLiteral("wrong"), QStringLiteral(TEST_PLUGIN_WRONG) },
    };
    // An unknown name gives an empty path. QFile::copy() then fails and addLevel() reports it by
    // returning an empty string.
    return files.value(name);
}

// "id" per property, "id(old)" for old ones, separated by blanks.
QString propertyIds(const QVector<AlarmProp>& properties)
{
    // Keeps the order of the list, so comparing two such texts also checks the order in which
    // properties were merged.
    QStringList ids;
    for (const AlarmProp& property : properties) {
        ids << property.getPropertyId() + (property.isOld() ? QStringLiteral("(old)") : QString());
    }
    return ids.join(QLatin1Char(' '));
}

} // namespace

// Receives late plug-in properties the way the alarm models do: "<property>=<value> x<alarm count>" per emission.
class LatePropertyReceiver : public QObject
{
    Q_OBJECT

public:
    // Holds one entry per property and emission, not per alarm: one property for two alarms gives
    // the single entry "alpha.late=alpha x2".
    QStringList m_received;

public slots:
    // Connected by name with SLOT() in lateProperties(). Renaming it or changing its parameter
    // types still compiles, but the connection then fails at run time.
    void applyExtendedProperties(const QList<AlarmIdent>& alarms, const PropertiesSet& properties)
    {
        for (auto property = properties.constBegin(); property != properties.constEnd(); ++property) {
            m_received << QStringLiteral("%1=%2 x%3")
                              .arg(property.key().getPropertyId(), property.value().toString())
                              .arg(alarms.size());
        }
    }
};

// The tests up to equality() deal with the document, the next group with finding and loading the
// plug-in files, and the rest with what loaded plug-ins contribute. Plug-ins are loaded on demand,
// so the first query or comparison after parsing is the one that searches the project.
class tst_AlarmSourceConfiguration : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void defaults();
    void documentValues();
    void documentErrors_data();
    void documentErrors();
    void pluginNamesMustStayInTheFolder_data();
    void pluginNamesMustStayInTheFolder();
    void autoConnection_data();
    void autoConnection();
    void equality_data();
    void equality();

    void noPluginConfiguredLoadsWithoutSearching();
    void loading_data();
    void loading();
    void allPluginsComeFromOneLevel();
    void linkOutOfThePluginsFolderIsRefused();
    void laterCallsDoNotLoadAgain();

    void propertiesAreMerged();
    void alarmsAreExtended();
    void lateProperties();
    void criteriaChainOrder_data();
    void criteriaChainOrder();
    void criteriaChainWalk();

private:
    // A project level "<name>/bin" in the temporary directory; with plug-ins (possibly none) a "plugins" folder
    // holding those plug-ins as "<plug-in>.so".
    QString addLevel(const QString& name, const QStringList* plugins);
    void installProject(const QStringList& levelDirs);
    // Parses the document under "<root>"; fails the test when it is not valid.
    void parseValid(AlarmSourceConfiguration& config, const QString& text);
    // A project whose only level holds the named plug-ins.
    void installPlugins(const QStringList& plugins);

    // Replaced in init(). Deleting the old QTemporaryDir removes its folder with the levels and
    // the plug-in copies in it.
    QScopedPointer<QTemporaryDir> m_dir;
    // Shared by all configurations of a test, so counts of messages cover every object the test
    // has used.
    TestLog m_log;
};

void tst_AlarmSourceConfiguration::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    m_log.clear();
    // Installs a project without any level, so a test that sets up nothing itself does not find
    // the plug-in folder of the test before.
    installProject(QStringList());
}

// Returns the path of the level, or an empty string when a folder or a copy could not be made. A
// null list and an empty one differ: null creates no "plugins" folder at all, an empty list
// creates an empty folder.
QString tst_AlarmSourceConfiguration::addLevel(const QString& name, const QStringList* plugins)
{
    const QString level = m_dir->filePath(name);
    if (!QDir().mkpath(level + QStringLiteral("/bin"))) {
        return QString();
    }
    if (plugins != nullptr) {
        const QString folder = level + QStringLiteral("/bin/plugins");
        QDir().mkpath(folder);
        for (const QString& plugin : *plugins) {
            // QFile::copy() does not overwrite. Adding the same plug-in to the same level twice
            // within a test therefore fails.
            if (!QFile::copy(builtPlugin(plugin), folder + QLatin1Char('/') + plugin + QStringLiteral(".so"))) {
                return QString();
            }
        }
    }
    return level;
}

// Each call builds a project from scratch, so the levels given here are the only ones. They are
// added in the order of the list, which is the order in which the plug-ins are searched, as
// allPluginsComeFromOneLevel() shows.
void tst_AlarmSourceConfiguration::installProject(const QStringList& levelDirs)
{
    SimProjectBuilder builder;
    builder.addSystem(1, QStringLiteral("System1"), true);
    for (const QString& level : levelDirs) {
        builder.addProjectPath(level);
    }
    QString error;
    QVERIFY2(builder.install(&error), qPrintable(error));
}

void tst_AlarmSourceConfiguration::installPlugins(const QStringList& plugins)
{
    // The level name is fixed, so a test can call this once. A second call with the same plug-in
    // would fail on the file that is already there.
    const QString level = addLevel(QStringLiteral("level1"), &plugins);
    QVERIFY(!level.isEmpty());
    installProject({ level });
}

void tst_AlarmSourceConfiguration::parseValid(AlarmSourceConfiguration& config, const QString& text)
{
    // The list is the path to the document, and error messages start with it, as in
    // "<root>.maxWaitForDpGet".
    QVERIFY2(config.parse({ QStringLiteral("<root>") }, TestJson::fromText(text)), qPrintable(config.getError()));
    QVERIFY(config.isValid());
}

void tst_AlarmSourceConfiguration::defaults()
{
    AlarmSourceConfiguration config(&m_log);
    parseValid(config, QStringLiteral("{}"));
    QCOMPARE(config.getArchiveSource(), Constants::ArchiveOracle);
    QCOMPARE(config.getMaxValarchValues(), 1000u);
    QCOMPARE(config.getMaxThreadCount(), 1);
    QCOMPARE(config.getMaxWaitForDpGet(), 10);
    QCOMPARE(config.isUseOldMetaData(), false);
    QCOMPARE(config.getPluginNames(), QStringList());
    QCOMPARE(config.getQueryFilter(AlarmSourceConfiguration::onlineWhere()), QString());

    // Zero asks for as many threads as Qt considers ideal for the machine, for instance 8 on one
    // with eight cores. The lower bound of one holds even if Qt reported less.
    parseValid(config, QStringLiteral(R"({"maxThreadCount": 0})"));
    QCOMPARE(config.getMaxThreadCount(), qMax(1, QThread::idealThreadCount()));
}

void tst_AlarmSourceConfiguration::documentValues()
{
    AlarmSourceConfiguration config(&m_log);
    // A plug-in entry is either a plain name or an object with a name and options. Both forms end
    // up in one list, in the order of the document.
    parseValid(config, QStringLiteral(R"({
        "queryFilter": {"onlineWhere": "_DPE LIKE '*'", "oracleWhereAlerts": "x = 1"},
        "plugins": ["alpha", {"name": "beta", "options": {"value": 7}}],
        "maxThreadCount": 3, "maxWaitForDpGet": 4, "archiveSource": "None", "maxValarchValues": 20,
        "useOldMetaData": true})"));
    QCOMPARE(config.getQueryFilter(QStringLiteral("onlineWhere")), QStringLiteral("_DPE LIKE '*'"));
    QCOMPARE(config.getQueryFilter(QStringLiteral("oracleWhereAlerts")), QStringLiteral("x = 1"));
    // A template that was not given reads as an empty string and is not an error.
    QCOMPARE(config.getQueryFilter(QStringLiteral("onlineFrom")), QString());
    QCOMPARE(config.getPluginNames(), QStringList({ "alpha", "beta" }));
    QCOMPARE(config.getMaxThreadCount(), 3);
    QCOMPARE(config.getMaxWaitForDpGet(), 4);
    QCOMPARE(config.getArchiveSource(), Constants::None);
    QCOMPARE(config.getMaxValarchValues(), 20u);
    QCOMPARE(config.isUseOldMetaData(), true);

    // A new document starts from the defaults: a refill gives what a first fill gives.
    parseValid(config, QStringLiteral(R"({"archiveSource": "ArchiveValarch"})"));
    QCOMPARE(config.getArchiveSource(), Constants::ArchiveValarch);
    QCOMPARE(config.getPluginNames(), QStringList());
    QCOMPARE(config.getMaxThreadCount(), 1);
    QCOMPARE(config.isUseOldMetaData(), false);
    QCOMPARE(config.getMaxValarchValues(), 1000u);
    QCOMPARE(config.getMaxWaitForDpGet(), 10);
    QCOMPARE(config.getQueryFilter(QStringLiteral("onlineWhere")), QString());
}

void tst_AlarmSourceConfiguration::documentErrors_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("error");

    QTest::newRow("unknown key") << R"({"maxThreads": 1})"
                                 << "Unexpected key maxThreads in <root>, no parser for such value found";
    // Zero is refused for the wait, although it has a meaning for maxThreadCount.
    QTest::newRow("wait 0") << R"({"maxWaitForDpGet": 0})"
                            << "the value for <root>.maxWaitForDpGet must be positive, but it is 0";
    QTest::newRow("wait not number") << R"({"maxWaitForDpGet": "5"})"
                                     << "the value of <root>.maxWaitForDpGet is not number";
    // Online is a known source name but can't serve as an archive, so it gets its own message. The
    // next two rows are not recognised at all: names are matched with their case and without the
    // enum's qualifier.
    QTest::newRow("archive Online") << R"({"archiveSource": "Online"})"
                                    << "value 'Online' can't be used for <root>.archiveSource";
    QTest::newRow("archive other case") << R"({"archiveSource": "archiveOracle"})"
                                        << "can't interpret value 'archiveOracle' for <root>.archiveSource";
    QTest::newRow("archive qualified") << R"({"archiveSource": "Constants::ArchiveOracle"})"
                                       << "can't interpret value 'Constants::ArchiveOracle' for <root>.archiveSource";
    QTest::newRow("template key") << R"({"queryFilter": {"onlineSelect": "x"}})"
                                  << "unexpected key 'onlineSelect' at '<root>.queryFilter', expecting one of: "
                                     "onlineWhere|onlineFrom|oracleWhereElements|oracleWhereAlerts";
    QTest::newRow("template value") << R"({"queryFilter": {"onlineFrom": 1}})"
                                    << "value for 'onlineFrom' is not string at <root>.queryFilter";
    QTest::newRow("templates not object") << R"({"queryFilter": "x"})"
                                          << "the value of <root>.queryFilter is not object";
    QTest::newRow("plugins not array") << R"({"plugins": "alpha"})"
                                       << "the value of <root>.plugins is not array";
    // Entries count from 0. A problem with an entry given as plain text is wrapped in "error
    // parsing item 1 of", while the object form in the next row reports the bare message.
    QTest::newRow("empty plugin name") << R"({"plugins": ["alpha", ""]})"
                                       << "error parsing item 1 of <root>.plugins: empty plugin name";
    QTest::newRow("plugin without name") << R"({"plugins": [{"options": {}}]})"
                                         << "empty plugin name";
    QTest::newRow("plugin key") << R"({"plugins": [{"name": "alpha", "option": {}}]})"
                                << "Unexpected key option in <root>.plugins.0, no parser for such value found";
    QTest::newRow("plugin options") << R"({"plugins": [{"name": "alpha", "options": 1}]})"
                                    << "the value of <root>.plugins.0.options is not object";
    // An entry that is not text is taken for an object, which is why a number is reported as "not
    // object".
    QTest::newRow("plugin item") << R"({"plugins": [5]})"
                                 << "the value of <root>.plugins.0 is not object";
    QTest::newRow("pattern") << R"({"autoConnectExcludes": [""]})"
                             << "The value of item # 0 in <root>.autoConnectExcludes is empty string";
    QTest::newRow("old meta data") << R"({"useOldMetaData": 1})"
                                   << "the value of <root>.useOldMetaData is not bool";
}

void tst_AlarmSourceConfiguration::documentErrors()
{
    QFETCH(QString, document);
    QFETCH(QString, error);
    AlarmSourceConfiguration config(&m_log);
    // parse() is called directly, since parseValid() would fail the test on these documents.
    QVERIFY(!config.parse({ QStringLiteral("<root>") }, TestJson::fromText(document)));
    QVERIFY(!config.isValid());
    QCOMPARE(config.getError(), error);
}

void tst_AlarmSourceConfiguration::pluginNamesMustStayInTheFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("plain") << "alpha" << true;
    // A dot inside the name is allowed. Refused are "." and ".." as whole names and anything that
    // contains a separator.
    QTest::newRow("dotted") << "alpha.v2" << true;
    QTest::newRow("parent") << "../alpha" << false;
    QTest::newRow("parent only") << ".." << false;
    QTest::newRow("current") << "." << false;
    QTest::newRow("absolute") << "/tmp/alpha" << false;
    QTest::newRow("sub folder") << "sub/alpha" << false;
    // The backslash and the drive letter are expected to be refused on every platform, also where
    // they would be ordinary characters of a file name.
    QTest::newRow("backslash") << "..\\alpha" << false;
    QTest::newRow("drive") << "C:alpha" << false;
}

// A name that is not a plain file name would load any library, whose initialisers run before the interface check:
// the document is refused, in both forms of an entry.
void tst_AlarmSourceConfiguration::pluginNamesMustStayInTheFolder()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    // Passing the name through QJsonDocument escapes it properly: the backslash in ..\alpha has to
    // be doubled in JSON. The result is the complete array with its brackets, so it replaces the
    // whole value of "plugins" below.
    const QString escaped = QString::fromUtf8(QJsonDocument(QJsonArray { name }).toJson(QJsonDocument::Compact));
    const QString error = QStringLiteral("invalid plugin name '%1': a plain file name is expected").arg(name);

    AlarmSourceConfiguration config(&m_log);
    QCOMPARE(config.parse(
                 { QStringLiteral("<root>") }, TestJson::fromText(QStringLiteral(R"({"plugins": %1})").arg(escaped))),
        accepted);
    // The plain form adds the item number in front of the message. The object form further down
    // gives the message as it is.
    QCOMPARE(
        config.getError(), accepted ? QString() : QStringLiteral("error parsing item 0 of <root>.plugins: ") + error);

    const QString object = QString::fromUtf8(
        QJsonDocument(QJsonArray { QJsonObject { { QStringLiteral("name"), name } } }).toJson(QJsonDocument::Compact));
    QCOMPARE(config.parse(
                 { QStringLiteral("<root>") }, TestJson::fromText(QStringLiteral(R"({"plugins": %1})").arg(object))),
        accepted);
    QCOMPARE(config.getError(), accepted ? QString() : error);
    // A refused name counts as a validation failure, unlike an entry of the wrong JSON type.
    QCOMPARE(config.isValidationFailed(), !accepted);
}

void tst_AlarmSourceConfiguration::autoConnection_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("system");
    QTest::addColumn<bool>("connected");

    // Without an include pattern no system is connected automatically. The row "exclude alone"
    // confirms that an exclude does not imply that everything else is included.
    QTest::newRow("no patterns") << "{}"
                                 << "System1" << false;
    QTest::newRow("include") << R"({"autoConnectIncludes": ["Sys*"]})"
                             << "System1" << true;
    QTest::newRow("include ignores case") << R"({"autoConnectIncludes": ["sys*"]})"
                                          << "System1" << true;
    // A pattern must cover the whole name: "Sys" does not match "System1", while "Sys*" does.
    QTest::newRow("whole name only") << R"({"autoConnectIncludes": ["Sys"]})"
                                     << "System1" << false;
    // An exclude beats an include: "*" takes in System2, but "*2" takes it out again. System1 in
    // the next row is untouched by the exclude.
    QTest::newRow("exclude wins") << R"({"autoConnectIncludes": ["*"], "autoConnectExcludes": ["*2"]})"
                                  << "System2" << false;
    QTest::newRow("exclude other") << R"({"autoConnectIncludes": ["*"], "autoConnectExcludes": ["*2"]})"
                                   << "System1" << true;
    QTest::newRow("exclude alone") << R"({"autoConnectExcludes": ["*2"]})"
                                   << "System1" << false;
    // "autoConnectSystems" adds to the includes and does not replace them. With "A?" in one key
    // and "B" in the other, both B and A1 are connected.
    QTest::newRow("systems key") << R"({"autoConnectIncludes": ["A?"], "autoConnectSystems": ["B"]})"
                                 << "B" << true;
    QTest::newRow("both keys") << R"({"autoConnectIncludes": ["A?"], "autoConnectSystems": ["B"]})"
                               << "A1" << true;
}

void tst_AlarmSourceConfiguration::autoConnection()
{
    QFETCH(QString, document);
    QFETCH(QString, system);
    QFETCH(bool, connected);
    AlarmSourceConfiguration config(&m_log);
    parseValid(config, document);
    QCOMPARE(config.isSystemToBeAutoConnected(system), connected);
}

void tst_AlarmSourceConfiguration::equality_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("equal");

    QTest::newRow("empty") << "{}"
                           << "{}" << true;
    // Thread count, wait, archive source, value limit and the meta data flag are left out of the
    // comparison, so configurations that differ just in these count as equal.
    QTest::newRow("limits take no part")
        << R"({"maxThreadCount": 2, "maxWaitForDpGet": 3, "archiveSource": "ArchiveValarch", "maxValarchValues": 5,
              "useOldMetaData": true})"
        << "{}" << true;
    QTest::newRow("same template") << R"({"queryFilter": {"onlineWhere": "x = 1"}})"
                                   << R"({"queryFilter": {"onlineWhere": "x = 1"}})" << true;
    // A template with a numbered placeholder makes two configurations unequal even when the texts
    // are the same. The next row shows that a percent sign followed by a letter is not taken for a
    // placeholder.
    QTest::newRow("same template with placeholder") << R"({"queryFilter": {"onlineWhere": "x = %1"}})"
                                                    << R"({"queryFilter": {"onlineWhere": "x = %1"}})" << false;
    QTest::newRow("percent without digit") << R"({"queryFilter": {"onlineWhere": "x LIKE '%a'"}})"
                                           << R"({"queryFilter": {"onlineWhere": "x LIKE '%a'"}})" << true;
    QTest::newRow("other template") << R"({"queryFilter": {"onlineWhere": "x = 1"}})"
                                    << R"({"queryFilter": {"onlineWhere": "x = 2"}})" << false;
    QTest::newRow("template on one side") << R"({"queryFilter": {"onlineFrom": "x"}})"
                                          << "{}" << false;
    QTest::newRow("template on other side") << "{}"
                                            << R"({"queryFilter": {"onlineFrom": "x"}})" << false;
    QTest::newRow("patterns") << R"({"autoConnectIncludes": ["A*"]})"
                              << R"({"autoConnectIncludes": ["B*"]})" << false;
    // The short form of an entry is the same as an object that has a name and no options.
    QTest::newRow("same plug-in") << R"({"plugins": ["alpha"]})"
                                  << R"({"plugins": [{"name": "alpha"}]})" << true;
    QTest::newRow("plug-in options") << R"({"plugins": [{"name": "alpha", "options": {"value": 1}}]})"
                                     << R"({"plugins": [{"name": "alpha", "options": {"value": 2}}]})" << false;
    QTest::newRow("plug-in count") << R"({"plugins": ["alpha"]})"
                                   << "{}" << false;
    // The order matters because later plug-ins overwrite the properties of earlier ones.
    QTest::newRow("plug-in order") << R"({"plugins": ["alpha", "beta"]})"
                                   << R"({"plugins": ["beta", "alpha"]})" << false;
    // Configurations whose plug-ins could not be loaded are not equal to anything, not even to one
    // with the same document.
    QTest::newRow("plug-in not loaded") << R"({"plugins": ["missing"]})"
                                        << R"({"plugins": ["missing"]})" << false;
    QTest::newRow("invalid") << R"({"maxWaitForDpGet": 0})"
                             << "{}" << false;
}

void tst_AlarmSourceConfiguration::equality()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, equal);
    // Installed for all rows, also those without plug-ins. A name other than these two, such as
    // "missing", can't be found.
    installPlugins({ QStringLiteral("alpha"), QStringLiteral("beta") });
    AlarmSourceConfiguration a(&m_log);
    AlarmSourceConfiguration b(&m_log);
    // Parsed without a check, because the row "invalid" needs a first configuration that fails to
    // parse.
    a.parse({ QStringLiteral("<root>") }, TestJson::fromText(first));
    parseValid(b, second);
    QCOMPARE(a == b, equal);
    // Both operators are called, so they can't drift apart.
    QCOMPARE(a != b, !equal);
}

// Without a plug-in there is nothing to search for: the first comparison of two equal configurations must not fail
// because no project level has a "plugins" folder.
void tst_AlarmSourceConfiguration::noPluginConfiguredLoadsWithoutSearching()
{
    AlarmSourceConfiguration a(&m_log);
    parseValid(a, QStringLiteral(R"({"plugins": []})"));
    const AlarmSourceConfiguration b(a);
    // The first comparison is the one that triggers the loading, the second works with the stored
    // outcome. Both have to give the same answer.
    QVERIFY(a == b);
    QVERIFY(a == b);
    QCOMPARE(propertyIds(a.getAllAlarmProps()), propertyIds(AlarmProp::getAll()));
    QCOMPARE(m_log.texts(MsgLoggerEnums::Warning), QStringList());

    // Repeats the check with a project that has a level but no "plugins" folder in it; the first
    // half ran without any level.
    const QString level = addLevel(QStringLiteral("level1"), nullptr);
    installProject({ level });
    AlarmSourceConfiguration c(&m_log);
    parseValid(c, QStringLiteral("{}"));
    QVERIFY(c == b);
    QCOMPARE(m_log.texts(MsgLoggerEnums::Warning), QStringList());
}

void tst_AlarmSourceConfiguration::loading_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("configured");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QStringList>("problems"); // Warning and Critical messages; %1 the plugins folder

    const QString notLoaded = QStringLiteral("alarm source plugins are not loaded");
    QTest::newRow("loads") << QStringList { "alpha" } << "alpha" << true << QStringList();
    QTest::newRow("wrong interface") << QStringList { "wrong" } << "wrong" << false
                                     << QStringList { "loaded plugin is of wrong type %1/wrong.so", notLoaded };
    QTest::newRow("missing file") << QStringList { "alpha" } << "beta" << false << QStringList { notLoaded };
    // The name is placed between quotes in the document, so the inner quotes split it: ["alpha",
    // "beta"]. One plug-in of the two is there, and still neither counts as loaded.
    QTest::newRow("second missing") << QStringList { "alpha" } << "alpha\", \"beta" << false
                                    << QStringList { notLoaded };
    // The asterisk stands for the loader's own explanation, which depends on platform and Qt
    // release. The file itself is written by loading(), since there is no built library for it.
    QTest::newRow("not a plug-in") << QStringList { "notplugin" } << "notplugin" << false
                                   << QStringList { "plugin is not loaded: *", notLoaded };
}

void tst_AlarmSourceConfiguration::loading()
{
    QFETCH(QStringList, installed);
    QFETCH(QString, configured);
    QFETCH(bool, loaded);
    QFETCH(QStringList, problems);

    QStringList plugins = installed;
    // This name has no entry in builtPlugin(), so leaving it in the list would make addLevel()
    // stop before the level is complete.
    plugins.removeAll(QStringLiteral("notplugin"));
    const QString level = addLevel(QStringLiteral("level1"), &plugins);
    const QString folder = level + QStringLiteral("/bin/plugins");
    if (installed.contains(QStringLiteral("notplugin"))) {
        // The file object lives in this block only. Its destructor flushes and closes the file
        // before the configuration tries to load it.
        QFile file(folder + QStringLiteral("/notplugin.so"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a library");
    }
    installProject({ level });

    AlarmSourceConfiguration config(&m_log);
    parseValid(config, QStringLiteral(R"({"plugins": ["%1"]})").arg(configured));
    const QVector<AlarmProp> properties = config.getAllAlarmProps();
    // Loaded plug-ins show as additional properties. When loading fails, the built-in properties
    // are still returned, and their number is the same.
    QCOMPARE(properties.size() > AlarmProp::getAll().size(), loaded);
    // Comparing an object with itself isolates the loading: everything else is equal by nature, so
    // the result depends on the plug-ins alone.
    QCOMPARE(config == config, loaded);

    const QStringList logged = m_log.texts(MsgLoggerEnums::Warning);
    QCOMPARE(logged.size(), problems.size());
    for (int i = 0; i < problems.size(); ++i) {
        // The folder is filled in only where the marker occurs, because arg() on a text without
        // one prints a warning.
        const QString expected
            = problems.at(i).contains(QLatin1String("%1")) ? problems.at(i).arg(folder) : problems.at(i);
        QVERIFY2(
            QRegExp(expected, Qt::CaseSensitive, QRegExp::Wildcard).exactMatch(logged.at(i)), qPrintable(logged.at(i)));
    }
    if (loaded) {
        QVERIFY(m_log.messages().contains(QStringLiteral("0 plugin loaded %1/alpha.so").arg(folder)));
    }
}

// Plug-ins of one configuration come from one project level: a level that holds only some of them is passed over.
void tst_AlarmSourceConfiguration::allPluginsComeFromOneLevel()
{
    const QStringList someOnly { QStringLiteral("alpha") };
    const QStringList both { QStringLiteral("alpha"), QStringLiteral("beta") };
    const QString withoutFolder = addLevel(QStringLiteral("level1"), nullptr);
    const QString partial = addLevel(QStringLiteral("level2"), &someOnly);
    const QString complete = addLevel(QStringLiteral("level3"), &both);
    installProject({ withoutFolder, partial, complete });

    AlarmSourceConfiguration config(&m_log);
    parseValid(config, QStringLiteral(R"({"plugins": ["alpha", "beta"]})"));
    // The first lookup starts the search. That beta's property is found shows that the search went
    // on to the level that holds both files.
    QVERIFY(config.findAlarmProperty(QStringLiteral("beta.prop")) != nullptr);

    QStringList steps;
    for (const QString& message : m_log.messages()) {
        if (message.contains(QLatin1String("path # ")) || message.contains(QLatin1String("plugin loaded"))
            || message.contains(QLatin1String("no plugins directory")) || message.contains(QLatin1String("exist"))) {
            // Cuts the number and the blank in front of each message and replaces the temporary
            // path, which differs from run to run. An entry then reads "path # 1:
            // <tmp>/level1/bin/".
            steps << message.section(QLatin1Char(' '), 1).replace(m_dir->path(), QStringLiteral("<tmp>"));
        }
    }
    // Alpha is loaded from the second level before beta turns out to be missing there. The level
    // is then given up as a whole, and alpha is loaded once more from the third one.
    QCOMPARE(steps,
        QStringList({
            "path # 1: <tmp>/level1/bin/",
            "no plugins directory under <tmp>/level1/bin/",
            "path # 2: <tmp>/level2/bin/",
            "plugin loaded <tmp>/level2/bin/plugins/alpha.so",
            "file beta.so does not exist in <tmp>/level2/bin/plugins",
            "path # 3: <tmp>/level3/bin/",
            "plugin loaded <tmp>/level3/bin/plugins/alpha.so",
            "plugin loaded <tmp>/level3/bin/plugins/beta.so",
        }));
    // A level that is passed over is not worth a warning as long as a later one is complete.
    QCOMPARE(m_log.texts(MsgLoggerEnums::Warning), QStringList());
}

void tst_AlarmSourceConfiguration::linkOutOfThePluginsFolderIsRefused()
{
    // An empty list, not a null pointer: the level needs a "plugins" folder in which the link can
    // be placed.
    const QStringList none;
    const QString level = addLevel(QStringLiteral("level1"), &none);
    const QString outside = m_dir->filePath(QStringLiteral("alpha.so"));
    // A working plug-in is used on purpose. With a broken file the load would fail for another
    // reason, and the test would say nothing about the link.
    QVERIFY(QFile::copy(builtPlugin(QStringLiteral("alpha")), outside));
    const QString folder = level + QStringLiteral("/bin/plugins");
    QVERIFY(QFile::link(outside, folder + QStringLiteral("/alpha.so")));
    installProject({ level });

    AlarmSourceConfiguration config(&m_log);
    parseValid(config, QStringLiteral(R"({"plugins": ["alpha"]})"));
    // The refusal leaves the built-in properties alone, with nothing from the plug-in among them.
    QCOMPARE(propertyIds(config.getAllAlarmProps()), propertyIds(AlarmProp::getAll()));
    QCOMPARE(m_log.texts(MsgLoggerEnums::Warning),
        QStringList({ QStringLiteral("plugin file %1/alpha.so lies outside of %1").arg(folder),
            QStringLiteral("alarm source plugins are not loaded") }));
}

// The plug-ins are tried once per configuration; a copy carries the outcome.
void tst_AlarmSourceConfiguration::laterCallsDoNotLoadAgain()
{
    AlarmSourceConfiguration config(&m_log);
    parseValid(config, QStringLiteral(R"({"plugins": ["alpha"]})"));
    // The project has no level at this point, so this comparison makes the one attempt to load,
    // and it fails.
    QVERIFY(!(config == config));

    // The plug-in is available from here on, but the configuration keeps its failed outcome and
    // passes it on to the copy.
    installPlugins({ QStringLiteral("alpha") });
    QVERIFY(!(config == config));
    const AlarmSourceConfiguration copy(config);
    QVERIFY(!(copy == copy));
    QCOMPARE(propertyIds(config.getAllAlarmProps()), propertyIds(AlarmProp::getAll()));
    // A single message after three comparisons and a property query, spread over two objects,
    // proves that there was just one attempt.
    QCOMPARE(
        m_log.texts(MsgLoggerEnums::Critical), QStringList({ QStringLiteral("alarm source plugins are not loaded") }));

    // The counter-check: a new object with the same document loads from the same project, so the
    // failures above came from the stored outcome and not from the project.
    AlarmSourceConfiguration fresh(&m_log);
    parseValid(fresh, QStringLiteral(R"({"plugins": ["alpha"]})"));
    QVERIFY(fresh == fresh);
}

void tst_AlarmSourceConfiguration::propertiesAreMerged()
{
    installPlugins({ QStringLiteral("alpha"), QStringLiteral("beta") });
    AlarmSourceConfiguration config(&m_log);
    parseValid(config, QStringLiteral(R"({"plugins": ["alpha", "beta"]})"));

    // Text is replaced in place (same id, same old flag); alpha's old Text is replaced by beta's.
    const QVector<AlarmProp> merged = config.getAllAlarmProps();
    // A property is replaced only by one with the same id and the same old flag. Current and old
    // Text are therefore two entries: the first keeps its built-in place, the old one is appended
    // after alpha.prop.
    QCOMPARE(propertyIds(merged), propertyIds(AlarmProp::getAll()) + QStringLiteral(" alpha.prop Text(old) beta.prop"));
    const AlarmProp* const text = config.findAlarmProperty(PropertyId::Text);
    QVERIFY(text != nullptr);
    QVERIFY(!text->isOld());
    // The built-in Text has been replaced by an entry without an attribute name. That is why Text
    // is skipped in the list of expected attributes below.
    QCOMPARE(text->getAttrName(), QString());

    QVector<AlarmProp> attributes;
    for (const AlarmProp& property : AlarmProp::getAll()) {
        if (!property.getAttrName().isEmpty() && property.getPropertyId() != PropertyId::Text) {
            attributes << property;
        }
    }
    QCOMPARE(propertyIds(config.getAllAlarmAttributes()), propertyIds(attributes));
    QCOMPARE(config.findAlarmProperty(QStringLiteral("gamma.prop")), nullptr);

    // One message per replacement. The test has queried the properties several times by now, so a
    // merge repeated on each call would have logged far more than three.
    QCOMPARE(m_log.texts(MsgLoggerEnums::Info),
        QStringList(
            { "Alarm property 'Text' is overwritten by extension", "Alarm property 'Text' is overwritten by extension",
                "Alarm property 'Text' is overwritten by extension" }));
}

void tst_AlarmSourceConfiguration::alarmsAreExtended()
{
    installPlugins({ QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("bare") });
    AlarmSourceConfiguration config(&m_log);
    parseValid(
        config, QStringLiteral(R"({"plugins": [{"name": "alpha", "options": {"value": "A1"}}, "bare", "beta"]})"));

    AlarmInstance alarm(&m_log, Constants::Online);
    // Gives the alarm a value of its own first, to see that plug-ins overwrite what an alarm
    // already holds.
    alarm.setProperty(QStringLiteral("shared.prop"), QStringLiteral("own"), Qt::DisplayRole, false);
    config.extendAlarm(alarm);
    // The value is the option from the document, so options do reach the plug-in. Beta has none
    // and leaves its property unset, which reads as an invalid QVariant.
    QCOMPARE(alarm.getProperty(QStringLiteral("alpha.prop"), Qt::DisplayRole, false), QVariant(QStringLiteral("A1")));
    QCOMPARE(alarm.getProperty(QStringLiteral("beta.prop"), Qt::DisplayRole, false), QVariant());
    // Later plug-ins overwrite earlier ones.
    QCOMPARE(alarm.getProperty(QStringLiteral("shared.prop"), Qt::DisplayRole, false), QVariant("beta"));

    // One missing plug-in switches off the whole set: alpha is present, yet it does not extend the
    // alarm either.
    AlarmSourceConfiguration unloaded(&m_log);
    parseValid(unloaded, QStringLiteral(R"({"plugins": ["alpha", "missing"]})"));
    AlarmInstance untouched(&m_log, Constants::Online);
    unloaded.extendAlarm(untouched);
    QCOMPARE(untouched.size(), 0);
}

void tst_AlarmSourceConfiguration::lateProperties()
{
    installPlugins({ QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("bare") });
    AlarmSourceConfiguration config(&m_log);
    parseValid(config, QStringLiteral(R"({"plugins": ["alpha", "bare", "beta"]})"));
    LatePropertyReceiver receiver;
    // The types in SLOT() are written without const and reference, the form to which Qt normalises
    // the signature of the receiver.
    config.connectPluginSignals(&receiver, SLOT(applyExtendedProperties(QList<AlarmIdent>, PropertiesSet)));

    AlarmMap alarms;
    for (int count = 1; count <= 2; ++count) {
        // The two alarms share their time and differ in the count alone, which is enough for two
        // separate keys in the map.
        const AlarmIdent ident(QDateTime(QDate(2024, 5, 1), QTime(12, 0)), count, 0);
        alarms.insert(ident, QSharedPointer<AlarmInstance>::create(&m_log, ident, Constants::ArchiveOracle));
    }

    AlarmMap ready;
    // Online alarms are not sent to the plug-ins: the call returns false and hands all alarms over
    // as ready at once. A result of true means that properties will follow by signal.
    QVERIFY(!config.queryExtendedProperties(Constants::Online, alarms, ready));
    QCOMPARE(ready.keys(), alarms.keys());

    // Every plug-in is asked, and each answers on its own.
    ready.clear();
    QVERIFY(config.queryExtendedProperties(Constants::ArchiveOracle, alarms, ready));
    // The answers arrive through the event loop, so the macro keeps processing events until the
    // list matches or its time runs out.
    QTRY_COMPARE(receiver.m_received, QStringList({ "alpha.late=alpha x2", "beta.late=beta x2" }));

    // A copy shares the property sources made before it.
    receiver.m_received.clear();
    // The receiver was connected to the original only. It still hears the answers to the copy's
    // query, so a copy needs no connection of its own.
    const AlarmSourceConfiguration copy(config);
    QVERIFY(copy.queryExtendedProperties(Constants::ArchiveValarch, alarms, ready));
    QTRY_COMPARE(receiver.m_received, QStringList({ "alpha.late=alpha x2", "beta.late=beta x2" }));

    AlarmSourceConfiguration bare(&m_log);
    parseValid(bare, QStringLiteral(R"({"plugins": ["bare"]})"));
    // Even for an archive source the result is false when no configured plug-in supplies late
    // properties, so the caller need not wait.
    QVERIFY(!bare.queryExtendedProperties(Constants::ArchiveOracle, alarms, ready));
}

void tst_AlarmSourceConfiguration::criteriaChainOrder_data()
{
    // Holds the inner part of the JSON array with its quotes. The empty text gives "[]".
    QTest::addColumn<QString>("plugins");
    QTest::addColumn<QStringList>("asked"); // converters asked, in order, for a filter nobody converts

    QTest::newRow("no plug-in") << "" << QStringList();
    // Converters are asked in reverse order of configuration, so the plug-in named last gets the
    // first chance.
    QTest::newRow("last configured first") << R"("alpha", "beta")" << QStringList { "beta", "alpha" };
    QTest::newRow("no converters") << R"("bare", "alpha")" << QStringList { "alpha" };
    // Since one of the plug-ins is missing, alpha's converter is not in the chain either.
    QTest::newRow("not loaded") << R"("alpha", "missing")" << QStringList();
}

void tst_AlarmSourceConfiguration::criteriaChainOrder()
{
    QFETCH(QString, plugins);
    QFETCH(QStringList, asked);
    installPlugins({ QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("bare") });
    AlarmSourceConfiguration config(&m_log);
    parseValid(config, QStringLiteral(R"({"plugins": [%1]})").arg(plugins));
    // No test plug-in knows this property, so the filter runs through the whole chain. Each
    // plug-in converter leaves its name in the warnings, which makes the order visible.
    ValueFilterSingleValue nobodys(WildcardConfig(&m_log), QStringLiteral("gamma.prop"), Constants::This, false);
    nobodys.setFilterValue(1);
    const QSharedPointer<ValueFilter> filter(new ValueFilterSingleValue(nobodys));

    const ValarchCriteriaData valarchData(config, {});
    const QueryValueFilterChain<ValarchValueFilter> valarch = config.getValarchCriteriaPlugins(&valarchData);
    // One more than the plug-in converters: the built-in one closes the chain, and without
    // plug-ins it is the only member.
    QCOMPARE(valarch.size(), asked.size() + 1);
    const ValarchValueFilter& lastValarch = *valarch.constLast();
    // typeid on a reference gives the type of the object behind it. The check therefore fails for
    // a converter derived from the built-in class, which a dynamic_cast would accept.
    QVERIFY(typeid(lastValarch) == typeid(ValarchValueFilter));
    for (const QSharedPointer<ValarchValueFilter>& converter : valarch) {
        // Every member points back to the data object it was created for, so that object has to
        // outlive the chain.
        QCOMPARE(converter->getParent(), &valarchData);
    }
    QStringList warnings;
    // The walk begins at the first member, which gets the chain itself in order to find its
    // successors.
    QCOMPARE(valarch.first()->processValueFilter(valarch, filter, true, warnings), QueryCriteriaData::NotHandled);
    QCOMPARE(warnings, asked);

    const OracleCriteriaData oracleData(config);
    const QueryValueFilterChain<OracleValueFilter> oracle = config.getOracleCriteriaPlugins(&oracleData);
    QCOMPARE(oracle.size(), asked.size() + 1);
    const OracleValueFilter& lastOracle = *oracle.constLast();
    QVERIFY(typeid(lastOracle) == typeid(OracleValueFilter));
    // The list is appended to, not replaced, so the names from the first chain have to go before
    // the second one is asked.
    warnings.clear();
    QCOMPARE(oracle.first()->processValueFilter(oracle, filter, true, warnings), QueryCriteriaData::NotHandled);
    QCOMPARE(warnings, asked);
}

// A filter travels down the chain to the converter that knows it, and the first member takes the result over.
void tst_AlarmSourceConfiguration::criteriaChainWalk()
{
    installPlugins({ QStringLiteral("alpha"), QStringLiteral("beta") });
    AlarmSourceConfiguration config(&m_log);
    parseValid(config, QStringLiteral(R"({"plugins": ["alpha", "beta"]})"));
    auto filterOn = [this](const QString& id, Constants::ValueSource source) {
        auto* filter = new ValueFilterSingleValue(WildcardConfig(&m_log), id, source, false);
        filter->setFilterValue(1);
        return QSharedPointer<ValueFilter>(filter);
    };

    const ValarchCriteriaData data(config, {});
    const QueryValueFilterChain<ValarchValueFilter> chain = config.getValarchCriteriaPlugins(&data);
    QStringList warnings;
    // Beta is asked first and does not know the filter, then alpha converts it. The criterion
    // still ends up in the first member, which is beta's, so the caller reads the result from one
    // place.
    QCOMPARE(chain.first()->processValueFilter(chain, filterOn("alpha.prop", Constants::This), true, warnings),
        QueryCriteriaData::Converted);
    QCOMPARE(warnings, QStringList({ "beta", "alpha" }));
    QCOMPARE(chain.first()->getIncludeCriteria(), QStringList({ "(alpha = 1)" }));
    // Each criterion has its own parentheses, and the combined text gets another pair: "(alpha =
    // 1)" becomes "((alpha = 1))".
    QCOMPARE(chain.first()->getQueryCriteria(), QStringLiteral("((alpha = 1))"));

    // The same member gathers the criteria of every filter of a rule set.
    QCOMPARE(chain.first()->processValueFilter(chain, filterOn("beta.prop", Constants::This), true, warnings),
        QueryCriteriaData::Converted);
    QCOMPARE(chain.first()->getIncludeCriteria(), QStringList({ "(alpha = 1)", "(beta = 1)" }));

    // A filter on the partner is never offered to a converter.
    warnings.clear();
    // Skipped differs from NotHandled: the filter is set aside before any converter sees it, as
    // the empty warnings confirm, although alpha would know the property.
    QCOMPARE(chain.first()->processValueFilter(chain, filterOn("alpha.prop", Constants::Partner), true, warnings),
        QueryCriteriaData::Skipped);
    QCOMPARE(warnings, QStringList());

    QVERIFY(chain.getNext(chain.at(0)) == chain.at(1));
    // The last member has no successor, and neither has a converter that is not part of the chain.
    // Both give a null pointer, which ends a walk.
    QVERIFY(chain.getNext(chain.last()).isNull());
    const ValarchValueFilter stranger(&data);
    QVERIFY(chain.getNext(&stranger).isNull());
}

// Unlike a guiless main, this one creates a full application object before the tests run. The moc
// file included after it covers both classes with Q_OBJECT above.
QTEST_MAIN(tst_AlarmSourceConfiguration)
#include "tst_AlarmSourceConfiguration.moc"
