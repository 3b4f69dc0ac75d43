/*
 * Checks where a popup opens below its anchor and when it toggles, then which text, colour and
 * controls a query state widget shows in each state. Functions ending in _data supply rows that Qt
 * Test feeds to the function of the same name without the suffix. Child widgets are reached by
 * object name at run time, so a renamed child breaks these tests and not the build. Several tests
 * rely on what a display keeps from one call to the next, so the order of calls inside them
 * matters.
 */
#include "PopupFrame.h"
#include "QueryStateDisplay.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QScreen>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

namespace {

QRect screenArea()
{
    // geometry() spans the whole screen, including space taken by task bars, so the expected
    // positions are measured from the physical edges.
    return QGuiApplication::primaryScreen()->geometry();
}

QLineEdit* field(QueryStateDisplay& display, const char* name)
{
    // The name has to match a child's object name exactly, since findChild gives null otherwise.
    return display.findChild<QLineEdit*>(QLatin1String(name));
}

bool shown(QueryStateDisplay& display, const char* name)
{
    const QWidget* widget = display.findChild<QWidget*>(QLatin1String(name));
    // isHidden() and not isVisible(): the display itself is not shown in stateDisplay(), which
    // makes isVisible() false for each child, while isHidden() still tells which ones were hidden
    // on purpose.
    return widget != nullptr && !widget->isHidden();
}

// The three measured fields, "time|total|matching".
QString fields(QueryStateDisplay& display)
{
    // With no time and counts of 12 and 3 this gives "|12|3"; three empty fields give "||".
    return QStringList { field(display, "textTimeSpent")->text(), field(display, "textTotalCount")->text(),
        field(display, "textMatchingCount")->text() }
        .join(QLatin1Char('|'));
}

} // namespace

class tst_QueryStateDisplay : public QObject
{
    Q_OBJECT

private slots:
    void popupPlacement_data();
    void popupPlacement();
    void popupToggle();

    void stateDisplay_data();
    void stateDisplay();
    void countsOnlyForResult();
    void timeSpentTicker();
    void abortButton();
    void timeSpentText_data();
    void timeSpentText();
};

void tst_QueryStateDisplay::popupPlacement_data()
{
    QTest::addColumn<int>("anchorX");
    QTest::addColumn<int>("anchorY");
    QTest::addColumn<int>("popupX");

    // The popup is 300 wide; the anchor a 100 by 30 window.
    const QRect area = screenArea();
    QTest::newRow("room enough") << area.left() + 100 << 100 << area.left() + 100;
    // The popup would overhang by about half its width and has to move left. On a screen from 0 to
    // 1919 the anchor is at 1769 and the popup at 1619, covering 1619 to 1918.
    QTest::newRow("near the right edge") << area.right() - 150 << 100 << area.right() - 300;
    QTest::newRow("left of the screen") << area.left() - 40 << 100 << area.left();
    // Only x is fitted to the screen: the popup hangs below the anchor even when that puts it past
    // the bottom edge.
    QTest::newRow("below the bottom keeps y") << area.left() + 10 << area.bottom() - 10 << area.left() + 10;
}

void tst_QueryStateDisplay::popupPlacement()
{
    QFETCH(int, anchorX);
    QFETCH(int, anchorY);
    QFETCH(int, popupX);

    QToolButton anchor;
    anchor.setGeometry(anchorX, anchorY, 100, 30);
    anchor.show();
    // The anchor has to be on screen before the toggle, because a hidden one does not open the
    // popup.
    QVERIFY(QTest::qWaitForWindowExposed(&anchor));
    PopupFrame popup(nullptr);
    popup.resize(300, 80);

    popup.togglePopup(&anchor);
    QVERIFY(popup.isVisible());
    // The y of bottomLeft() is the height minus 1, here 29, so the popup's top row covers the
    // anchor's last row of pixels.
    QCOMPARE(popup.pos(), QPoint(popupX, anchor.mapToGlobal(anchor.rect().bottomLeft()).y()));
}

void tst_QueryStateDisplay::popupToggle()
{
    QToolButton anchor;
    PopupFrame popup(nullptr);
    QVERIFY(popup.windowFlags().testFlag(Qt::Popup));
    QVERIFY(popup.windowFlags().testFlag(Qt::FramelessWindowHint));

    // The anchor has not been shown yet, which counts as hidden.
    popup.togglePopup(&anchor);
    QVERIFY2(popup.isHidden(), "a hidden anchor never opens the popup");
    popup.togglePopup(nullptr);
    QVERIFY(popup.isHidden());

    anchor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&anchor));
    popup.togglePopup(&anchor);
    QVERIFY(popup.isVisible());
    popup.togglePopup(&anchor);
    QVERIFY(popup.isHidden());

    // Opens the popup once more, so that the toggle after anchor.hide() starts from an open popup.
    popup.togglePopup(&anchor);
    anchor.hide();
    popup.togglePopup(&anchor);
    QVERIFY2(popup.isHidden(), "a hidden anchor closes the open popup");
}

void tst_QueryStateDisplay::stateDisplay_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("busy"); // progress bar and Abort button
    QTest::addColumn<bool>("emptied"); // the fields of the query before
    QTest::addColumn<QColor>("color");

    const QColor red(255, 192, 192);
    const QColor yellow(255, 255, 192);
    // A default QColor is invalid, which stands for "no highlight" in these rows and is tested
    // with isValid() below.
    const QColor none;
    QTest::newRow("Invalid") << int(Constants::Invalid) << "Invalid" << false << true << red;
    QTest::newRow("Idle") << int(Constants::Idle) << "Idle" << false << true << none;
    QTest::newRow("Prepare") << int(Constants::Prepare) << "Preparing" << true << true << yellow;
    // Yellow does not imply busy: Connect is highlighted but shows neither progress bar nor Abort
    // button.
    QTest::newRow("Connect") << int(Constants::Connect) << "Connecting" << false << true << yellow;
    QTest::newRow("Connected") << int(Constants::Connected) << "Connected" << false << true << none;
    // From Query onwards the fields are kept; the states before it empty them.
    QTest::newRow("Query") << int(Constants::Query) << "Query running" << true << false << yellow;
    QTest::newRow("QueryResult") << int(Constants::QueryResult) << "Processing query results" << true << false
                                 << yellow;
    QTest::newRow("QueryFinished") << int(Constants::QueryFinished) << "Query completed" << false << false << none;
    QTest::newRow("QueryFailed") << int(Constants::QueryFailed) << "Query failed" << false << false << red;
    QTest::newRow("QueryAborted") << int(Constants::QueryAborted) << "Query aborted" << false << false << none;
}

void tst_QueryStateDisplay::stateDisplay()
{
    QFETCH(int, state);
    QFETCH(QString, text);
    QFETCH(bool, busy);
    QFETCH(bool, emptied);
    QFETCH(QColor, color);

    QueryStateDisplay display(nullptr);
    // Counts are accepted only in QueryResult, so the display is put there first to have something
    // that the state under test can keep or empty.
    display.displaySourceState(Constants::QueryResult);
    display.displaySourceCounts(12, 3);
    QCOMPARE(fields(display), QStringLiteral("|12|3"));

    display.displaySourceState(static_cast<Constants::SourceState>(state));
    QLineEdit* stateField = field(display, "textSourceState");
    QCOMPARE(stateField->text(), text);
    QCOMPARE(shown(display, "progressBar"), busy);
    QCOMPARE(shown(display, "buttonAbortQuery"), busy);
    QCOMPARE(fields(display), emptied ? QStringLiteral("||") : QStringLiteral("|12|3"));
    // The highlight is painted only with autofill on, so a state without a colour has to switch it
    // off.
    QCOMPARE(stateField->autoFillBackground(), color.isValid());
    if (color.isValid())
        QCOMPARE(stateField->palette().color(display.backgroundRole()), color);
}

void tst_QueryStateDisplay::countsOnlyForResult()
{
    QueryStateDisplay display(nullptr);
    display.displaySourceState(Constants::Query);
    // The query runs but has no result yet, so the counts are dropped.
    display.displaySourceCounts(5, 4);
    QCOMPARE(fields(display), QStringLiteral("||"));
    display.displaySourceState(Constants::QueryResult);
    display.displaySourceCounts(5, 4);
    QCOMPARE(fields(display), QStringLiteral("|5|4"));
    display.displaySourceState(Constants::QueryFinished);
    // Late counts after the end of the query must not replace the 5 and 4 already shown.
    display.displaySourceCounts(9, 9);
    QCOMPARE(fields(display), QStringLiteral("|5|4"));
}

void tst_QueryStateDisplay::timeSpentTicker()
{
    QueryStateDisplay display(nullptr);
    display.show();
    display.displaySourceState(Constants::Query);
    // The tick is called by name, without waiting for a real timer. invokeMethod returns false
    // when no such slot exists, so a rename fails here.
    QVERIFY(QMetaObject::invokeMethod(&display, "timerTick"));
    // Holds as long as less than a second passes between the state change and the tick.
    QCOMPARE(field(display, "textTimeSpent")->text(), QStringLiteral("00:00:00"));

    display.displaySourceState(Constants::QueryFinished);
    // A marker text shows whether the tick writes to the field: once the query has finished, it
    // must not.
    field(display, "textTimeSpent")->setText(QStringLiteral("kept"));
    QVERIFY(QMetaObject::invokeMethod(&display, "timerTick"));
    QCOMPARE(field(display, "textTimeSpent")->text(), QStringLiteral("kept"));

    display.hide();
    // Prepare empties the field, and the tick on the hidden display must leave it empty.
    display.displaySourceState(Constants::Prepare);
    QVERIFY(QMetaObject::invokeMethod(&display, "timerTick"));
    QCOMPARE(field(display, "textTimeSpent")->text(), QString());
}

void tst_QueryStateDisplay::abortButton()
{
    QueryStateDisplay display(nullptr);
    QSignalSpy aborted(&display, &QueryStateDisplay::abortQuery);
    // click() works without showing the button, as it only needs it enabled.
    display.findChild<QToolButton*>(QStringLiteral("buttonAbortQuery"))->click();
    QCOMPARE(aborted.count(), 1);
}

void tst_QueryStateDisplay::timeSpentText_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");

    QTest::newRow("start") << qint64(0) << "00:00:00";
    QTest::newRow("three minutes seven") << qint64(187) << "00:03:07";
    QTest::newRow("last second of a day") << qint64(86399) << "23:59:59";
    // 90061 is 25 * 3600 + 61, so the hours run past 24 and do not wrap into days.
    QTest::newRow("past a day") << qint64(90061) << "25:01:01";
    // 360000 / 3600 is 100: two digits are the minimum width for hours, not the limit.
    QTest::newRow("hundred hours") << qint64(360000) << "100:00:00";
}

void tst_QueryStateDisplay::timeSpentText()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(QueryStateDisplay::formatTimeSpent(seconds), text);
}

QTEST_MAIN(tst_QueryStateDisplay)
#include "tst_QueryStateDisplay.moc"
