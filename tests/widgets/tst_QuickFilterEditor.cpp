/*
 * Drives a filter line edit and its options popup with key presses and clicks, then reads the
 * background, the tooltip and the filters sent. Text and options together form a pending filter,
 * which is compared with the one last given to setAppliedFilter(); that comparison decides the
 * background. Return hands a valid pending filter on, and the receiver is expected to answer with
 * setAppliedFilter(), which the tests do themselves. Tests that check colours or sent filters
 * therefore set an applied filter first.
 */
#include "HeldAnimationClock.h"
#include "QuickCellFilter.h"
#include "QuickFilterEditor.h"
#include "QuickFilterOptions.h"
#include "TestLog.h"
#include "WildcardConfig.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRadioButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>

namespace {

enum Background { Normal, NotApplied, Invalid };

Background background(const QuickFilterEditor& editor)
{
    // The role is asked from the editor, so that the same palette entry is compared on both sides
    // below.
    const QColor color = editor.palette().color(editor.backgroundRole());
    if (color == QColor(255, 160, 160))
        return Invalid;
    if (color == QColor(255, 255, 192))
        return NotApplied;
    // Normal means the application's own colour for this role, whatever the theme makes it.
    return color == QApplication::palette().color(editor.backgroundRole()) ? Normal : Background(-1);
}

QuickFilterOptions* optionsOf(QWidget& parent)
{
    // The search covers all levels below the given widget. Tests pass the editor's parent, or the
    // editor itself when it has none.
    return parent.findChild<QuickFilterOptions*>();
}

// The mode is a plain int so that data rows can hold it: 0 is string, 1 wildcard and 2 regular
// expression, as modeChangedOncePerChange() confirms.
QuickCellFilter makeFilter(const MsgLoggingProducer* log, const QString& text, int mode, bool matchCase = false)
{
    QuickCellFilter filter(log);
    filter.setMode(static_cast<QuickCellFilter::Mode>(mode));
    filter.setMatchCase(matchCase);
    filter.setString(text);
    return filter;
}

// The filters an editor hands on, as "mode|case|text".
class Modified
{
public:
    explicit Modified(QuickFilterEditor& editor)
    {
        // The lambda keeps the address of this object, so a Modified must stay where it was
        // created and not be copied. It records only what is sent after its construction, which
        // lets a test leave out earlier steps.
        QObject::connect(&editor, &QuickFilterEditor::filterModified, &editor, [this](const QuickCellFilter& filter) {
            m_sent << QStringLiteral("%1|%2|%3")
                          .arg(int(filter.getMode()))
                          .arg(filter.isMatchCase())
                          .arg(filter.getString());
        });
    }
    int count() const { return m_sent.size(); }
    const QStringList& sent() const { return m_sent; }

private:
    QStringList m_sent;
};

// The line edit's own clear button, as the user clicks it.
QToolButton* clearButton(QuickFilterEditor& editor)
{
    for (QToolButton* button : editor.findChildren<QToolButton*>()) {
        // Qt gives its built-in clear action this internal object name. Tool buttons without a
        // default action have to be skipped before the name is read.
        if (button->defaultAction() != nullptr
            && button->defaultAction()->objectName() == QLatin1String("_q_qlineeditclearaction"))
            return button;
    }
    return nullptr;
}

} // namespace

class tst_QuickFilterEditor : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase();
    void backgroundState_data();
    void backgroundState();
    void emitsOnlyValidOnFinish_data();
    void emitsOnlyValidOnFinish();
    void clearButtonEmits();
    void clearEmitsNothing();
    void modeChangedOncePerChange();
    void optionsFollowAppliedFilter();
    void placeholderFromWildcards_data();
    void placeholderFromWildcards();
    void optionsPopupToggles();

private:
    // Shared by the tests as a member, so it outlives the editors and filters that they create
    // locally.
    TestLog m_log;
};

void tst_QuickFilterEditor::backgroundState_data()
{
    QTest::addColumn<int>("mode"); // of the applied filter
    QTest::addColumn<QStringList>("typed"); // texts typed one after the other
    QTest::addColumn<bool>("caseBox"); // then tick "Case sensitive"
    QTest::addColumn<int>("background");

    QTest::newRow("the applied text") << 1 << QStringList { "pump*" } << false << int(Normal);
    QTest::newRow("another valid text") << 1 << QStringList { "valve" } << false << int(NotApplied);
    // The state follows from comparing contents, not from a flag set by typing: going to "valve"
    // and back to "pump*" ends as Normal.
    QTest::newRow("the applied text typed again") << 1 << QStringList { "valve", "pump*" } << false << int(Normal);
    QTest::newRow("only the case box") << 1 << QStringList { "pump*" } << true << int(NotApplied);
    // The bracket is never closed, so the pattern does not compile.
    QTest::newRow("unbalanced regular expression") << 2 << QStringList { "(pump" } << false << int(Invalid);
    QTest::newRow("invalid stays red whatever the case box") << 2 << QStringList { "(pump" } << true << int(Invalid);
    // The same text as in the rows above, but with mode 0 there is no pattern to break, so it is
    // only not applied.
    QTest::newRow("brackets are literal in a string") << 0 << QStringList { "(pump" } << false << int(NotApplied);
}

void tst_QuickFilterEditor::backgroundState()
{
    QFETCH(int, mode);
    QFETCH(QStringList, typed);
    QFETCH(bool, caseBox);
    QFETCH(int, background);

    QWidget parent;
    auto* editor = new QuickFilterEditor(&parent);
    // "pump*" is valid in the three modes, also as a regular expression, where the star repeats
    // the p. Each row thus starts from Normal.
    editor->setAppliedFilter(makeFilter(&m_log, QStringLiteral("pump*"), mode));
    // The leading :: is needed because the fetched variable background hides the function of that
    // name.
    QCOMPARE(::background(*editor), Normal);

    for (const QString& text : typed) {
        // With everything selected, the first key replaces the old text; otherwise the new text
        // would be added to it.
        editor->selectAll();
        QTest::keyClicks(editor, text);
    }
    if (caseBox)
        optionsOf(parent)->findChild<QCheckBox*>(QStringLiteral("checkBoxMatchCase"))->setChecked(true);
    QCOMPARE(::background(*editor), Background(background));
    if (background == Invalid)
        QCOMPARE(QToolTip::text(), QStringLiteral("Incorrect pattern: ") + typed.constLast());
}

void tst_QuickFilterEditor::emitsOnlyValidOnFinish_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("emitted");

    QTest::newRow("valid wildcard") << 1 << "valve*" << true;
    QTest::newRow("valid regular expression") << 2 << "^v(a|e)" << true;
    QTest::newRow("unbalanced regular expression") << 2 << "v(a" << false;
}

void tst_QuickFilterEditor::emitsOnlyValidOnFinish()
{
    QFETCH(int, mode);
    QFETCH(QString, text);
    QFETCH(bool, emitted);

    QuickFilterEditor editor(nullptr);
    editor.setAppliedFilter(makeFilter(&m_log, QString(), mode));
    Modified modified(editor);

    QTest::keyClicks(&editor, text);
    // Typing alone sends nothing, valid or not.
    QCOMPARE(modified.count(), 0);
    QTest::keyClick(&editor, Qt::Key_Return);
    QCOMPARE(modified.count(), emitted ? 1 : 0);
    if (emitted) {
        // For the first row this is "1|0|valve*": wildcard, case ignored, the typed text.
        QCOMPARE(modified.sent(), QStringList { QStringLiteral("%1|0|%2").arg(mode).arg(text) });
        // Plays the part of the receiver that applies the sent filter; the pending filter then
        // equals the applied one.
        editor.setAppliedFilter(makeFilter(&m_log, text, mode));
        QCOMPARE(background(editor), Normal);
    }
}

void tst_QuickFilterEditor::clearButtonEmits()
{
    QuickFilterEditor editor(nullptr);
    editor.setAppliedFilter(makeFilter(&m_log, QStringLiteral("pump"), 1));
    Modified modified(editor);
    QToolButton* clear = clearButton(editor);
    QVERIFY(clear != nullptr);
    clear->click();
    QCOMPARE(editor.text(), QString());
    // The filter may arrive after click() has returned, so this runs the event loop until it does
    // or the wait times out.
    QTRY_COMPARE(modified.count(), 1);
    // Mode and case survive the click; only the text is empty.
    QCOMPARE(modified.sent(), QStringList { "1|0|" });
}

void tst_QuickFilterEditor::clearEmitsNothing()
{
    QuickFilterEditor editor(nullptr);
    editor.setAppliedFilter(makeFilter(&m_log, QStringLiteral("pump"), 2));
    QTest::keyClicks(&editor, QStringLiteral("(x"));
    QCOMPARE(background(editor), Invalid);
    // Attached after the typing, so that only signals caused by clear() are counted.
    Modified modified(editor);
    // Unlike the clear button, a call of clear() from code is silent, so a program resetting the
    // editor does not trigger a new filter.
    editor.clear();
    QCOMPARE(editor.text(), QString());
    QCOMPARE(modified.count(), 0);
    // Normal although "pump" had been applied: a cleared editor does not count as a pending
    // change.
    QCOMPARE(background(editor), Normal);
}

void tst_QuickFilterEditor::modeChangedOncePerChange()
{
    QuickFilterOptions options(&m_log, nullptr);
    options.setFilterOptions(makeFilter(&m_log, QString(), 1));
    QSignalSpy mode(&options, &QuickFilterOptions::modeChanged);
    auto* string = options.findChild<QRadioButton*>(QStringLiteral("radioButtonString"));
    auto* regExp = options.findChild<QRadioButton*>(QStringLiteral("radioButtonRegExp"));
    auto* wildcard = options.findChild<QRadioButton*>(QStringLiteral("radioButtonWildCard"));

    // One click changes two radio buttons, the old one going off and the new one on, yet the
    // signal must come once.
    string->click();
    QCOMPARE(mode.count(), 1);
    QCOMPARE(mode.at(0).at(0).toInt(), 0);
    // Clicking the button that is already checked is no change.
    string->click();
    QCOMPARE(mode.count(), 1);
    regExp->click();
    wildcard->click();
    QCOMPARE(mode.count(), 3);
    QCOMPARE(mode.at(1).at(0).toInt(), 2);
    QCOMPARE(mode.at(2).at(0).toInt(), 1);

    // Setting the options from code moves the check mark but leaves the count at 3, so showing an
    // applied filter does not look like a user's choice.
    options.setFilterOptions(makeFilter(&m_log, QString(), 2));
    QVERIFY(regExp->isChecked());
    QCOMPARE(mode.count(), 3);
}

void tst_QuickFilterEditor::optionsFollowAppliedFilter()
{
    QWidget parent;
    auto* editor = new QuickFilterEditor(&parent);
    QuickFilterOptions* options = optionsOf(parent);
    QVERIFY(options != nullptr);
    // Wildcard is the mode before any filter has been applied.
    QVERIFY(options->findChild<QRadioButton*>(QStringLiteral("radioButtonWildCard"))->isChecked());

    editor->setAppliedFilter(makeFilter(&m_log, QStringLiteral("^P"), 2, true));
    QVERIFY(options->findChild<QCheckBox*>(QStringLiteral("checkBoxMatchCase"))->isChecked());
    QVERIFY(options->findChild<QRadioButton*>(QStringLiteral("radioButtonRegExp"))->isChecked());
    QCOMPARE(background(*editor), Normal);

    Modified modified(*editor);
    // Changing an option works like typing: the filter becomes pending and waits for Return.
    options->findChild<QRadioButton*>(QStringLiteral("radioButtonString"))->click();
    QCOMPARE(background(*editor), NotApplied);
    QCOMPARE(modified.count(), 0);
    QTest::keyClick(editor, Qt::Key_Return);
    // Mode 0 comes from the click, while case sensitivity and text are still those of the applied
    // filter.
    QCOMPARE(modified.sent(), QStringList { "0|1|^P" });
}

void tst_QuickFilterEditor::placeholderFromWildcards_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("placeholder");

    QTest::newRow("shown, default character") << R"({"alwaysShowNonEmpty": true})"
                                              << "*";
    QTest::newRow("shown, own character") << R"({"alwaysShowNonEmpty": true, "matchZeroOrMoreChars": "%"})"
                                          << "%";
    // The character alone is not enough; the placeholder appears only with alwaysShowNonEmpty.
    QTest::newRow("not shown") << R"({"matchZeroOrMoreChars": "%"})"
                               << "";
}

void tst_QuickFilterEditor::placeholderFromWildcards()
{
    QFETCH(QString, json);
    QFETCH(QString, placeholder);

    WildcardConfig wildcards(&m_log);
    QVERIFY(wildcards.parse({ "<root>" }, QJsonDocument::fromJson(json.toUtf8()).object()));
    QuickFilterEditor editor(nullptr);
    editor.setWildcardConfig(wildcards);
    QCOMPARE(editor.placeholderText(), placeholder);
    // The constructor gets no log, so the editor has to take it over from the wildcard
    // configuration.
    QCOMPARE(editor.getLogBuffer(), m_log.getLogBuffer());
}

void tst_QuickFilterEditor::optionsPopupToggles()
{
    QuickFilterEditor editor(nullptr);
    editor.show();
    // The editor must be in place on screen, as its global position is compared with that of the
    // popup below.
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QuickFilterOptions* options = optionsOf(editor);
    QVERIFY2(options != nullptr, "without a parent the editor keeps the popup itself");
    QAction* setup = nullptr;
    // The action is recognised by its tooltip, so changing that text makes this lookup come back
    // empty.
    for (QAction* action : editor.findChildren<QAction*>()) {
        if (action->toolTip() == QLatin1String("Edit options"))
            setup = action;
    }
    QVERIFY(setup != nullptr);
    setup->trigger();
    QVERIFY(options->isVisible());
    QCOMPARE(options->pos(), editor.mapToGlobal(editor.rect().bottomLeft()));
    setup->trigger();
    QVERIFY(options->isHidden());
}

// The line edit's clear button fades with an animation of its own that Qt deletes only after a tick of the animation
// timer once the button is gone; left running, it would be reported as leaked. The test holds that clock and runs
// the fades to their end.
void tst_QuickFilterEditor::cleanupTestCase()
{
    // Qt Test calls this after the last test, wherever it is declared. By then the editors, being
    // local to their tests, are gone and only their animations remain.
    HeldAnimationClock clock;
    QVERIFY(clock.finishAnimations());
}

QTEST_MAIN(tst_QuickFilterEditor)
#include "tst_QuickFilterEditor.moc"
