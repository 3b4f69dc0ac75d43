// The grouping tree over a per-view proxy: its shape after a rebuild, its cells and headers, the order of group rows,
// its updates row by row (checked against a tree computed independently and against a fresh rebuild, with model
// testers on every model of the chain), and the per-view proxy as the outer proxy of the grouping chain.
#include "AlarmTokensTest.h"
#include "AlarmViewColumn.h"
#include "AlarmsModel.h"
#include "AlarmsProxyModel.h"
#include "FakeAlarmSource.h"
#include "FilterRuleContainer.h"
#include "GroupingAlarmsProxyModel.h"
#include "GroupingConfiguration.h"
#include "ModelRowSelection.h"
#include "ModelTesters.h"
#include "PropertyId.h"
#include "ProxyModelConfiguration.h"
#include "SortingColumn.h"
#include "TestLog.h"
#include "UserSettings.h"
#include "VariantCompare.h"
#include "WildcardConfig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

using ProxyPtr = std::shared_ptr<AlarmsProxyModel>;
using TreePtr = std::shared_ptr<GroupingAlarmsProxyModel>;
using AlarmAt = std::function<QSharedPointer<AlarmInstance>(const QModelIndex&)>;

namespace {

// A structured filter with one condition: the alarm's Text must match the wildcard pattern pump*.
// The star takes longer texts too, which operationsReachTheInnerProxy relies on: of the texts
// pump, valve and pump v2 it keeps the first and the third, so two of three alarms stay.
const QString pumpFilter
    = QStringLiteral(R"({"filterRulesSets": [{"filters": [{"filter": {"valueId": "Text", "pattern": "pump*"}}]}]})");

// Message (Text), Prio (Priority), System (SystemName), Partner text (Text of the partner), Sum.
const QString standardColumns = QStringLiteral(R"({"columns": [
    {"id": "Text", "title": "Message"},
    {"id": "Priority", "title": "Prio"},
    {"id": "SystemName", "title": "System"},
    {"id": "Text", "title": "Partner text", "source": "partner"},
    {"id": "Sum", "title": "Sum"}]})");

// std::map asks for a strict weak ordering and treats two keys as one when neither is less than
// the other. Values that VariantCompare finds equal therefore share an expected group.
// canonicalText() sorts its groups with the same comparison, so the two texts can be compared as
// plain strings.
struct VariantLess
{
    bool operator()(const QVariant& left, const QVariant& right) const { return VariantCompare::lessThan(left, right); }
};

// The tree that the rows of a flat model should give, built without the grouping model's code.
struct ExpectedGroup
{
    // Child groups by their value, which the map keeps in value order whatever order the alarms
    // came in. The pointer is there because the type is still incomplete at this point; it also
    // makes the parent the owner of its children.
    std::map<QVariant, std::unique_ptr<ExpectedGroup>, VariantLess> children;
    // Names of the alarms that end at this group. expectedText() fills it at the depth of the last
    // rule, so a group above that depth has children and an empty list.
    QStringList alarms;
    // Number of alarms at any depth below, raised once per alarm on the way down. The root's own
    // count stays 0, because expectedText() raises the count of the child it steps into and text()
    // does not print the root.
    int count = 0;

    // Writes the group in the form of canonicalText(): child groups first in value order, then
    // alarm names in alphabetical order. Alarms ac with priority 1 and bc with priority 2, both
    // with the text pump and grouped by Text and Priority, give "pump: 2{1: 1{ac} 2: 1{bc}}". A
    // change of the format here has to be made there too, or equal trees compare as different.
    QString text() const
    {
        QStringList parts;
        for (const auto& child : children) {
            parts << QStringLiteral("%1: %2{%3}")
                         .arg(child.first.toString())
                         .arg(child.second->count)
                         .arg(child.second->text());
        }
        // Sorted in a copy, since the method is const. The order of alarms in a leaf depends on
        // how they arrived and is not part of what this text compares.
        QStringList sorted = alarms;
        sorted.sort();
        return (parts + sorted).join(QLatin1Char(' '));
    }
};

// The parent's path of values ("/" for the root, "/pump/2") for the signal log.
QString valuePath(const QModelIndex& parent)
{
    // Climbs from the index to the root and puts each value in front, so the outermost group ends
    // up first. The edit role gives the bare value; the display text carries the count, as in
    // "pump: 2", and the path would change with the number of alarms. An invalid index skips the
    // loop and leaves the single slash.
    QStringList values;
    for (QModelIndex index = parent; index.isValid(); index = index.parent()) {
        values.prepend(index.data(Qt::EditRole).toString());
    }
    return QLatin1Char('/') + values.join(QLatin1Char('/'));
}

} // namespace

// Row insertions and removals of a tree with their parents, and repaints of alarm rows with their columns:
// "-/pump 0-2", "+/ 1-1", "~/pump 0 c0-5", "~/pump 1-3 c0-5"; group rows repainted for their counts are left out.
class TreeSignalLog : public QObject
{
public:
    // The connections have the log as their context object, so they end when the log is destroyed.
    // Entries are written while the signal is being handled, hence the paths and rows are those of
    // that moment. Create the log after the starting deliveries, otherwise their insertions are
    // part of what take() returns.
    TreeSignalLog(QAbstractItemModel* model, const AlarmAt& alarmAt)
    {
        connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent, int first, int last) {
            m_entries << QStringLiteral("+%1 %2-%3").arg(valuePath(parent)).arg(first).arg(last);
        });
        // Connected to the signal sent after the removal: the parent still exists and can be asked
        // for its path, while first and last are the rows as they were numbered before it.
        connect(model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex& parent, int first, int last) {
            m_entries << QStringLiteral("-%1 %2-%3").arg(valuePath(parent)).arg(first).arg(last);
        });
        connect(model, &QAbstractItemModel::dataChanged, this,
            [this, alarmAt](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                // A null alarm means a group row, whose repaint for a changed count is not logged.
                // Looking at the top left index is enough, because the range of a dataChanged
                // signal lies under one parent and the rows under a parent of these trees are
                // either groups or alarms.
                if (alarmAt(topLeft)) {
                    const QString rows = topLeft.row() == bottomRight.row()
                        ? QString::number(topLeft.row())
                        : QStringLiteral("%1-%2").arg(topLeft.row()).arg(bottomRight.row());
                    m_entries << QStringLiteral("~%1 %2 c%3-%4")
                                     .arg(valuePath(topLeft.parent()), rows)
                                     .arg(topLeft.column())
                                     .arg(bottomRight.column());
                }
            });
        // A reset tells nothing about rows, so it gets a word of its own. The tests of row by row
        // updates expect exact logs without it, which makes a rebuild in place of an update show
        // up as a failure.
        connect(model, &QAbstractItemModel::modelReset, this, [this] { m_entries << QStringLiteral("reset"); });
    }
    QString take()
    {
        // Empties the log along with reading it, so a second call returns just what was emitted
        // since the first.
        const QString text = m_entries.join(QStringLiteral("; "));
        m_entries.clear();
        return text;
    }

private:
    QStringList m_entries;
};

// Fixture for the chain of models. A test takes a lone tree from tree() or an outer proxy from
// proxy() and turns grouping on through applyUserSettings(), then feeds alarms with deliver() and
// compares texts of the resulting rows. The member lists share ownership of these models, so a
// test that wants to see one destroyed has to clear the list as well as its own pointer.
class tst_GroupingAlarmsProxyModel : public AlarmTokensTest
{
    Q_OBJECT

public:
    tst_GroupingAlarmsProxyModel()
        : AlarmTokensTest(MsgLoggerEnums::Info)
    {
    }

private slots:
    // Qt Test finds the tests through these slots and pairs a test with the slot of the same name
    // plus _data, which supplies its rows. Rename the two together: a test that uses QFETCH
    // without its data slot cannot fetch its values.
    void treeShape_data();
    void treeShape();
    void cellsAndHeaders();
    void compareGroupRows_data();
    void compareGroupRows();
    void updates_data();
    void updates();
    void replacedAlarmObjectStaysInPlace();
    void inPlaceChangesAreSortedTogether();
    void unannouncedRemovalRebuilds();
    void randomUpdatesMatchFreshTree();
    void timeSortFollowsTheTimeText_data();
    void timeSortFollowsTheTimeText();
    void wholeLeavesSortByTheirKeys_data();
    void wholeLeavesSortByTheirKeys();

    void groupingThroughUserSettings();
    void modifySortWithGroupColumn_data();
    void modifySortWithGroupColumn();
    void columnWidthAndVisibilityWithGroupColumn();
    void switchingGroupingOnAndOff();
    void rowsKeptThroughGrouping_data();
    void rowsKeptThroughGrouping();
    void operationsReachTheInnerProxy();
    void sourceModeSwitchKeepsGrouping();
    void destroyingTheOuterProxy();

private:
    // Gives up the fixture's references, so the models that nothing else holds are destroyed here,
    // trees before views.
    void releaseModels() override
    {
        m_trees.clear();
        m_views.clear();
    }
    ProxyModelConfiguration config();
    ProxyPtr proxy();
    // "Text Priority:display:desc": property id, then the role (display by default) and the direction (asc by default).
    GroupingConfiguration grouping(const QString& rules, const QString& header = QStringLiteral("Group"));
    UserSettings settings(const QString& columns, const QString& sort, const QString& rules);
    // A grouping model over a proxy of its own that wishes both systems, built with rebuildGroups.
    TreePtr tree(const QString& rules, AlarmsProxyModel** source = nullptr);
    // Each token to the system of its letter, in one batch per system; deliveries separated by "|".
    void deliver(const QString& tokens);
    // The grouping model below an outer proxy, or null for a flat view: its source is then the
    // shared alarms model and the cast fails. The pointer is not owning and holds as long as the
    // grouping is on; fetch it again after grouping was switched on or off.
    static GroupingAlarmsProxyModel* groupingOf(const AlarmsProxyModel& view)
    {
        return qobject_cast<GroupingAlarmsProxyModel*>(view.sourceModel());
    }
    // Depth first: a group as "<display text>{<rows>}", an alarm by its name.
    QString treeText(const QAbstractItemModel* model, const AlarmAt& alarmAt, const QModelIndex& parent = {}) const;
    // The same with the groups of each level in value order and the alarms of each leaf by name.
    QString canonicalText(
        const QAbstractItemModel* model, const AlarmAt& alarmAt, const QModelIndex& parent = {}) const;
    QString expectedText(const AlarmsProxyModel& flat, const GroupingConfiguration& config) const;
    // Where the outer proxy breaks its order (groups in their rule's direction, alarms by priority), or empty.
    QString orderProblem(const AlarmsProxyModel& view, const QList<bool>& ruleAscending, bool priorityAscending,
        const QModelIndex& parent = {}, int depth = 0) const;
    // treeText() and canonicalText() work on the general model interface, and these two overloads
    // supply what differs: how to get from an index to its alarm. The function keeps a bare
    // pointer to the model, so it must not outlive it.
    AlarmAt alarmsOf(const GroupingAlarmsProxyModel* model) const
    {
        return [model](const QModelIndex& index) { return model->getAlarmAtIndex(index); };
    }
    AlarmAt alarmsOf(const AlarmsProxyModel* view) const
    {
        return [view](const QModelIndex& index) { return view->getAlarmAtRow(index); };
    }
    // Looks for a part of the text in the joined log, which may hold messages of earlier steps.
    // Clear m_log right before the call under test, or an older line can satisfy the check.
    bool logged(const QString& text) const { return m_log.messages().join(QLatin1Char('\n')).contains(text); }

    // The outer proxies of the running test. Destruction needs this list cleared too, as
    // switchingGroupingOnAndOff() and destroyingTheOuterProxy() do before they reset their own
    // pointer.
    QList<ProxyPtr> m_views;
    // The lone trees made by tree(); their raw source pointers handed out to tests are meant for
    // use while the tree is held here.
    QList<TreePtr> m_trees;
};

ProxyModelConfiguration tst_GroupingAlarmsProxyModel::config()
{
    return configuration<ProxyModelConfiguration>(standardColumns);
}

// Makes a flat proxy with no systems connected. The testers go on at once, so they watch the
// connecting and the first deliveries as well. They cover this proxy; a grouping model comes into
// being later, and the tests attach testers to it themselves once settings have created it.
ProxyPtr tst_GroupingAlarmsProxyModel::proxy()
{
    const ProxyPtr made = std::make_shared<AlarmsProxyModel>(config(), nullptr);
    m_views << made;
    attachModelTesters(made.get());
    return made;
}

// Turns the short form into the JSON that the real parser reads. "Text Priority:display:desc"
// gives two rules: Text with role display ascending, and Priority with role display descending. A
// missing third part counts as ascending, as does any word other than desc. The width of 70 is the
// one that tests expect for the group column.
GroupingConfiguration tst_GroupingAlarmsProxyModel::grouping(const QString& rules, const QString& header)
{
    QJsonArray array;
    for (const QString& rule : rules.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = rule.split(QLatin1Char(':'));
        array.append(
            QJsonObject { { "alarmPropId", parts.at(0) }, { "groupingRole", parts.value(1, QStringLiteral("display")) },
                { "sortAscending", parts.value(2) != QLatin1String("desc") } });
    }
    const QJsonObject json { { "groupHeader", header }, { "columnWidth", 70 }, { "groupingRules", array } };
    GroupingConfiguration made(&m_log, QString());
    // A refusal is printed and the configuration returned as it is. QVERIFY is no choice here: on
    // failure it returns without a value, which a function with a result does not allow.
    if (!made.parse({ QStringLiteral("<root>") }, json)) {
        qWarning() << "grouping refused:" << made.getError();
    }
    return made;
}

// Builds user settings from column titles, sort keys and rules. Empty rules leave the grouping
// unset, which is how the tests ask for a flat view. Titles are split at blanks, so a title such
// as "Partner text" cannot be named through this helper.
UserSettings tst_GroupingAlarmsProxyModel::settings(const QString& columns, const QString& sort, const QString& rules)
{
    UserSettings made(&m_log);
    for (const QString& title : columns.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        made.addColumn(QSharedPointer<AlarmViewColumn>::create(&m_log, title, 60, Constants::VisibleAlways));
    }
    for (const QString& key : sort.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The last character of a key is its direction and the rest its title: "Prio+" sorts Prio
        // ascending, "Time-" sorts Time descending. Whatever is not a plus sign counts as
        // descending, so a key without a sign would lose the last letter of its title.
        made.addSort(QSharedPointer<SortingColumn>::create(&m_log, key.left(key.size() - 1), key.endsWith('+')));
    }
    if (!rules.isEmpty()) {
        made.setGroupingConfiguration(grouping(rules));
    }
    return made;
}

// Sets up a tree without an outer proxy. The flat proxy gets settings without grouping, both
// systems and its testers before the tree is put on top. After this first build the tree lives on
// the source's signals, so a test that delivers alarms without another rebuildGroups() checks the
// updates, and one that calls it again checks the full build.
TreePtr tst_GroupingAlarmsProxyModel::tree(const QString& rules, AlarmsProxyModel** source)
{
    // Created without a parent and handed to the grouping model below; this helper does not delete
    // it. The caller gets the bare pointer through source when it asks for it.
    AlarmsProxyModel* flat = new AlarmsProxyModel(config(), nullptr);
    QString error;
    if (!flat->applyUserSettings(settings(QStringLiteral("Message Prio System"), QString(), QString()), error)) {
        qWarning() << "settings refused:" << error;
    }
    flat->connectToSystem(QStringLiteral("Sys1"));
    flat->connectToSystem(QStringLiteral("Sys2"));
    attachModelTesters(flat);
    const TreePtr made = std::make_shared<GroupingAlarmsProxyModel>(grouping(rules), flat, nullptr);
    attachModelTesters(made.get());
    made->rebuildGroups();
    m_trees << made;
    if (source) {
        *source = flat;
    }
    return made;
}

// Each part between bars is a delivery of its own and the blanks inside a part keep its alarms
// together. The difference shows in the signals: "cc dc" arrives as one insertion of two rows,
// "cc|dc" as two insertions of one. An empty string has no parts and delivers nothing.
void tst_GroupingAlarmsProxyModel::deliver(const QString& deliveries)
{
    for (const QString& tokens : deliveries.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        deliverTokens(tokens);
    }
}

// Writes the rows in the order in which the model has them, so it checks positions as well as
// content. Column 0 is used throughout, because the children hang below that column. A group's
// display text brings its count along: a group pump with ac and cc reads "pump: 2{ac cc}", and a
// wrong count fails the comparison as surely as a wrong row.
QString tst_GroupingAlarmsProxyModel::treeText(
    const QAbstractItemModel* model, const AlarmAt& alarmAt, const QModelIndex& parent) const
{
    QStringList parts;
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        const QSharedPointer<AlarmInstance> alarm = alarmAt(index);
        parts << (alarm
                ? m_alarms->name(alarm)
                : index.data().toString() + QLatin1Char('{') + treeText(model, alarmAt, index) + QLatin1Char('}'));
    }
    return parts.join(QLatin1Char(' '));
}

// Writes the tree independently of row order. A tree kept up to date has its groups and alarms
// where the updates put them, a fresh one has them in source order and the outer proxy has them
// sorted; all three give the same text here when they hold the same alarms in the same groups with
// the same counts.
QString tst_GroupingAlarmsProxyModel::canonicalText(
    const QAbstractItemModel* model, const AlarmAt& alarmAt, const QModelIndex& parent) const
{
    QVector<QPair<QVariant, QString>> groups;
    QStringList alarms;
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        const QSharedPointer<AlarmInstance> alarm = alarmAt(index);
        if (alarm) {
            alarms << m_alarms->name(alarm);
        } else {
            groups << qMakePair(index.data(Qt::EditRole),
                index.data().toString() + QLatin1Char('{') + canonicalText(model, alarmAt, index) + QLatin1Char('}'));
        }
    }
    // Ordered by the value of the edit role and not by the text, in which 10 would come before 2.
    // It has to be the comparison of VariantLess, or the groups of expectedText() would stand in
    // another order.
    std::sort(groups.begin(), groups.end(), [](const QPair<QVariant, QString>& a, const QPair<QVariant, QString>& b) {
        return VariantCompare::lessThan(a.first, b.first);
    });
    alarms.sort();
    QStringList parts;
    for (const auto& group : qAsConst(groups)) {
        parts << group.second;
    }
    return (parts + alarms).join(QLatin1Char(' '));
}

// Computes the tree from the rows of a flat proxy and the rules alone, without asking the grouping
// model. Each alarm walks down from the root, one level per rule, and its name is stored where the
// walk ends. For the rules Text and Priority, ac with priority 1 and bc with priority 2 raise pump
// to 2 and its children 1 and 2 to one each.
QString tst_GroupingAlarmsProxyModel::expectedText(
    const AlarmsProxyModel& flat, const GroupingConfiguration& config) const
{
    ExpectedGroup root;
    for (int row = 0; row < flat.rowCount(); ++row) {
        const QSharedPointer<AlarmInstance> alarm = flat.getAlarmAtRow(flat.index(row, 0));
        ExpectedGroup* group = &root;
        for (const QSharedPointer<AlarmsGroupRule>& rule : config.getRules()) {
            const QVariant value = alarm->getProperty(rule->getAlarmPropId(), rule->getGroupingRole(), false);
            // A reference to the map's slot, since the access creates an empty pointer for a value
            // not seen before and the group made below has to land in the map itself. A missing
            // property gives an invalid value, which is a key like the others and gathers its
            // alarms in one group.
            std::unique_ptr<ExpectedGroup>& child = group->children[value];
            if (!child) {
                child.reset(new ExpectedGroup);
            }
            ++child->count;
            group = child.get();
        }
        group->alarms << m_alarms->name(alarm);
    }
    return root.text();
}

// Compares each row with the one before it, at every depth, and returns the first break it finds.
// Neighbours are enough, as the order carries over from pair to pair. The rows below a group are
// checked before the group itself, so a message may name a deeper level although the upper one is
// out of order too.
QString tst_GroupingAlarmsProxyModel::orderProblem(const AlarmsProxyModel& view, const QList<bool>& ruleAscending,
    bool priorityAscending, const QModelIndex& parent, int depth) const
{
    for (int row = 0; row < view.rowCount(parent); ++row) {
        const QModelIndex current = view.index(row, 0, parent);
        const QSharedPointer<AlarmInstance> alarm = view.getAlarmAtRow(current);
        if (!alarm) {
            // The depth selects the rule whose direction applies, so it grows by one with each
            // level. The list needs an entry for each level of groups: value() returns false
            // beyond its end, which would be read as descending.
            const QString below = orderProblem(view, ruleAscending, priorityAscending, current, depth + 1);
            if (!below.isEmpty()) {
                return below;
            }
        }
        // Skipped after the descent and not before it, so that the rows below the first group are
        // checked as well.
        if (row == 0) {
            continue;
        }
        const QModelIndex previous = view.index(row - 1, 0, parent);
        const QSharedPointer<AlarmInstance> previousAlarm = view.getAlarmAtRow(previous);
        int order = 0;
        bool inOrder = true;
        if (alarm && previousAlarm) {
            order = VariantCompare::compare(previousAlarm->getProperty(PropertyId::Priority, Qt::DisplayRole, false),
                alarm->getProperty(PropertyId::Priority, Qt::DisplayRole, false));
            // Equal priorities are in order either way: several alarms of a leaf may share one.
            inOrder = priorityAscending ? order <= 0 : order >= 0;
        } else if (!alarm && !previousAlarm) {
            order = VariantCompare::compare(previous.data(Qt::EditRole), current.data(Qt::EditRole));
            // Strict, unlike for alarms. Two groups of equal value under one parent should have
            // been one group, so an order of 0 counts as a problem in both directions.
            inOrder = ruleAscending.value(depth) ? order < 0 : order > 0;
        } else {
            // A group beside an alarm under one parent: the rules give all the alarms the same
            // depth, so the tree itself is wrong, whatever the sorting.
            inOrder = false;
        }
        if (!inOrder) {
            return QStringLiteral("rows %1 and %2 below %3").arg(row - 1).arg(row).arg(valuePath(parent));
        }
    }
    return QString();
}

// ---- the tree ----

void tst_GroupingAlarmsProxyModel::treeShape_data()
{
    QTest::addColumn<QString>("rules");
    QTest::addColumn<QString>("deliveries");
    QTest::addColumn<QString>("tree");

    QTest::newRow("no alarms: a root without rows") << "Text"
                                                    << ""
                                                    << "";
    // The valve group leads because bc/v is delivered first, although pump comes first by value.
    // The tree does not sort; that is left to the outer proxy.
    QTest::newRow("groups in the order of their first alarm, alarms in source order")
        << "Text"
        << "bc/v|ac|cc/v|dc"
        << "valve: 2{bc cc} pump: 2{ac dc}";
    // The number after the colon is the alarm's priority. Both alarms share the text pump, so
    // there is one outer group with a count of 2 and below it one leaf for each priority.
    QTest::newRow("two levels: one group A with children X and Y") << "Text Priority"
                                                                   << "ac:1|bc:2"
                                                                   << "pump: 2{1: 1{ac} 2: 1{bc}}";
    // The alarms hold no Panel property. Its invalid value turns into an empty text, so the
    // group's display text starts with the colon.
    QTest::newRow("missing property: one group of the invalid value") << "Panel"
                                                                      << "ac|bc/v"
                                                                      << ": 2{ac bc}";
    // The names with x and y belong to the second system, a and b to the first. bc comes after xc
    // but still joins the leaf of ac, because the path of values decides and not the neighbourhood
    // in the source.
    QTest::newRow("three levels") << "SystemName Text Priority"
                                  << "ac:1|xc/v:1|bc:1|yc/v:2"
                                  << "Sys1: 2{pump: 2{1: 2{ac bc}}} Sys2: 2{valve: 2{1: 1{xc} 2: 1{yc}}}";
    // Group 1 stands before group 0 for the same reason as above: ac with priority 1 was the first
    // to arrive.
    QTest::newRow("groups by a number") << "Priority"
                                        << "ac:1|bc:0|cc:1"
                                        << "1: 2{ac cc} 0: 1{bc}";
}

void tst_GroupingAlarmsProxyModel::treeShape()
{
    QFETCH(QString, rules);
    QFETCH(QString, deliveries);
    QFETCH(QString, tree);

    AlarmsProxyModel* source = nullptr;
    // The fetched column named tree hides the helper of that name, hence the explicit this.
    const TreePtr model = this->tree(rules, &source);
    deliver(deliveries);
    // The deliveries have already updated the tree row by row. Building it once more makes the
    // comparison below one of the full build; updates() covers the other way.
    model->rebuildGroups();
    QCOMPARE(treeText(model.get(), alarmsOf(model.get())), tree);
    if (tree.isEmpty()) {
        QCOMPARE(model->rowCount(), 0);
    }
    // Every alarm of the source sits in the tree once.
    QCOMPARE(
        canonicalText(model.get(), alarmsOf(model.get())), expectedText(*source, model->getGroupingConfiguration()));
}

void tst_GroupingAlarmsProxyModel::cellsAndHeaders()
{
    AlarmsProxyModel* source = nullptr;
    const TreePtr model = tree(QStringLiteral("Text"), &source);
    deliver(QStringLiteral("ac:2|bc/v|cc:1"));
    model->rebuildGroups();
    QCOMPARE(treeText(model.get(), alarmsOf(model.get())), QStringLiteral("pump: 2{ac cc} valve: 1{bc}"));

    // Headers: the group header, then the source's shifted by one; other roles and orientations as the base class.
    QCOMPARE(model->columnCount(), source->columnCount() + 1);
    // Section 3 of the tree is section 2 of the source, because the group column takes section 0
    // and moves the others up by one. The same shift holds for the cells of alarm rows.
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Group"));
    QCOMPARE(model->headerData(3, Qt::Horizontal), source->headerData(2, Qt::Horizontal));
    QCOMPARE(model->headerData(3, Qt::Horizontal).toString(), QStringLiteral("System"));
    QVERIFY(!model->headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());

    // A group row: "value: count" in column 0 for display, the value for edit, nothing in other columns.
    const QModelIndex pump = model->index(0, 0);
    QCOMPARE(pump.data().toString(), QStringLiteral("pump: 2"));
    QCOMPARE(pump.data(Qt::EditRole).toString(), QStringLiteral("pump"));
    QVERIFY(!pump.data(Qt::ToolTipRole).isValid());
    // The alarm lookup returns null for a group row. The helpers of this test rely on that to tell
    // groups from alarms.
    QVERIFY(!model->index(0, 1).data().isValid());
    QVERIFY(!model->getAlarmAtIndex(pump));
    QVERIFY(!model->parent(pump).isValid());

    // An alarm row: nothing in column 0, the source's cells of its alarm after it.
    const QModelIndex second = model->index(1, 0, pump);
    const QSharedPointer<AlarmInstance> alarm = model->getAlarmAtIndex(second);
    QCOMPARE(m_alarms->name(alarm), QStringLiteral("cc"));
    QVERIFY(!second.data().isValid());
    QCOMPARE(model->index(1, 1, pump).data().toString(), QStringLiteral("pump"));
    // Column 2 of the tree against column 1 of the source, asked for through the alarm and not
    // through a source index: the priority of cc, which is 1.
    QCOMPARE(model->index(1, 2, pump).data(), source->data(alarm, 1, Qt::DisplayRole));
    QCOMPARE(model->parent(second), pump);
    QCOMPARE(model->rowCount(second), 0);
    QCOMPARE(model->rowCount(model->index(0, 1)), 0); // only column 0 has children

    QCOMPARE(model->flags(second), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    QCOMPARE(model->flags(pump), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    QCOMPARE(model->flags(QModelIndex()), Qt::NoItemFlags);
    QVERIFY(!model->setData(second, QStringLiteral("x")));
    QVERIFY(model->match(second, Qt::DisplayRole, QStringLiteral("pump")).isEmpty());

    // A row equal to the group's row count is refused and logged.
    m_log.clear();
    // The root has two groups, rows 0 and 1, so 2 is the first row beyond the end. The root has
    // neither property nor value, which is why the expected message has gaps in both places.
    QVERIFY(!model->index(2, 0).isValid());
    QVERIFY(logged(QStringLiteral("GroupingAlarmsProxyModel::index(): invalid row 2 for group [property  value , 2 "
                                  "children of type group]")));
    // The column count is likewise the first column beyond the end.
    QVERIFY(!model->index(0, model->columnCount()).isValid());

    // The group column for the view: header, always visible, configured width.
    const QSharedPointer<AlarmsModelColumn> column = model->getGroupColumnDefinition();
    QCOMPARE(column->getTitle(), QStringLiteral("Group"));
    QCOMPARE(column->getVisibility(), Constants::VisibleAlways);
    QCOMPARE(column->getWidth(), 70);
    // The new width has to show in both places: in the column definition that a view reads and in
    // the configuration that is saved with the user settings.
    model->setGroupColumnWidth(90);
    QCOMPARE(model->getGroupColumnDefinition()->getWidth(), 90);
    QCOMPARE(model->getGroupingConfiguration().getColumnWidth(), 90);

    // An empty group header is still the header of section 0.
    model->setGroupingConfiguration(grouping(QStringLiteral("Text"), QString()));
    QCOMPARE(model->headerData(0, Qt::Horizontal), QVariant(QString()));
}

void tst_GroupingAlarmsProxyModel::compareGroupRows_data()
{
    QTest::addColumn<bool>("ruleAscending");
    QTest::addColumn<bool>("viewDescending");
    QTest::addColumn<int>("pumpBeforeValve"); // compareGroupRows(pump, valve)
    QTest::addColumn<QString>("view");

    // Alarms: ac priority 2, bc priority 1 (both pump), cc valve; the view sorts by priority.
    QTest::newRow("rule ascending, view ascending") << true << false << -1 << "pump: 2{bc ac} valve: 1{cc}";
    QTest::newRow("rule ascending, view descending") << true << true << 1 << "pump: 2{ac bc} valve: 1{cc}";
    QTest::newRow("rule descending, view ascending") << false << false << 1 << "valve: 1{cc} pump: 2{bc ac}";
    QTest::newRow("rule descending, view descending") << false << true << -1 << "valve: 1{cc} pump: 2{ac bc}";
}

void tst_GroupingAlarmsProxyModel::compareGroupRows()
{
    QFETCH(bool, ruleAscending);
    QFETCH(bool, viewDescending);
    QFETCH(int, pumpBeforeValve);
    QFETCH(QString, view);

    const ProxyPtr outer = proxy();
    outer->connectToSystem(QStringLiteral("Sys1"));
    // The valve alarm comes first on purpose of the check below: the tree then has valve in row 0,
    // so an ascending view that shows pump first must have got that order from compareGroupRows()
    // and not from the tree.
    deliver(QStringLiteral("cc/v:1|ac:2|bc:1"));
    QString error;
    QVERIFY2(outer->applyUserSettings(settings(QStringLiteral("Message Prio System"), QStringLiteral("Prio+"),
                                          ruleAscending ? QStringLiteral("Text") : QStringLiteral("Text:display:desc")),
                 error),
        qPrintable(error));
    GroupingAlarmsProxyModel* model = groupingOf(*outer);
    QVERIFY(model);
    attachModelTesters(model);
    // The tree itself keeps the order of arrival.
    QCOMPARE(treeText(model, alarmsOf(model)), QStringLiteral("valve: 1{cc} pump: 2{ac bc}"));
    const QModelIndex valve = model->index(0, 0);
    const QModelIndex pump = model->index(1, 0);
    QCOMPARE(model->compareGroupRows(pump, valve, viewDescending), pumpBeforeValve);
    // Swapping the arguments has to negate the result and equal arguments have to give 0. A
    // comparison without these properties gives a sort no usable order.
    QCOMPARE(model->compareGroupRows(valve, pump, viewDescending), -pumpBeforeValve);
    QCOMPARE(model->compareGroupRows(pump, pump, viewDescending), 0);
    // Alarm rows, rows of different groups and invalid indexes are no group rows to compare.
    QCOMPARE(model->compareGroupRows(model->index(0, 0, pump), model->index(1, 0, pump), viewDescending), 0);
    QCOMPARE(model->compareGroupRows(pump, model->index(0, 0, pump), viewDescending), 0);
    QCOMPARE(model->compareGroupRows(QModelIndex(), pump, viewDescending), 0);

    // Sorts the column already in use again, in the direction of this data row, so the order shown
    // rests on the same flag as the comparisons above.
    outer->sort(outer->sortColumn(), viewDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
    QCOMPARE(treeText(outer.get(), alarmsOf(outer.get())), view);
}

// ---- updates ----

void tst_GroupingAlarmsProxyModel::updates_data()
{
    QTest::addColumn<QString>("rules");
    QTest::addColumn<QString>("before"); // deliveries; "quick:<text>" sets the inner proxy's quick filter
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("emitted");
    QTest::addColumn<QString>("tree");

    const QString two = QStringLiteral("Text Priority");
    // The flag o takes an alarm out. The leaf for priority 1 loses its last alarm, so the leaf's
    // own row goes from below pump, and no removal of the alarm inside the leaf is announced
    // before it. pump stays with bc.
    QTest::newRow("only alarm of a leaf whose parent has other children: the leaf's row goes") << two << "ac:1|bc:2"
                                                                                               << "ac/o:1"
                                                                                               << "-/pump 0-0"
                                                                                               << "pump: 1{2: 1{bc}}";
    // Both alarms of pump's single leaf go in one batch. The removal is announced once, at the
    // highest group that becomes empty: row 0 of the root. Removals of the alarms or of the leaf
    // before it would make the log longer and fail the row.
    QTest::newRow("every alarm of a leaf whose ancestors have one child: the topmost goes, once")
        << two << "ac:1|bc:1|cc/v:1"
        << "ac/o:1 bc/o:1"
        << "-/ 0-0"
        << "valve: 1{1: 1{cc}}";
    // The source has bc cc dc in rows 0 to 2 and ec fc gc hc in rows 3 to 6. Source rows 3 to 5
    // are rows 0 to 2 of the pump leaf; being neighbours there too, they go in one signal. hc
    // moves up to row 0 and the valve leaf is not touched.
    QTest::newRow("source rows 3 to 5 in rows 0 to 2 of a leaf of four: one removal")
        << "Text"
        << "bc/v cc/v dc/v|ec fc gc hc"
        << "ec/o fc/o gc/o"
        << "-/pump 0-2"
        << "valve: 3{bc cc dc} pump: 1{hc}";
    // The quick filter hides priority 1 first; shown later, those rows come in between in the source.
    QTest::newRow("rows 1 and 3 of a leaf in one source range: two removals, row 3 first")
        << "Text"
        << "quick:0|ac:0|cc:1|bc:0|dc:1|quick:"
        << "bc/o cc/o:1"
        << "-/pump 3-3; -/pump 1-1"
        << "pump: 2{ac dc}";
    // bc and dc have priority 2, cc has 1. The new groups of a batch are collected and put in
    // value order before the insertion, so 1 takes row 1 and 2 takes row 2 behind the existing
    // child 3, with one signal for both. dc joins the new group of bc before it is announced.
    QTest::newRow("values B, A, B under a group with child C: one insertion of two rows, A then B")
        << two << "ac:3"
        << "bc:2 cc:1 dc:2"
        << "+/pump 1-2"
        << "pump: 4{3: 1{ac} 1: 1{cc} 2: 2{bc dc}}";
    // The valve group lies between the old and new pump alarms in the source but not in the leaf,
    // where cc and dc follow ac as rows 1 and 2.
    QTest::newRow("new alarms of an existing leaf are appended in one insertion") << "Text"
                                                                                  << "ac|bc/v"
                                                                                  << "cc dc"
                                                                                  << "+/pump 1-2"
                                                                                  << "pump: 3{ac cc dc} valve: 1{bc}";
    // Columns 0 to 5 are the group column and the five of standardColumns. The value that decides
    // the group is unchanged, so the alarm keeps its row and nothing is removed or inserted.
    QTest::newRow("a change within the group repaints the whole row") << "Text"
                                                                      << "ac|bc"
                                                                      << "ac/m"
                                                                      << "~/pump 0 c0-5"
                                                                      << "pump: 2{ac bc}";
    // Two neighbouring rows of a leaf are joined into one repaint.
    // inPlaceChangesAreSortedTogether() shows what depends on that.
    QTest::newRow("changed rows of one leaf in one repaint") << "Text"
                                                             << "ac bc cc dc"
                                                             << "bc/m cc/m"
                                                             << "~/pump 1-2 c0-5"
                                                             << "pump: 4{ac bc cc dc}";
    // ac changes from priority 1 to 2. Its old leaf becomes empty and goes as row 0 below pump;
    // bc's leaf then has ac appended as row 1. The repaint follows last, with the path and row
    // that the alarm has after the move.
    QTest::newRow("a change that empties its group: removed, appended to the new group, repainted")
        << two << "ac:1|bc:2"
        << "ac:2"
        << "-/pump 0-0; +/pump/2 1-1; ~/pump/2 1 c0-5"
        << "pump: 2{2: 2{bc ac}}";
    // The text of ac changes to valve. Its old leaf keeps bc, so one alarm row goes and not the
    // group. The new branch arrives as one row of the root, already filled down to the alarm, and
    // the repaint names the row inside it.
    QTest::newRow("a change into a new group") << two << "ac:1|bc:1"
                                               << "ac/v:1"
                                               << "-/pump/1 0-0; +/ 1-1; ~/valve/1 0 c0-5"
                                               << "pump: 1{1: 1{bc}} valve: 1{1: 1{ac}}";
    // The pump leaf is ac cc ec gc hc in rows 0 to 4. gc and hc are neighbours in the source and
    // leave as rows 3 to 4, then ec as row 2, then cc as row 1. Working from the highest range
    // down keeps the lower row numbers valid for the removals still to come. The new a1c takes row
    // 1 behind ac, and dc, the second of the valve leaf, is repainted.
    QTest::newRow("ranges of one batch from the highest down, then an insertion and a repaint in the same batch")
        << "Text"
        << "ac|bc/v|cc|dc/v|ec|fc/v|gc|hc"
        << "cc/o ec/o gc/o hc/o a1c dc/vm"
        << "-/pump 3-4; -/pump 2-2; -/pump 1-1; +/pump 1-1; ~/valve 1 c0-5"
        << "pump: 2{ac a1c} valve: 3{bc dc fc}";
    // An emptied group does not stay behind with a count of 0: its row goes and the tree ends
    // without rows.
    QTest::newRow("the last alarm goes: an empty root") << "Text"
                                                        << "ac"
                                                        << "ac/o"
                                                        << "-/ 0-0"
                                                        << "";
}

void tst_GroupingAlarmsProxyModel::updates()
{
    QFETCH(QString, rules);
    QFETCH(QString, before);
    QFETCH(QString, change);
    QFETCH(QString, emitted);
    QFETCH(QString, tree);

    AlarmsProxyModel* source = nullptr;
    const TreePtr model = this->tree(rules, &source);
    for (const QString& step : before.split(QLatin1Char('|'))) {
        if (step.startsWith(QLatin1String("quick:"))) {
            // The filter is set on the source below the tree, so rows leave and enter the tree by
            // the same signals as with alarms. The text starts after the six characters of
            // "quick:"; nothing after them is an empty text, which shows the hidden rows again.
            QuickCellFilter quick(&m_log);
            quick.setString(step.mid(6));
            source->setQuickFilter(quick);
        } else {
            deliver(step);
        }
    }
    // Made after the preparing steps, so the log holds the signals of the one change. The message
    // log is emptied for the same reason.
    TreeSignalLog log(model.get(), alarmsOf(model.get()));
    m_log.clear();
    deliver(change);
    QCOMPARE(log.take(), emitted);
    QCOMPARE(treeText(model.get(), alarmsOf(model.get())), tree);
    // The text before checks the positions after this update, this one the membership and the
    // counts against the source's present rows. Together they catch an update that announces the
    // right signals but leaves other bookkeeping behind.
    QCOMPARE(
        canonicalText(model.get(), alarmsOf(model.get())), expectedText(*source, model->getGroupingConfiguration()));
    QCOMPARE(m_log.texts(MsgLoggerEnums::Critical), QStringList());
}

// The shared model delivers a new object for the same alarm: the tree shows the new one in the same row.
void tst_GroupingAlarmsProxyModel::replacedAlarmObjectStaysInPlace()
{
    const TreePtr model = tree(QStringLiteral("Text"));
    deliver(QStringLiteral("ac|bc"));
    const QModelIndex first = model->index(0, 0, model->index(0, 0));
    // Held to the end of the test, which keeps the old object in memory. A new object therefore
    // cannot get the same address, and comparing the pointers below is a reliable test of
    // replacement.
    const QSharedPointer<AlarmInstance> before = model->getAlarmAtIndex(first);
    deliver(QStringLiteral("ac/m"));
    // Looked up anew by row instead of reusing the earlier index: a plain model index is not meant
    // to be kept across changes of the model.
    const QSharedPointer<AlarmInstance> after = model->getAlarmAtIndex(model->index(0, 0, model->index(0, 0)));
    QCOMPARE(m_alarms->name(after), QStringLiteral("ac"));
    // A different object that is still named ac and has the one comment which the flag m added:
    // the row shows the delivered alarm and not the old one altered.
    QVERIFY(after != before);
    QCOMPARE(after->getProperty(PropertyId::CommentsCount, Qt::DisplayRole, false).toInt(), 1);
}

// Values that change in place (live values, late properties) have all changed before the source announces the
// rows: the tree announces a leaf's rows together, so that the outer proxy sorts them against each other and not
// one by one against neighbours whose own change is still to come.
void tst_GroupingAlarmsProxyModel::inPlaceChangesAreSortedTogether()
{
    const ProxyPtr view = proxy();
    view->connectToSystem(QStringLiteral("Sys1"));
    deliver(QStringLiteral("ac:1 bc:2 cc:3 dc:4 ec:5"));
    QString error;
    QVERIFY(view->applyUserSettings(
        settings(QStringLiteral("Message Prio System"), QStringLiteral("Prio+"), QStringLiteral("Text")), error));
    GroupingAlarmsProxyModel* model = groupingOf(*view);
    attachModelTesters(model);
    QCOMPARE(treeText(view.get(), alarmsOf(view.get())), QStringLiteral("pump: 5{ac bc cc dc ec}"));

    // Nearly a full reversal of the order shown so far. Sorted by these numbers the alarms read ec
    // 1, dc 2, ac 3, cc 4, bc 5, the text expected at the end.
    const QMap<QString, int> priorities { { "ac", 3 }, { "bc", 5 }, { "cc", 4 }, { "dc", 2 }, { "ec", 1 } };
    for (const QSharedPointer<AlarmInstance>& alarm : view->getAlarmMap()) {
        alarm->setProperty(PropertyId::Priority, priorities.value(m_alarms->name(alarm)), Qt::DisplayRole, false);
    }
    // The announcement is made by calling the tree's slot directly, for rows 0 to 4 and the whole
    // width. An empty list of roles means that any role may have changed. Calling it by name
    // returns false when no slot fits the argument types, which the check around it reports.
    AlarmsProxyModel* inner = model->getSourceProxy();
    QVERIFY(QMetaObject::invokeMethod(model, "srcDataChanged", Q_ARG(QModelIndex, inner->index(0, 0)),
        Q_ARG(QModelIndex, inner->index(4, inner->columnCount() - 1)), Q_ARG(QVector<int>, QVector<int>())));
    QCOMPARE(treeText(view.get(), alarmsOf(view.get())), QStringLiteral("pump: 5{ec dc ac cc bc}"));
}

// A removal the source did not announce with the same range would leave the tree's rows off by some: the tree is
// built afresh instead, after the Critical line.
void tst_GroupingAlarmsProxyModel::unannouncedRemovalRebuilds()
{
    AlarmsProxyModel* source = nullptr;
    const TreePtr model = tree(QStringLiteral("Text"), &source);
    // Source rows: ac 0, bc 1, cc 2. The two calls below announce the removal of row 0 and then
    // report row 1 as removed, while the source keeps its three rows throughout. A tree that acted
    // on either call would lose an alarm that still exists.
    deliver(QStringLiteral("ac|bc/v|cc"));
    TreeSignalLog log(model.get(), alarmsOf(model.get()));
    m_log.clear();
    QVERIFY(QMetaObject::invokeMethod(
        model.get(), "srcRowsAboutToBeRemoved", Q_ARG(QModelIndex, QModelIndex()), Q_ARG(int, 0), Q_ARG(int, 0)));
    QVERIFY(QMetaObject::invokeMethod(
        model.get(), "srcRowsRemoved", Q_ARG(QModelIndex, QModelIndex()), Q_ARG(int, 1), Q_ARG(int, 1)));
    QCOMPARE(m_log.texts(MsgLoggerEnums::Critical),
        QStringList { "GroupingAlarmsProxyModel::srcRowsRemoved(): rows range removed 1...1 while we are prepared for "
                      "removing the range 0...0" });
    // One reset and no row signals: the tree did not try to apply part of the removal before it
    // was rebuilt.
    QCOMPARE(log.take(), QStringLiteral("reset"));
    QCOMPARE(treeText(model.get(), alarmsOf(model.get())), QStringLiteral("pump: 2{ac cc} valve: 1{bc}"));

    // The failed pair has used up its announcement, so a further report of removed rows, even of
    // the range announced before, finds the tree unprepared and gets the other message.
    m_log.clear();
    QVERIFY(QMetaObject::invokeMethod(
        model.get(), "srcRowsRemoved", Q_ARG(QModelIndex, QModelIndex()), Q_ARG(int, 0), Q_ARG(int, 0)));
    QCOMPARE(m_log.texts(MsgLoggerEnums::Critical),
        QStringList { "GroupingAlarmsProxyModel::srcRowsRemoved(): rows range removed 0...0 while we are not prepared "
                      "for removing" });
    // The source still has the rows: so has the tree, and later updates find them.
    deliver(QStringLiteral("ac/o"));
    QCOMPARE(treeText(model.get(), alarmsOf(model.get())), QStringLiteral("pump: 1{cc} valve: 1{bc}"));
    QCOMPARE(
        canonicalText(model.get(), alarmsOf(model.get())), expectedText(*source, model->getGroupingConfiguration()));
}

// Random batches of new, changed and removed alarms and changes of the inner proxy's filters, through the outer
// proxy of a grouping chain: after every step the tree holds what a tree computed from the inner proxy's rows holds,
// and what a fresh tree over an equal proxy holds; the outer proxy shows it sorted; the model testers on every model
// of the chain check each signal.
void tst_GroupingAlarmsProxyModel::randomUpdatesMatchFreshTree()
{
    m_log.setLogUserLogThreshold(MsgLoggerEnums::Warning); // thousands of changes: keep the debug lines out
    // The outer rule ascending, the inner one descending and the alarms by Prio ascending.
    // orderProblem() below gets the same directions, so a change here needs a change there.
    const QString rules = QStringLiteral("Text Priority:display:desc");
    const ProxyPtr view = proxy();
    view->connectToSystem(QStringLiteral("Sys1"));
    view->connectToSystem(QStringLiteral("Sys2"));
    QString error;
    const UserSettings chosen = settings(QStringLiteral("Message Prio System"), QStringLiteral("Prio+"), rules);
    QVERIFY2(view->applyUserSettings(chosen, error), qPrintable(error));
    GroupingAlarmsProxyModel* model = groupingOf(*view);
    QVERIFY(model);
    attachModelTesters(model);
    attachModelTesters(model->getSourceProxy());
    AlarmsProxyModel* inner = model->getSourceProxy();
    // The same columns and sort without grouping, for the comparison proxy of each step: with the
    // rules left in, applying the settings would build a grouping chain inside that proxy.
    UserSettings flatSettings = chosen;
    flatSettings.setGroupingConfiguration(GroupingConfiguration(&m_log, QString()));

    // A fixed seed makes each run take the same steps. The step number and action in a failure
    // message therefore lead back to the same state in the next run.
    QRandomGenerator random(20240611);
    const QString letters = QStringLiteral("abcxy");
    bool quickOn = false;
    bool structuredOn = false;
    for (int step = 0; step < 400; ++step) {
        QString action;
        // Of a hundred throws 80 deliver alarms, 6 switch the quick filter, 5 the single row per
        // pair, 4 the structured filter and 5 the second system. The changes of filters and
        // systems are rarer but move many rows at once.
        const int dice = random.bounded(100);
        if (dice < 80) {
            QStringList tokens;
            // One to six tokens in a batch, as the upper bound is exclusive. Several alarms in one
            // batch are what makes removals, insertions and repaints meet in a single update.
            for (int i = random.bounded(1, 7); i > 0; --i) {
                QString flags = QStringLiteral("p");
                for (const char flag : { 'n', 'k', 'v', '+', 'o' }) {
                    // One chance in six for o and one in three for the other flags. With o as
                    // frequent as the rest, more alarms would be taken out and the trees would
                    // stay smaller.
                    if (random.bounded(flag == 'o' ? 6 : 3) == 0) {
                        flags += QLatin1Char(flag);
                    }
                }
                // Builds tokens such as "b3c/pv:1": five letters, five digits and two endings
                // allow 50 different names. So few names over 400 steps mean that a token often
                // meets an alarm already there and becomes a change or a removal. Three priorities
                // keep the groups crowded for the same reason.
                tokens << QStringLiteral("%1%2%3/%4:%5")
                              .arg(letters.at(random.bounded(letters.size())))
                              .arg(random.bounded(5))
                              .arg(random.bounded(4) == 0 ? 'w' : 'c')
                              .arg(flags)
                              .arg(random.bounded(3));
            }
            action = tokens.join(QLatin1Char(' '));
            deliver(action);
        } else if (dice < 86) {
            quickOn = !quickOn;
            QuickCellFilter quick(&m_log);
            // The text v2 is part of texts such as "pump v2", so the filter cuts through the
            // groups by their text; the empty text lifts it.
            quick.setString(quickOn ? QStringLiteral("v2") : QString());
            view->setQuickFilter(quick);
            action = QStringLiteral("quick filter ") + (quickOn ? "on" : "off");
        } else if (dice < 91) {
            view->setSingleRowPerPair(!view->isSingleRowPerPair());
            action = QStringLiteral("single row per pair ") + (view->isSingleRowPerPair() ? "on" : "off");
        } else if (dice < 95) {
            structuredOn = !structuredOn;
            if (structuredOn) {
                view->applyFilters(filter(pumpFilter), true);
            } else {
                view->clearFilters();
            }
            action = QStringLiteral("structured filter ") + (structuredOn ? "on" : "off");
        } else {
            // Both conditions are needed to say that this view wants the system: the list of
            // connected systems may also name one that another view of the shared model connected,
            // as rowsKeptThroughGrouping() shows. The inner proxy holds the wish itself while the
            // view is grouped.
            const bool wished = view->getConnectedSystems().contains(QStringLiteral("Sys2"))
                && inner->getAutoConnection(QStringLiteral("Sys2")) == SystemConnectionsControl::Connect;
            if (wished) {
                view->disconnectFromSystem(QStringLiteral("Sys2"));
            } else {
                view->connectToSystem(QStringLiteral("Sys2"));
            }
            action = QStringLiteral("Sys2 ") + (wished ? "disconnected" : "connected");
        }
        const QString context = QStringLiteral("step %1: %2").arg(step).arg(action);

        // Taken from the rows that the inner proxy has after its filters, so the expected tree
        // follows the filters without knowing them.
        const QString expected = expectedText(*inner, model->getGroupingConfiguration());
        const QString shown = canonicalText(model, alarmsOf(model));
        QVERIFY2(shown == expected, qPrintable(context + "\n  tree:     " + shown + "\n  expected: " + expected));
        // The outer proxy may change the order but neither the groups nor their alarms or counts,
        // and the canonical text leaves the order out.
        QVERIFY2(canonicalText(view.get(), alarmsOf(view.get())) == shown, qPrintable(context));
        const QString problem = orderProblem(*view, { true, false }, true);
        QVERIFY2(problem.isEmpty(), qPrintable(context + ": out of order at " + problem));
        QVERIFY2(view->getAlarmsCount() == inner->rowCount(), qPrintable(context));

        // A fresh tree over a proxy equal to the inner one.
        AlarmsProxyModel* equal = new AlarmsProxyModel(*inner);
        // The comparison proxy has to show the same rows as the inner one: the settings bring the
        // columns and sorting, and the single row per pair is set from the inner proxy's present
        // state in the next line. A difference in either would show up as a difference between the
        // trees.
        QVERIFY(equal->applyUserSettings(flatSettings, error));
        equal->setSingleRowPerPair(inner->isSingleRowPerPair());
        // A local object, gone at the end of the step, so comparison trees do not pile up over the
        // run. It compares by canonical text, because groups of a fresh tree stand in the source's
        // order and those of the updated one where the updates left them.
        GroupingAlarmsProxyModel fresh(model->getGroupingConfiguration(), equal, nullptr);
        fresh.rebuildGroups();
        QVERIFY2(canonicalText(&fresh, alarmsOf(&fresh)) == shown,
            qPrintable(context + "\n  fresh: " + canonicalText(&fresh, alarmsOf(&fresh)) + "\n  tree:  " + shown));
        // The message log is not cleared between the steps, so one critical line anywhere in the
        // run fails at the step that caused it.
        QVERIFY2(m_log.texts(MsgLoggerEnums::Critical).isEmpty(),
            qPrintable(context + ": " + m_log.texts(MsgLoggerEnums::Critical).join('\n')));
    }
}

// The outer proxy sorts alarm rows by the time's display text, ties by their row in the leaf, whatever the
// direction: times of one millisecond, no time (the empty text) and years whose text is not in the order of time.
void tst_GroupingAlarmsProxyModel::timeSortFollowsTheTimeText_data()
{
    QTest::addColumn<bool>("ascending");

    QTest::newRow("ascending") << true;
    QTest::newRow("descending") << false;
}

void tst_GroupingAlarmsProxyModel::timeSortFollowsTheTimeText()
{
    QFETCH(bool, ascending);

    // A configuration of its own, since standardColumns has no time column. What proxy() does
    // otherwise, holding the view in the list and attaching testers, is repeated by hand below.
    const ProxyPtr view = std::make_shared<AlarmsProxyModel>(
        configuration<ProxyModelConfiguration>(QStringLiteral(
            R"({"columns": [{"id": "Text", "title": "Message"}, {"id": "AlarmTime", "title": "Time"}]})")),
        nullptr);
    m_views << view;
    attachModelTesters(view.get());
    view->connectToSystem(QStringLiteral("Sys1"));
    QString error;
    QVERIFY2(view->applyUserSettings(
                 settings(QStringLiteral("Message Time"), ascending ? QStringLiteral("Time+") : QStringLiteral("Time-"),
                     QStringLiteral("Text")),
                 error),
        qPrintable(error));
    GroupingAlarmsProxyModel* model = groupingOf(*view);
    QVERIFY(model);
    attachModelTesters(model);

    // Alarms of element a at a given time: the alert count tells those of one time apart.
    const DpIdentifier element = m_alarms->alarm(QStringLiteral("ac"))->getIdent().getDpIdentifier();
    const auto at = [this, &element](const QDateTime& time, int count) {
        // The time and the count go into the identifier, which is the key of the alarm map. Alarms
        // with the same element and time need different counts, or one would replace the other on
        // insertion.
        QSharedPointer<AlarmInstance> made(
            new AlarmInstance(&m_log, AlarmIdent(element, time, count), Constants::Online));
        // What a token's alarm holds.
        const QList<std::pair<QString, QVariant>> shown { { PropertyId::Ackable, false }, { PropertyId::AckType, 1 },
            { PropertyId::Obsolete, false }, { PropertyId::Sum, false }, { PropertyId::Destination, 0 },
            { PropertyId::Text, QStringLiteral("pump") }, { PropertyId::CommentsCount, 0 },
            { PropertyId::AlertColor, QStringLiteral("red") }, { PropertyId::AlertForeColor, QStringLiteral("black") },
            { PropertyId::Priority, 0 } };
        for (const auto& property : shown) {
            made->setProperty(property.first, property.second, Qt::DisplayRole, false);
        }
        made->setProperty(PropertyId::Direction, true, Qt::EditRole, false);
        made->setProperty(PropertyId::AckState, 0, Qt::EditRole, false);
        return made;
    };
    // Three alarms share this time and two have none, which gives the ties. Two more lie one
    // millisecond to either side. The years 999, 1000, 9999 and 10000 sit where the number of
    // digits changes. They are listed out of order, so that rows already sorted by accident cannot
    // make the test pass.
    const QDateTime shared(QDate(2023, 11, 14), QTime(22, 13, 20, 5));
    const QList<QSharedPointer<AlarmInstance>> made { at(shared, 2), at(QDateTime(QDate(10000, 1, 1), QTime(0, 0)), 1),
        at(QDateTime(), 1), at(shared.addMSecs(1), 1), at(shared, 1),
        at(QDateTime(QDate(999, 12, 31), QTime(23, 59, 59, 999)), 1),
        at(QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999)), 1), at(QDateTime(), 2), at(shared, 3),
        at(shared.addMSecs(-1), 1), at(QDateTime(QDate(1000, 1, 1), QTime(0, 0)), 1) };
    AlarmMap alarms;
    for (const QSharedPointer<AlarmInstance>& alarm : made) {
        alarms.insert(alarm->getIdent(), alarm);
    }
    // One batch: the group comes with all its rows, which are sorted together.
    FakeAlarmSource::last()->updateAlarms(QStringLiteral("Sys1"), alarms);

    // The leaf's rows by their time's text in the key's direction, ties by row.
    const QModelIndex leaf = model->index(0, 0);
    // Eleven rows for eleven alarms: had two identifiers been equal, the map would have dropped
    // one and this would fail before the order is looked at.
    QCOMPARE(model->rowCount(leaf), 11);
    QVector<int> rows;
    for (int row = 0; row < model->rowCount(leaf); ++row) {
        rows << row;
    }
    const auto textAt = [model, &leaf](int row) {
        return model->getAlarmAtIndex(model->index(row, 0, leaf))
            ->getProperty(PropertyId::AlarmTime, Qt::DisplayRole, false)
            .toString();
    };
    std::sort(rows.begin(), rows.end(), [&textAt, ascending](int left, int right) {
        // Compares the display texts as plain strings; the times themselves play no part. Equal
        // texts fall back to the row in both directions, so a descending sort is not the ascending
        // one read backwards: three alarms of one time in rows 0, 4 and 8 would keep that order
        // either way. It also makes the order complete, which lets an unstable sort serve.
        const int order = textAt(left).compare(textAt(right));
        return order != 0 ? (ascending ? order < 0 : order > 0) : left < right;
    });
    QStringList expected;
    for (const int row : qAsConst(rows)) {
        // The identifiers tell the rows apart, as the alarms share one text and many also share a
        // time text.
        expected << model->getAlarmAtIndex(model->index(row, 0, leaf))->getIdent().toString();
    }
    QStringList shown;
    const QModelIndex group = view->index(0, 0);
    for (int row = 0; row < view->rowCount(group); ++row) {
        shown << view->getAlarmAtRow(view->index(row, 0, group))->getIdent().toString();
    }
    QCOMPARE(shown, expected);
}

void tst_GroupingAlarmsProxyModel::wholeLeavesSortByTheirKeys_data()
{
    QTest::addColumn<QString>("sort");
    QTest::addColumn<int>("flipped"); // the column whose key modifySort flips or adds

    // View columns are 0 for the group, 1 Message, 2 Prio and 3 Time. Flipping 1 here adds Message
    // behind Time, the second row turns its existing Prio key round, and the third adds Time
    // behind its two keys.
    QTest::newRow("time") << QStringLiteral("Time-") << 1;
    QTest::newRow("priority, time") << QStringLiteral("Prio+ Time+") << 2;
    QTest::newRow("priority, message") << QStringLiteral("Prio- Message+") << 3;
}

// Leaves of a hundred rows and more, sorted whole by the outer proxy when it maps them, when a key flips or is added
// and after every row changed in place: the rows of each leaf in the order of their values, ties by the tree's row.
void tst_GroupingAlarmsProxyModel::wholeLeavesSortByTheirKeys()
{
    QFETCH(QString, sort);
    QFETCH(int, flipped);

    const ProxyPtr view = std::make_shared<AlarmsProxyModel>(
        configuration<ProxyModelConfiguration>(QStringLiteral(R"({"columns": [{"id": "Text", "title": "Message"},
            {"id": "Priority", "title": "Prio"}, {"id": "AlarmTime", "title": "Time"}]})")),
        nullptr);
    m_views << view;
    attachModelTesters(view.get());
    view->connectToSystem(QStringLiteral("Sys1"));
    QString error;
    QVERIFY2(
        view->applyUserSettings(settings(QStringLiteral("Message Prio Time"), sort, QStringLiteral("Text")), error),
        qPrintable(error));
    GroupingAlarmsProxyModel* model = groupingOf(*view);
    QVERIFY(model);
    attachModelTesters(model);

    // Few times and priorities: many ties.
    QRandomGenerator random(11);
    const DpIdentifier element = m_alarms->alarm(QStringLiteral("ac"))->getIdent().getDpIdentifier();
    const QDateTime start(QDate(2023, 11, 14), QTime(22, 13, 20));
    AlarmMap alarms;
    // Every third alarm gets the text valve, so the leaves have 100 and 200 rows. The times fall
    // into 40 milliseconds and the priorities into four values, which leaves many rows equal in
    // one key or in several. The count i + 1 keeps the identifiers different all the same.
    for (int i = 0; i < 300; ++i) {
        QSharedPointer<AlarmInstance> made(new AlarmInstance(
            &m_log, AlarmIdent(element, start.addMSecs(random.bounded(40)), i + 1), Constants::Online));
        const QList<std::pair<QString, QVariant>> shown { { PropertyId::Ackable, false }, { PropertyId::AckType, 1 },
            { PropertyId::Obsolete, false }, { PropertyId::Sum, false }, { PropertyId::Destination, 0 },
            { PropertyId::Text, i % 3 == 0 ? QStringLiteral("valve") : QStringLiteral("pump") },
            { PropertyId::CommentsCount, 0 }, { PropertyId::AlertColor, QStringLiteral("red") },
            { PropertyId::AlertForeColor, QStringLiteral("black") }, { PropertyId::Priority, random.bounded(4) } };
        for (const auto& property : shown) {
            made->setProperty(property.first, property.second, Qt::DisplayRole, false);
        }
        made->setProperty(PropertyId::Direction, true, Qt::EditRole, false);
        made->setProperty(PropertyId::AckState, 0, Qt::EditRole, false);
        alarms.insert(made->getIdent(), made);
    }
    FakeAlarmSource::last()->updateAlarms(QStringLiteral("Sys1"), alarms);
    QCOMPARE(model->rowCount(), 2);

    const QMap<QString, QString> properties { { "Message", PropertyId::Text }, { "Prio", PropertyId::Priority },
        { "Time", PropertyId::AlarmTime } };
    // keys: title and direction.
    const auto orderProblem = [&](const QList<std::pair<QString, bool>>& keys) -> QString {
        for (int group = 0; group < view->rowCount(); ++group) {
            // The view may show the groups in another order than the tree, so the leaf is found by
            // mapping the view's group row back and not by using the same number.
            const QModelIndex leaf = model->index(view->mapToSource(view->index(group, 0)).row(), 0);
            QVector<int> rows;
            for (int row = 0; row < model->rowCount(leaf); ++row) {
                rows << row;
            }
            const auto valueAt = [&](int row, const QString& title) {
                return model->getAlarmAtIndex(model->index(row, 0, leaf))
                    ->getProperty(properties.value(title), Qt::DisplayRole, false);
            };
            // The rows start in ascending order and a stable sort leaves equal ones where they
            // are, so ties end up by tree row whatever the directions of the keys. The keys are
            // tried in turn and the first difference decides.
            std::stable_sort(rows.begin(), rows.end(), [&](int left, int right) {
                for (const auto& key : keys) {
                    const int order = VariantCompare::compare(valueAt(left, key.first), valueAt(right, key.first));
                    if (order != 0) {
                        return key.second ? order < 0 : order > 0;
                    }
                }
                return false;
            });
            const QModelIndex shownLeaf = view->index(group, 0);
            // Also reports a leaf of fewer than 64 rows as a problem. A change of the alarms made
            // above that shrinks a leaf thus fails openly instead of leaving large leaves
            // untested.
            if (view->rowCount(shownLeaf) != rows.size() || rows.size() < 64) {
                return QStringLiteral("group %1 has %2 rows").arg(group).arg(view->rowCount(shownLeaf));
            }
            for (int row = 0; row < rows.size(); ++row) {
                // Compares tree rows and not alarms: two rows with equal keys look the same by
                // value, and the row number alone shows whether they were swapped.
                const int shown = view->mapToSource(view->index(row, 0, shownLeaf)).row();
                if (shown != rows.at(row)) {
                    return QStringLiteral("group %1 row %2: tree row %3, expected %4")
                        .arg(group)
                        .arg(row)
                        .arg(shown)
                        .arg(rows.at(row));
                }
            }
        }
        return QString();
    };
    QList<std::pair<QString, bool>> keys;
    for (const QString& key : sort.split(QLatin1Char(' '))) {
        keys.append({ key.chopped(1), key.endsWith(QLatin1Char('+')) });
    }
    QString problem = orderProblem(keys);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));

    // The tree does not change: only the key.
    const QString title = view->headerData(flipped, Qt::Horizontal, Qt::DisplayRole).toString();
    // With true the other keys are kept and the column's key is turned round or appended, and the
    // list of expected keys is adjusted the same way below. modifySortWithGroupColumn() passes
    // false and expects a new key to replace the old one.
    view->modifySort(flipped, true);
    const auto key = std::find_if(keys.begin(), keys.end(), [&](const auto& k) { return title.endsWith(k.first); });
    if (key != keys.end()) {
        key->second = !key->second;
    } else {
        keys.append({ title, true });
    }
    problem = orderProblem(keys);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // Once more, with the ranks of the last sort at hand.
    view->modifySort(flipped, true);
    const auto again = std::find_if(keys.begin(), keys.end(), [&](const auto& k) { return title.endsWith(k.first); });
    // The first call has either found the key or added it, so it has to be there now, and the
    // second call turns it round.
    QVERIFY(again != keys.end());
    again->second = !again->second;
    problem = orderProblem(keys);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));

    // Every priority changes in place, then one announcement for all rows.
    for (const QSharedPointer<AlarmInstance>& alarm : view->getAlarmMap()) {
        // The new priorities scatter over the rows while the outer proxy still has its old order,
        // so nearly any pair of neighbours may be wrong until the single announcement below.
        // Announcing row by row would have each row sorted among others not yet in place.
        alarm->setProperty(PropertyId::Priority, random.bounded(4), Qt::DisplayRole, false);
    }
    AlarmsProxyModel* inner = model->getSourceProxy();
    // From the first row to the last, so the range takes in both leaves although their alarms are
    // mixed in the source.
    QVERIFY(QMetaObject::invokeMethod(model, "srcDataChanged", Q_ARG(QModelIndex, inner->index(0, 0)),
        Q_ARG(QModelIndex, inner->index(inner->rowCount() - 1, inner->columnCount() - 1)),
        Q_ARG(QVector<int>, QVector<int>())));
    problem = orderProblem(keys);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// ---- the outer proxy of a grouping chain ----

void tst_GroupingAlarmsProxyModel::groupingThroughUserSettings()
{
    const ProxyPtr view = proxy();
    view->connectToSystem(QStringLiteral("Sys1"));
    // Delivered while the view is still flat: the tree that the settings create has to pick up
    // rows that exist already and cannot wait for insertions.
    deliver(QStringLiteral("ac:2|bc/v:1|cc:1"));
    QVERIFY(!view->isTreeModel());
    const int flatColumns = view->columnCount();

    QString error;
    QVERIFY2(
        view->applyUserSettings(
            settings(QStringLiteral("Message Prio System"), QStringLiteral("Prio+"), QStringLiteral("Text")), error),
        qPrintable(error));
    QVERIFY(view->isTreeModel());
    GroupingAlarmsProxyModel* model = groupingOf(*view);
    QVERIFY(model);
    attachModelTesters(model);
    attachModelTesters(model->getSourceProxy());

    // The alarms of pump are sorted by priority, cc with 1 before ac with 2, while ac came first.
    // The counts of alarms further down leave the group rows out and stay at 3.
    QCOMPARE(treeText(view.get(), alarmsOf(view.get())), QStringLiteral("pump: 2{cc ac} valve: 1{bc}"));
    QCOMPARE(view->getAlarmsCount(), 3);
    QCOMPARE(view->getTotalAlarmsCount(), 3);
    QCOMPARE(view->columnCount(), flatColumns + 1);
    // A group row reports the same number of columns for its children as the root does. A tree
    // view lays out the levels with one set of columns.
    QCOMPARE(view->columnCount(view->index(0, 0)), flatColumns + 1);
    QCOMPARE(view->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Group"));
    QCOMPARE(view->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Message"));
    // The up arrow marks an ascending key. Prio is the view's section 2 but was section 1 while
    // the view was flat.
    QCOMPARE(view->headerData(2, Qt::Horizontal).toString(), QString::fromUtf8("\u2191 Prio"));

    const QModelIndex pump = view->index(0, 0);
    QCOMPARE(pump.data().toString(), QStringLiteral("pump: 2"));
    QVERIFY(!view->getAlarmAtRow(pump));
    QVERIFY(!view->index(0, 1).data().isValid());
    const QModelIndex first = view->index(0, 0, pump);
    QCOMPARE(m_alarms->name(view->getAlarmAtRow(first)), QStringLiteral("cc"));
    QVERIFY(!first.data().isValid());
    QCOMPARE(view->index(0, 1, pump).data().toString(), QStringLiteral("pump"));
    QCOMPARE(view->index(0, 2, pump).data().toInt(), 1);
    QCOMPARE(view->flags(first), Qt::ItemIsSelectable | Qt::ItemIsEnabled);

    // Columns: the group column first only when asked for.
    const QVector<QSharedPointer<AlarmsModelColumn>> withGroup = view->getColumnsDefinition(true);
    const QVector<QSharedPointer<AlarmsModelColumn>> own = view->getColumnsDefinition(false);
    QCOMPARE(withGroup.size(), own.size() + 1);
    QCOMPARE(withGroup.first()->getTitle(), QStringLiteral("Group"));
    QCOMPARE(withGroup.first()->getWidth(), 70);
    QCOMPARE(withGroup.at(1)->getTitle(), own.first()->getTitle());

    // What the view collects back carries the grouping.
    UserSettings collected(&m_log);
    // The group column is not collected as a column: the number of columns equals that of the
    // view's own, and its header and width travel in the grouping configuration. Applying the
    // collected settings again thus does not add it twice.
    view->collectUserSettings(collected);
    QCOMPARE(collected.getGroupingConfiguration().getRules().size(), 1);
    QCOMPARE(collected.getGroupingConfiguration().getRules().first()->getAlarmPropId(), QStringLiteral("Text"));
    QCOMPARE(view->getGroupingConfiguration().getGroupHeader(), QStringLiteral("Group"));
    QCOMPARE(collected.getColumns().size(), own.size());

    // Rows for export walk the view's tree: the path names the group row and the alarm row.
    ModelRowSelection everything;
    const QList<QVariant> rows = view->getAllRowsData(Qt::DisplayRole, &everything);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.first().toMap().value(QStringLiteral("row")).toList(), (QList<QVariant> { 0, 0 }));
    QCOMPARE(rows.last().toMap().value(QStringLiteral("row")).toList(), (QList<QVariant> { 1, 0 }));

    // Other rules on the chain that exists: the tree follows.
    QVERIFY(view->applyUserSettings(
        settings(QStringLiteral("Message Prio System"), QStringLiteral("Prio+"), QStringLiteral("Priority")), error));
    // The grouping model is the same object as before. New rules go into the existing chain, so
    // testers and pointers taken from it stay of use; the two alarms of priority 1 stand by their
    // order in the tree.
    QCOMPARE(groupingOf(*view), model);
    QCOMPARE(treeText(view.get(), alarmsOf(view.get())), QStringLiteral("1: 2{bc cc} 2: 1{ac}"));
}

void tst_GroupingAlarmsProxyModel::modifySortWithGroupColumn_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("header1");

    // The settings sort by Prio ascending; view column n is proxy column n - 1.
    QTest::newRow("column 0 is the group column: nothing changes") << 0 << "Prio+"
                                                                   << "Message";
    QTest::newRow("column 1 sorts by the first data column") << 1 << "Message+"
                                                             << "\u2191 Message";
    QTest::newRow("column 2 flips the Prio key") << 2 << "Prio-"
                                                 << "Message";
    QTest::newRow("a column beyond the last is ignored") << 9 << "Prio+"
                                                         << "Message";
}

void tst_GroupingAlarmsProxyModel::modifySortWithGroupColumn()
{
    QFETCH(int, column);
    QFETCH(QString, keys);
    QFETCH(QString, header1);

    const ProxyPtr view = proxy();
    QString error;
    QVERIFY(view->applyUserSettings(
        settings(QStringLiteral("Message Prio System"), QStringLiteral("Prio+"), QStringLiteral("Text")), error));
    // With false the sort of this column takes the place of the earlier keys, which is why the row
    // for column 1 expects Message alone and not Prio in addition.
    view->modifySort(column, false);
    QStringList texts;
    for (const QSharedPointer<SortingColumn>& key : view->getSort()) {
        texts << key->getTitle() + (key->isAscending() ? "+" : "-");
    }
    QCOMPARE(texts.join(QLatin1Char(' ')), keys);
    QCOMPARE(view->headerData(1, Qt::Horizontal).toString(), header1);
    // The header of the group column carries no arrow, whichever column was asked for.
    QCOMPARE(view->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Group"));
}

void tst_GroupingAlarmsProxyModel::columnWidthAndVisibilityWithGroupColumn()
{
    const ProxyPtr view = proxy();
    view->connectToSystem(QStringLiteral("Sys1"));
    deliver(QStringLiteral("ac|bc/v"));
    QString error;
    QVERIFY(view->applyUserSettings(
        settings(QStringLiteral("Message Prio System"), QString(), QStringLiteral("Text")), error));
    // A shared pointer to the column that the view itself uses, so the changes made through the
    // view below can be read from it without fetching the definition again.
    const QSharedPointer<AlarmsModelColumn> message = view->getColumnsDefinition(false).first();

    view->modifyColumnWidth(0, 120); // the group column
    QCOMPARE(view->getColumnsDefinition(true).first()->getWidth(), 120);
    QCOMPARE(message->getWidth(), 60);
    // A width of 0 is refused and the 120 of the call before stays.
    view->modifyColumnWidth(0, 0); // not taken
    QCOMPARE(view->getGroupingConfiguration().getColumnWidth(), 120);
    view->modifyColumnWidth(1, 99);
    QCOMPARE(message->getWidth(), 99);

    view->modifyColumnVisibility(0, false); // the group column is always shown
    QCOMPARE(view->getColumnsDefinition(true).first()->getVisibility(), Constants::VisibleAlways);
    QCOMPARE(message->getVisibility(), Constants::VisibleAlways);
    view->modifyColumnVisibility(1, false);
    QCOMPARE(message->getVisibility(), Constants::VisibleNever);

    // The inner proxy filters with the same visibility: a quick filter finds no text of the hidden column.
    QuickCellFilter quick(&m_log);
    quick.setString(QStringLiteral("valve"));
    view->setQuickFilter(quick);
    // The text valve stands in the Message column alone among the columns chosen, and that one is
    // hidden, so no row matches. This would not come out if the visibility were changed in the
    // outer proxy only, as the filtering is done by the inner one.
    QCOMPARE(view->getAlarmsCount(), 0);
    view->modifyColumnVisibility(1, true);
    // A text other than the last one, so the result does not depend on how an equal filter is
    // treated. It is found in bc once the column is visible again.
    quick.setString(QStringLiteral("valv"));
    view->setQuickFilter(quick);
    QCOMPARE(treeText(view.get(), alarmsOf(view.get())), QStringLiteral("valve: 1{bc}"));
}

void tst_GroupingAlarmsProxyModel::switchingGroupingOnAndOff()
{
    ProxyPtr view = proxy();
    // Keeps the shared model alive beyond the view. The disconnects expected at the end then come
    // from the loss of the last consumer and not from the destruction of the model.
    const QSharedPointer<AlarmsModel> shared = view->getAlarmsModel();
    view->connectToSystem(QStringLiteral("Sys1"));
    deliver(QStringLiteral("ac"));
    QString error;
    const QString columns = QStringLiteral("Message Prio System");
    QVERIFY(view->applyUserSettings(settings(columns, QString(), QStringLiteral("Text")), error));
    // The spies listen to the view while it is grouped. The alarm of the second system enters
    // through the inner proxy, so signals arriving here prove that the view passes them on.
    QSignalSpy systemsChanged(view.get(), &AlarmsProxyModel::connectedSystemsChanged);
    QSignalSpy shownCounts(view.get(), &AlarmsProxyModel::filteredRowCountChanged);

    // While grouping, a system asked for reaches the inner proxy; its signals come out of the view.
    QVERIFY(view->connectToSystem(QStringLiteral("Sys2")));
    deliver(QStringLiteral("xc/v"));
    QVERIFY(!systemsChanged.isEmpty());
    QVERIFY(!shownCounts.isEmpty());
    QCOMPARE(shownCounts.last().first().toInt(), 2);
    QCOMPARE(treeText(view.get(), alarmsOf(view.get())), QStringLiteral("pump: 1{ac} valve: 1{xc}"));
    QCOMPARE(view->getConnectedSystems(), (QStringList { "Sys1", "Sys2" }));
    // The view itself is not registered while the inner proxy is.
    m_log.clear();
    // Registering is used as a probe: the model logs a line when the consumer is there already.
    // Here the line has to be missing, and the consumer is taken out again at once so that the
    // chain goes on as before.
    shared->addConsumer(view.get());
    QVERIFY(!logged(QStringLiteral("Adding already registered consumer")));
    shared->removeConsumer(view.get());

    // Emptied before grouping is switched off. The view has to take over the registration before
    // the inner proxy gives it up: a gap between the two would show in this list as a disconnect
    // and a new connect.
    FakeAlarmSource::last()->calls.clear();
    QVERIFY(view->applyUserSettings(settings(columns, QString(), QString()), error));
    QVERIFY(!view->isTreeModel());
    QCOMPARE(view->sourceModel(), shared.data());
    // Registered again, once: registering a second time is refused.
    m_log.clear();
    shared->addConsumer(view.get());
    QVERIFY(logged(QStringLiteral("Adding already registered consumer")));
    // Both systems stayed connected throughout and are the view's.
    QCOMPARE(FakeAlarmSource::last()->calls, QStringList());
    QCOMPARE(view->getConnectedSystems(), (QStringList { "Sys1", "Sys2" }));
    QCOMPARE(view->getAutoConnection(QStringLiteral("Sys2")), SystemConnectionsControl::Connect);
    QCOMPARE(view->rowCount(), 2);
    QCOMPARE(view->getTotalAlarmsCount(), 2);
    // Two more rows in the flat view, one for each system: it receives rows from the shared model
    // itself again.
    deliver(QStringLiteral("bc|yc"));
    QCOMPARE(view->rowCount(), 4);

    // The view is the model's consumer now: when it goes, the model lets both systems go.
    const QSharedPointer<FakeAlarmSource> fake = FakeAlarmSource::last();
    fake->calls.clear();
    // The view has two owners, this list and the local pointer. Both have to let go before it is
    // destroyed.
    m_views.clear();
    view.reset();
    QCOMPARE(fake->calls, (QStringList { "disconnect Sys1", "disconnect Sys2" }));
}

void tst_GroupingAlarmsProxyModel::rowsKeptThroughGrouping_data()
{
    QTest::addColumn<QString>("systems"); // connected by the view
    QTest::addColumn<QString>("otherSystems"); // connected by another view of the same model
    QTest::addColumn<QStringList>("dps"); // the view shows the alarms of these data points
    QTest::addColumn<QString>("deliveries");
    QTest::addColumn<QString>("flat"); // the view's rows before and after grouping
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QString>("otherFlat");

    // The shared model reports the other view's systems connected to this view too; they still do not show.
    QTest::newRow("another view's systems stay hidden") << "Sys2"
                                                        << "Sys1" << QStringList() << "ac|xc/v"
                                                        << "xc"
                                                        << "valve: 1{xc}"
                                                        << "ac";
    QTest::newRow("data point mode survives") << "Sys1"
                                              << "" << QStringList { "x", "a" } << "ac|xc/v"
                                              << "ac xc"
                                              << "pump: 1{ac} valve: 1{xc}"
                                              << "";
}

// What a view shows before grouping, it shows grouped and again after grouping.
void tst_GroupingAlarmsProxyModel::rowsKeptThroughGrouping()
{
    QFETCH(QString, systems);
    QFETCH(QString, otherSystems);
    QFETCH(QStringList, dps);
    QFETCH(QString, deliveries);
    QFETCH(QString, flat);
    QFETCH(QString, tree);
    QFETCH(QString, otherFlat);

    // Two views over one shared model. What one of them connects affects the other's list of
    // systems, which is the case the first data row is about.
    const ProxyPtr view = proxy();
    const ProxyPtr other = proxy();
    for (const QString& system : systems.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        view->connectToSystem(system);
    }
    for (const QString& system : otherSystems.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        other->connectToSystem(system);
        QVERIFY(view->getConnectedSystems().contains(system));
    }
    if (!dps.isEmpty()) {
        // In this mode the data points decide which alarms show. In the second data row xc appears
        // although its system was not connected by the view, and the rows have to survive both
        // switches that way.
        QVERIFY(view->connectToDps(dps));
    }
    deliver(deliveries);
    QCOMPARE(treeText(view.get(), alarmsOf(view.get())), flat);
    const int count = view->rowCount();

    QString error;
    const QString columns = QStringLiteral("Message Prio System");
    QVERIFY(view->applyUserSettings(settings(columns, QString(), QStringLiteral("Text")), error));
    QCOMPARE(view->isConnectedToDps(), !dps.isEmpty());
    QCOMPARE(view->getStructuredFilter().getDpNames(), dps);
    QCOMPARE(treeText(view.get(), alarmsOf(view.get())), tree);
    // Compared with the number of rows of the flat view and not with a fixed number, so it holds
    // for each data row.
    QCOMPARE(view->getTotalAlarmsCount(), count);

    QVERIFY(view->applyUserSettings(settings(columns, QString(), QString()), error));
    QCOMPARE(view->isConnectedToDps(), !dps.isEmpty());
    QCOMPARE(treeText(view.get(), alarmsOf(view.get())), flat);
    // The other view has kept its rows through both switches of its neighbour, although they share
    // the model whose consumers changed.
    QCOMPARE(treeText(other.get(), alarmsOf(other.get())), otherFlat);
}

void tst_GroupingAlarmsProxyModel::operationsReachTheInnerProxy()
{
    const ProxyPtr view = proxy();
    view->connectToSystem(QStringLiteral("Sys1"));
    // The flag + gives cc the text "pump v2", a group of its own that still contains the word
    // pump. The filters below thus keep two groups and drop one.
    deliver(QStringLiteral("ac|bc/v|cc/+"));
    QString error;
    QVERIFY(view->applyUserSettings(
        settings(QStringLiteral("Message Prio System"), QString(), QStringLiteral("Text")), error));
    AlarmsProxyModel* inner = groupingOf(*view)->getSourceProxy();

    QuickCellFilter quick(&m_log);
    quick.setString(QStringLiteral("pump"));
    view->setQuickFilter(quick);
    // The same text from both ends: the view hands the filter down to the proxy that does the
    // filtering and reads it back from there.
    QCOMPARE(inner->getQuickFilter().getString(), QStringLiteral("pump"));
    QCOMPARE(view->getQuickFilter().getString(), QStringLiteral("pump"));
    QCOMPARE(treeText(view.get(), alarmsOf(view.get())), QStringLiteral("pump: 1{ac} pump v2: 1{cc}"));
    QCOMPARE(view->getAlarmsCount(), 2);
    // The total leaves the filters out of account, hence 3 against the 2 shown.
    QCOMPARE(view->getTotalAlarmsCount(), 3);
    view->setQuickFilter(QuickCellFilter(&m_log));

    QCOMPARE(view->applyFilters(filter(pumpFilter), true), QStringList());
    QVERIFY(!inner->getStructuredFilter().isNull());
    QVERIFY(!view->getStructuredFilter().isNull());
    QCOMPARE(view->getAlarmsCount(), 2);
    view->clearFilters();
    QVERIFY(view->getStructuredFilter().isNull());
    QCOMPARE(view->getAlarmsCount(), 3);

    view->disconnectFromSystem(QStringLiteral("Sys1"));
    // The wish is read from the inner proxy, because disconnecting the outer one alone would leave
    // the rows in the tree. With the system gone the groups go too, not just their alarms.
    QCOMPARE(inner->getAutoConnection(QStringLiteral("Sys1")), SystemConnectionsControl::Disconnect);
    QCOMPARE(view->getAlarmsCount(), 0);
    QCOMPARE(view->rowCount(), 0);
}

void tst_GroupingAlarmsProxyModel::sourceModeSwitchKeepsGrouping()
{
    const ProxyPtr view = proxy();
    view->connectToSystem(QStringLiteral("Sys1"));
    deliver(QStringLiteral("ac|bc/v"));
    QString error;
    QVERIFY(view->applyUserSettings(
        settings(QStringLiteral("Message Prio System"), QString(), QStringLiteral("Text")), error));
    // Held for the comparison below, which thereby cannot be fooled by a new model at the address
    // of an old one.
    const QSharedPointer<AlarmsModel> online = view->getAlarmsModel();

    QCOMPARE(view->applyFilters(filter(QString(), Constants::ArchiveValarch), true), QStringList());
    QVERIFY(view->isTreeModel());
    QCOMPARE(view->getSourceMode(), Constants::ArchiveValarch);
    // Fetched after the switch and not before, so the test makes no assumption about whether the
    // chain keeps its inner proxy when the source changes.
    AlarmsProxyModel* inner = groupingOf(*view)->getSourceProxy();
    QCOMPARE(view->getAlarmsModel(), inner->getAlarmsModel());
    QVERIFY(view->getAlarmsModel() != online);
    QCOMPARE(view->rowCount(), 0);
    // The new alarm arrives through the new source. The tree shows it alone, so neither ac nor bc
    // of the first source was carried over.
    deliver(QStringLiteral("cc"));
    QCOMPARE(treeText(view.get(), alarmsOf(view.get())), QStringLiteral("pump: 1{cc}"));
}

void tst_GroupingAlarmsProxyModel::destroyingTheOuterProxy()
{
    ProxyPtr view = proxy();
    // These pointers turn null by themselves when their object is destroyed, so they can be asked
    // afterwards without touching freed memory.
    QPointer<QObject> inner;
    QPointer<QObject> tree;
    view->connectToSystem(QStringLiteral("Sys1"));
    deliver(QStringLiteral("ac"));
    QString error;
    QVERIFY(view->applyUserSettings(
        settings(QStringLiteral("Message Prio System"), QString(), QStringLiteral("Text")), error));
    tree = groupingOf(*view);
    inner = groupingOf(*view)->getSourceProxy();
    const QSharedPointer<FakeAlarmSource> fake = FakeAlarmSource::last();
    fake->calls.clear();
    // As in switchingGroupingOnAndOff(), the list's reference has to go along with the local one.
    // The outer proxy takes the tree and the inner proxy with it; neither has another owner here.
    m_views.clear();
    view.reset();
    QVERIFY(!tree);
    QVERIFY(!inner);
    // One disconnect for one system: the inner proxy, which held the registration, has signed off,
    // and the outer one has not done so a second time.
    QCOMPARE(fake->calls, QStringList { "disconnect Sys1" });
}

// The include that follows brings in the meta-object code of the test class, needed because a
// class with Q_OBJECT is declared in a source file. TreeSignalLog does without the macro, since it
// connects lambdas and has no signals or slots of its own.
QTEST_MAIN(tst_GroupingAlarmsProxyModel)
#include "tst_GroupingAlarmsProxyModel.moc"
