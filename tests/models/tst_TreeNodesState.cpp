// The expansion state of a grouping tree, recorded from a view and replayed after the tree was rebuilt. The tree here
// is mostly a QStandardItemModel whose group rows carry their group value as edit-role data, as the grouping model's
// do; one test runs over the grouping chain of a per-view proxy itself.
#include "TreeNodesState.h"

#include "AlarmTokens.h"
#include "AlarmsProxyModel.h"
#include "FakeAlarmSource.h"
#include "GroupingConfiguration.h"
#include "ModelTesters.h"
#include "ProxyModelConfiguration.h"
#include "TestJson.h"
#include "TestLog.h"
#include "UserSettings.h"

#include <SimRuntime.h>

#include <QStandardItemModel>
#include <QTreeView>
#include <QtTest>

#include <algorithm>
#include <iterator>
#include <memory>

namespace {

// A group row. Its display text differs from its value and changes with its row, like the counts the grouping
// model shows, so only the edit-role data identifies the group across a rebuild.
class GroupItem : public QStandardItem
{
public:
    explicit GroupItem(const QVariant& value) { setData(value, Qt::EditRole); }

    // QStandardItem stores one value for the display and edit roles, so the two can differ only on
    // reading. Group A in row 0 shows "A (row 0)" and in row 2 "A (row 2)", while its edit role
    // answers A both times.
    QVariant data(int role) const override
    {
        if (role == Qt::DisplayRole) {
            return QStringLiteral("%1 (row %2)").arg(QStandardItem::data(Qt::EditRole).toString()).arg(row());
        }
        return QStandardItem::data(role);
    }
};

// Digits make a number group value (a priority), anything else a text.
QVariant groupValue(const QString& token)
{
    // "50" becomes the int 50 and "A" stays a text. Building and searching the tree both go
    // through this conversion, so a path token and the row made from it carry the same type.
    bool isNumber = false;
    const int number = token.toInt(&isNumber);
    return isNumber ? QVariant(number) : QVariant(token);
}

// Three grouping levels; each innermost group holds one alarm row.
const QStringList TreePaths { QStringLiteral("A/X/1"), QStringLiteral("A/Y/1"), QStringLiteral("B/X/1"),
    QStringLiteral("B/X/2"), QStringLiteral("B/Y/2"), QStringLiteral("50/X/1") };
// Every group row of TreePaths, sorted.
const QStringList AllGroups
    = QStringLiteral("50 50/X 50/X/1 A A/X A/X/1 A/Y A/Y/1 B B/X B/X/1 B/X/2 B/Y B/Y/2").split(QLatin1Char(' '));

// AllGroups is sorted and removing entries keeps the order, so the result compares directly with
// expandedRows(). Only the named rows go: without A, A/X is still listed, because a row keeps its
// own expansion under a collapsed parent.
QString allGroupsBut(const QStringList& collapsed)
{
    QStringList rows = AllGroups;
    for (const QString& row : collapsed) {
        rows.removeOne(row);
    }
    return rows.join(QLatin1Char(' '));
}

QStandardItem* childWithValue(QStandardItem* parent, const QVariant& value)
{
    for (int row = 0; row < parent->rowCount(); ++row) {
        // Compares the edit-role values, as the display text contains the row number and would not
        // match a bare value.
        if (parent->child(row)->data(Qt::EditRole) == value) {
            return parent->child(row);
        }
    }
    return nullptr;
}

// Resets the model and builds the groups of the paths in their order.
void rebuild(QStandardItemModel& model, const QStringList& paths)
{
    // Clearing resets the model, and an attached view drops its expansions with that. Tests rely
    // on it to begin a restore from a fully collapsed tree.
    model.clear();
    for (const QString& path : paths) {
        QStandardItem* parent = model.invisibleRootItem();
        for (const QString& token : path.split(QLatin1Char('/'))) {
            // Paths with a common beginning share their groups: after "B/X/1", the path "B/X/2"
            // finds B and X and creates only the 2.
            QStandardItem* group = childWithValue(parent, groupValue(token));
            if (!group) {
                group = new GroupItem(groupValue(token));
                parent->appendRow(group);
            }
            parent = group;
        }
        // The alarm row gives the innermost group a child. Without it that group would be a leaf,
        // which expandedRows() does not count.
        parent->appendRow(new QStandardItem(QStringLiteral("alarm")));
    }
}

QModelIndex indexOf(const QAbstractItemModel& model, const QString& path)
{
    QModelIndex index;
    for (const QString& token : path.split(QLatin1Char('/'))) {
        // The search starts at the first child and is not recursive, so it looks at one level
        // only: X below A is never confused with X below B. One hit is enough, since rebuild()
        // keeps the values of siblings distinct.
        const QModelIndexList found
            = model.match(model.index(0, 0, index), Qt::EditRole, groupValue(token), 1, Qt::MatchExactly);
        if (found.isEmpty()) {
            return QModelIndex();
        }
        index = found.first();
    }
    return index;
}

void collectExpanded(const QTreeView& view, const QModelIndex& parent, const QString& parentPath, QStringList& rows)
{
    const QAbstractItemModel& model = *view.model();
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        const QString value = index.data(Qt::EditRole).toString();
        const QString path = parentPath.isEmpty() ? value : parentPath + QLatin1Char('/') + value;
        // Rows without children, such as the alarm rows, are left out even if the view should call
        // them expanded.
        if (model.hasChildren(index) && view.isExpanded(index)) {
            rows << path;
        }
        // Goes down whether or not the row is expanded, so an open row hidden under a closed one
        // is reported too: with A closed and X open below it, the result is "A/X".
        collectExpanded(view, index, path, rows);
    }
}

// The paths of the group rows the view shows expanded, sorted: "A A/X".
QString expandedRows(const QTreeView& view)
{
    QStringList rows;
    collectExpanded(view, QModelIndex(), QString(), rows);
    // Sorting makes the result independent of row positions, which differ after a rebuild in
    // another order.
    rows.sort();
    return rows.join(QLatin1Char(' '));
}

// Grouping rules as the user settings carry them.
QString rule(const QString& property, const QString& role, const QString& more = QString())
{
    // The third argument is raw JSON that has to bring its own leading comma, as in `,
    // "sortAscending": false`. All three are inserted in one pass, so a "%1" inside it, as in a
    // text format, stays as it is; chained single arg() calls could replace it.
    return QStringLiteral(R"({"alarmPropId": "%1", "groupingRole": "%2"%3})").arg(property, role, more);
}

GroupingConfiguration grouping(const MsgLoggingProducer* log, const QStringList& rules)
{
    GroupingConfiguration configuration(log, QStringLiteral("Group"));
    const QString text = QStringLiteral(R"({"groupingRules": [%1]})").arg(rules.join(QLatin1Char(',')));
    // A QVERIFY cannot be used in a function that returns a value, so rules that do not parse end
    // the whole test program. The tests therefore never run with a half-read configuration.
    if (!configuration.parse({ QStringLiteral("<root>") }, TestJson::fromText(text))) {
        qFatal("bad grouping rules: %s", qPrintable(configuration.getError()));
    }
    return configuration;
}

// The group row below parent with that path of group values ("pump/5"), compared as texts.
QModelIndex groupRow(const QAbstractItemModel& model, const QString& path)
{
    // Unlike indexOf(), this compares texts, so "5" finds the group whatever type its value has in
    // the proxy. Rows without children are passed over, which keeps an alarm row with an equal
    // text from being taken for a group.
    QModelIndex index;
    for (const QString& value : path.split(QLatin1Char('/'))) {
        QModelIndex found;
        for (int row = 0; row < model.rowCount(index) && !found.isValid(); ++row) {
            const QModelIndex child = model.index(row, 0, index);
            if (model.hasChildren(child) && child.data(Qt::EditRole).toString() == value) {
                found = child;
            }
        }
        if (!found.isValid()) {
            return QModelIndex();
        }
        index = found;
    }
    return index;
}

} // namespace

class tst_TreeNodesState : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void recordedState_data();
    void recordedState();
    void restoreAfterRebuild_data();
    void restoreAfterRebuild();
    void restoreOnInsertedGroupAfterExpandAll();
    void groupingChangeKeepsSharedLevels_data();
    void groupingChangeKeepsSharedLevels();
    void viewSignalWhileRestoringChangesNothing_data();
    void viewSignalWhileRestoringChangesNothing();
    void anotherViewForgetsAndDetachesTheFirst();
    void restoreWithoutViewOrModel_data();
    void restoreWithoutViewOrModel();
    void groupingProxyRestoredAfterRebuild();

private:
    // "+A/X" expands the row A/X in the view, "-A" collapses A; "expandAll", "collapseAll" and "reset" call the state;
    // "ExpandAll" expands the state and the view; "viewExpandsAll" the view alone, unrecorded.
    void act(const QString& actions);
    // The recorded tree, one line per node as printState writes it.
    QStringList dump();

    // The state is given a pointer to the log, so the log is declared first and outlives it. The
    // other members follow in the order in which they depend on each other.
    TestLog m_log;
    std::unique_ptr<QStandardItemModel> m_model;
    std::unique_ptr<QTreeView> m_view;
    std::unique_ptr<TreeNodesState> m_state;
};

void tst_TreeNodesState::init()
{
    m_log.clear();
    m_model = std::make_unique<QStandardItemModel>();
    attachModelTesters(m_model.get());
    rebuild(*m_model, TreePaths);
    m_view = std::make_unique<QTreeView>();
    m_view->setModel(m_model.get());
    m_view->show();
    // The state is attached when the tree is already filled and shown. It begins with no recorded
    // rows, and what it records comes from the test's own actions.
    m_state = std::make_unique<TreeNodesState>(&m_log);
    m_state->setTreeView(m_view.get());
}

void tst_TreeNodesState::cleanup()
{
    // The state goes before the view it follows, and the view before its model. The runtime is a
    // single shared instance and is reset last, so that nothing one test put there reaches the
    // next.
    m_state.reset();
    m_view.reset();
    m_model.reset();
    SimRuntime::instance().reset();
}

void tst_TreeNodesState::act(const QString& actions)
{
    // An empty string yields no actions at all, which the "nothing recorded" cases use. The words
    // are case-sensitive: "expandAll" touches only the state, "ExpandAll" the view as well.
    for (const QString& action : actions.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (action == QLatin1String("expandAll")) {
            m_state->expandAll();
        } else if (action == QLatin1String("ExpandAll")) {
            // As the screen's "Expand all": the state, then the view, whose expansions are recorded.
            m_state->expandAll();
            m_view->expandAll();
        } else if (action == QLatin1String("viewExpandsAll")) {
            // Rows the view shows expanded unrecorded, as a restore leaves new groups.
            const QSignalBlocker unrecorded(m_view.get());
            m_view->expandAll();
        } else if (action == QLatin1String("collapseAll")) {
            m_state->collapseAll();
        } else if (action == QLatin1String("reset")) {
            m_state->reset();
        } else {
            // Whatever is not one of the words above is read as a sign and a path. The index is
            // looked up anew for each action, and a path that is not in the tree fails the test.
            // The failure leaves only this function, so the calling test runs on.
            const QModelIndex index = indexOf(*m_model, action.mid(1));
            QVERIFY2(index.isValid(), qPrintable(action));
            // The state is not called here: it learns of the change through the view's signal. A
            // view emits none for a row already in the wanted condition, so "-B" is recorded only
            // if the view shows B expanded, hence pairs such as "+B -B".
            m_view->setExpanded(index, action.startsWith(QLatin1Char('+')));
        }
    }
}

QStringList tst_TreeNodesState::dump()
{
    // Emptied before and after, so that the result holds just the lines of printState() and a
    // later check of the log does not see them. Messages logged earlier are lost, so a test has to
    // check them before it calls this.
    m_log.clear();
    m_state->printState();
    const QStringList lines = m_log.textsOfSeverity(MsgLoggerEnums::Warning);
    m_log.clear();
    return lines;
}

void tst_TreeNodesState::recordedState_data()
{
    QTest::addColumn<QString>("actions");
    QTest::addColumn<QStringList>("recorded");

    // The root is printed first, with an empty value; each level below is indented by two more
    // spaces. Its flag is 0 until expandAll() sets it.
    const QString root = QStringLiteral("mainValue: , expanded 0");
    QTest::newRow("nothing recorded") << "" << QStringList { root };
    QTest::newRow("A, then X below it") << "+A +A/X"
                                        << QStringList { root, "  mainValue: A, expanded 1",
                                               "    mainValue: X, expanded 1" };
    QTest::newRow("collapsing A keeps X expanded below it")
        << "+A +A/X -A" << QStringList { root, "  mainValue: A, expanded 0", "    mainValue: X, expanded 1" };
    QTest::newRow("X before A creates A collapsed")
        << "+A/X" << QStringList { root, "  mainValue: A, expanded 0", "    mainValue: X, expanded 1" };
    QTest::newRow("a third level below two unrecorded rows")
        << "+B/Y/2"
        << QStringList { root, "  mainValue: B, expanded 0", "    mainValue: Y, expanded 0",
               "      mainValue: 2, expanded 1" };
    QTest::newRow("the same value under different parents: separate rows")
        << "+A/X +B/X -B/X"
        << QStringList { root, "  mainValue: A, expanded 0", "    mainValue: X, expanded 1",
               "  mainValue: B, expanded 0", "    mainValue: X, expanded 0" };
    QTest::newRow("children in value order, numbers before texts")
        << "+B +A +50"
        << QStringList { root, "  mainValue: 50, expanded 1", "  mainValue: A, expanded 1",
               "  mainValue: B, expanded 1" };
    // Before expandAll the record is A 0, X 1, B 0; afterwards all three and the root are 1. A/Y
    // gets no line, because expandAll marks recorded rows and does not create any.
    QTest::newRow("expandAll marks the root and every recorded row")
        << "+A/X +B -B expandAll"
        << QStringList { "mainValue: , expanded 1", "  mainValue: A, expanded 1", "    mainValue: X, expanded 1",
               "  mainValue: B, expanded 1" };
    // With nothing recorded, expandAll marks just the root. The view then has to show X open, or
    // collapsing it would send no signal. A is created on the way to X with 1, whereas "+A/X" on a
    // fresh state creates it with 0.
    QTest::newRow("after expandAll, the rows on the way are recorded open")
        << "expandAll viewExpandsAll -A/X"
        << QStringList { "mainValue: , expanded 1", "  mainValue: A, expanded 1", "    mainValue: X, expanded 0" };
    // The root's flag returns to 0 as well, so a later restore no longer opens rows that were
    // never recorded.
    QTest::newRow("collapseAll marks every recorded row collapsed")
        << "+A +A/X +B expandAll collapseAll"
        << QStringList { root, "  mainValue: A, expanded 0", "    mainValue: X, expanded 0",
               "  mainValue: B, expanded 0" };
    QTest::newRow("reset forgets every row") << "+A +A/X reset" << QStringList { root };
    QTest::newRow("rows recorded after a reset") << "+A reset +B" << QStringList { root, "  mainValue: B, expanded 1" };
}

void tst_TreeNodesState::recordedState()
{
    QFETCH(QString, actions);
    QFETCH(QStringList, recorded);

    act(actions);
    QCOMPARE(dump(), recorded);
}

void tst_TreeNodesState::restoreAfterRebuild_data()
{
    QTest::addColumn<QString>("actions");
    QTest::addColumn<QStringList>("rebuiltPaths"); // empty: the same groups in reverse order
    QTest::addColumn<bool>("viewExpandsAllFirst"); // the view shows the rebuilt tree expanded before the restore
    QTest::addColumn<QString>("expanded");

    // Stays empty on purpose: the test reads an empty list as TreePaths in reverse order, so that
    // the groups come back in other rows.
    const QStringList reversed;
    QTest::newRow("nothing recorded") << "" << reversed << false << "";
    QTest::newRow("A, then X below it") << "+A +A/X" << reversed << false << "A A/X";
    QTest::newRow("collapsing A keeps X expanded below it") << "+A +A/X -A" << reversed << false << "A/X";
    // The record is A 0, X 1. A rebuilt view is collapsed anyway, so a replayed collapse can be
    // seen only if the view is fully expanded first. Then A alone closes, and A/X stays open
    // beneath it.
    QTest::newRow("X before A: A replayed collapsed") << "+A/X" << reversed << true << allGroupsBut({ "A" });
    QTest::newRow("a collapsed row replayed collapsed") << "+B -B" << reversed << true << allGroupsBut({ "B" });
    QTest::newRow("rows never recorded keep the view's state") << "+A" << reversed << true << allGroupsBut({});
    QTest::newRow("three levels") << "+B/X/2 +B/X" << reversed << false << "B/X B/X/2";
    QTest::newRow("number group values") << "+50 +50/X" << reversed << false << "50 50/X";
    // Neither A/Y nor A/Y/1 exists after this rebuild. Their records are passed over without a
    // message, while A and B are found although they have changed places.
    QTest::newRow("a recorded row gone after the rebuild is skipped")
        << "+A +A/Y +A/Y/1 +B" << QStringList { "B/X/1", "A/X/1" } << false << "A B";
    // expandAll overwrites the recorded 0 of A. The other rows have no record and open because of
    // the root's flag.
    QTest::newRow("expandAll: the whole tree, recorded rows or not")
        << "+A -A expandAll" << reversed << false << allGroupsBut({});
    // The view still shows A open from the first action, so the collapse is signalled and A is
    // recorded as 0. That record wins over the root's flag for A alone; its children open, having
    // no record of their own.
    QTest::newRow("expandAll, then a collapse: that row stays collapsed")
        << "+A expandAll -A" << reversed << false << allGroupsBut({ "A" });
    QTest::newRow("expandAll, then a collapse below rows never recorded")
        << "ExpandAll -B/X" << reversed << false << allGroupsBut({ "B/X" });
    // C/Z/3 is not in the tree when the state is recorded, so its three rows can open only through
    // the root's flag. Of the 14 old groups and 3 new ones, all but A are expected.
    QStringList withNewGroup = TreePaths;
    withNewGroup << QStringLiteral("C/Z/3");
    QStringList newGroupOpen = AllGroups;
    newGroupOpen << QStringLiteral("C") << QStringLiteral("C/Z") << QStringLiteral("C/Z/3");
    newGroupOpen.removeOne(QStringLiteral("A"));
    newGroupOpen.sort();
    QTest::newRow("expandAll, a collapse, a new group: it opens, the collapsed row not")
        << "ExpandAll -A" << withNewGroup << false << newGroupOpen.join(QLatin1Char(' '));
    QTest::newRow("expandAll again opens the rows collapsed by hand")
        << "ExpandAll -A -B/X ExpandAll" << reversed << false << allGroupsBut({});
    // Recorded are A, B and X below B, all set to 0. A/X was never recorded, so it keeps the
    // expansion the view had before the restore.
    QTest::newRow("collapseAll replays every recorded row collapsed")
        << "+A +B/X collapseAll" << reversed << true << allGroupsBut({ "A", "B", "B/X" });
    QTest::newRow("expandAll, then collapseAll") << "+A expandAll collapseAll" << reversed << false << "";
    // After collapseAll the records of A and B are 0. Expanding A/X adds X with 1 and leaves the
    // existing record of A alone, so X is restored open under a closed A.
    QTest::newRow("collapseAll, then an expansion") << "+A +B collapseAll +A/X" << reversed << false << "A/X";
    QTest::newRow("reset clears the expand-all flag") << "+A expandAll reset +B" << reversed << false << "B";
}

void tst_TreeNodesState::restoreAfterRebuild()
{
    QFETCH(QString, actions);
    QFETCH(QStringList, rebuiltPaths);
    QFETCH(bool, viewExpandsAllFirst);
    QFETCH(QString, expanded);

    act(actions);

    QStringList paths = rebuiltPaths;
    if (paths.isEmpty()) {
        // The reversed list starts with "50/X/1", so the top-level rows become 50, B, A, and A
        // moves from row 0 to row 2. A state that went by row numbers would open the wrong groups.
        std::reverse_copy(TreePaths.cbegin(), TreePaths.cend(), std::back_inserter(paths));
    }
    rebuild(*m_model, paths);
    // Proves that the rebuild left nothing expanded, so that what is open later comes from the
    // restore or from the view's own expandAll below.
    QCOMPARE(expandedRows(*m_view), QString());
    if (viewExpandsAllFirst) {
        // The view's own state, not recorded (the view's expandAll reports every row).
        const QSignalBlocker unrecorded(m_view.get());
        m_view->expandAll();
    }
    // Kept for the comparison at the end: the view signals the expansions a restore makes, and
    // these must not alter the record. Taking it also empties the log, so messages found
    // afterwards stem from the restore.
    const QStringList recorded = dump();

    m_state->restoreState();
    QCOMPARE(m_log.messages(), QStringList());
    QCOMPARE(expandedRows(*m_view), expanded);
    QCOMPARE(dump(), recorded);
}

// As the alarm screen does: after "Expand all" the state is replayed whenever a group row arrives. The new group
// opens; the one the user closed since stays closed.
void tst_TreeNodesState::restoreOnInsertedGroupAfterExpandAll()
{
    act("ExpandAll -A -B/X");
    connect(m_model.get(), &QAbstractItemModel::rowsInserted, m_state.get(), &TreeNodesState::restoreState);

    auto* group = new GroupItem(QStringLiteral("C"));
    auto* child = new GroupItem(QStringLiteral("Z"));
    child->appendRow(new QStandardItem(QStringLiteral("alarm")));
    // C is complete before it enters the model, so a single rowsInserted arrives at a moment when
    // C and Z already have children to show.
    group->appendRow(child);
    m_model->appendRow(group);

    QStringList expected = AllGroups;
    expected << QStringLiteral("C") << QStringLiteral("C/Z");
    expected.removeOne(QStringLiteral("A"));
    expected.removeOne(QStringLiteral("B/X"));
    expected.sort();
    QCOMPARE(expandedRows(*m_view), expected.join(QLatin1Char(' ')));

    // The new group opened unrecorded; closing its child and a further group keep it open, the child closed.
    act("-C/Z");
    // D enters without children and receives its alarm row afterwards, so the restore runs twice.
    // expandedRows() counts D only once it has that child.
    m_model->appendRow(new GroupItem(QStringLiteral("D")));
    m_model->item(m_model->rowCount() - 1)->appendRow(new QStandardItem(QStringLiteral("alarm")));
    expected.removeOne(QStringLiteral("C/Z"));
    expected << QStringLiteral("D");
    expected.sort();
    QCOMPARE(expandedRows(*m_view), expected.join(QLatin1Char(' ')));
    QCOMPARE(m_log.messages(), QStringList());
}

void tst_TreeNodesState::groupingChangeKeepsSharedLevels_data()
{
    QTest::addColumn<QStringList>("rules");
    QTest::addColumn<QString>("expanded");

    // The properties do not group this test's tree, which is always built from TreePaths. They
    // serve only for comparing old and new rules, where the first rule stands for the top level,
    // the second for the level below it, and so on.
    const QString byPriority = rule("Priority", "display");
    const QString bySystem = rule("SystemName", "display");
    const QString byText = rule("Text", "display");
    QTest::newRow("the same rules") << QStringList { byPriority, bySystem, byText } << "A A/X A/X/1 B";
    QTest::newRow("other sort directions and formats keep every level")
        << QStringList { rule("Priority", "display", R"(, "sortAscending": false)"), bySystem,
               rule("Text", "display", R"(, "textFormat": "t %1")") }
        << "A A/X A/X/1 B";
    // Rules one and two match and the third differs, so the records of the third level go: A/X/1
    // is lost, while A, A/X and B stay.
    QTest::newRow("a third rule on another property keeps two levels")
        << QStringList { byPriority, bySystem, rule("DpeName", "display") } << "A A/X B";
    QTest::newRow("a third rule in the edit role keeps two levels")
        << QStringList { byPriority, bySystem, rule("Text", "edit") } << "A A/X B";
    QTest::newRow("a second rule on another property keeps the top level")
        << QStringList { byPriority, rule("DpeName", "display"), byText } << "A B";
    QTest::newRow("only the first rule left keeps the top level") << QStringList { byPriority } << "A B";
    QTest::newRow("a rule added at the end keeps every level")
        << QStringList { byPriority, bySystem, byText, rule("DpeName", "edit") } << "A A/X A/X/1 B";
    QTest::newRow("the first rule in the edit role forgets everything")
        << QStringList { rule("Priority", "edit"), bySystem, byText } << "";
    // The second and third rules equal the old ones, yet nothing is kept: levels are shared only
    // from the top down to the first difference.
    QTest::newRow("the first rule on another property forgets everything")
        << QStringList { bySystem, bySystem, byText } << "";
    QTest::newRow("no rules forget everything") << QStringList() << "";
}

void tst_TreeNodesState::groupingChangeKeepsSharedLevels()
{
    QFETCH(QStringList, rules);
    QFETCH(QString, expanded);

    // The first rules are set before anything is recorded, because a later change is measured
    // against them.
    m_state->setGroupingConfig(
        grouping(&m_log, { rule("Priority", "display"), rule("SystemName", "display"), rule("Text", "display") }));
    act("+A +A/X +A/X/1 +B");

    m_state->setGroupingConfig(grouping(&m_log, rules));
    // The tree is rebuilt unchanged, so a row that stays closed after the restore can only have
    // lost its record.
    rebuild(*m_model, TreePaths);
    m_state->restoreState();
    QCOMPARE(expandedRows(*m_view), expanded);

    // The new rules are the stored ones now: setting them again keeps everything left.
    m_state->setGroupingConfig(grouping(&m_log, rules));
    rebuild(*m_model, TreePaths);
    m_state->restoreState();
    QCOMPARE(expandedRows(*m_view), expanded);
}

void tst_TreeNodesState::viewSignalWhileRestoringChangesNothing_data()
{
    QTest::addColumn<QString>("actions");
    QTest::addColumn<QString>("trigger"); // the row whose restored expansion sets off the reaction
    QTest::addColumn<QString>("reaction"); // what the view does then
    QTest::addColumn<QString>("expanded"); // after a second rebuild and restore

    // B is opened by the reaction in the middle of the restore. It must not enter the record, so
    // the second restore opens A alone.
    QTest::newRow("an expansion while restoring") << "+A"
                                                  << "A"
                                                  << "+B"
                                                  << "A";
    QTest::newRow("a collapse while restoring") << "+A +A/X"
                                                << "A/X"
                                                << "-A"
                                                << "A A/X";
}

void tst_TreeNodesState::viewSignalWhileRestoringChangesNothing()
{
    QFETCH(QString, actions);
    QFETCH(QString, trigger);
    QFETCH(QString, reaction);
    QFETCH(QString, expanded);

    act(actions);
    const QStringList recorded = dump();
    // Closes all rows in the view, so that the restore really expands the trigger row and its
    // signal is sent.
    rebuild(*m_model, TreePaths);

    bool reacted = false;
    const QMetaObject::Connection connection
        = connect(m_view.get(), &QTreeView::expanded, this, [&](const QModelIndex& index) {
              // The reaction may expand a row itself and so re-enter this handler; the flag, set
              // before the reaction, lets it run once only.
              if (!reacted && index == indexOf(*m_model, trigger)) {
                  reacted = true;
                  act(reaction);
              }
          });
    m_state->restoreState();
    // Disconnected so that the second restore below runs undisturbed and shows what the record
    // holds.
    disconnect(connection);
    // Without this check the test would also pass if the trigger row had never been expanded.
    QVERIFY(reacted);
    QCOMPARE(dump(), recorded);

    rebuild(*m_model, TreePaths);
    m_state->restoreState();
    QCOMPARE(expandedRows(*m_view), expanded);
}

void tst_TreeNodesState::anotherViewForgetsAndDetachesTheFirst()
{
    act("+A expandAll");
    QTreeView second;
    second.setModel(m_model.get());
    // Both views show the same model, but changing the view drops the record of A and the
    // expand-all flag along with the connection to the first view.
    m_state->setTreeView(&second);
    QCOMPARE(dump(), QStringList { "mainValue: , expanded 0" });

    act("+B"); // in the first view: no longer followed
    // Only this expansion is recorded. The second view shows A collapsed, so A is created with 0
    // above X; B, opened in the first view, is missing.
    second.expand(indexOf(*m_model, "A/X"));
    QCOMPARE(dump(),
        QStringList({ "mainValue: , expanded 0", "  mainValue: A, expanded 0", "    mainValue: X, expanded 1" }));

    // The expand-all flag went with the state.
    rebuild(*m_model, TreePaths);
    m_state->restoreState();
    // With a surviving expand-all flag all groups would be open here. The first view shows the
    // same rebuilt tree and stays collapsed, because the restore reaches the current view only.
    QCOMPARE(expandedRows(second), QStringLiteral("A/X"));
    QCOMPARE(expandedRows(*m_view), QString());

    // Null is a valid argument: it forgets the record and ends the following, so the expansion of
    // B leaves just the root.
    m_state->setTreeView(nullptr);
    second.expand(indexOf(*m_model, "B"));
    QCOMPARE(dump(), QStringList { "mainValue: , expanded 0" });
}

void tst_TreeNodesState::restoreWithoutViewOrModel_data()
{
    QTest::addColumn<QString>("view"); // "none", "without model" or "destroyed"
    QTest::addColumn<QString>("warning");

    QTest::newRow("no view") << "none"
                             << "call to restoreState() without tree view";
    QTest::newRow("a view without model") << "without model"
                                          << "call to restoreState() for tree view without model";
    QTest::newRow("a view destroyed since") << "destroyed"
                                            << "call to restoreState() without tree view";
}

void tst_TreeNodesState::restoreWithoutViewOrModel()
{
    QFETCH(QString, view);
    QFETCH(QString, warning);

    // A state of its own, because the one from init() already has a view with a model.
    TreeNodesState state(&m_log);
    auto treeView = std::make_unique<QTreeView>();
    if (view != QLatin1String("none")) {
        state.setTreeView(treeView.get());
    }
    if (view == QLatin1String("destroyed")) {
        treeView->setModel(m_model.get());
        // Records a row before the view is destroyed, so there is something to restore and the
        // missing view alone is the reason for stopping.
        treeView->expand(indexOf(*m_model, "A"));
        treeView.reset();
    }
    m_log.clear();

    state.restoreState();
    // Compares the whole log, so exactly one message is allowed. An entry is the severity number,
    // a space and the text.
    QCOMPARE(m_log.messages(), QStringList { QString::number(MsgLoggerEnums::Warning) + QLatin1Char(' ') + warning });
}

// The grouping chain's own tree: its group rows answer their group value in the edit role (the display text carries
// the count), so the expansion follows the groups through rebuilds that move them to other rows.
void tst_TreeNodesState::groupingProxyRestoredAfterRebuild()
{
    QString error;
    QVERIFY2(AlarmTokens::installProject(&error), qPrintable(error));
    const FakeAlarmSource::Install fakes;
    AlarmTokens alarms(&m_log);
    ProxyModelConfiguration config(&m_log);
    QVERIFY(config.parse({ QStringLiteral("<root>") },
        TestJson::fromText(QStringLiteral(R"({"columns": [{"id": "Text", "title": "Message"},
            {"id": "Priority", "title": "Prio"}]})"))
            .toObject()));
    AlarmsProxyModel proxy(config, nullptr);
    QVERIFY(proxy.connectToSystem(QStringLiteral("Sys1")));
    FakeAlarmSource::last()->updateAlarms(QStringLiteral("Sys1"), alarms.batch(QStringLiteral("ac:3 bc:5 cc/v")));
    // By Text, then by Priority; descending texts put valve first.
    const auto rules = [this](bool textsAscending) {
        // Only the sort direction of the first rule varies. As it does not count when rules are
        // compared, the state keeps its levels when the test switches from one set to the other.
        return grouping(&m_log,
            { rule("Text", "display", textsAscending ? QString() : QStringLiteral(R"(, "sortAscending": false)")),
                rule("Priority", "display") });
    };
    const auto applyRules = [&proxy, this](const GroupingConfiguration& grouping) {
        UserSettings settings(&m_log);
        settings.setGroupingConfiguration(grouping);
        QString refused;
        // A failed check leaves only this lambda, which is why it returns nothing; the test itself
        // goes on with the old grouping.
        QVERIFY2(proxy.applyUserSettings(settings, refused), qPrintable(refused));
    };
    applyRules(rules(true));
    QVERIFY(proxy.isTreeModel());
    attachModelTesters(&proxy);

    // A group row has no alarm of its own. The value "pump" and the text "pump: 2" differ, so a
    // state that went by the display text would lose the group as soon as its count changed.
    const QModelIndex pump = proxy.index(0, 0);
    QVERIFY(!proxy.getAlarmAtRow(pump));
    QCOMPARE(pump.data(Qt::EditRole), QVariant(QStringLiteral("pump")));
    QCOMPARE(pump.data(Qt::DisplayRole), QVariant(QStringLiteral("pump: 2")));
    QCOMPARE(proxy.index(1, 0, pump).data(Qt::EditRole).toString(), QStringLiteral("5"));

    QTreeView view;
    view.setModel(&proxy);
    view.show();
    TreeNodesState state(&m_log);
    // Set before the rows are expanded, so that the later change of rules has something to be
    // compared with.
    state.setGroupingConfig(rules(true));
    state.setTreeView(&view);
    view.expand(groupRow(proxy, QStringLiteral("pump")));
    view.expand(groupRow(proxy, QStringLiteral("pump/5")));
    QCOMPARE(expandedRows(view), QStringLiteral("pump pump/5"));

    // The same rules but valve first: pump moves to row 1.
    state.setGroupingConfig(rules(false));
    applyRules(rules(false));
    QCOMPARE(groupRow(proxy, QStringLiteral("pump")).row(), 1);
    QCOMPARE(expandedRows(view), QString());
    state.restoreState();
    QCOMPARE(expandedRows(view), QStringLiteral("pump pump/5"));

    // New groups before pump/5, new counts in the display texts, then the same rules once more.
    FakeAlarmSource::last()->updateAlarms(QStringLiteral("Sys1"), alarms.batch(QStringLiteral("dc:1 ec:4")));
    applyRules(rules(false));
    // The row was 1 before, so two groups now precede it. The empty comparison after it confirms
    // that the view lost its expansions, which leaves the restore as the only source of the final
    // result.
    QCOMPARE(groupRow(proxy, QStringLiteral("pump/5")).row(), 3);
    QCOMPARE(expandedRows(view), QString());
    state.restoreState();
    QCOMPARE(expandedRows(view), QStringLiteral("pump pump/5"));
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Critical), QStringList());
}

// Supplies the application object that the tree views need. The moc output is included below
// because the test class is declared in a source file and not in a header.
QTEST_MAIN(tst_TreeNodesState)
#include "tst_TreeNodesState.moc"
