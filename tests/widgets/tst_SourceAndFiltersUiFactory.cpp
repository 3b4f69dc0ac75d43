// The panel factory: built-in panel, no panel, and panel plug-ins searched in the project levels, loaded once per
// name for the whole process (also when the load failed).

#include "AlarmScreenConfiguration.h"
#include "BasicSourceAndFiltersUi.h"
#include "PanelTestProject.h"
#include "SourceAndFiltersUiFactory.h"
#include "TestLog.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopedPointer>
#include <QtTest>

namespace {

// Built plug-ins by the short names of the test tables.
QString builtPlugin(const QString& kind)
{
    // The TEST_ macros are string literals set by the build, each the path of a plug-in library.
    // Every kind other than A and B yields the plug-in with the wrong interface, so a mistyped
    // kind does too.
    if (kind == QLatin1String("A"))
        return QStringLiteral(TEST_PANEL_PLUGIN_A);
    if (kind == QLatin1String("B"))
        return QStringLiteral(TEST_PANEL_PLUGIN_B);
    return QStringLiteral(TEST_PLUGIN_WRONG);
}

// Wraps the settings in the JSON text stored for a data point. Empty settings give
// {"FilterWidget":{}}.
QString filterWidget(const QJsonObject& filterWidget)
{
    return QString::fromUtf8(
        QJsonDocument(QJsonObject { { "FilterWidget", filterWidget } }).toJson(QJsonDocument::Compact));
}

} // namespace

// What the factory loads, or fails to load, stays known for the whole process, across tests. A new
// test therefore needs a plug-in name that no other test uses, or its result depends on the order
// of the tests.
class tst_SourceAndFiltersUiFactory : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void noPanelAtAll();
    void builtInPanel();
    void pluginSearch_data();
    void pluginSearch();
    void failureSearchedOnce();
    void cacheSharedByFactories();
    void nameOutsideFolder_data();
    void nameOutsideFolder();
    void linkOutsideFolder();

private:
    // The configuration of data point "screen"; fails the test when it cannot be read.
    void readConfig(AlarmScreenConfiguration& config);

    // Rebuilt by init, so levels and data points of one test or row are gone in the next. The
    // plug-in cache of the process is not reset with it.
    QScopedPointer<PanelTestProject> m_project;
    TestLog m_log;
};

void tst_SourceAndFiltersUiFactory::init()
{
    m_project.reset(new PanelTestProject);
    m_log.clear();
}

// Installs the project first, so all levels and data points must have been added before this call.
void tst_SourceAndFiltersUiFactory::readConfig(AlarmScreenConfiguration& config)
{
    QString error;
    // A failing QVERIFY2 returns from this helper only, not from the test that called it.
    QVERIFY2(m_project->install(&error), qPrintable(error));
    QVERIFY2(config.fillFromDp(QStringLiteral("screen")), qPrintable(config.getError()));
    // Drops what installing and reading logged, so that the tests can compare the log with the
    // factory's messages alone.
    m_log.clear();
}

void tst_SourceAndFiltersUiFactory::noPanelAtAll()
{
    // A working plug-in is installed under the configured name on purpose: the result is null
    // because noSourceFiltersUi wins over widgetBuilder, not because nothing was found.
    m_project->addLevel({ { "noPanel", builtPlugin("A") } });
    m_project->addConfig("screen", filterWidget({ { "noSourceFiltersUi", true }, { "widgetBuilder", "noPanel" } }));
    AlarmScreenConfiguration config(&m_log);
    readConfig(config);
    SourceAndFiltersUiFactory factory(&m_log);
    QStringList properties;
    QCOMPARE(factory.create(config, nullptr), nullptr);
    QCOMPARE(factory.buildStructuredFilterPageUi(config, properties), nullptr);
    // Not even a debug message: the factory gives up before it starts to look for the plug-in.
    QCOMPARE(m_log.messages(), QStringList());
    QCOMPARE(properties, QStringList());
}

void tst_SourceAndFiltersUiFactory::builtInPanel()
{
    m_project->addConfig("screen", filterWidget({}));
    AlarmScreenConfiguration config(&m_log);
    readConfig(config);
    SourceAndFiltersUiFactory factory(&m_log);
    QWidget parent;
    SourceAndFiltersUi* const panel = factory.create(config, &parent);
    // Also fails for a null panel, which protects the use of the pointer in the next check. The
    // panel belongs to the parent widget, so it is not deleted here.
    QVERIFY(qobject_cast<BasicSourceAndFiltersUi*>(panel) != nullptr);
    QCOMPARE(panel->parentWidget(), &parent);
    // The built-in panel has no structured filter, so a filter set tab gets no page (and no second panel).
    QStringList properties;
    QCOMPARE(factory.buildStructuredFilterPageUi(config, properties), nullptr);
    QCOMPARE(m_log.texts(MsgLoggerEnums::Warning), QStringList());
}

void tst_SourceAndFiltersUiFactory::pluginSearch_data()
{
    QTest::addColumn<QStringList>("levels"); // per level: plug-in kind under the requested name, "" none, "-" no folder
    QTest::addColumn<QString>("made"); // object name of the panel, empty for none
    QTest::addColumn<QStringList>("warnings");

    // %1 and %2 are filled in by the test function, with the plug-in name of the row and the path
    // of the first installed file, because neither is known in this table.
    const QString notLoaded = QStringLiteral("Plugin for building source & filters UI (%1) is not loaded");
    const QString noPlugin = QStringLiteral("No plugin found/loaded: %1");
    QTest::newRow("missing in every level")
        << QStringList { "", "-" } << QString() << QStringList { notLoaded, noPlugin };
    QTest::newRow("no level at all") << QStringList() << QString() << QStringList { notLoaded, noPlugin };
    QTest::newRow("found on level 2") << QStringList { "", "B" } << "panelB" << QStringList();
    QTest::newRow("level 1 wins") << QStringList { "A", "B" } << "panelA" << QStringList();
    QTest::newRow("no folder on level 1") << QStringList { "-", "A" } << "panelA" << QStringList();
    // A library of the wrong type costs a warning but does not end the search; the next level
    // still gets its chance.
    QTest::newRow("wrong interface, then level 2")
        << QStringList { "wrong", "B" } << "panelB" << QStringList { "loaded plugin is of wrong type %2" };
    QTest::newRow("wrong interface only") << QStringList { "wrong" } << QString()
                                          << QStringList { "loaded plugin is of wrong type %2", notLoaded, noPlugin };
}

void tst_SourceAndFiltersUiFactory::pluginSearch()
{
    QFETCH(QStringList, levels);
    QFETCH(QString, made);
    QFETCH(QStringList, warnings);

    // Each row its own name: the process keeps what it loaded, and what it failed to load.
    const QString name
        = QStringLiteral("search_%1").arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
    // Stands for %2 in the warnings. The rows that use it have the wrong plug-in on level 1, so
    // the first file is the one complained about. It stays empty if no level has a file.
    QString firstFile;
    for (const QString& kind : levels) {
        QVector<PanelTestProject::PluginFile> files;
        // Both "" and "-" install no file. They differ in the second argument of addLevel: ""
        // leaves an empty plug-in folder, "-" no folder at all.
        if (!kind.isEmpty() && kind != QLatin1String("-"))
            files.append({ name, builtPlugin(kind) });
        const QString folder = m_project->addLevel(files, kind != QLatin1String("-"));
        if (firstFile.isEmpty() && !files.isEmpty())
            firstFile = QDir(folder).absoluteFilePath(name + QStringLiteral(".so"));
    }
    m_project->addConfig("screen", filterWidget({ { "widgetBuilder", name } }));
    AlarmScreenConfiguration config(&m_log);
    readConfig(config);

    SourceAndFiltersUiFactory factory(&m_log);
    QScopedPointer<SourceAndFiltersUi> panel(factory.create(config, nullptr));
    // The object name tells which plug-in built the panel, and so which level won. No panel counts
    // as the empty name.
    QCOMPARE(panel ? panel->objectName() : QString(), made);
    for (QString& warning : warnings)
        warning = warning.replace(QStringLiteral("%1"), name).replace(QStringLiteral("%2"), firstFile);
    QCOMPARE(m_log.texts(MsgLoggerEnums::Warning), warnings);
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Debug).first(), QStringLiteral("loading plugin ") + name);
}

void tst_SourceAndFiltersUiFactory::failureSearchedOnce()
{
    // One level with an empty folder and one without a folder, since the search reports the two
    // cases with different messages.
    m_project->addLevel({});
    m_project->addLevel({}, false);
    m_project->addConfig("screen", filterWidget({ { "widgetBuilder", "neverThere" } }));
    AlarmScreenConfiguration config(&m_log);
    readConfig(config);

    SourceAndFiltersUiFactory factory(&m_log);
    QStringList properties;
    QCOMPARE(factory.buildStructuredFilterPageUi(config, properties), nullptr);
    const QString levels = m_project->rootPath();
    // The messages follow the order of the search, level 1 before level 2.
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Debug),
        QStringList(
            { "loading plugin neverThere", "file neverThere.so does not exist in " + levels + "/level1/bin/plugins",
                "no plugins directory under " + levels + "/level2/bin/" }));
    QCOMPARE(m_log.texts(MsgLoggerEnums::Warning),
        QStringList({ "Plugin for building source & filters UI (neverThere) is not loaded",
            "No plugin found/loaded: neverThere" }));

    // Even a plug-in installed since is not searched for again.
    m_log.clear();
    m_project->addLevel({ { "neverThere", builtPlugin("A") } });
    QString error;
    QVERIFY2(m_project->install(&error), qPrintable(error));
    QCOMPARE(factory.create(config, nullptr), nullptr);
    QCOMPARE(factory.buildStructuredFilterPageUi(config, properties), nullptr);
    // Each of the two calls repeats just the final warning. The "loading plugin" message is
    // absent, so no search took place, and the failure first met while building a page also holds
    // for create.
    QCOMPARE(m_log.messages(),
        QStringList({ "2 No plugin found/loaded: neverThere", "2 No plugin found/loaded: neverThere" }));
}

void tst_SourceAndFiltersUiFactory::cacheSharedByFactories()
{
    m_project->addLevel({ { "shared", builtPlugin("A") } });
    m_project->addConfig("screen",
        filterWidget({ { "widgetBuilder", "shared" },
            { "builderOptions", QJsonObject { { "editors", "Text,Priority" }, { "completions", "Text" } } } }));
    AlarmScreenConfiguration config(&m_log);
    readConfig(config);

    SourceAndFiltersUiFactory first(&m_log);
    QStringList properties;
    // No parent is passed, so the scoped pointer owns the page.
    QScopedPointer<QWidget> page(first.buildStructuredFilterPageUi(config, properties));
    QVERIFY(page);
    // The option "Text,Priority" names two editors and gives two WFilter children. Only "Text" is
    // listed under completions, so it alone is reported in properties.
    QCOMPARE(page->findChildren<WFilter*>().size(), 2);
    QCOMPARE(properties, QStringList { "Text" });

    TestLog otherLog;
    SourceAndFiltersUiFactory second(&otherLog);
    QScopedPointer<SourceAndFiltersUi> panel(second.create(config, nullptr));
    QVERIFY(panel);
    // An empty log, debug messages included, shows that the second factory did not load anything.
    // It took the library the first one had loaded for a page and built a panel from it.
    QCOMPARE(otherLog.messages(), QStringList());
}

void tst_SourceAndFiltersUiFactory::nameOutsideFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("parent folder") << "../outside";
    QTest::newRow("sub-folder") << "sub/inside";
    // The test function replaces %1 with the parent of the plug-in folder, which is known only
    // once the level exists.
    QTest::newRow("absolute") << "%1/outside";
    // On Linux a backslash is an ordinary character in a file name, so this file really lies
    // inside the folder. The name is refused nevertheless.
    QTest::newRow("backslash") << "..\\outside";
}

void tst_SourceAndFiltersUiFactory::nameOutsideFolder()
{
    QFETCH(QString, name);
    const QString folder = m_project->addLevel({ { "plain", builtPlugin("A") } });
    name.replace(QStringLiteral("%1"), folder + QStringLiteral("/.."));
    // Libraries wherever the name could point.
    QVERIFY(QDir(folder).mkpath("sub"));
    // Real, loadable plug-ins are put at these places, so a null panel means that the name was
    // refused and not that the file was missing. The sub-folder has to exist before, as
    // QFile::copy does not create it.
    for (const QString& target : { folder + "/../outside.so", folder + "/sub/inside.so", folder + "/..\\outside.so" })
        QVERIFY(QFile::copy(builtPlugin("A"), target));
    m_project->addConfig("screen", filterWidget({ { "widgetBuilder", name } }));
    AlarmScreenConfiguration config(&m_log);
    readConfig(config);

    SourceAndFiltersUiFactory factory(&m_log);
    QCOMPARE(factory.create(config, nullptr), nullptr);
    QCOMPARE(m_log.texts(MsgLoggerEnums::Warning).last(), QStringLiteral("No plugin found/loaded: ") + name);
}

void tst_SourceAndFiltersUiFactory::linkOutsideFolder()
{
    const QString folder = m_project->addLevel({});
    const QString outside = folder + QStringLiteral("/../linked.so");
    QVERIFY(QFile::copy(builtPlugin("A"), outside));
    // The name "linked" is plain and the link itself lies in the folder. Only following it to its
    // target reveals that the library is outside.
    QVERIFY(QFile::link(outside, folder + QStringLiteral("/linked.so")));
    m_project->addConfig("screen", filterWidget({ { "widgetBuilder", "linked" } }));
    AlarmScreenConfiguration config(&m_log);
    readConfig(config);

    SourceAndFiltersUiFactory factory(&m_log);
    QCOMPARE(factory.create(config, nullptr), nullptr);
    const QStringList warnings = m_log.texts(MsgLoggerEnums::Warning);
    // Start and end of the message are checked separately, which leaves open how the path of the
    // file between them is written.
    QVERIFY2(warnings.first().startsWith(QStringLiteral("plugin file ")), qPrintable(warnings.join('\n')));
    QVERIFY(warnings.first().endsWith(QStringLiteral(" lies outside of ") + folder));
}

QTEST_MAIN(tst_SourceAndFiltersUiFactory)
#include "tst_SourceAndFiltersUiFactory.moc"
