/*
 * Checks how a table of named action states drives the buttons, menu actions and submenus that go
 * by those names. The rules are first tested on bare values, then on real widgets, and last
 * through the user and owner classes that share or merge such tables. A state can be stored,
 * overridden by a fixed one, or limited by a possibility flag, and the data rows pin down how
 * these combine. Each test builds its own table, so no state passes from one to the next.
 */
#include "ActionAccess.h"
#include "ActionAccessOwner.h"
#include "ActionAccessUser.h"
#include "EwoActions.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

namespace {

// A widget-like user with a table of its own, as the filter editor and the source panel have.
class PrivateTableUser : public ActionAccessUser
{
public:
    // Each user starts with a fresh table, which gives the merge test something to carry over; the
    // using declarations below make the listed members callable from the tests.
    PrivateTableUser()
        : ActionAccessUser(new ActionAccess())
    {
    }
    using ActionAccessUser::addMenuAction;
    using ActionAccessUser::addSubMenu;
    using ActionAccessUser::getActionAccess;
};

// "hidden" / "disabled" / "enabled" as a widget shows its state.
QString shown(const QWidget& widget)
{
    // isHidden reads the widget's own flag, so a child of a window that is not on screen can still
    // count as shown, where isVisible would be false.
    if (widget.isHidden())
        return QStringLiteral("hidden");
    return widget.isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled");
}

QString shown(const QAction& action)
{
    if (!action.isVisible())
        return QStringLiteral("hidden");
    return action.isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled");
}

const QString Name = QStringLiteral("saveFilter");

} // namespace

class tst_ActionAccess : public QObject
{
    Q_OBJECT

private slots:
    void resultingState_data();
    void resultingState();
    void controlsFollowState_data();
    void controlsFollowState();
    void hiddenKeepsEnabledFlag();
    void fixedStateThenReset();
    void resetWithoutFixedStateTouchesNothing();
    void registerAppliesAtOnceAndOnlyOnce();
    void deadControlIsPruned();
    void allActionsOrder();
    void mergeIntoSharedTable();
    void nullSharedTableIsIgnored();
    void ownerCopiesShareTable();
    void menuEntries();
};

// Fixed state first, possibility second: with state 2, fixed 0 and possible 0 the fixed 0 replaces
// 2, and the missing possibility then raises 0 to 1. A disabled or hidden result is not changed by
// it, so 2 with possible 0 stays 2.
void tst_ActionAccess::resultingState_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("state"); // -1: never set
    QTest::addColumn<int>("fixed"); // -1: none
    QTest::addColumn<int>("possible"); // -1: none stored
    QTest::addColumn<int>("expected");

    QTest::newRow("never set") << Name << -1 << -1 << -1 << 0;
    // An empty name stores nothing: after setting state 2 and fixed 2 it still reads as 0 and as
    // possible.
    QTest::newRow("empty name") << QString() << 2 << 2 << 0 << 0;
    QTest::newRow("state only") << Name << 1 << -1 << -1 << 1;
    QTest::newRow("enabled but impossible") << Name << 0 << -1 << 0 << 1;
    QTest::newRow("never set, impossible") << Name << -1 << -1 << 0 << 1;
    QTest::newRow("hidden and impossible stays hidden") << Name << 2 << -1 << 0 << 2;
    QTest::newRow("disabled and possible") << Name << 1 << -1 << 1 << 1;
    QTest::newRow("fixed hidden over enabled") << Name << 0 << 2 << -1 << 2;
    QTest::newRow("fixed enabled over hidden") << Name << 2 << 0 << -1 << 0;
    QTest::newRow("fixed enabled but impossible") << Name << 2 << 0 << 0 << 1;
    QTest::newRow("value outside the states") << Name << 7 << -1 << -1 << 7;
}

void tst_ActionAccess::resultingState()
{
    QFETCH(QString, name);
    QFETCH(int, state);
    QFETCH(int, fixed);
    QFETCH(int, possible);
    QFETCH(int, expected);

    ActionAccess access;
    if (state >= 0)
        access.setActionState(name, ActionAccess::ActionState(state));
    if (fixed >= 0)
        access.setFixedActionState(name, ActionAccess::ActionState(fixed));
    if (possible >= 0)
        access.setActionPossibility(name, possible == 1);
    QCOMPARE(int(access.getActionState(name)), expected);
    QCOMPARE(access.getActionPossibility(name), name.isEmpty() || possible != 0);
}

void tst_ActionAccess::controlsFollowState_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("possible");
    QTest::addColumn<QString>("expected");

    QTest::newRow("enabled") << 0 << true << "enabled";
    QTest::newRow("disabled") << 1 << true << "disabled";
    QTest::newRow("hidden") << 2 << true << "hidden";
    QTest::newRow("enabled but impossible") << 0 << false << "disabled";
    // State 5 matches no way of showing a control, so button and action keep the look they had.
    QTest::newRow("outside the states changes nothing") << 5 << true << "enabled";
}

void tst_ActionAccess::controlsFollowState()
{
    QFETCH(int, state);
    QFETCH(bool, possible);
    QFETCH(QString, expected);

    ActionAccess access;
    QWidget window;
    auto* button = new QPushButton(&window);
    auto* action = new QAction(&window);
    window.show();
    access.registerActionControl(Name, button);
    access.registerActionControl(Name, action);
    access.setActionPossibility(Name, possible);
    access.setActionState(Name, ActionAccess::ActionState(state));
    QCOMPARE(shown(*button), expected);
    QCOMPARE(shown(*action), expected);
}

void tst_ActionAccess::hiddenKeepsEnabledFlag()
{
    ActionAccess access;
    QPushButton button;
    access.registerActionControl(Name, &button);
    access.setActionState(Name, ActionAccess::Disabled);
    // Hiding leaves the enabled flag as Disabled set it, so going back to Enabled has to restore
    // both the visibility and the flag.
    access.setActionState(Name, ActionAccess::Hidden);
    QVERIFY(button.isHidden());
    QVERIFY(!button.isEnabled());
    access.setActionState(Name, ActionAccess::Enabled);
    QCOMPARE(shown(button), QStringLiteral("enabled"));
}

void tst_ActionAccess::fixedStateThenReset()
{
    ActionAccess access;
    QPushButton button;
    access.registerActionControl(Name, &button);
    access.setActionState(Name, ActionAccess::Enabled);
    access.setFixedActionState(Name, ActionAccess::Hidden);
    QCOMPARE(shown(button), QStringLiteral("hidden"));

    // Setting the plain state again must not break through the fixed one; it shows once the fixed
    // state is reset.
    access.setActionState(Name, ActionAccess::Enabled);
    QCOMPARE(shown(button), QStringLiteral("hidden"));

    access.resetFixedActionState(Name);
    QCOMPARE(shown(button), QStringLiteral("enabled"));
}

void tst_ActionAccess::resetWithoutFixedStateTouchesNothing()
{
    ActionAccess access;
    QPushButton button;
    access.registerActionControl(Name, &button);
    // Hidden by hand, behind the table's back: a reset that applied the state Enabled again would
    // bring the button back.
    button.hide();
    access.resetFixedActionState(Name);
    QVERIFY(button.isHidden());
}

void tst_ActionAccess::registerAppliesAtOnceAndOnlyOnce()
{
    ActionAccess access;
    access.setActionState(Name, ActionAccess::Hidden);
    QPushButton button;
    button.show();
    access.registerActionControl(Name, &button);
    QVERIFY(button.isHidden());
    // The list of names has one entry per registered control, so a single entry at the end proves
    // that the repeated control, the empty name and the null control were all turned away.
    access.registerActionControl(Name, &button);
    access.registerActionControl(QString(), &button);
    access.registerActionControl(Name, nullptr);
    QCOMPARE(access.getAllActionNames(), QStringList { Name });
}

// Two controls under one name give two entries in the list, which makes the removal of the
// destroyed one countable while the living one still gets its state.
void tst_ActionAccess::deadControlIsPruned()
{
    ActionAccess access;
    QPushButton alive;
    auto* dead = new QPushButton;
    access.registerActionControl(Name, &alive);
    access.registerActionControl(Name, dead);
    QCOMPARE(access.getAllActionNames().size(), 2);
    delete dead;
    access.setActionState(Name, ActionAccess::Disabled); // must not touch the destroyed control
    QCOMPARE(access.getAllActionNames(), QStringList { Name });
    QCOMPARE(shown(alive), QStringLiteral("disabled"));
}

void tst_ActionAccess::allActionsOrder()
{
    PrivateTableUser user;
    QPushButton a;
    QPushButton b;
    QPushButton c;
    user.registerActionControl(EwoActions::SaveFilter, &a);
    user.registerActionControl(QStringLiteral("zoomIn"), &b);
    user.registerActionControl(QStringLiteral("zoomIn"), &c);
    user.registerActionControl(QStringLiteral("archive"), &c);

    // The predefined 25 names come first in their own order, then the others sorted and without
    // repeats: zoomIn was registered twice and before archive, yet follows it once. saveFilter is
    // already among the 25, so the total is 27.
    QStringList expected = EwoActions::getAllActions();
    QCOMPARE(expected.size(), 25);
    QCOMPARE(expected.first(), QStringLiteral("basicConfigApplied"));
    QCOMPARE(expected.at(10), QStringLiteral("sourceControl"));
    QCOMPARE(expected.last(), QStringLiteral("collapseAllNodes"));
    expected << QStringLiteral("archive") << QStringLiteral("zoomIn");
    QCOMPARE(user.getAllActions(), expected);
}

// On joining a shared table the user's own states and possibilities are copied in and win over
// what was there: other goes from Enabled to Hidden. Fixed states stay behind, so fixedOnly reads
// Enabled, while a fixed state of the shared table keeps its precedence over copied ones.
void tst_ActionAccess::mergeIntoSharedTable()
{
    PrivateTableUser widget;
    QPushButton button;
    widget.registerActionControl(Name, &button);
    widget.setActionState(Name, ActionAccess::Disabled);
    widget.setActionState(QStringLiteral("other"), ActionAccess::Hidden);
    widget.setActionPossibility(QStringLiteral("third"), false);
    widget.setFixedActionState(QStringLiteral("fixedOnly"), ActionAccess::Hidden);

    auto shared = QSharedPointer<ActionAccess>::create();
    shared->setActionState(QStringLiteral("other"), ActionAccess::Enabled);
    shared->setFixedActionState(Name, ActionAccess::Hidden);
    widget.setActionAccess(shared);

    QCOMPARE(widget.getActionAccess(), shared);
    QCOMPARE(shown(button), QStringLiteral("hidden")); // the shared table's fixed state
    QCOMPARE(int(shared->getActionState(QStringLiteral("other"))), int(ActionAccess::Hidden));
    QCOMPARE(shared->getActionPossibility(QStringLiteral("third")), false);
    QCOMPARE(int(shared->getActionState(QStringLiteral("fixedOnly"))), int(ActionAccess::Enabled));

    shared->resetFixedActionState(Name);
    QCOMPARE(shown(button), QStringLiteral("disabled")); // the copied state
}

// The private table must survive the call with its registered controls, which the last two lines
// show by changing a state and watching the button.
void tst_ActionAccess::nullSharedTableIsIgnored()
{
    PrivateTableUser widget;
    QPushButton button;
    widget.registerActionControl(Name, &button);
    const QSharedPointer<ActionAccess> own = widget.getActionAccess();
    widget.setActionAccess(QSharedPointer<ActionAccess>());
    QCOMPARE(widget.getActionAccess(), own);
    widget.setActionState(Name, ActionAccess::Hidden);
    QVERIFY(button.isHidden());
}

// Copying an owner copies the reference, not the table: a state set through the copy is read
// through the original and reaches a button registered by a user of the original.
void tst_ActionAccess::ownerCopiesShareTable()
{
    ActionAccessOwner owner;
    ActionAccessOwner copy(owner);
    ActionAccessUser user(&owner);
    QPushButton button;
    user.registerActionControl(Name, &button);
    copy.setActionState(Name, ActionAccess::Disabled);
    QCOMPARE(int(owner.getActionState(Name)), int(ActionAccess::Disabled));
    QCOMPARE(shown(button), QStringLiteral("disabled"));
}

void tst_ActionAccess::menuEntries()
{
    PrivateTableUser user;
    user.setActionState(QStringLiteral("hiddenOne"), ActionAccess::Hidden);
    user.setActionState(QStringLiteral("disabledOne"), ActionAccess::Disabled);
    QMenu menu;

    // A hidden action yields null and no menu entry, so callers have to test the result before
    // using it.
    QVERIFY(!user.addMenuAction(&menu, QStringLiteral("hiddenOne"), QStringLiteral("H"), QString()));
    QVERIFY(menu.actions().isEmpty());

    QAction* disabled = user.addMenuAction(&menu, QStringLiteral("disabledOne"), QStringLiteral("D"), QString());
    QVERIFY(disabled);
    QVERIFY(!disabled->isEnabled());
    QCOMPARE(disabled->data().toString(), QStringLiteral("disabledOne"));
    QCOMPARE(disabled->text(), QStringLiteral("D"));
    QCOMPARE(disabled->parent(), &menu);

    QAction* enabled = user.addMenuAction(&menu, QStringLiteral("unknown"), QStringLiteral("U"), QString());
    QVERIFY(enabled->isEnabled());
    QCOMPARE(menu.actions(), (QList<QAction*> { disabled, enabled }));

    QMenu hiddenSub;
    QMenu disabledSub;
    user.addSubMenu(&menu, QStringLiteral("hiddenOne"), &hiddenSub);
    user.addSubMenu(&menu, QStringLiteral("disabledOne"), &disabledSub);
    // Two actions and one submenu: the hidden submenu was left out.
    QCOMPARE(menu.actions().size(), 3);
    QCOMPARE(menu.actions().last()->menu(), &disabledSub);
    QVERIFY(!disabledSub.isEnabled());
}

QTEST_MAIN(tst_ActionAccess)
#include "tst_ActionAccess.moc"
