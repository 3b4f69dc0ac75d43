/*
 * Drives the keyboard focus through small windows and checks which edit each Tab or Backtab
 * reaches and when the key is left to the host. A Scene builds the widgets from a text
 * description, a processor is attached to its EWO widget, and pressUntilHost() sends key events
 * and notes the focused widget after each one. A key that the processor doesn't take ends up in
 * the HostKeys filter, which has to be installed on the application before a processor exists. The
 * log and that filter are shared by the tests; the log is cleared before each of them.
 */
#include "InEwoFocusProcessor.h"
#include "SingleLineTextEdit.h"
#include "TestLog.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QPointer>
#include <QtTest>

#include <memory>

namespace {

// Remembers how it last got focus.
class ReasonEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;
    Qt::FocusReason lastReason = Qt::NoFocusReason;

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        lastReason = event->reason();
        QLineEdit::focusInEvent(event);
    }
};

// Stands for the host: takes every Tab and Backtab that the processor let through, and moves nothing.
class HostKeys : public QObject
{
public:
    // Not reset between tests; a caller compares the values before and after a press.
    int count = 0;

    // Installed on the application, it sees key presses for every widget. Returning true ends the
    // delivery, so Qt's own Tab handling, which would move the focus on, doesn't run, and the
    // focus stays where the processor left it. Key releases are not counted, so one click adds
    // one.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
                ++count;
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// A window with an edit "outside" above the EWO widget "ewo" (400 x 300). The EWO's children come from a
// description: entries "name parent x y width height flags..." separated by ";", parent "-" for the EWO. An entry
// with "group" or "box" is a container (registered as tab group or not), any other one an edit. Flags: hidden,
// disabled, nofocus, strongfocus, subwindow, proxy:<name>.
class Scene
{
public:
    // Builds the tree without showing it; show() has to follow before the focus can be tested.
    // Neither "group" nor "box" registers anything with a processor: a test does that itself by
    // passing the widget to addTabGroup(), so the same description serves with and without groups.
    explicit Scene(const QString& description)
    {
        window.resize(420, 340);
        auto* outsideEdit = new ReasonEdit(&window);
        outsideEdit->setObjectName(QStringLiteral("outside"));
        outsideEdit->setGeometry(0, 0, 100, 20);
        widgets.insert(outsideEdit->objectName(), outsideEdit);
        ewo = new QWidget(&window);
        ewo->setObjectName(QStringLiteral("ewo"));
        ewo->setGeometry(0, 30, 400, 300);

        // Proxies are set after the loop, because a target may be described later than the widget
        // that points to it, as in "p ... proxy:e; e p ...".
        QList<QPair<QWidget*, QString>> proxies;
        for (const QString& entry : description.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QStringList parts = entry.simplified().split(QLatin1Char(' '));
            const QStringList flags = parts.mid(6);
            // A parent has to be described before its children: an unknown name gives null here,
            // and the new widget would become a window of its own.
            QWidget* parent = parts.at(1) == QLatin1String("-") ? ewo : widgets.value(parts.at(1)).data();
            const bool container = flags.contains(QStringLiteral("group")) || flags.contains(QStringLiteral("box"));
            QWidget* widget = container ? new QWidget(parent) : new ReasonEdit(parent);
            widget->setObjectName(parts.at(0));
            // Changing the window flags hides the widget, so this has to come before setVisible().
            if (flags.contains(QStringLiteral("subwindow")))
                widget->setWindowFlags(Qt::SubWindow);
            widget->setGeometry(parts.at(2).toInt(), parts.at(3).toInt(), parts.at(4).toInt(), parts.at(5).toInt());
            widget->setVisible(!flags.contains(QStringLiteral("hidden")));
            widget->setEnabled(!flags.contains(QStringLiteral("disabled")));
            if (flags.contains(QStringLiteral("nofocus")))
                widget->setFocusPolicy(Qt::NoFocus);
            if (flags.contains(QStringLiteral("strongfocus")))
                widget->setFocusPolicy(Qt::StrongFocus);
            for (const QString& flag : flags) {
                if (flag.startsWith(QLatin1String("proxy:")))
                    proxies.append({ widget, flag.mid(6) });
            }
            widgets.insert(widget->objectName(), widget);
        }
        for (const auto& proxy : proxies)
            proxy.first->setFocusProxy(widgets.value(proxy.second));
    }

    // The application reports a focus widget only while one of its windows is active, so a test
    // can't go on if this returns false.
    bool show()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowActive(&window);
    }

    // Null for an unknown name and for a widget that was deleted, as the map holds guarded
    // pointers.
    QWidget* operator[](const QString& name) const { return widgets.value(name); }
    ReasonEdit* edit(const QString& name) const { return dynamic_cast<ReasonEdit*>(widgets.value(name).data()); }

    // Owns the whole tree: the EWO widget and the widgets in the map are its descendants and are
    // deleted with it, unless a test takes one out.
    QWidget window;
    QWidget* ewo = nullptr;
    QHash<QString, QPointer<QWidget>> widgets;
};

QString focusName()
{
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("none");
}

} // namespace

class tst_InEwoFocusProcessor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void focusSequence_data();
    void focusSequence();
    void zeroWidthWidgets_data();
    void zeroWidthWidgets();
    void deletedGroup_data();
    void deletedGroup();
    void ewoFocusIn_data();
    void ewoFocusIn();
    void nothingToFocus();
    void groupOutsideEwo();
    void completionPopupClosedOnTab();

private:
    // Presses the key at the focus widget until the host gets it (or limit presses); the focus after each press,
    // "host" for the press left to the host.
    QString pressUntilHost(const QString& key, int limit = 40);

    TestLog m_log;
    HostKeys m_host;
};

void tst_InEwoFocusProcessor::initTestCase()
{
    // Installed before every processor, so that it sees only what a processor lets through.
    qApp->installEventFilter(&m_host);
}

void tst_InEwoFocusProcessor::cleanupTestCase()
{
    qApp->removeEventFilter(&m_host);
}

void tst_InEwoFocusProcessor::init()
{
    // Runs before every data row as well, so a warning from one row can't fail the next.
    m_log.clear();
}

// Something must have the focus already, as the first key is sent there. A result that doesn't end
// in "host" means that the limit was reached, for example because the focus went round in a
// circle.
QString tst_InEwoFocusProcessor::pressUntilHost(const QString& key, int limit)
{
    Qt::Key code = Qt::Key_Tab;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    if (key == QLatin1String("backtab"))
        code = Qt::Key_Backtab;
    else if (key == QLatin1String("shift+tab"))
        modifiers = Qt::ShiftModifier;
    else if (key == QLatin1String("ctrl+tab"))
        modifiers = Qt::ControlModifier;

    QStringList steps;
    for (int i = 0; i < limit; ++i) {
        // The counter tells who took the key. The focus alone can't tell, as it stays put when the
        // key is left to the host.
        const int before = m_host.count;
        QTest::keyClick(QApplication::focusWidget(), code, modifiers);
        if (m_host.count != before) {
            steps << QStringLiteral("host");
            break;
        }
        // Read at once, without waiting, so the focus has to move while the key is being handled.
        steps << focusName();
    }
    return steps.join(QLatin1Char(' '));
}

void tst_InEwoFocusProcessor::focusSequence_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("groups");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    const QString row = QStringLiteral("a - 0 0 50 20; b - 60 0 50 20; c - 120 0 50 20");
    QTest::newRow("row forward") << row << ""
                                 << "a"
                                 << "tab"
                                 << "b c host";
    QTest::newRow("row backward") << row << ""
                                  << "c"
                                  << "backtab"
                                  << "b a host";
    QTest::newRow("row shift+tab") << row << ""
                                   << "c"
                                   << "shift+tab"
                                   << "b a host";
    QTest::newRow("row ctrl+tab") << row << ""
                                  << "a"
                                  << "ctrl+tab"
                                  << "b c host";
    QTest::newRow("row created right to left") << "c - 120 0 50 20; b - 60 0 50 20; a - 0 0 50 20"
                                               << ""
                                               << "a"
                                               << "tab"
                                               << "b c host";
    // The tops are 10, 0 and 5, so an order by top edge alone would be b, c, a. The three overlap
    // in height and count as one row, read from left to right.
    QTest::newRow("row of mixed heights") << "a - 0 10 50 20; b - 60 0 50 40; c - 120 5 50 20"
                                          << ""
                                          << "a"
                                          << "tab"
                                          << "b c host";
    QTest::newRow("focus outside the EWO") << row << ""
                                           << "outside"
                                           << "tab"
                                           << "host";

    // z lies farthest left, but it starts at 40 where the upper row ends at 20, so it comes after
    // both x and y.
    const QString rows = QStringLiteral("x - 200 0 50 20; y - 300 0 50 20; z - 0 40 50 20");
    QTest::newRow("lower row after the whole upper row") << rows << ""
                                                         << "x"
                                                         << "tab"
                                                         << "y z host";
    QTest::newRow("lower row backward") << rows << ""
                                        << "z"
                                        << "backtab"
                                        << "y x host";

    const QString column = QStringLiteral("c - 0 60 50 20; a - 0 0 50 20; b - 0 30 50 20");
    QTest::newRow("column forward") << column << ""
                                    << "a"
                                    << "tab"
                                    << "b c host";
    QTest::newRow("column backward") << column << ""
                                     << "c"
                                     << "backtab"
                                     << "b a host";

    // A group at the left with a column of two edits; x lies right of the group's top edit.
    const QString grouped = QStringLiteral("pre - 0 0 50 20; g - 0 30 120 80 group; g1 g 10 10 50 20; "
                                           "g2 g 10 40 50 20; x - 150 30 50 20; btn - 0 120 50 20");
    // In EWO coordinates g1 spans 40 to 60 down and x spans 30 to 50, so they share a row and x
    // follows g1. g2 starts at 70 and comes after x.
    QTest::newRow("ungrouped reading order") << grouped << ""
                                             << "pre"
                                             << "tab"
                                             << "g1 x g2 btn host";
    // With g registered its members form one block: x has to wait until g2 has had the focus.
    QTest::newRow("group visited together") << grouped << "g"
                                            << "pre"
                                            << "tab"
                                            << "g1 g2 x btn host";
    QTest::newRow("group backward, entered at its last member") << grouped << "g"
                                                                << "btn"
                                                                << "backtab"
                                                                << "x g2 g1 pre host";
    QTest::newRow("backtab from the group's first member") << grouped << "g"
                                                           << "g1"
                                                           << "backtab"
                                                           << "pre host";

    // Inner group i on the right half of the outer group o.
    const QString nested = QStringLiteral("o - 0 0 300 100 group; o1 o 10 10 50 20; o2 o 10 50 50 20; "
                                          "i o 100 0 150 100 group; i1 i 10 10 50 20; i2 i 10 50 50 20; "
                                          "z - 0 150 50 20");
    // i is only a plain container here, so i1 at 110,10 shares a row with o1, and i2 at 110,50
    // shares one with o2.
    QTest::newRow("outer group only") << nested << "o"
                                      << "o1"
                                      << "tab"
                                      << "i1 o2 i2 z host";
    // As a group of its own, i is kept together inside o and comes after both o1 and o2, although
    // i1 is level with o1.
    QTest::newRow("inner group's members are not the outer's") << nested << "o i"
                                                               << "o1"
                                                               << "tab"
                                                               << "o2 i1 i2 z host";
    QTest::newRow("inner group backward") << nested << "o i"
                                          << "i2"
                                          << "backtab"
                                          << "i1 o2 o1 host";

    QTest::newRow("skipped widgets")
        << "a - 0 0 50 20; h - 60 0 50 20 hidden; d - 120 0 50 20 disabled; n - 180 0 50 20 nofocus; "
           "s - 240 0 50 20 subwindow; b - 300 0 50 20"
        << ""
        << "a"
        << "tab"
        << "b host";
    QTest::newRow("widget inside a hidden container")
        << "a - 0 0 50 20; box - 60 0 100 20 box hidden; e box 0 0 50 20; b - 200 0 50 20"
        << ""
        << "a"
        << "tab"
        << "b host";
    // Focus given to p lands on e, which is also an edit in its own right. Both lead to the same
    // widget, so there must be one stop, not two.
    QTest::newRow("focus proxy once")
        << "a - 0 0 50 20; p - 60 0 100 20 box strongfocus proxy:e; e p 0 0 50 20; b - 200 0 50 20"
        << ""
        << "a"
        << "tab"
        << "e b host";
    // p leads to q, and q leads to e. Neither gives a stop at its own place; e is visited once, at
    // 300,40, which is in the row below b.
    QTest::newRow("proxy chain")
        << "a - 0 0 50 20; p - 60 0 100 20 box strongfocus proxy:q; q p 0 0 50 20 proxy:e; e - 300 40 50 20; "
           "b - 200 0 50 20"
        << ""
        << "a"
        << "tab"
        << "b e host";
}

void tst_InEwoFocusProcessor::focusSequence()
{
    QFETCH(QString, layout);
    QFETCH(QString, groups);
    QFETCH(QString, start);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    Scene scene(layout);
    InEwoFocusProcessor processor(&m_log, scene.ewo);
    for (const QString& group : groups.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        processor.addTabGroup(scene[group]);
    QVERIFY(scene.show());
    scene[start]->setFocus();
    QTRY_COMPARE(focusName(), start);

    QCOMPARE(pressUntilHost(key), expected);
    QCOMPARE(m_log.texts(MsgLoggerEnums::Warning), QStringList());
}

void tst_InEwoFocusProcessor::zeroWidthWidgets_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("spread"); // over four columns and three heights, between two normal edits
    QTest::addColumn<bool>("grouped"); // inside a registered tab group

    QTest::newRow("zero wide, one place") << 0 << 40 << false << false;
    QTest::newRow("zero wide, spread") << 0 << 40 << true << false;
    QTest::newRow("one pixel wide, one place") << 1 << 40 << false << false;
    QTest::newRow("one pixel wide, spread") << 1 << 40 << true << false;
    QTest::newRow("zero wide, few") << 0 << 3 << false << false;
    QTest::newRow("zero wide, one place, grouped") << 0 << 40 << false << true;
    QTest::newRow("zero wide, spread, grouped") << 0 << 40 << true << true;
}

void tst_InEwoFocusProcessor::zeroWidthWidgets()
{
    // Such widgets come before themselves and before each other in reading order: the sort must stay within the
    // list, and every widget must still be visited exactly once, both ways.
    QFETCH(int, width);
    QFETCH(int, count);
    QFETCH(bool, spread);
    QFETCH(bool, grouped);

    QString layout;
    QStringList names;
    if (spread) {
        layout = QStringLiteral("a - 0 0 50 20; b - 200 0 50 20");
        names << QStringLiteral("a") << QStringLiteral("b");
    }
    // Subtracting the group's left edge from each x keeps the widgets at the same place in the EWO
    // whether they are grouped or not: 60 becomes 5 within a group at 55.
    const int left = grouped ? 55 : 0;
    if (grouped)
        layout += QStringLiteral("; g - %1 0 140 40 group").arg(left);
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("z%1").arg(i);
        // The column repeats every 4 widgets and the height every 3, so there are 12 different
        // places and 40 widgets have to share them: z0 and z12 both stand at 60,0.
        const int x = spread ? 60 + (i % 4) * 30 : 60;
        const int y = spread ? (i % 3) * 5 : 0;
        layout += QStringLiteral("; %1 %2 %3 %4 %5 20")
                      .arg(name, grouped ? QStringLiteral("g") : QStringLiteral("-"))
                      .arg(x - left)
                      .arg(y)
                      .arg(width);
        names << name;
    }
    Scene scene(layout);
    InEwoFocusProcessor processor(&m_log, scene.ewo);
    if (grouped)
        processor.addTabGroup(scene[QStringLiteral("g")]);
    QVERIFY(scene.show());
    QVERIFY(processor.setFocusToFirstLast(true));
    // Which of the overlapping widgets comes first isn't laid down, so the test takes whatever it
    // gets. It expects a certain name only in the spread case, where a lies clearly to the left.
    const QString first = focusName();
    if (spread)
        QCOMPARE(first, QStringLiteral("a"));

    // There are at most count + 2 stops, so count + 5 presses are enough to reach the host, and a
    // walk that goes in circles still ends.
    QStringList forward = pressUntilHost(QStringLiteral("tab"), count + 5).split(QLatin1Char(' '));
    QCOMPARE(forward.takeLast(), QStringLiteral("host"));
    // The starting widget had the focus before the first key, so it has to be added. Comparing
    // both lists sorted then reveals a missing or repeated widget, whatever the order of the walk.
    QStringList visited = forward;
    visited << first;
    visited.sort();
    names.sort();
    QCOMPARE(visited, names);

    QStringList backward = pressUntilHost(QStringLiteral("backtab"), count + 5).split(QLatin1Char(' '));
    QCOMPARE(backward.takeLast(), QStringLiteral("host"));
    // The backward walk starts at the last widget, which is therefore not in its list. With a, b,
    // c the forward list from a is "b c": dropping c, reversing the rest and adding a gives "b a".
    forward.removeLast();
    std::reverse(forward.begin(), forward.end());
    QCOMPARE(backward, forward << first);
}

void tst_InEwoFocusProcessor::deletedGroup_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("expected");

    // Before: "o2 i1 i2 z host" from o1. Once i is gone, its edits (moved into o) belong to o.
    QTest::newRow("inner deleted") << "delete"
                                   << "o1"
                                   << "i1 o2 i2 z host";
    QTest::newRow("inner deleted later") << "deleteLater"
                                         << "o1"
                                         << "i1 o2 i2 z host";
    QTest::newRow("inner removed, then deleted") << "remove"
                                                 << "o1"
                                                 << "i1 o2 i2 z host";
    QTest::newRow("inner registered again, then deleted") << "readd"
                                                          << "o1"
                                                          << "i1 o2 i2 z host";
    QTest::newRow("inner taken out of the EWO") << "detach"
                                                << "o1"
                                                << "i1 o2 i2 z host";
    // o1 and o2 are deleted with o, while i has been moved into the EWO beforehand and keeps its
    // edits.
    QTest::newRow("outer deleted") << "outer"
                                   << "i1"
                                   << "i2 z host";
}

// Each action ends a group in another way after the processor has already walked through it.
// Afterwards the remaining edits have to be reached in the order that the remaining groups give.
void tst_InEwoFocusProcessor::deletedGroup()
{
    QFETCH(QString, action);
    QFETCH(QString, start);
    QFETCH(QString, expected);

    Scene scene(QStringLiteral("o - 0 0 300 100 group; o1 o 10 10 50 20; o2 o 10 50 50 20; "
                               "i o 100 0 150 100 group; i1 i 10 10 50 20; i2 i 10 50 50 20; z - 0 150 50 20"));
    InEwoFocusProcessor processor(&m_log, scene.ewo);
    processor.addTabGroup(scene[QStringLiteral("o")]);
    processor.addTabGroup(scene[QStringLiteral("i")]);
    QVERIFY(scene.show());
    scene[QStringLiteral("o1")]->setFocus();
    QTRY_COMPARE(focusName(), QStringLiteral("o1"));
    // This walk makes the processor work with both groups while they are intact; the second walk
    // then shows whether anything of the lost group still has an effect.
    QCOMPARE(pressUntilHost(QStringLiteral("tab")), QStringLiteral("o2 i1 i2 z host"));

    QWidget* inner = scene[QStringLiteral("i")];
    // Declared after the processor, so a detached group is destroyed while the processor still
    // exists.
    std::unique_ptr<QWidget> detached;
    if (action == QLatin1String("outer")) {
        // setParent() hides the widget, so show() has to follow. As o stands at 0,0, the old
        // geometry keeps i in the same place.
        inner->setParent(scene.ewo);
        inner->setGeometry(100, 0, 150, 100);
        inner->show();
        delete scene[QStringLiteral("o")];
    } else {
        QWidget* outer = scene[QStringLiteral("o")];
        for (const QString& name : { QStringLiteral("i1"), QStringLiteral("i2") }) {
            QWidget* edit = scene[name];
            // Converts the position from i to o: i1 at 10,10 within i at 100,0 becomes 110,10,
            // level with o1. That is why i1 comes before o2 in the second walk.
            const QRect geometry = edit->geometry().translated(inner->pos());
            edit->setParent(outer);
            edit->setGeometry(geometry);
            edit->show();
        }
        if (action == QLatin1String("remove")) {
            processor.removeTabGroup(inner);
        } else if (action == QLatin1String("readd")) {
            // Repeated removing and adding has to leave i registered just as before, so that
            // deleting it below has the same outcome as in the plain case.
            for (int i = 0; i < 3; ++i) {
                processor.removeTabGroup(inner);
                processor.addTabGroup(inner);
            }
        }
        if (action == QLatin1String("deleteLater")) {
            inner->deleteLater();
            QTRY_VERIFY(!scene[QStringLiteral("i")]);
        } else if (action == QLatin1String("detach")) {
            inner->setParent(nullptr);
            detached.reset(inner);
        } else {
            delete inner;
        }
    }

    scene[start]->setFocus();
    QTRY_COMPARE(focusName(), start);
    QCOMPARE(pressUntilHost(QStringLiteral("tab")), expected);
}

void tst_InEwoFocusProcessor::ewoFocusIn_data()
{
    QTest::addColumn<int>("reason");
    QTest::addColumn<QString>("lastWidget"); // "b", "b deleted", "b disabled" or none
    QTest::addColumn<bool>("moved");
    QTest::addColumn<QString>("focused");
    // The reason seen by the edit that gets the focus; -1 where nothing moves and there is nothing
    // to check.
    QTest::addColumn<int>("focusReason");

    // A Tab or Backtab into the EWO goes to one end and ignores the last used edit. The edit gets
    // OtherFocusReason, not the reason passed in.
    QTest::newRow("tab: first") << int(Qt::TabFocusReason) << "b" << true << "a" << int(Qt::OtherFocusReason);
    QTest::newRow("backtab: last") << int(Qt::BacktabFocusReason) << "b" << true << "c" << int(Qt::OtherFocusReason);
    // Here the last used edit gets the focus back, and the original reason is handed on to it.
    // Without a usable last edit the rows below expect the first one, with OtherFocusReason.
    QTest::newRow("active window: last used")
        << int(Qt::ActiveWindowFocusReason) << "b" << true << "b" << int(Qt::ActiveWindowFocusReason);
    QTest::newRow("popup: last used") << int(Qt::PopupFocusReason) << "b" << true << "b" << int(Qt::PopupFocusReason);
    QTest::newRow("other: last used") << int(Qt::OtherFocusReason) << "b" << true << "b" << int(Qt::OtherFocusReason);
    QTest::newRow("other without last used: first")
        << int(Qt::OtherFocusReason) << "" << true << "a" << int(Qt::OtherFocusReason);
    QTest::newRow("last used deleted: first")
        << int(Qt::ActiveWindowFocusReason) << "b deleted" << true << "a" << int(Qt::OtherFocusReason);
    QTest::newRow("last used disabled: first")
        << int(Qt::PopupFocusReason) << "b disabled" << true << "a" << int(Qt::OtherFocusReason);
    QTest::newRow("mouse: nothing") << int(Qt::MouseFocusReason) << "b" << false << "outside" << -1;
    QTest::newRow("shortcut: nothing") << int(Qt::ShortcutFocusReason) << "b" << false << "outside" << -1;
    QTest::newRow("menu bar: nothing") << int(Qt::MenuBarFocusReason) << "b" << false << "outside" << -1;
    QTest::newRow("no reason: nothing") << int(Qt::NoFocusReason) << "" << false << "outside" << -1;
}

void tst_InEwoFocusProcessor::ewoFocusIn()
{
    QFETCH(int, reason);
    QFETCH(QString, lastWidget);
    QFETCH(bool, moved);
    QFETCH(QString, focused);
    QFETCH(int, focusReason);

    Scene scene(QStringLiteral("a - 0 0 50 20; b - 60 0 50 20; c - 120 0 50 20"));
    InEwoFocusProcessor processor(&m_log, scene.ewo);
    QVERIFY(scene.show());
    if (!lastWidget.isEmpty()) {
        scene[QStringLiteral("b")]->setFocus();
        QTRY_COMPARE(focusName(), QStringLiteral("b"));
    }
    // Leaves b as the last used edit but without the focus. Only then is it deleted or disabled,
    // so that this step doesn't itself move the focus.
    scene[QStringLiteral("outside")]->setFocus();
    QTRY_COMPARE(focusName(), QStringLiteral("outside"));
    if (lastWidget.endsWith(QLatin1String("deleted")))
        delete scene[QStringLiteral("b")];
    else if (lastWidget.endsWith(QLatin1String("disabled")))
        scene[QStringLiteral("b")]->setEnabled(false);
    // Focusing b and outside above has already stored reasons, which could pass for the result of
    // the call below. Deleted widgets give null and are skipped.
    for (const QPointer<QWidget>& widget : qAsConst(scene.widgets)) {
        if (ReasonEdit* edit = dynamic_cast<ReasonEdit*>(widget.data()))
            edit->lastReason = Qt::NoFocusReason;
    }

    QFocusEvent event(QEvent::FocusIn, Qt::FocusReason(reason));
    QCOMPARE(processor.processEwoFocusIn(&event), moved);
    QTRY_COMPARE(focusName(), focused);
    if (focusReason >= 0)
        QCOMPARE(int(scene.edit(focused)->lastReason), focusReason);
}

void tst_InEwoFocusProcessor::nothingToFocus()
{
    Scene scene(QStringLiteral("d - 0 0 50 20 disabled; box - 60 0 50 20 box"));
    InEwoFocusProcessor processor(&m_log, scene.ewo);
    // Lets the EWO widget take the focus, so it would be the one candidate if the processor
    // counted it.
    scene.ewo->setFocusPolicy(Qt::StrongFocus);
    QVERIFY(scene.show());

    QVERIFY(!processor.setFocusToFirstLast(true));
    QVERIFY(!processor.setFocusToFirstLast(false));
    QFocusEvent event(QEvent::FocusIn, Qt::TabFocusReason);
    QVERIFY(!processor.processEwoFocusIn(&event));
    // The EWO widget itself is never a stop.
    scene.ewo->setFocus();
    QTRY_COMPARE(focusName(), QStringLiteral("ewo"));
    QVERIFY(!processor.focusNextPrevEwoWidget(true));
}

void tst_InEwoFocusProcessor::groupOutsideEwo()
{
    // Grouped: g1 g2 x; ungrouped: g1 x g2.
    Scene scene(QStringLiteral("a - 0 0 50 20; g - 60 0 100 80 group; g1 g 0 0 50 20; g2 g 0 40 50 20; "
                               "x - 200 0 50 20"));
    InEwoFocusProcessor processor(&m_log, scene.ewo);
    // outside is a child of the window, not of the EWO widget. It and the null pointer cause one
    // warning each, while adding g twice causes none.
    processor.addTabGroup(scene[QStringLiteral("outside")]);
    processor.addTabGroup(nullptr);
    processor.addTabGroup(scene[QStringLiteral("g")]);
    processor.addTabGroup(scene[QStringLiteral("g")]);
    const QString warning = QStringLiteral("attempt to addTabGroup() where widget is not descendant of m_ewoWidget");
    QCOMPARE(m_log.texts(MsgLoggerEnums::Warning), QStringList({ warning, warning }));

    // Registered once: removing it once makes its members plain widgets again.
    processor.removeTabGroup(scene[QStringLiteral("g")]);
    // g is no longer registered by now, so a further removal has to be without effect.
    processor.removeTabGroup(scene[QStringLiteral("g")]);
    QVERIFY(scene.show());
    scene[QStringLiteral("a")]->setFocus();
    QTRY_COMPARE(focusName(), QStringLiteral("a"));
    QCOMPARE(pressUntilHost(QStringLiteral("tab")), QStringLiteral("g1 x g2 host"));
}

void tst_InEwoFocusProcessor::completionPopupClosedOnTab()
{
    Scene scene(QStringLiteral("b - 0 40 50 20"));
    const WildcardConfig config(&m_log);
    auto* edit = new SingleLineTextEdit(config, scene.ewo);
    edit->setObjectName(QStringLiteral("pattern"));
    edit->setGeometry(0, 0, 100, 24);
    edit->setCompletionStrings({ QStringLiteral("alpha"), QStringLiteral("beta") });
    InEwoFocusProcessor processor(&m_log, scene.ewo);
    QVERIFY(scene.show());
    edit->setFocus();
    QTRY_COMPARE(focusName(), QStringLiteral("pattern"));

    auto* completer = edit->findChild<QCompleter*>();
    QVERIFY(completer);
    // An empty prefix matches every completion, so the popup opens without any typing.
    completer->setCompletionPrefix(QString());
    completer->complete();
    QTRY_VERIFY(completer->popup()->isVisible());

    // The popup has to be closed by the time this call returns, so the next check doesn't wait,
    // unlike the one for the focus.
    QVERIFY(processor.focusNextPrevEwoWidget(true));
    QVERIFY(!completer->popup()->isVisible());
    QTRY_COMPARE(focusName(), QStringLiteral("b"));
}

QTEST_MAIN(tst_InEwoFocusProcessor)
#include "tst_InEwoFocusProcessor.moc"
