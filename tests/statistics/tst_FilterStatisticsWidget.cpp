/*
 * Feeds alarm tokens through a fake source into an AlarmsModel and checks what a statistics cell
 * makes of them: the text and tool tip of its label, its colours, its strips and its signals.
 * Tests that count alarms take a model first, set templates or colour sources, then call setModel
 * and setDpData, and deliver last. The log, the token parser and the fake source are renewed for
 * each row. The simulated project and the colour engine are set up once and outlive the rows, so a
 * blinking colour starts in an unknown phase.
 */
#include "AlarmModelConfiguration.h"
#include "AlarmTokens.h"
#include "AlarmsModel.h"
#include "ColorEngine.h"
#include "FakeAlarmSource.h"
#include "FilterRuleContainer.h"
#include "FilterStatisticsWidget.h"
#include "SimRuntime.h"
#include "TestLog.h"
#include "WildcardConfig.h"

#include <QAbstractItemModelTester>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

using C = FilterViewItemConfiguration;
using ModelPtr = QSharedPointer<AlarmsModel>;

namespace {

// No rule sets at all, which in these tests lets every delivered alarm count.
const QString AllJson = QStringLiteral("{\"filterRulesSets\":[],\"matchCase\":false}");
// One including rule set on DpElement with the pattern a*. Its rules differ from those of AllJson,
// which is what the mark test relies on.
const QString PumpsJson = QStringLiteral("{\"filterRulesSets\":[{\"filters\":[{\"filter\":{\"valueId\":\"DpElement\","
                                         "\"pattern\":\"a*\"}}],\"include\":true}],\"matchCase\":false}");

} // namespace

// The statistics cell: templates filled from the statistics, colours and blinking, the current-filter mark and the
// mouse signals.
class tst_FilterStatisticsWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void keysAreReplaced_data();
    void keysAreReplaced();
    void backColourFollowsTheSource_data();
    void backColourFollowsTheSource();
    void blinking_data();
    void blinking();
    void currentFilterMark();
    void mouseButtons_data();
    void mouseButtons();
    void contentMap();
    void newFilterKeepsTheModelOnItsSource();
    void oneRefreshPerBatch();

private:
    ModelPtr model();
    void deliver(const QString& tokens);
    void configure(FilterStatisticsWidget& cell, const ModelPtr& shared);
    // The cell's text and its four coloured strips around it: its direct children, the strips made first.
    QLabel* label(FilterStatisticsWidget& cell) const
    {
        // The search stops at the direct children, so a label nested deeper is not picked up.
        return cell.findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    }
    // Collects the direct child widgets that are not labels, in the order of the cell's child
    // list. Tests address strips by index (1 is the left one in the mouse table), so another
    // creation order in the cell would shift what those rows press.
    QVector<QWidget*> strips(FilterStatisticsWidget& cell) const
    {
        QVector<QWidget*> found;
        for (QWidget* child : cell.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!qobject_cast<QLabel*>(child))
                found.append(child);
        }
        return found;
    }
    // Gives the background as #rrggbb, or "-" when the label does not fill it. The palette yields
    // a colour for the role in either case, so the fill flag has to be asked first.
    static QString backOf(const QLabel* label)
    {
        return label->autoFillBackground() ? label->palette().color(label->backgroundRole()).name() : "-";
    }

    // Declared first and so destroyed last, as the token parser below is given its address.
    TestLog m_log;
    QTemporaryDir m_projectDir;
    QScopedPointer<AlarmTokens> m_alarms;
    QScopedPointer<FakeAlarmSource::Install> m_fakes;
    // Keeps the model testers alive for the length of one row, so that they watch the model
    // through its deliveries.
    QList<QSharedPointer<QAbstractItemModelTester>> m_testers;
};

void tst_FilterStatisticsWidget::initTestCase()
{
    QString error;
    QVERIFY2(AlarmTokens::installProject(&error), qPrintable(error));
    // A blinking colour (one tick each) and an alias that leads nowhere, read when the colour engine is made.
    QVERIFY(QDir(m_projectDir.path()).mkpath(QStringLiteral("colorDB")));
    QFile file(m_projectDir.filePath(QStringLiteral("colorDB/colorDB_test")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The rows rely on these values: {0,128,0} is what they expect as #008000, {255,255,0} as
    // #ffff00.
    file.write("\"Blink\" N <{255,0,0},1,{0,0,255},1>\n\"Broken\" \"Nowhere\"\n\"Green\" N {0,128,0}\n\"Yellow\" N "
               "{255,255,0}\n");
    file.close();
    const QString path = m_projectDir.path();
    // The path has to be in the project before the engine is first asked for, or the colours above
    // would not be found when it reads them.
    SimRuntime::instance().modifyProject([path](SimProject& project) { project.projectPaths = QStringList { path }; });
    QVERIFY(ColorEngine::getInstance(&m_log));
}

void tst_FilterStatisticsWidget::cleanupTestCase()
{
    SimRuntime::instance().reset();
}

void tst_FilterStatisticsWidget::init()
{
    // QtTest runs init and cleanup around each data row, so a warning found in the log stems from
    // the current row.
    m_log.clear();
    m_alarms.reset(new AlarmTokens(&m_log));
    // In place before a test body asks for a model, as deliver reaches the source through
    // FakeAlarmSource::last().
    m_fakes.reset(new FakeAlarmSource::Install());
}

void tst_FilterStatisticsWidget::cleanup()
{
    // The testers go first, while the fake source installation still stands.
    m_testers.clear();
    m_fakes.reset();
}

// Takes an Online model for a configuration with the single path <root> and empty JSON, and puts a
// tester on it. The caller has to hold the returned pointer for as long as it needs the model,
// since the tester is given only a raw pointer.
ModelPtr tst_FilterStatisticsWidget::model()
{
    AlarmModelConfiguration config(&m_log);
    config.parse({ QStringLiteral("<root>") }, QJsonObject());
    const ModelPtr made = AlarmsModel::getInstance(config, {}, Constants::Online);
    // In QtTest mode a breach of the item model rules fails the running test, even if its own
    // comparisons pass.
    m_testers << QSharedPointer<QAbstractItemModelTester>::create(
        made.data(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    return made;
}

// Parses the tokens with the row's parser and hands the alarms over as one batch of Sys1. The
// system name matters to oneRefreshPerBatch, which removes Sys1 to empty the model again.
void tst_FilterStatisticsWidget::deliver(const QString& tokens)
{
    FakeAlarmSource::last()->updateAlarms(QStringLiteral("Sys1"), m_alarms->batch(tokens));
}

void tst_FilterStatisticsWidget::keysAreReplaced_data()
{
    QTest::addColumn<bool>("withFilter");
    QTest::addColumn<QString>("tokens");
    QTest::addColumn<QString>("textTemplate");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("warning");

    // Without setDpData both keys turn into nothing, so only the literal characters between them
    // are left.
    QTest::newRow("before any filter") << false << ""
                                       << "%{name}: %{total}"
                                       << ": "
                                       << "";
    // With a filter but nothing delivered the name is known and the total reads 0, not an empty
    // text.
    QTest::newRow("no model, counts are 0") << true << ""
                                            << "%{name}: %{total}"
                                            << "Pumps: 0"
                                            << "";
    // Two came alarms make total and came 2 each, and the key is replaced at both places, not just
    // the first.
    QTest::newRow("repeated key") << true << "ac bc"
                                  << "%{total}/%{total} %{came}"
                                  << "2/2 2"
                                  << "";
    // Only aw is a went alarm, which gives 1, while the total counts bc as well and gives 2.
    QTest::newRow("went counts") << true << "aw/n bc"
                                 << "%{went} of %{total}"
                                 << "1 of 2"
                                 << "";
    // The token names the back colour first and the fore colour second, so Green ends up in
    // totalBg and Yellow in totalFg.
    QTest::newRow("colour keys") << true << "ac=Green,Yellow"
                                 << "%{totalBg}|%{totalFg}"
                                 << "#008000|#ffff00"
                                 << "";
    // There is no went alarm to take a colour from; the brackets make the empty replacement
    // visible.
    QTest::newRow("colour of a type without alarms") << true << "ac"
                                                     << "[%{wentBg}]"
                                                     << "[]"
                                                     << "";
    // Broken is the alias that leads nowhere, so the key becomes empty here too, but with a
    // warning that names both the colour and the key.
    QTest::newRow("invalid colour") << true << "ac=Broken,black"
                                    << "[%{totalBg}]"
                                    << "[]"
                                    << "invalid color Broken for placeHolder %{totalBg}";
    // A key the cell does not know is left as literal text instead of vanishing.
    QTest::newRow("unknown key stays") << true << "ac"
                                       << "%{totl}"
                                       << "%{totl}"
                                       << "";
}

void tst_FilterStatisticsWidget::keysAreReplaced()
{
    QFETCH(bool, withFilter);
    QFETCH(QString, tokens);
    QFETCH(QString, textTemplate);
    QFETCH(QString, warning);
    const ModelPtr shared = model();
    FilterStatisticsWidget cell(&m_log);
    // The text of a cell on which nothing has been set yet.
    QCOMPARE(cell.text(), QStringLiteral("???"));
    cell.setTextTemplate(textTemplate);
    cell.setTooTipTemplate(QStringLiteral("tip ") + textTemplate);
    cell.setModel(shared);
    if (withFilter)
        QVERIFY(cell.setDpData(QStringLiteral("Pumps"), AllJson));
    if (!tokens.isEmpty())
        deliver(tokens);
    QTEST(cell.text(), "text");
    // Fetched in addition to the QTEST above because the tool tips need the expected text behind
    // their prefix.
    QFETCH(QString, text);
    QCOMPARE(label(cell)->toolTip(), QStringLiteral("tip ") + text);
    // One strip is checked for the tool tip besides the label, since the pointer may also rest on
    // the border.
    QCOMPARE(strips(cell).at(2)->toolTip(), QStringLiteral("tip ") + text);
    // An empty column means that no warning is looked for, not that none may occur.
    if (!warning.isEmpty())
        QVERIFY2(m_log.textsOfSeverity(MsgLoggerEnums::Warning).contains(warning),
            qPrintable(m_log.textsOfSeverity(MsgLoggerEnums::Warning).join('\n')));
}

void tst_FilterStatisticsWidget::backColourFollowsTheSource_data()
{
    QTest::addColumn<int>("back");
    QTest::addColumn<int>("fore");
    QTest::addColumn<QString>("background");
    QTest::addColumn<QString>("foreground");
    // The test delivers one went alarm, aw/n=Green,Yellow, and the total takes both colours from
    // it.
    QTest::newRow("total colours") << int(C::TotalBg) << int(C::TotalFg) << "#008000"
                                   << "#ffff00";
    // A went alarm does not count as came, so CameBg has no colour and the label must leave its
    // background unfilled.
    QTest::newRow("no came alarm: no background") << int(C::CameBg) << int(C::TotalFg) << "-"
                                                  << "#ffff00";
    // A Bg source may drive the foreground as well: WentBg yields Green for both.
    QTest::newRow("same source for both") << int(C::WentBg) << int(C::WentBg) << "#008000"
                                          << "#008000";
}

void tst_FilterStatisticsWidget::backColourFollowsTheSource()
{
    // The table carries the colour sources as int; they are cast back to the enum when set.
    QFETCH(int, back);
    QFETCH(int, fore);
    const ModelPtr shared = model();
    FilterStatisticsWidget cell(&m_log);
    cell.setBackColorSource(C::StatsColorSource(back));
    cell.setForeColorSource(C::StatsColorSource(fore));
    cell.setModel(shared);
    QVERIFY(cell.setDpData(QStringLiteral("All"), AllJson));
    deliver(QStringLiteral("aw/n=Green,Yellow"));
    QTEST(backOf(label(cell)), "background");
    QTEST(label(cell)->palette().color(cell.foregroundRole()).name(), "foreground");
}

void tst_FilterStatisticsWidget::blinking_data()
{
    QTest::addColumn<QString>("textTemplate");
    QTest::addColumn<bool>("rewritten");
    // The text spells out the current colour, so each blink makes it stale.
    QTest::newRow("colour key in the text") << "%{totalBg}" << true;
    QTest::newRow("no colour key: text kept") << "%{total}" << false;
}

// Drives one blink by hand and looks at two effects: the label's back colour has to change in both
// rows, the text only where the template names a colour.
void tst_FilterStatisticsWidget::blinking()
{
    QFETCH(QString, textTemplate);
    QFETCH(bool, rewritten);
    const QSharedPointer<ColorEngine> engine = ColorEngine::getInstance(&m_log);
    const ModelPtr shared = model();
    FilterStatisticsWidget cell(&m_log);
    cell.setBackColorSource(C::TotalBg);
    cell.setTextTemplate(textTemplate);
    cell.setModel(shared);
    QVERIFY(cell.setDpData(QStringLiteral("All"), AllJson));
    deliver(QStringLiteral("ac=Blink,black"));
    // The engine is process-wide: the blink phase is whatever earlier rows left.
    const QString before = backOf(label(cell));
    QVERIFY2(before == QLatin1String("#ff0000") || before == QLatin1String("#0000ff"), qPrintable(before));
    // Blink has two phases of one tick each, so a single tick leads from red to blue or from blue
    // to red.
    const QString after = before == QLatin1String("#ff0000") ? QStringLiteral("#0000ff") : QStringLiteral("#ff0000");

    label(cell)->setText(QStringLiteral("untouched")); // shows whether a blink rewrites the text
    // The usage count goes up and down as a pair around the tick, so the test leaves no usage
    // behind in the shared engine.
    engine->incrementColorUsage(QStringLiteral("Blink"));
    // Calling the slot by name makes the tick happen without waiting for a timer, and QVERIFY
    // catches a slot that has been renamed.
    QVERIFY(QMetaObject::invokeMethod(engine.data(), "blinkingTimeout"));
    engine->decrementColorUsage(QStringLiteral("Blink"));
    QCOMPARE(backOf(label(cell)), after);
    QCOMPARE(cell.text(), rewritten ? after : QStringLiteral("untouched"));

    // A colour this cell does not show changes nothing.
    label(cell)->setText(QStringLiteral("untouched"));
    emit engine->colorChanged(QStringLiteral("Other"), QColor(Qt::white));
    QCOMPARE(cell.text(), QStringLiteral("untouched"));
}

// Needs no model, as only the rules of two filters are compared: equal rules paint the strips
// yellow, different ones clear them again.
void tst_FilterStatisticsWidget::currentFilterMark()
{
    FilterStatisticsWidget cell(&m_log);
    QVERIFY(cell.setDpData(QStringLiteral("Pumps"), PumpsJson));
    QString error;
    // The call returns true here and for the differing filter below, so its result does not tell
    // whether the filters match; the strips do.
    QVERIFY(
        cell.compareWithCurrentFilter(FilterRuleContainer::createFromJson(WildcardConfig(&m_log), PumpsJson, error)));
    for (QWidget* strip : strips(cell)) {
        QVERIFY(strip->autoFillBackground());
        QCOMPARE(strip->palette().color(cell.backgroundRole()), QColor(255, 255, 0, 255));
    }
    QVERIFY(cell.compareWithCurrentFilter(FilterRuleContainer::createFromJson(WildcardConfig(&m_log), AllJson, error)));
    for (QWidget* strip : strips(cell))
        QVERIFY(!strip->autoFillBackground());
}

void tst_FilterStatisticsWidget::mouseButtons_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("target"); // -1 the cell's own frame, 0..3 a strip, 4 the label
    // 1 is left, 2 middle, 3 right and 0 the other button tried; -1 means that no signal is
    // expected.
    QTest::addColumn<int>("number");
    QTest::newRow("left on the label") << int(Qt::LeftButton) << 4 << 1;
    QTest::newRow("middle on the label") << int(Qt::MiddleButton) << 4 << 2;
    QTest::newRow("right on the label") << int(Qt::RightButton) << 4 << 3;
    QTest::newRow("other button on the label") << int(Qt::BackButton) << 4 << 0;
    QTest::newRow("right on the left strip") << int(Qt::RightButton) << 1 << 3;
    QTest::newRow("left on the frame line") << int(Qt::LeftButton) << -1 << -1;
}

void tst_FilterStatisticsWidget::mouseButtons()
{
    QFETCH(int, button);
    QFETCH(int, target);
    QFETCH(int, number);
    FilterStatisticsWidget cell(&m_log);
    cell.setFrameStyle(QFrame::Box | QFrame::Plain);
    cell.setLineWidth(3);
    cell.resize(200, 60);
    cell.show();
    // The centre points and global positions used below depend on geometry that is settled once
    // the window is shown.
    QVERIFY(QTest::qWaitForWindowExposed(&cell));
    QSignalSpy pressed(&cell, &FilterStatisticsWidget::mousePressed);
    QSignalSpy clicked(&cell, &FilterStatisticsWidget::mouseClicked);
    QWidget* widget = target < 0 ? static_cast<QWidget*>(&cell)
        : target == 4            ? static_cast<QWidget*>(label(cell))
                                 : strips(cell).at(target);
    const QPoint at = target < 0 ? QPoint(1, 1) : widget->rect().center();
    QTest::mousePress(widget, Qt::MouseButton(button), Qt::NoModifier, at);
    QTest::mouseRelease(widget, Qt::MouseButton(button), Qt::NoModifier, at);
    // A press on the cell's own frame stays silent, so there are no signal arguments to read and
    // the row ends here.
    if (number < 0) {
        QCOMPARE(pressed.count(), 0);
        QCOMPARE(clicked.count(), 0);
        return;
    }
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(pressed.first().at(1).toInt(), number);
    // The signal carries global coordinates, so the point is mapped from the widget that was
    // pressed, not from the cell.
    const QPoint global = widget->mapToGlobal(at);
    QCOMPARE(pressed.first().at(2).toInt(), global.x());
    QCOMPARE(pressed.first().at(3).toInt(), global.y());
    QCOMPARE(clicked.count(), 1);
}

void tst_FilterStatisticsWidget::contentMap()
{
    FilterStatisticsWidget cell(&m_log);
    // Before setDpData the map holds an error, and the quotes around the datapoint name are still
    // empty.
    QCOMPARE(cell.getStatisticsAsMap().value("error").toString(),
        QStringLiteral("filter is not connected to configuration DP '' (missing DP?)"));
    QSignalSpy content(&cell, &FilterStatisticsWidget::statsContentChanged);
    QVERIFY(cell.setDpData(QStringLiteral("All"), AllJson));
    QCOMPARE(content.count(), 1);
    const QVariantMap map = cell.getStatisticsAsMap();
    // QVariantMap sorts its keys, which fixes the order of this list. No template was set, so the
    // name is the only placeholder in it.
    QCOMPARE(map.keys(), (QStringList { "%{name}", "itemTextFormat", "itemToolTipTextFormat" }));
    QCOMPARE(map.value("%{name}").toString(), QStringLiteral("All"));
    QCOMPARE(map.value("itemTextFormat").toString(), QString());
    QCOMPARE(content.first().at(1).toMap(), map);
}

// A cell alone on its model: the statistics of a new filter join the model before the old ones leave, which would
// otherwise take the model off its source.
void tst_FilterStatisticsWidget::newFilterKeepsTheModelOnItsSource()
{
    const ModelPtr shared = model();
    FilterStatisticsWidget cell(&m_log);
    cell.setTextTemplate(QStringLiteral("%{name}: %{total}"));
    cell.setModel(shared);
    QVERIFY(cell.setDpData(QStringLiteral("All"), AllJson));
    deliver(QStringLiteral("ac"));
    QCOMPARE(cell.text(), QStringLiteral("All: 1"));

    QVERIFY(cell.setDpData(QStringLiteral("Everything"), AllJson));
    deliver(QStringLiteral("bc"));
    // The count 2 needs both deliveries: ac from before the change of filter and bc from after it.
    QCOMPARE(cell.text(), QStringLiteral("Everything: 2"));
}

// Gives two cells the same set-up, so that one which lived through a batch can be compared with
// one made later. A failed QVERIFY leaves only this helper, not the test that called it.
void tst_FilterStatisticsWidget::configure(FilterStatisticsWidget& cell, const ModelPtr& shared)
{
    cell.setBackColorSource(C::TotalBg);
    cell.setForeColorSource(C::NotAckedFg);
    cell.setTextTemplate(QStringLiteral("%{total} %{notAck} %{came} %{totalBg}"));
    cell.setTooTipTemplate(QStringLiteral("%{totalTime} %{notAckFg}"));
    cell.setModel(shared);
    QVERIFY(cell.setDpData(QStringLiteral("All"), AllJson));
}

// A batch announces its changes in several ranges, each a change of the statistics; the cell takes their state once,
// at the batch end, and then shows what a cell made afterwards shows. A change outside a batch reaches it with the
// event loop.
void tst_FilterStatisticsWidget::oneRefreshPerBatch()
{
    const ModelPtr shared = model();
    FilterStatisticsWidget cell(&m_log);
    configure(cell, shared);
    deliver(QStringLiteral("a1c=Green,Yellow b1c=Green,Yellow c1c=Green,Yellow d1c=Green,Yellow e1c=Green,Yellow"));
    // Five came alarms, none of them with n, and Green as the total's back colour.
    QCOMPARE(cell.text(), QStringLiteral("5 0 5 #008000"));

    const FilterStatistics* stats = nullptr;
    int refreshes = 0;
    QObject::connect(&cell, &FilterStatisticsWidget::statsChanged, [&](const FilterStatistics* source) {
        stats = source;
        ++refreshes;
    });
    // Setting the same template again makes the cell emit statsChanged, which is how the test gets
    // hold of the statistics object. The counter then returns to 0, so this refresh is not
    // mistaken for one of the batch.
    cell.setTextTemplate(QStringLiteral("%{total} %{notAck} %{came} %{totalBg}"));
    QVERIFY(stats);
    refreshes = 0;
    int statsChanges = 0;
    QObject::connect(stats, &FilterStatistics::changed, [&statsChanges] { ++statsChanges; });
    QSignalSpy content(&cell, &FilterStatisticsWidget::statsContentChanged);

    // Rows 0, 2 and 4 change in place (three ranges), and one alarm is appended.
    deliver(QStringLiteral("a1c/n=Green,Yellow c1c/n=Green,Yellow e1c/n=Green,Yellow g1c=Yellow,Green:99"));
    // Three ranges and one insertion make at least four changes. Without this check the single
    // refresh below would prove nothing.
    QVERIFY2(statsChanges >= 4, qPrintable(QString::number(statsChanges)));
    QCOMPARE(refreshes, 1);
    QCOMPARE(content.count(), 1);
    QCOMPARE(content.last().at(1).toMap(), cell.getStatisticsAsMap());
    // Five alarms and the appended one give 6, and a1, c1 and e1 now carry n, which gives 3. The
    // back colour has passed to Yellow, which g1c brought.
    QCOMPARE(cell.text(), QStringLiteral("6 3 6 #ffff00"));
    // The tool tip ends in notAckFg: Yellow is the fore colour of the three n alarms here, while
    // g1c has Green as its fore colour.
    QVERIFY(label(cell)->toolTip().endsWith(QStringLiteral(" #ffff00")));

    // This cell reads the model as it stands now, so any difference from the first cell would be a
    // change the first one missed.
    FilterStatisticsWidget fresh(&m_log);
    configure(fresh, shared);
    QCOMPARE(cell.text(), fresh.text());
    QCOMPARE(label(cell)->toolTip(), label(fresh)->toolTip());
    for (QWidget* strip : strips(cell))
        QCOMPARE(strip->toolTip(), label(fresh)->toolTip());
    QCOMPARE(backOf(label(cell)), backOf(label(fresh)));
    QCOMPARE(label(cell)->palette().color(cell.foregroundRole()), label(fresh)->palette().color(cell.foregroundRole()));
    QCOMPARE(cell.getStatisticsAsMap(), fresh.getStatisticsAsMap());

    // Dropping a system is no batch: the cell follows once the event loop runs.
    shared->removeSystem(QStringLiteral("Sys1"), false);
    // QTRY_COMPARE runs the event loop until the text fits, which a plain comparison would not do.
    // The colour key has become empty, hence the blank at the end.
    QTRY_COMPARE(cell.text(), QStringLiteral("0 0 0 "));
    QCOMPARE(refreshes, 2);
    QCOMPARE(content.count(), 2);
    QCOMPARE(backOf(label(cell)), QStringLiteral("-"));
    // Both tool tip keys are empty, so only the blank between them is left.
    QCOMPARE(label(cell)->toolTip(), QStringLiteral(" "));
}

// With QtWidgets in use the macro creates the QApplication that has to exist before any QWidget.
QTEST_MAIN(tst_FilterStatisticsWidget)
#include "tst_FilterStatisticsWidget.moc"
