/*
 * Qt Test cases that operate the filter editor widgets and check the filters, signals, colours and
 * log messages they produce. Most tests build a WildcardConfig on the shared log, create an editor
 * without a parent, find its child widgets by object name and then work in one or both directions:
 * user input read back through getFilter, or a prepared filter passed to setFilter and compared
 * with what the widgets show. The helpers at the top build fixed filters and flatten filter state
 * into strings, so one comparison covers all members and their order. Slots ending in _data supply
 * the rows that the slot of the same name fetches. The log outlives the single test, so tests that
 * compare messages clear it just before the step they check.
 */
#include "TestLog.h"
#include "ValueFilterDate.h"
#include "ValueFilterFixed.h"
#include "ValueFilterFixedMulti.h"
#include "ValueFilterNumbers.h"
#include "ValueFilterSingleValue.h"
#include "ValueFilterStringPattern.h"
#include "ValueFilterText.h"
#include "WEditFilterRuleDate.h"
#include "WEditFilterRuleNumbers.h"
#include "WEditFilterRuleSingleValue.h"
#include "WEditFilterRuleText.h"
#include "WFixedFilterToggleButton.h"
#include "WFixedMultiFilterToggle.h"

#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

namespace {

// The expected error and warning texts spell these ids out, as in "widget for column 'Priority'",
// so changing one here means changing those literals too.
const QString Prio = QStringLiteral("Priority");
const QString Text = QStringLiteral("Text");

// The text editor leaves the match case to derived editors.
class TextRuleEditor : public WEditFilterRuleText
{
public:
    TextRuleEditor(const WildcardConfig& wildcards)
        : WEditFilterRuleText(wildcards, Text, Constants::This, nullptr)
    {
    }
    void setMatchCase(bool) override { }
};

// The kind serves twice: as the kind of the fixed filter and as the value its wrapped filter looks
// for. A button editor compares the kind when it is offered a filter.
QSharedPointer<ValueFilterFixed> fixedFilter(const WildcardConfig& wildcards, const QString& kind, bool include)
{
    // The property id enters only through this wrapped filter, yet the toggle editors are expected
    // to report it as their column id.
    auto wrapped = QSharedPointer<ValueFilterSingleValue>::create(wildcards, Prio, Constants::This, false);
    wrapped->setFilterValue(kind);
    auto fixed = QSharedPointer<ValueFilterFixed>::create(wildcards, false);
    fixed->setKind(kind);
    fixed->setFilter(wrapped);
    fixed->setInclude(include);
    return fixed;
}

// Each member starts excluded, so an include seen later was set by a click or by setFilter.
QSharedPointer<ValueFilterFixedMulti> multiFilter(const WildcardConfig& wildcards, const QStringList& kinds)
{
    auto multi = QSharedPointer<ValueFilterFixedMulti>::create(wildcards, false);
    for (const QString& kind : kinds)
        multi->addFilter(fixedFilter(wildcards, kind, false));
    return multi;
}

// "kind=0|1" per member, in member order.
QString includes(const ValueFilterFixedMulti& multi)
{
    QStringList parts;
    // QString::number turns the bool into 0 or 1, giving for example "a=0 b=1".
    for (const QSharedPointer<ValueFilterFixed>& member : multi.getFilters())
        parts << member->getKind() + QLatin1Char('=') + QString::number(member->isInclude());
    return parts.join(QLatin1Char(' '));
}

// "text/method/negate" per item.
QString items(const ValueFilterText& filter)
{
    QStringList parts;
    for (const ValueFilterTextItem& item : filter.getItems())
        parts << QStringLiteral("%1/%2/%3").arg(item.getText()).arg(int(item.getMatchMethod())).arg(item.isNegate());
    return parts.join(QLatin1Char(' '));
}

// Reads column 0, where the pattern is a table item. Columns 1 and 2 hold the method and exclude
// buttons as cell widgets. A row without an item in column 0 would be a null dereference here.
QStringList rowTexts(QTableWidget* table)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << table->item(row, 0)->text();
    return texts;
}

} // namespace

// Qt Test runs the private slots on one object, so m_log carries its messages from one test to the
// next. A _data slot is not a test of its own; it must keep the exact name of its test plus the
// suffix to be found.
class tst_FilterEditors : public QObject
{
    Q_OBJECT

private slots:
    void propertyMismatch_data();
    void propertyMismatch();
    void toggleButtonClicks();
    void toggleButtonSetFilter_data();
    void toggleButtonSetFilter();
    void multiToggleClicksAndSetFilter();
    void multiToggleUnknownKind();
    void multiToggleSkipsDeadButton();

    void singleValueRoundTrip_data();
    void singleValueRoundTrip();
    void singleValueUnknownValue();
    void singleValueCompletions_data();
    void singleValueCompletions();
    void textRules();
    void textRowWithoutPattern();
    void textShowsExactMethod();
    void textMethodAndExcludeReportChange();
    void textDeletesTwoRanges();
    void dateMethods_data();
    void dateMethods();
    void dateRoundTrip();
    void numbersToolTip();
    void numbersEmpty();
    void numbersRoundTrip();
    void numbersMarkUnreadInput_data();
    void numbersMarkUnreadInput();

private:
    // Each WildcardConfig in the tests receives a pointer to this log. As a member it outlives the
    // configs and editors, which are locals of the test functions.
    TestLog m_log;
};

// Each refused row differs from the accepted one in a single respect, so the message shows which
// check refused it. Source 0 is the side the editor is built for, 1 the other side.
void tst_FilterEditors::propertyMismatch_data()
{
    QTest::addColumn<QString>("valueId");
    QTest::addColumn<int>("source");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("error");

    QTest::newRow("same property and side") << Prio << 0 << true << QString();
    QTest::newRow("other property") << Text << 0 << false
                                    << "attempt to set filter for value 'Text' to widget for column 'Priority'";
    QTest::newRow("partner side") << Prio << 1 << false
                                  << "attempt to set filter for value 'Priority' source 1 to widget for source '0'";
}

void tst_FilterEditors::propertyMismatch()
{
    QFETCH(QString, valueId);
    QFETCH(int, source);
    QFETCH(bool, accepted);
    QFETCH(QString, error);

    const WildcardConfig wildcards(&m_log);
    WEditFilterRuleNumbers editor(wildcards, Prio, Constants::This, nullptr);
    auto filter = QSharedPointer<ValueFilterNumbers>::create(wildcards, valueId, Constants::ValueSource(source), false);
    filter->setFilterText(QStringLiteral("3"));
    QString actual;
    // An accepted filter must leave the error text empty; a refused one must name both the
    // filter's and the widget's side of the conflict.
    QCOMPARE(editor.setFilter(filter, false, actual), accepted);
    QCOMPARE(actual, error);
}

void tst_FilterEditors::toggleButtonClicks()
{
    const WildcardConfig wildcards(&m_log);
    // The editor works on this same object, so the effect of a click can be read from held without
    // asking the editor.
    const auto held = fixedFilter(wildcards, QStringLiteral("high"), false);
    WFixedFilterToggleButton editor(wildcards, held, nullptr);
    QCOMPARE(editor.getColumnId(), Prio);
    auto* button = editor.findChild<QToolButton*>(QStringLiteral("button"));
    QVERIFY(button);
    QVERIFY(!button->isChecked());
    QSignalSpy changed(&editor, &WFilter::filterChanged);

    button->click();
    QVERIFY(held->isInclude());
    QCOMPARE(changed.count(), 1);

    // Someone else already included it: the click that makes the button agree changes nothing.
    button->setChecked(false);
    held->setInclude(true);
    button->click();
    // The count also covers the setChecked(false) above: changing the button from code must not be
    // reported as a filter change.
    QCOMPARE(changed.count(), 1);

    // Button and filter agree again at this point, so this click is a real change from included to
    // excluded and the second signal is due.
    button->click();
    QVERIFY(!held->isInclude());
    QCOMPARE(changed.count(), 2);

    // Never null, also when left out; a copy, not the held filter.
    const QSharedPointer<ValueFilter> given = editor.getFilter(true);
    QVERIFY(given);
    QVERIFY(given != held);
    QVERIFY(!given.staticCast<ValueFilterFixed>()->isInclude());
}

// The column "checked" is the expected state of both the button and the held filter. Only the
// source mismatch explains itself in the error text; another kind or another filter type is
// refused silently.
void tst_FilterEditors::toggleButtonSetFilter_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("source");
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("errorText");

    QTest::newRow("same kind, included") << "high" << 0 << true << true << true << false;
    QTest::newRow("other kind") << "low" << 0 << true << false << false << false;
    QTest::newRow("no predefined filter") << "high" << 0 << false << false << false << false;
    QTest::newRow("partner side") << "high" << 1 << true << false << false << true;
}

void tst_FilterEditors::toggleButtonSetFilter()
{
    QFETCH(QString, kind);
    QFETCH(int, source);
    QFETCH(bool, fixed);
    QFETCH(bool, accepted);
    QFETCH(bool, checked);
    QFETCH(bool, errorText);

    const WildcardConfig wildcards(&m_log);
    const auto held = fixedFilter(wildcards, QStringLiteral("high"), false);
    WFixedFilterToggleButton editor(wildcards, held, nullptr);
    QSignalSpy changed(&editor, &WFilter::filterChanged);

    QSharedPointer<ValueFilter> offered;
    if (fixed) {
        // The offered filter is included while the held one starts excluded, so acceptance is
        // visible as a change and a refusal as none.
        auto given = fixedFilter(wildcards, kind, true);
        auto wrapped
            = QSharedPointer<ValueFilterSingleValue>::create(wildcards, Prio, Constants::ValueSource(source), false);
        // Replaces the wrapped filter to bring in the source of the row, while the kind stays on
        // the outer filter. The replacement has no filter value, and the "high" row is still
        // accepted, so the kind decides and not the wrapped value.
        given->setFilter(wrapped);
        offered = given;
    } else {
        // Property and side match the editor here, which leaves the missing fixed filter as the
        // only ground for refusal.
        offered = QSharedPointer<ValueFilterSingleValue>::create(wildcards, Prio, Constants::This, false);
    }
    QString error;
    QCOMPARE(editor.setFilter(offered, true, error), accepted);
    QCOMPARE(!error.isEmpty(), errorText);
    QCOMPARE(editor.findChild<QToolButton*>(QStringLiteral("button"))->isChecked(), checked);
    // A refused filter must not touch the held one, not even partly.
    QCOMPARE(held->isInclude(), checked);
    // Taking over a filter from code is silent in this editor, unlike a click and unlike setFilter
    // of the number and date editors.
    QCOMPARE(changed.count(), 0);
}

void tst_FilterEditors::multiToggleClicksAndSetFilter()
{
    const WildcardConfig wildcards(&m_log);
    const auto held = multiFilter(wildcards, { QStringLiteral("a"), QStringLiteral("b") });
    WFixedMultiFilterToggle editor(wildcards, held, nullptr);
    QCOMPARE(editor.getColumnId(), Prio);
    // Declared after the editor, so these buttons are destroyed before it. The editor therefore
    // has to bear buttons that go away first.
    QPushButton buttonA;
    QPushButton buttonB;
    // A QPushButton is not checkable by default; without this a click would not toggle it and
    // isChecked would stay false.
    buttonA.setCheckable(true);
    buttonB.setCheckable(true);
    QVERIFY(editor.addButton(&buttonA, QStringLiteral("a")));
    QVERIFY(editor.addButton(&buttonB, QStringLiteral("b")));
    QSignalSpy changed(&editor, &WFilter::filterChanged);

    buttonB.click();
    QCOMPARE(includes(*held), QStringLiteral("a=0 b=1"));
    QCOMPARE(changed.count(), 1);

    // The order is reversed on purpose of the check: members must be matched by kind. Including
    // "a" at position 1 has to give "a=1 b=0"; matching by position would give "a=0 b=1", the
    // state the click already left.
    auto offered = multiFilter(wildcards, { QStringLiteral("b"), QStringLiteral("a") });
    offered->getFilters().at(1)->setInclude(true); // a
    QString error;
    QVERIFY(editor.setFilter(offered, false, error));
    QCOMPARE(includes(*held), QStringLiteral("a=1 b=0"));
    QVERIFY(buttonA.isChecked());
    QVERIFY(!buttonB.isChecked());
    // Still the one signal from the click: setFilter updated both members and both buttons without
    // reporting a change.
    QCOMPARE(changed.count(), 1);

    // The number of members is the same, but "c" has no counterpart in the held filter. That is
    // enough for a refusal, again without an error text.
    auto incompatible = multiFilter(wildcards, { QStringLiteral("a"), QStringLiteral("c") });
    QVERIFY(!editor.setFilter(incompatible, false, error));
    QVERIFY(error.isEmpty());

    const QSharedPointer<ValueFilter> given = editor.getFilter(false);
    QVERIFY(given);
    QVERIFY(given != held);
}

void tst_FilterEditors::multiToggleUnknownKind()
{
    const WildcardConfig wildcards(&m_log);
    const auto held = multiFilter(wildcards, { QStringLiteral("a") });
    WFixedMultiFilterToggle editor(wildcards, held, nullptr);
    QPushButton stranger;
    stranger.setCheckable(true);
    // The whole list of critical messages is compared below, so entries from earlier tests must be
    // gone.
    m_log.clear();
    QVERIFY(!editor.addButton(&stranger, QStringLiteral("x")));
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Critical),
        QStringList { "WFixedMultiFilterToggle::addButton(): unknown filter kind x" });
    // A button that was refused must not be connected either: clicking it leaves the held filter
    // as it was.
    stranger.click();
    QCOMPARE(includes(*held), QStringLiteral("a=0"));
}

void tst_FilterEditors::multiToggleSkipsDeadButton()
{
    const WildcardConfig wildcards(&m_log);
    const auto held = multiFilter(wildcards, { QStringLiteral("a"), QStringLiteral("b") });
    WFixedMultiFilterToggle editor(wildcards, held, nullptr);
    // Created on the heap so that it can be deleted while the editor still exists.
    auto* dead = new QPushButton;
    QPushButton alive;
    alive.setCheckable(true);
    QVERIFY(editor.addButton(dead, QStringLiteral("a")));
    QVERIFY(editor.addButton(&alive, QStringLiteral("b")));
    delete dead;

    // The click handling has to get past the deleted button of "a" to reach the one of "b".
    alive.click();
    QCOMPARE(includes(*held), QStringLiteral("a=0 b=1"));
    auto offered = multiFilter(wildcards, { QStringLiteral("a"), QStringLiteral("b") });
    // Includes the member whose button is gone. The held filter must still take the new state for
    // "a", and the remaining button must follow "b" to unchecked.
    offered->getFilters().at(0)->setInclude(true);
    QString error;
    QVERIFY(editor.setFilter(offered, false, error));
    QCOMPARE(includes(*held), QStringLiteral("a=1 b=0"));
    QVERIFY(!alive.isChecked());
}

// The index counts the empty item that the editor puts before the choices, so "low" is 1 and
// "high", the third choice, is 3.
void tst_FilterEditors::singleValueRoundTrip_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("value"); // empty: no filter

    QTest::newRow("item 0") << 0 << QString();
    QTest::newRow("first") << 1 << "low";
    QTest::newRow("last") << 3 << "high";
}

void tst_FilterEditors::singleValueRoundTrip()
{
    QFETCH(int, index);
    QFETCH(QString, value);

    const WildcardConfig wildcards(&m_log);
    const QStringList choices { "low", "mid", "high" };
    WEditFilterRuleSingleValue editor(wildcards, Prio, Constants::This, choices, nullptr);
    auto* combo = editor.findChild<QComboBox*>(QStringLiteral("choiceList"));
    QCOMPARE(combo->count(), 4);
    QCOMPARE(combo->itemText(0), QString());
    QSignalSpy texts(&editor, &WFilter::filterTextChanged);
    // A combo box signals only when its index really changes. Going to another item first (2 for
    // the row with index 0, otherwise 0) makes the next line a change in each row; without one,
    // the spy could lack the entry read below.
    combo->setCurrentIndex(index == 0 ? 2 : 0);
    combo->setCurrentIndex(index);
    // The signal carries the property id first and the chosen text second; item 0 reports an empty
    // text.
    QCOMPARE(texts.last().at(0).toString(), Prio);
    QCOMPARE(texts.last().at(1).toString(), value);

    const QSharedPointer<ValueFilter> given = editor.getFilter(false);
    // Item 0 means no filter, which is a null pointer here, so nothing is left to pass to a second
    // editor.
    if (value.isEmpty()) {
        QVERIFY(!given);
        return;
    }
    QCOMPARE(given.staticCast<ValueFilterSingleValue>()->getFilterValue(), QVariant(value));

    // A second editor starts without the selection, so the index it shows can come only from the
    // filter.
    WEditFilterRuleSingleValue other(wildcards, Prio, Constants::This, choices, nullptr);
    QString error;
    QVERIFY(other.setFilter(given, false, error));
    QCOMPARE(other.findChild<QComboBox*>(QStringLiteral("choiceList"))->currentIndex(), index);
}

void tst_FilterEditors::singleValueUnknownValue()
{
    const WildcardConfig wildcards(&m_log);
    // These choices pair a shown text with a separate value; the filter is looked up by the value.
    const QList<QPair<QString, QVariant>> choices { { "one", 1 }, { "two", 2 } };
    WEditFilterRuleSingleValue editor(wildcards, Prio, Constants::This, choices, nullptr);
    auto* combo = editor.findChild<QComboBox*>(QStringLiteral("choiceList"));
    // Selecting "two" first makes the fallback to item 0 visible as a move.
    combo->setCurrentIndex(2);
    auto filter = QSharedPointer<ValueFilterSingleValue>::create(wildcards, Prio, Constants::This, false);
    filter->setFilterValue(3);
    m_log.clear();
    QString error;
    // An unknown value is not a refusal: 3 is neither 1 nor 2, yet setFilter returns true, leaves
    // the empty item selected and logs one warning.
    QVERIFY(editor.setFilter(filter, false, error));
    QCOMPARE(combo->currentIndex(), 0);
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Warning).size(), 1);
    QVERIFY(m_log.textsOfSeverity(MsgLoggerEnums::Warning)
                .first()
                .startsWith("WEditFilterRuleSingleValue for 'Priority': filter value not found "));
}

// The selection must follow the text, not the index: "b" is item 2 after "a", and becomes item 1
// once the list starts with "b". If the text is gone, the empty item is selected.
void tst_FilterEditors::singleValueCompletions_data()
{
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QStringList>("completions");
    QTest::addColumn<int>("expected");

    QTest::newRow("chosen text still there") << 2 << QStringList { "b", "x", "y" } << 1;
    QTest::newRow("chosen text gone") << 2 << QStringList { "x", "y" } << 0;
    QTest::newRow("empty list") << 2 << QStringList() << 0;
    QTest::newRow("nothing chosen") << 0 << QStringList { "a" } << 0;
}

void tst_FilterEditors::singleValueCompletions()
{
    QFETCH(int, chosen);
    QFETCH(QStringList, completions);
    QFETCH(int, expected);

    const WildcardConfig wildcards(&m_log);
    WEditFilterRuleSingleValue editor(wildcards, Prio, Constants::This, QStringList { "a", "b" }, nullptr);
    auto* combo = editor.findChild<QComboBox*>(QStringLiteral("choiceList"));
    combo->setCurrentIndex(chosen);
    editor.setCompletionStrings(completions);
    // One more than the completions, because the empty item stays in front even for an empty list.
    QCOMPARE(combo->count(), completions.size() + 1);
    QCOMPARE(combo->currentIndex(), expected);
}

void tst_FilterEditors::textRules()
{
    const WildcardConfig wildcards(&m_log);
    TextRuleEditor editor(wildcards);
    // Without rows there is no rule, and the result is a null pointer instead of an empty filter.
    QVERIFY(!editor.getFilter(false));
    auto* table = editor.findChild<QTableWidget*>(QStringLiteral("tableWidget"));
    auto* add = editor.findChild<QPushButton*>(QStringLiteral("btnAdd"));
    add->click();
    add->click();
    // Adding a row must also create its item in column 0, since the text is set on it directly.
    table->item(0, 0)->setText(QStringLiteral("a"));
    table->item(1, 0)->setText(QStringLiteral("b"));
    // Row 1 gets another method and the exclude mark while row 0 keeps its defaults, which shows
    // that the buttons act on their own row. "W*" is the label of the default method.
    auto* method = qobject_cast<QToolButton*>(table->cellWidget(1, 1));
    QCOMPARE(method->text(), QStringLiteral("W*"));
    method->menu()->actions().at(0)->trigger(); // Exact Match
    QCOMPARE(method->text(), QStringLiteral("Ex"));
    qobject_cast<QPushButton*>(table->cellWidget(1, 2))->click();

    const QSharedPointer<ValueFilter> given = editor.getFilter(false);
    QVERIFY(given);
    // The first rule keeps wildcard (1) and not excluded (0); the second has exact match (0) and
    // excluded (1).
    QCOMPARE(items(*given.staticCast<ValueFilterText>()), QStringLiteral("a/1/0 b/0/1"));
}

void tst_FilterEditors::textRowWithoutPattern()
{
    const WildcardConfig wildcards(&m_log);
    TextRuleEditor editor(wildcards);
    editor.findChild<QPushButton*>(QStringLiteral("btnAdd"))->click();
    // Clears after the row was added, so that only messages from getFilter are compared.
    m_log.clear();
    // The row is counted from 0 in the message. Being the only one and empty, it leaves no rule,
    // so no filter is given.
    QVERIFY(!editor.getFilter(false));
    QCOMPARE(
        m_log.textsOfSeverity(MsgLoggerEnums::Info), QStringList { "Cannot create filter, text field empty in row 0" });
}

void tst_FilterEditors::textShowsExactMethod()
{
    const WildcardConfig wildcards(&m_log);
    TextRuleEditor editor(wildcards);
    auto filter = QSharedPointer<ValueFilterText>::create(wildcards, Text, Constants::This, false);
    QVERIFY(filter->addItem(QStringLiteral("pump*"), ValueFilterTextItem::Wildcard, false));
    // Exact has the number 0, so the editor must treat 0 as a real choice and replace the wildcard
    // default with it.
    QVERIFY(filter->addItem(QStringLiteral("valve"), ValueFilterTextItem::Exact, true));
    QString error;
    QVERIFY(editor.setFilter(filter, false, error));
    auto* table = editor.findChild<QTableWidget*>(QStringLiteral("tableWidget"));
    QCOMPARE(rowTexts(table), QStringList({ "pump*", "valve" }));
    auto* method = qobject_cast<QToolButton*>(table->cellWidget(1, 1));
    QCOMPARE(method->text(), QStringLiteral("Ex"));
    // An unset property would read as 0 as well, so the label above and the checked menu action
    // below are compared too.
    QCOMPARE(method->property("selectedIndex").toInt(), 0);
    QVERIFY(method->menu()->actions().at(0)->isChecked());
    QVERIFY(qobject_cast<QPushButton*>(table->cellWidget(1, 2))->isChecked());
    QCOMPARE(items(*editor.getFilter(false).staticCast<ValueFilterText>()), QStringLiteral("pump*/1/0 valve/0/1"));
}

void tst_FilterEditors::textMethodAndExcludeReportChange()
{
    const WildcardConfig wildcards(&m_log);
    TextRuleEditor editor(wildcards);
    editor.findChild<QPushButton*>(QStringLiteral("btnAdd"))->click();
    auto* table = editor.findChild<QTableWidget*>(QStringLiteral("tableWidget"));
    // Attached after the row was added, so the counts contain only the changes made through the
    // two buttons.
    QSignalSpy changed(&editor, &WFilter::filterChanged);

    auto* method = qobject_cast<QToolButton*>(table->cellWidget(0, 1));
    method->menu()->actions().at(2)->trigger(); // Regular Expression
    QCOMPARE(changed.count(), 1);
    method->menu()->actions().at(2)->trigger(); // the same again: nothing changed
    QCOMPARE(changed.count(), 1);

    qobject_cast<QPushButton*>(table->cellWidget(0, 2))->click();
    QCOMPARE(changed.count(), 2);
}

void tst_FilterEditors::textDeletesTwoRanges()
{
    const WildcardConfig wildcards(&m_log);
    TextRuleEditor editor(wildcards);
    auto* table = editor.findChild<QTableWidget*>(QStringLiteral("tableWidget"));
    auto* del = editor.findChild<QPushButton*>(QStringLiteral("btnDel"));
    const QStringList texts { "a", "b", "c", "d", "e", "f" };
    for (const QString& text : texts) {
        editor.findChild<QPushButton*>(QStringLiteral("btnAdd"))->click();
        // New rows are expected at the end, so the last row is the one just added.
        table->item(table->rowCount() - 1, 0)->setText(text);
    }
    QVERIFY(!del->isEnabled());
    // The range is given as top, left, bottom, right. This selects row 1, the next line rows 3 to
    // 4, leaving a gap at row 2.
    table->setRangeSelected(QTableWidgetSelectionRange(1, 0, 1, 2), true);
    table->setRangeSelected(QTableWidgetSelectionRange(3, 0, 4, 2), true);
    QVERIFY(del->isEnabled());
    QSignalSpy changed(&editor, &WFilter::filterChanged);
    del->click();
    // Rows "b", "d" and "e" must go. Removing row 1 first and then 3 to 4 by their old numbers
    // would hit "e" and "f" and leave "a", "c", "d", because the rows below have moved up by one.
    QCOMPARE(rowTexts(table), QStringList({ "a", "c", "f" }));
    // The number of signals for one deletion is left open; at least one is required.
    QVERIFY(changed.count() >= 1);
}

// The number is the index in the combo box and also the comparison method expected in the filter,
// so both orders must stay the same.
void tst_FilterEditors::dateMethods_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<bool>("firstEnabled");
    QTest::addColumn<bool>("secondEnabled");

    QTest::newRow("Select...") << 0 << false << false;
    QTest::newRow("Time before") << 1 << true << false;
    QTest::newRow("Time after") << 2 << true << false;
    QTest::newRow("Time between") << 3 << true << true;
}

void tst_FilterEditors::dateMethods()
{
    QFETCH(int, method);
    QFETCH(bool, firstEnabled);
    QFETCH(bool, secondEnabled);

    const WildcardConfig wildcards(&m_log);
    WEditFilterRuleDate editor(wildcards, QStringLiteral("AlarmTime"), Constants::This, "dd.MM.yyyy", nullptr);
    auto* combo = editor.findChild<QComboBox*>(QStringLiteral("cbCompMethod"));
    auto* first = editor.findChild<QDateTimeEdit*>(QStringLiteral("dtFirst"));
    auto* second = editor.findChild<QDateTimeEdit*>(QStringLiteral("dtSecond"));
    QCOMPARE(first->displayFormat(), QStringLiteral("dd.MM.yyyy"));
    // Starts from "Time between", where both date fields are enabled, so the other rows check that
    // fields are disabled again and not merely left that way.
    combo->setCurrentIndex(3);
    combo->setCurrentIndex(method);
    QCOMPARE(first->isEnabled(), firstEnabled);
    QCOMPARE(second->isEnabled(), secondEnabled);
    const QSharedPointer<ValueFilter> given = editor.getFilter(false);
    // "Select..." stands for no filter; each other method gives one with whatever dates the fields
    // hold.
    QCOMPARE(given.isNull(), method == 0);
    if (given)
        QCOMPARE(int(given.staticCast<ValueFilterDate>()->getComparisonMethod()), method);
}

void tst_FilterEditors::dateRoundTrip()
{
    const WildcardConfig wildcards(&m_log);
    const QString id = QStringLiteral("AlarmTime");
    WEditFilterRuleDate editor(wildcards, id, Constants::Came, "yyyy/MM/dd HH:mm", nullptr);
    auto filter = QSharedPointer<ValueFilterDate>::create(wildcards, id, Constants::Came, false);
    // Both times are whole minutes, the finest step of the display format above.
    const QDateTime from(QDate(2025, 3, 1), QTime(8, 30));
    const QDateTime to(QDate(2025, 3, 2), QTime(17, 0));
    filter->setComparisonMethod(ValueFilterDate::Between);
    filter->setFirstDate(from);
    filter->setSecondDate(to);
    QSignalSpy changed(&editor, &WFilter::filterChanged);
    QString error;
    QVERIFY(editor.setFilter(filter, false, error));
    // The editor sets a method and two dates, so more than one signal is allowed.
    QVERIFY(changed.count() >= 1);
    const auto given = editor.getFilter(false).staticCast<ValueFilterDate>();
    QCOMPARE(int(given->getComparisonMethod()), int(ValueFilterDate::Between));
    QCOMPARE(given->getFirstDate(), from);
    QCOMPARE(given->getsSecondDate(), to);
    // The source belongs to the editor and must reappear in the new filter; otherwise a filter on
    // this side could not be shown in the same editor again.
    QCOMPARE(int(given->getSource()), int(Constants::Came));
}

void tst_FilterEditors::numbersToolTip()
{
    const WildcardConfig wildcards(&m_log);
    WEditFilterRuleNumbers editor(wildcards, Prio, Constants::This, nullptr);
    auto* input = editor.findChild<QLineEdit*>(QStringLiteral("txtInput"));
    QCOMPARE(input->toolTip(), QStringLiteral("No rules set"));
    QSignalSpy changed(&editor, &WFilter::filterChanged);
    // Keys arrive one at a time, so the input passes through incomplete stages and the number of
    // signals is not fixed.
    QTest::keyClicks(input, QStringLiteral("!>5, 1-3, x"));
    QVERIFY(changed.count() > 0);

    const QStringList lines = input->toolTip().split(QLatin1Char('\n'));
    // Heading, one line each for "!>5" and "1-3", an empty line, the warning heading and one line
    // for "x" make six.
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines.at(0), QStringLiteral("Filtering rules:"));
    QVERIFY(lines.at(1).startsWith("  Values "));
    QVERIFY(lines.at(2).startsWith("  Values "));
    QCOMPARE(lines.at(3), QString());
    QCOMPARE(lines.at(4), QStringLiteral("Warning! Failed to parse:"));
    QVERIFY2(lines.at(5).startsWith("  ") && lines.at(5).contains(QLatin1Char('x')), qPrintable(lines.at(5)));
    // The part that cannot be parsed does not discard the two rules that can.
    QVERIFY(editor.getFilter(false));
}

void tst_FilterEditors::numbersEmpty()
{
    const WildcardConfig wildcards(&m_log);
    WEditFilterRuleNumbers editor(wildcards, Prio, Constants::This, nullptr);
    // Parses a valid rule first, so the empty text has something to remove: tooltip and filter
    // must both fall back to the unset state.
    editor.parseInput(QStringLiteral("4"));
    editor.parseInput(QString());
    QCOMPARE(editor.findChild<QLineEdit*>(QStringLiteral("txtInput"))->toolTip(), QStringLiteral("No rules set"));
    QVERIFY(!editor.getFilter(false));
}

void tst_FilterEditors::numbersRoundTrip()
{
    const WildcardConfig wildcards(&m_log);
    WEditFilterRuleNumbers editor(wildcards, Prio, Constants::Partner, nullptr);
    auto filter = QSharedPointer<ValueFilterNumbers>::create(wildcards, Prio, Constants::Partner, false);
    filter->setFilterText(QStringLiteral("<3, 7"));
    QSignalSpy changed(&editor, &WFilter::filterChanged);
    QString error;
    QVERIFY(editor.setFilter(filter, true, error));
    // Here setFilter is reported, and exactly once, although it sets a text with two rules.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(editor.findChild<QLineEdit*>(QStringLiteral("txtInput"))->text(), QStringLiteral("<3, 7"));
    const auto given = editor.getFilter(true).staticCast<ValueFilterNumbers>();
    QCOMPARE(given->getFilterText(), QStringLiteral("<3, 7"));
    // 7 is listed by itself; 5 is neither below 3 nor equal to 7, so it must fail.
    QVERIFY(given->isValueMatch(7));
    QVERIFY(!given->isValueMatch(5));
    QVERIFY(!given->isMatchCase());
}

// The error ends with the unread part in brackets. Error and filter are independent: "abc" leaves
// no rule and so no filter, while "5, x" reports "x" and still filters by 5.
void tst_FilterEditors::numbersMarkUnreadInput_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("error"); // empty: all of it read
    QTest::addColumn<bool>("filter"); // getFilter gives one

    QTest::newRow("rules only") << "<3, 7" << QString() << true;
    QTest::newRow("nothing") << "" << QString() << false;
    QTest::newRow("no number") << "abc"
                               << "Failed to parse: Expression does not match pattern '[!] [<|>] <number>' or "
                                  "'[!] <number> - <number>'. [abc]"
                               << false;
    QTest::newRow("a rule and a part that does not parse")
        << "5, x"
        << "Failed to parse: Expression does not match pattern '[!] [<|>] <number>' or "
           "'[!] <number> - <number>'. [x]"
        << true;
}

// A line with parts the filter leaves out is marked red, as a bad quick filter pattern is, and says what they are.
void tst_FilterEditors::numbersMarkUnreadInput()
{
    QFETCH(QString, typed);
    QFETCH(QString, error);
    QFETCH(bool, filter);

    const WildcardConfig wildcards(&m_log);
    WEditFilterRuleNumbers editor(wildcards, Prio, Constants::This, nullptr);
    auto* input = editor.findChild<QLineEdit*>(QStringLiteral("txtInput"));
    // Taken before any input, because the normal colour depends on the style and palette in use.
    const QColor normal = input->palette().color(input->backgroundRole());
    // Turns the field red first, so the rows without an error check that the mark is removed
    // again.
    QTest::keyClicks(input, QStringLiteral("x"));
    QCOMPARE(input->palette().color(input->backgroundRole()), QColor(255, 160, 160));
    input->clear();
    QTest::keyClicks(input, typed);
    // The row with empty text sends no keys at all, so this call makes sure that its input is
    // parsed too.
    editor.parseInput(typed);
    QCOMPARE(editor.getInputError(), error);
    QCOMPARE(!editor.getFilter(false).isNull(), filter);
    QCOMPARE(input->palette().color(input->backgroundRole()), error.isEmpty() ? normal : QColor(255, 160, 160));

    // A filter shown with such a part is marked the same way.
    auto shown = QSharedPointer<ValueFilterNumbers>::create(wildcards, Prio, Constants::This, false);
    shown->setFilterText(typed);
    QString setError;
    // Text that cannot be read is no reason for refusal: setFilter returns true in each row, and
    // the unread part is reported by getInputError.
    QVERIFY(editor.setFilter(shown, false, setError));
    QCOMPARE(editor.getInputError(), error);
}

// Supplies main with a QApplication, which must exist before any widget is created. The include
// after it is needed because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(tst_FilterEditors)
#include "tst_FilterEditors.moc"
