/*
 * Loads the built EWO library at run time, resolves its two exported functions and drives it
 * through the generic host interface, as a caller that knows only BaseExternWidget would.
 * initTestCase has to succeed first, since it fills the function pointers and installs a simulated
 * project with the datapoint FilterA. The tests then create a host on a local panel, call
 * applyConfig by name and compare the returned value, the error text and the ids in the view.
 */
#include "BaseExternWidget.h"
#include "FilterStatisticsView.h"
#include "SimProjectBuilder.h"
#include "SimRuntime.h"
#include "TextVar.h"

#include <QLibrary>
#include <QPointer>
#include <QtTest>

namespace {

using CreateFunction = BaseExternWidget* (*)(QWidget*);
using VersionFunction = const char* (*)();

// A grid with a single cell at row 0, column 0. The view reports its id as FilterA, the datapoint,
// not as A, the value of FilterName.
const QString Layout = QStringLiteral(
    R"({"grid": {"itemTextFormat": "%{name}", "filters": [{"filterDp": "FilterA", "row": 0, "column": 0}]}})");

} // namespace

// The EWO library as the panel runtime loads it: its two entry points and the CTRL method.
class tst_PellFilterStatistics : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void versionIsFour();
    void describesOneMethodAndNoSignal();
    void argumentCounts_data();
    void argumentCounts();
    void applyConfig_data();
    void applyConfig();
    void unknownMethods_data();
    void unknownMethods();
    void viewBelongsToTheHostsParent();

private:
    // QLibrary does not unload in its destructor, so the resolved functions stay valid until the
    // process ends.
    QLibrary m_library;
    CreateFunction m_create = nullptr;
    VersionFunction m_version = nullptr;
};

void tst_PellFilterStatistics::initTestCase()
{
    const QString buildDir = qEnvironmentVariable("ALARMSCREEN_BUILD_DIR");
    // A failure in initTestCase keeps QtTest from running the test functions, so none of them
    // meets a null function pointer.
    QVERIFY2(!buildDir.isEmpty(), "ALARMSCREEN_BUILD_DIR is not set");
    m_library.setFileName(buildDir + QStringLiteral("/lib/PellFilterStatistics.ewo"));
    QVERIFY2(m_library.load(), qPrintable(m_library.errorString()));
    // resolve returns an untyped function pointer and the cast is not checked, so the aliases
    // above have to match the exported signatures exactly.
    m_create = reinterpret_cast<CreateFunction>(m_library.resolve("createExternWidget"));
    m_version = reinterpret_cast<VersionFunction>(m_library.resolve("getVersionString"));
    QVERIFY(m_create);
    QVERIFY(m_version);

    QString error;
    const bool ok = SimProjectBuilder()
                        .addSystem(1, QStringLiteral("Sys1"), true)
                        .addType(QStringLiteral("MrnPellFilter"),
                            { { QStringLiteral("FilterName"), TEXT_VAR }, { QStringLiteral("FilterJSON"), TEXT_VAR } })
                        .addDp(QStringLiteral("FilterA"), QStringLiteral("MrnPellFilter"))
                        .setValue(QStringLiteral("FilterA.FilterName"), QStringLiteral("A"))
                        .setValue(QStringLiteral("FilterA.FilterJSON"), QStringLiteral("{\"filterRulesSets\":[]}"))
                        .install(&error);
    QVERIFY2(ok, qPrintable(error));
}

void tst_PellFilterStatistics::cleanupTestCase()
{
    SimRuntime::instance().reset();
}

void tst_PellFilterStatistics::versionIsFour()
{
    QCOMPARE(QByteArray(m_version()), QByteArray("4"));
}

void tst_PellFilterStatistics::describesOneMethodAndNoSignal()
{
    QWidget panel;
    // Declared after the panel, so the host is deleted first and takes itself off its parent
    // before the panel deletes its children.
    QScopedPointer<BaseExternWidget> ewo(m_create(&panel));
    QCOMPARE(ewo->metaObject()->className(), "PellFilterStatistics");
    QCOMPARE(ewo->signalList(), QStringList());
    // The signature is compared as one string, so even a renamed parameter or another blank counts
    // as a change of the interface.
    QCOMPARE(ewo->methodList(),
        QStringList {
            "string applyConfig(const string &setName, const string &basicConfigDp, const string &setJson)" });
    QVERIFY(ewo->widget());
}

// applyConfig takes three arguments; the rows go below and above that number.
void tst_PellFilterStatistics::argumentCounts_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("none") << 0;
    QTest::newRow("two") << 2;
    QTest::newRow("four") << 4;
}

// The view keeps what it showed; the host's own check words the error.
void tst_PellFilterStatistics::argumentCounts()
{
    QFETCH(int, count);
    QWidget panel;
    QScopedPointer<BaseExternWidget> ewo(m_create(&panel));
    auto* view = qobject_cast<FilterStatisticsView*>(ewo->widget());
    QVERIFY(view);
    // A correct call first, so that the view has an id which the wrong call could lose.
    QList<QVariant> values { QStringLiteral("Set"), QStringLiteral("Screen"), Layout };
    QString error;
    QCOMPARE(ewo->invokeMethod(QStringLiteral("applyConfig"), values, error), QVariant(QString()));
    QCOMPARE(view->getAllIds(), QStringList { "FilterA" });

    QList<QVariant> wrong;
    for (int i = 0; i < count; ++i)
        wrong << QString();
    QString hostError;
    const QVariant result = ewo->invokeMethod(QStringLiteral("applyConfig"), wrong, hostError);
    // An invalid QVariant marks a wrong argument count. A failing layout returns a string instead,
    // and an unknown method returns false.
    QVERIFY(!result.isValid());
    QVERIFY(!hostError.isEmpty());
    QCOMPARE(view->getAllIds(), QStringList { "FilterA" });
}

void tst_PellFilterStatistics::applyConfig_data()
{
    QTest::addColumn<QString>("setJson");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("valid layout") << Layout << false << QStringList { "FilterA" };
    QTest::newRow("empty layout clears") << "" << false << QStringList();
    // The JSON breaks off inside the array. Unlike a wrong argument count, this fails and also
    // clears the view.
    QTest::newRow("invalid layout") << "{\"grid\": [" << true << QStringList();
}

void tst_PellFilterStatistics::applyConfig()
{
    QFETCH(QString, setJson);
    QFETCH(bool, failed);
    QWidget panel;
    QScopedPointer<BaseExternWidget> ewo(m_create(&panel));
    auto* view = qobject_cast<FilterStatisticsView*>(ewo->widget());
    // Fills the view beforehand; otherwise the rows that expect no ids would pass even if nothing
    // had been cleared.
    QList<QVariant> first { QStringLiteral("Set"), QStringLiteral("Screen"), Layout };
    QString error;
    ewo->invokeMethod(QStringLiteral("applyConfig"), first, error);

    QList<QVariant> values { QStringLiteral("Set"), QStringLiteral("Screen"), setJson };
    const QVariant result = ewo->invokeMethod(QStringLiteral("applyConfig"), values, error);
    // The type is checked first because an invalid QVariant would also read as an empty string and
    // look like success.
    QCOMPARE(result.userType(), int(QMetaType::QString));
    QCOMPARE(result.toString(), error);
    QCOMPARE(error.isEmpty(), !failed);
    QTEST(view->getAllIds(), "ids");
}

void tst_PellFilterStatistics::unknownMethods_data()
{
    QTest::addColumn<QString>("name");
    // Method names are matched with their letter case, so this one counts as unknown.
    QTest::newRow("other letter case") << "ApplyConfig";
    QTest::newRow("unknown") << "refresh";
    QTest::newRow("empty") << "";
}

void tst_PellFilterStatistics::unknownMethods()
{
    QFETCH(QString, name);
    QWidget panel;
    QScopedPointer<BaseExternWidget> ewo(m_create(&panel));
    // The arguments are valid for applyConfig, which leaves the name as the only reason for the
    // failure.
    QList<QVariant> values { QStringLiteral("Set"), QStringLiteral("Screen"), Layout };
    QString error;
    QCOMPARE(ewo->invokeMethod(name, values, error), QVariant(false));
    QCOMPARE(error, QStringLiteral("Unknown method %1 for PellFilterStatistics EWO").arg(name));
}

void tst_PellFilterStatistics::viewBelongsToTheHostsParent()
{
    QWidget panel;
    // A plain pointer, because the test itself deletes the host while the panel is still alive.
    BaseExternWidget* ewo = m_create(&panel);
    QCOMPARE(ewo->parent(), &panel);
    // QPointer turns null when its widget is destroyed, which makes the check after the delete
    // possible.
    QPointer<QWidget> view = ewo->widget();
    QCOMPARE(view->parentWidget(), &panel);
    delete ewo;
    QVERIFY(view); // the host's parent widget owns it
}

QTEST_MAIN(tst_PellFilterStatistics)
#include "tst_PellFilterStatistics.moc"
