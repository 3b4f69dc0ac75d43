/*
 * Checks how filter view layouts are read from JSON text, in grid and tree form, through the
 * parser's public results alone. Rejected documents are table-driven: a row gives the text, the
 * exact error and whether the failure counts as a validation failure. Accepted ones are read back
 * through getters, with the item structure flattened to one string so that order, position and
 * nesting are compared at once. The remaining tests cover state kept between calls: what a failed
 * parse leaves behind, what a reset clears and what a second parse replaces. Each test builds its
 * own log and configuration, so none depends on another having run.
 */
#include "FilterViewConfiguration.h"
#include "TestLog.h"

#include <QFrame>
#include <QtTest>

namespace {

// "filterDp@row,column" per item, children in brackets: a whole layout in one line.
QString describe(const FilterViewItemConfiguration& item)
{
    QString text = item.getFilterDp();
    if (item.getType() == FilterViewItemConfiguration::Grid)
        text += QStringLiteral("@%1,%2").arg(item.getRow()).arg(item.getColumn());
    // An empty child list prints no brackets, so a leaf with "children": [] looks the same as one
    // without the key.
    if (!item.getChildren().isEmpty()) {
        QStringList children;
        for (const QSharedPointer<FilterViewItemConfiguration>& child : item.getChildren())
            children << describe(*child);
        text += QLatin1Char('[') + children.join(QLatin1Char(' ')) + QLatin1Char(']');
    }
    return text;
}

// Joins the top-level items in list order, which makes the comparison sensitive to order as well
// as content. An empty list gives an empty string.
QString describe(const QList<FilterViewItemConfiguration>& items)
{
    QStringList texts;
    for (const FilterViewItemConfiguration& item : items)
        texts << describe(item);
    return texts.join(QLatin1Char(' '));
}

// Takes the expected wording from Qt itself, so the test does not break when a Qt version phrases
// its parse errors differently. The parsed document is dropped; only the error matters.
QString qtParseError(const QByteArray& text)
{
    QJsonParseError error;
    QJsonDocument::fromJson(text, &error);
    return error.errorString();
}

// A complete grid item that describe() renders as "F1@0,0". It is pasted into larger documents
// wherever a valid item is needed, so that the only fault is the one under test. It is not valid
// in a tree, where row and column are rejected.
const char* const GoodItem = R"({"filterDp": "F1", "row": 0, "column": 0})";

} // namespace

// Qt Test runs the private slots as tests, apart from those ending in _data, which fill the table
// for the slot of the same name. A new test therefore has to be declared here as a private slot to
// run at all.
class tst_FilterViewConfiguration : public QObject
{
    Q_OBJECT

private slots:
    void failures_data();
    void failures();
    void gridLayout();
    void treeLayout();
    void frameStyles_data();
    void frameStyles();
    void resetRestoresDefaults();
    void reparseReplacesLayout();
};

// Expected errors are compared as whole strings, so rewording a message or changing the order of
// checks in the parser means updating these rows.
void tst_FilterViewConfiguration::failures_data()
{
    // failures() fetches these columns by name and type, and every row has to stream its values in
    // this order.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    // False when reading stops at something malformed, unknown or not allowed; true when the
    // document could be read but the result is incomplete, such as a missing row or an empty item
    // list.
    QTest::addColumn<bool>("validationFailed");

    const QString good = QString::fromLatin1(GoodItem);

    // The + binds tighter than <<, so prefix and Qt message form one value for the error column.
    // The same text goes to both the parser and Qt.
    QTest::newRow("not JSON") << "{\"grid\": " << QStringLiteral("error parsing string: ") + qtParseError("{\"grid\": ")
                              << false;
    QTest::newRow("array at the root") << "[]"
                                       << "the root of filter view JSON configuration is not object" << false;
    QTest::newRow("empty object") << "{}"
                                  << "empty filter view configuration" << true;
    QTest::newRow("unknown top-level key") << "{\"list\": {}}"
                                           << "Unexpected key list in <root>, no parser for such value found" << false;
    // The error names the tree although it comes first in the text: QJsonObject iterates its keys
    // in sorted order, so "grid" is taken first and "tree" is the one that clashes.
    QTest::newRow("grid and tree mixed")
        << QStringLiteral(R"({"tree": {"filters": [{"filterDp": "T"}]}, "grid": {"filters": [%1]}})").arg(good)
        << "Different types of filter view configuration (grid and tree) cannot be mixed at <root>.tree" << false;
    QTest::newRow("grid not an object") << R"({"grid": []})"
                                        << "error parsing grid config at <root>.grid: the value of <root>.grid is not "
                                           "object"
                                        << false;
    // Leaving out "filters" and giving an empty array end in the same validation error, as the
    // next row shows.
    QTest::newRow("grid without items") << R"({"grid": {"frameSpacing": 2}})"
                                        << "invalid grid filter view configuration: empty list of filters" << true;
    QTest::newRow("grid with empty items") << R"({"grid": {"filters": []}})"
                                           << "invalid grid filter view configuration: empty list of filters" << true;
    QTest::newRow("tree with empty items") << R"({"tree": {"filters": []}})"
                                           << "invalid tree filter view configuration: empty list of filters" << true;
    QTest::newRow("names are case-sensitive")
        << QStringLiteral(R"({"grid": {"filters": [%1], "frameShape": "styledPanel"}})").arg(good)
        << "error parsing grid config at <root>.grid: unexpected value 'styledPanel' for <root>.grid.frameShape"
        << false;
    QTest::newRow("unknown colour source")
        << QStringLiteral(R"({"grid": {"filters": [%1], "itemBackColorSource": "TotalBg"}})").arg(good)
        << "error parsing grid config at <root>.grid: unexpected value 'TotalBg' for <root>.grid.itemBackColorSource"
        << false;
    // A shadow has to be given by name. A number fails on its JSON type, with a different message
    // from the one for an unknown name.
    QTest::newRow("shadow is no string")
        << QStringLiteral(R"({"grid": {"filters": [%1], "itemShadow": 48}})").arg(good)
        << "error parsing grid config at <root>.grid: the value of <root>.grid.itemShadow is not string" << false;
    // Numbers in quotes are not converted.
    QTest::newRow("width is no number")
        << QStringLiteral(R"({"grid": {"filters": [%1], "frameLineWidth": "2"}})").arg(good)
        << "error parsing grid config at <root>.grid: the value of <root>.grid.frameLineWidth is not number" << false;
    QTest::newRow("unknown grid key")
        << QStringLiteral(R"({"grid": {"filters": [%1], "rows": 2}})").arg(good)
        << "error parsing grid config at <root>.grid: Unexpected key rows in <root>.grid, "
           "no parser for such value found"
        << false;
    // Item numbers count from 0, so the second item is item 1. The index appears only in the
    // prefix, while the path stays <root>.grid.filters.row. A negative row is a reading error,
    // unlike a missing one, so an explicit -1 cannot pass for the -1 that marks an unset row.
    QTest::newRow("second item with negative row")
        << QStringLiteral(R"({"grid": {"filters": [%1, {"filterDp": "F2", "row": -1, "column": 1}]}})").arg(good)
        << "error parsing grid config at <root>.grid: error parsing item 1 of <root>.grid.filters: value for "
           "<root>.grid.filters.row must be non-negative"
        << false;
    QTest::newRow("first item without row") << R"({"grid": {"filters": [{"filterDp": "F1", "column": 0}]}})"
                                            << "invalid grid filter view configuration: invalid filter view item # 0: "
                                               "Missing row number for positioning <root>.grid.filters"
                                            << true;
    // With both numbers missing, the column is the one reported.
    QTest::newRow("item without row and column")
        << R"({"grid": {"filters": [{"filterDp": "F1"}]}})"
        << "invalid grid filter view configuration: invalid filter view item # 0: Missing column number for "
           "positioning <root>.grid.filters"
        << true;
    // The column is missing here too, but the empty filter DP takes precedence in the message.
    QTest::newRow("item with empty filter DP")
        << QStringLiteral(R"({"grid": {"filters": [%1, {"filterDp": "", "row": 1}]}})").arg(good)
        << "invalid grid filter view configuration: invalid filter view item # 1: Missing/empty filter DP name for "
           "<root>.grid.filters"
        << true;
    // The key alone is refused in a grid, even with an empty array.
    QTest::newRow("grid item with children")
        << R"({"grid": {"filters": [{"filterDp": "F1", "row": 0, "column": 0, "children": []}]}})"
        << "error parsing grid config at <root>.grid: error parsing item 0 of <root>.grid.filters: children are only "
           "allowed for Tree mode: <root>.grid.filters.children"
        << false;
    QTest::newRow("tree item with row")
        << R"({"tree": {"filters": [{"filterDp": "T1", "row": 0}]}})"
        << "error parsing tree config at <root>.tree: error parsing item 0 of <root>.tree.filters: row/column are only "
           "allowed for Grid mode: <root>.tree.filters.row"
        << false;
    QTest::newRow("tree item not an object")
        << R"({"tree": {"filters": ["T1"]}})"
        << "error parsing tree config at <root>.tree: error parsing item 0 of <root>.tree.filters: the value of "
           "<root>.tree.filters is not object"
        << false;
    // The inner item has only an empty child list, which is allowed in a tree, so the missing name
    // surfaces in validation. The message gives the index of the top-level item; the child is
    // identified only by the path ending in .children.
    QTest::newRow("child without filter DP")
        << R"({"tree": {"filters": [{"filterDp": "T1", "children": [{"children": []}]}]}})"
        << "invalid tree filter view configuration: invalid item 0 of filter view: invalid configuration for filter "
           "view item: Missing/empty filter DP name for <root>.tree.filters.children"
        << true;
    // Each level adds its own prefix and one more ".children" to the path. Read from the left,
    // item 0 is T1, item 0 below it is C1, and item 1 below that is G2, which holds the forbidden
    // column.
    QTest::newRow("second grandchild with column")
        << R"({"tree": {"filters": [{"filterDp": "T1", "children": [{"filterDp": "C1", "children": [{"filterDp": "G1"}, {"filterDp": "G2", "column": 1}]}]}]}})"
        << "error parsing tree config at <root>.tree: error parsing item 0 of <root>.tree.filters: error parsing item "
           "0 "
           "of <root>.tree.filters.children: error parsing item 1 of <root>.tree.filters.children.children: row/column "
           "are only allowed for Grid mode: <root>.tree.filters.children.children.column"
        << false;
}

// Runs once per row of failures_data(). A failed QVERIFY or QCOMPARE returns at once, so the error
// text is compared only if parse() did refuse the document.
void tst_FilterViewConfiguration::failures()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    QFETCH(bool, validationFailed);

    // Declared before the configuration that receives its address, so it is destroyed after it.
    TestLog log;
    FilterViewConfiguration config(&log);
    QVERIFY(!config.parse(text));
    QCOMPARE(config.getError(), error);
    QCOMPARE(config.isValidationFailed(), validationFailed);
    // The layout reports through its error text only.
    QCOMPARE(log.messages(), QStringList());
}

// Sets every grid option to a value other than its default where one is checked, so an option that
// was ignored or stored in the wrong field shows up.
void tst_FilterViewConfiguration::gridLayout()
{
    TestLog log;
    FilterViewConfiguration config(&log);
    // No arg() is applied to this literal, so the %1 in itemTextFormat reaches the parser as it
    // stands.
    const QString text = QStringLiteral(R"({"grid": {
        "frameShape": "StyledPanel", "frameShadow": "Sunken", "frameLineWidth": 2, "frameMidLineWidth": 1,
        "frameSpacing": 4, "frameBackColor": "none", "itemShape": "WinPanel", "itemShadow": "Raised",
        "itemLineWidth": -3, "itemMidLineWidth": 7, "itemBackColorSource": "notAckedBg",
        "itemForeColorSource": "newFg", "itemTextFormat": "%1 – 20 °C", "itemToolTipTextFormat": "{came}",
        "filters": [
            {"row": 1, "column": 0, "filterDp": "Filters.B"},
            {"filterDp": "Filters.A", "row": 0, "column": 2},
            {"filterDp": "Filters.C", "row": 0, "column": 2}
        ]}})");

    QVERIFY2(config.parse(text), qPrintable(config.getError()));
    QCOMPARE(config.getError(), QString());
    QCOMPARE(config.getType(), FilterViewItemConfiguration::Grid);
    const FilterGridViewConfiguration& grid = config.getGridConfig();
    // Shape and shadow occupy separate bits, as in QFrame, so their combination can be compared
    // with a QFrame style directly.
    QCOMPARE(grid.getFrameShape() | grid.getFrameShadow(), int(QFrame::StyledPanel | QFrame::Sunken));
    QCOMPARE(grid.getFrameLineWidth(), 2);
    QCOMPARE(grid.getFrameMidLineWidth(), 1);
    QCOMPARE(grid.getFrameSpacing(), 4);
    // The word "none" is read back as an empty string, not as a colour name.
    QCOMPARE(grid.getFrameBackColor(), QString());
    QCOMPARE(grid.getItemShape() | grid.getItemShadow(), int(QFrame::WinPanel | QFrame::Raised));
    // Widths have no lower bound in the parser: -3 is kept as given, while a negative row is
    // refused.
    QCOMPARE(grid.getItemLineWidth(), -3);
    QCOMPARE(grid.getItemMidLineWidth(), 7);
    QCOMPARE(grid.getBackColorSource(), FilterViewItemConfiguration::NotAckedBg);
    QCOMPARE(grid.getForeColorSource(), FilterViewItemConfiguration::NewFg);
    // Characters beyond ASCII survive, whether inside or beyond Latin-1.
    QCOMPARE(grid.getItemTextFormat(), QStringLiteral("%1 – 20 °C"));
    QCOMPARE(grid.getItemToolTipTextFormat(), QStringLiteral("{came}"));
    // Array order; two items at one place are both kept.
    QCOMPARE(describe(grid.getItems()), QStringLiteral("Filters.B@1,0 Filters.A@0,2 Filters.C@0,2"));
    // Reading a grid leaves the tree part empty.
    QCOMPARE(config.getTreeConfig().getItems().size(), 0);
}

// Uses three levels of nesting, with leaves both with and without a "children" key, since the two
// have to be equivalent.
void tst_FilterViewConfiguration::treeLayout()
{
    TestLog log;
    FilterViewConfiguration config(&log);
    const QString text = QStringLiteral(R"({"tree": {"itemTextFormat": "t", "itemToolTipTextFormat": "tt", "filters": [
        {"filterDp": "A", "children": [
            {"filterDp": "A1"},
            {"filterDp": "A2", "children": [{"filterDp": "A2x"}, {"filterDp": "A2y", "children": []}]}]},
        {"filterDp": "B"}]}})");

    QVERIFY2(config.parse(text), qPrintable(config.getError()));
    QCOMPARE(config.getType(), FilterViewItemConfiguration::Tree);
    const FilterTreeViewConfiguration& tree = config.getTreeConfig();
    QCOMPARE(tree.getItemTextFormat(), QStringLiteral("t"));
    QCOMPARE(tree.getItemToolTipTextFormat(), QStringLiteral("tt"));
    QCOMPARE(describe(tree.getItems()), QStringLiteral("A[A1 A2[A2x A2y]] B"));
    // Refers to A2, the second child of A. The object is owned by a shared pointer inside the
    // layout, so the reference holds as long as the configuration keeps that item.
    const FilterViewItemConfiguration& a2 = *tree.getItems().at(0).getChildren().at(1);
    QCOMPARE(a2.getType(), FilterViewItemConfiguration::Tree);
    // Tree items have no position, so the row keeps its unset value.
    QCOMPARE(a2.getRow(), -1);

    // Copies share their children.
    const FilterViewItemConfiguration copy = tree.getItems().at(0);
    // Comparing addresses shows that copying an item copies the pointers and not the subtree; a
    // change to a child through one copy would be seen through the other.
    QCOMPARE(copy.getChildren().at(1).data(), &a2);
}

// Gives the expected styles as plain numbers, so the parser's own enum values are checked against
// QFrame's encoding: the shadow is the high hex digit and the shape the low one. StyledPanel is 6
// and Sunken is 0x30, which makes 0x36.
void tst_FilterViewConfiguration::frameStyles_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("shadow");
    QTest::addColumn<int>("style");

    QTest::newRow("StyledPanel Sunken") << "StyledPanel"
                                        << "Sunken" << 0x36;
    QTest::newRow("WinPanel Raised") << "WinPanel"
                                     << "Raised" << 0x23;
    QTest::newRow("NoFrame Plain") << "NoFrame"
                                   << "Plain" << 0x10;
    QTest::newRow("Box Plain") << "Box"
                               << "Plain" << 0x11;
    QTest::newRow("Panel Raised") << "Panel"
                                  << "Raised" << 0x22;
    QTest::newRow("HLine Sunken") << "HLine"
                                  << "Sunken" << 0x34;
    QTest::newRow("VLine Plain") << "VLine"
                                 << "Plain" << 0x15;
}

void tst_FilterViewConfiguration::frameStyles()
{
    QFETCH(QString, shape);
    QFETCH(QString, shadow);
    QFETCH(int, style);

    TestLog log;
    FilterViewConfiguration config(&log);
    // The three-argument arg() fills all markers in one pass, so text put in for one marker is not
    // searched for the next.
    QVERIFY2(config.parse(QStringLiteral(R"({"grid": {"frameShape": "%1", "frameShadow": "%2", "filters": [%3]}})")
                              .arg(shape, shadow, QString::fromLatin1(GoodItem))),
        qPrintable(config.getError()));
    QCOMPARE(config.getGridConfig().getFrameShape() | config.getGridConfig().getFrameShadow(), style);
}

// Starts from a parse that fails halfway, so that reset() has real values to clear along with an
// error.
void tst_FilterViewConfiguration::resetRestoresDefaults()
{
    TestLog log;
    FilterViewConfiguration config(&log);
    // Keys are read in sorted order: the items and the frame shape are in before the text format fails.
    QVERIFY(!config.parse(QStringLiteral(R"({"grid": {"frameShape": "Box", "itemTextFormat": 5, "itemLineWidth": 3,
        "filters": [%1]}})")
                              .arg(QString::fromLatin1(GoodItem))));
    // A failed parse keeps what it had read so far, type included, so callers have to check the
    // result of parse() before using the layout.
    QCOMPARE(config.getType(), FilterViewItemConfiguration::Grid);
    QCOMPARE(config.getGridConfig().getFrameShape(), FrameConfigEnum::Box);
    // Read although it follows the faulty key in the text: "itemLineWidth" sorts before
    // "itemTextFormat".
    QCOMPARE(config.getGridConfig().getItemLineWidth(), 3);
    QCOMPARE(describe(config.getGridConfig().getItems()), QStringLiteral("F1@0,0"));

    config.reset();
    QCOMPARE(config.getType(), FilterViewItemConfiguration::Undefined);
    QCOMPARE(config.getError(), QString());
    QVERIFY(!config.isValidationFailed());
    const FilterGridViewConfiguration& grid = config.getGridConfig();
    QCOMPARE(grid.getFrameShape(), FrameConfigEnum::NoFrame);
    QCOMPARE(grid.getFrameShadow(), FrameConfigEnum::Plain);
    QCOMPARE(grid.getItemShadow(), FrameConfigEnum::Plain);
    QCOMPARE(grid.getItemLineWidth(), 0);
    QCOMPARE(grid.getBackColorSource(), FilterViewItemConfiguration::None);
    QCOMPARE(grid.getItems().size(), 0);

    // An item can also be parsed on its own, given a path and its JSON object. The unset value for
    // row and column is -1 because 0 is a valid position.
    FilterViewItemConfiguration item(&log, FilterViewItemConfiguration::Grid);
    QVERIFY(item.parse({ QStringLiteral("items") }, QJsonDocument::fromJson(GoodItem).object()));
    item.reset();
    QCOMPARE(item.getRow(), -1);
    QCOMPARE(item.getColumn(), -1);
    QCOMPARE(item.getFilterDp(), QString());
}

// Calls parse() repeatedly on one object without reset() in between: each call has to start from
// defaults, whether the previous one succeeded or failed.
void tst_FilterViewConfiguration::reparseReplacesLayout()
{
    TestLog log;
    FilterViewConfiguration config(&log);
    QVERIFY(config.parse(
        QStringLiteral(R"({"grid": {"frameSpacing": 3, "filters": [%1]}})").arg(QString::fromLatin1(GoodItem))));
    QVERIFY(config.parse(QStringLiteral(R"({"tree": {"filters": [{"filterDp": "T"}]}})")));
    QCOMPARE(config.getType(), FilterViewItemConfiguration::Tree);
    // The spacing of 3 from the first document is back at its default, although the second one
    // never mentions a grid.
    QCOMPARE(config.getGridConfig().getFrameSpacing(), 0);
    QCOMPARE(config.getGridConfig().getItems().size(), 0);

    // A failed document leaves no stale layout from the one before.
    QVERIFY(!config.parse(QStringLiteral("{}")));
    QCOMPARE(config.getTreeConfig().getItems().size(), 0);
    QVERIFY(config.isValidationFailed());
    QVERIFY(config.parse(QStringLiteral(R"({"tree": {"filters": [{"filterDp": "T"}]}})")));
    // The flag describes the latest parse only, so a success clears it.
    QVERIFY(!config.isValidationFailed());
}

// Runs with a QCoreApplication and needs no display. That suffices because QFrame is used here
// only for its enum constants; a test that creates a widget would need a different main macro.
QTEST_GUILESS_MAIN(tst_FilterViewConfiguration)
#include "tst_FilterViewConfiguration.moc"
