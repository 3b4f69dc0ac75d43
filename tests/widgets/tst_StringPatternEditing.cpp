/*
 * Checks the editing of string patterns, texts whose parts are separated by ";" or ",", from
 * single widgets up to complete filter editors. The first tests act on one edit field: finding the
 * part at the cursor, completing it, pasting, leaving with Return and colouring the separators.
 * The later ones set a ValueFilterStringPattern on an editor and read it back, which goes through
 * the same text document that the user edits. Tests that type or open popups first wait until
 * their window is active or exposed, because focus and popups depend on it.
 */
#include "ExpandingStringPatternEdit.h"
#include "SingleLineTextEdit.h"
#include "StringPatternEditor.h"
#include "StringPatternHighlighter.h"
#include "StringPatternTextEdit.h"
#include "TestLog.h"
#include "ValueFilterStringPattern.h"
#include "WTextFilter.h"

#include <QAbstractItemView>
#include <QAction>
#include <QJsonObject>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// The value id given to the editors and filters. It also appears in the name of the inner edit,
// "text_Text", and in the expected error message.
const QString Prop = QStringLiteral("Text");

// Makes members of the edit callable from the tests by re-declaring them as public.
class PartProbe : public SingleLineTextEdit
{
public:
    explicit PartProbe(const WildcardConfig& config)
        : SingleLineTextEdit(config, nullptr)
    {
    }
    using SingleLineTextEdit::getTextUnderCursor;
    using SingleLineTextEdit::insertFromMimeData;

    void placeCursor(int position)
    {
        // textCursor() returns a copy, so the moved cursor has to be set back to take effect.
        QTextCursor cursor = textCursor();
        cursor.setPosition(position);
        setTextCursor(cursor);
    }
};

WildcardConfig alwaysNonEmpty(const MsgLoggingProducer* producer)
{
    WildcardConfig config(producer);
    // The option is switched on by parsing, the way a configuration would do it.
    // keepsDocumentNonEmpty() first checks that it was accepted.
    QJsonObject json { { QStringLiteral("alwaysShowNonEmpty"), true } };
    config.parse(QStringList { QStringLiteral("wildcards") }, json);
    return config;
}

// "start+length" of every red range of the first block.
QStringList redRanges(const QTextDocument& document)
{
    QStringList ranges;
    // A syntax highlighter stores its formats in the block's layout and not in the document's own
    // character formats, so they have to be read here.
    for (const QTextLayout::FormatRange& range : document.firstBlock().layout()->formats()) {
        // Both conditions must hold; a range that is only red or only of this weight is not
        // reported.
        if (range.format.foreground().color() == Qt::red && range.format.fontWeight() == 75)
            ranges << QStringLiteral("%1+%2").arg(range.start).arg(range.length);
    }
    return ranges;
}

} // namespace

class tst_StringPatternEditing : public QObject
{
    Q_OBJECT

private slots:
    void partUnderCursor_data();
    void partUnderCursor();
    void insertCompletion();
    void pastedLinesBecomeParts_data();
    void pastedLinesBecomeParts();
    void returnMovesFocus();
    void highlighter_data();
    void highlighter();
    void wordCompleterCloses();
    void keepsDocumentNonEmpty();
    void editorFilter();
    void expandingPopup();
    void clearButtonConnectedOnce();

private:
    TestLog m_log;
};

void tst_StringPatternEditing::partUnderCursor_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("part");

    // A cursor position counts the characters before it: 3 lies between "b" and "c".
    QTest::newRow("middle part") << "a;bc;d" << 3 << "bc";
    // Behind the last separator a new, empty part begins, so the "b" before it must not be
    // returned.
    QTest::newRow("end after separator") << "a;b;" << 4 << "";
    QTest::newRow("start of text") << "abc;d" << 0 << "abc";
    // Directly before a separator the cursor still belongs to the part on its left.
    QTest::newRow("before a separator") << "a;b" << 1 << "a";
    QTest::newRow("end of last part") << "a;bcd" << 5 << "bcd";
}

void tst_StringPatternEditing::partUnderCursor()
{
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(QString, part);

    const WildcardConfig config(&m_log);
    PartProbe edit(config);
    edit.setText(text);
    edit.placeCursor(cursor);
    QCOMPARE(edit.getTextUnderCursor(), part);
}

void tst_StringPatternEditing::insertCompletion()
{
    const WildcardConfig config(&m_log);
    PartProbe edit(config);
    edit.setCompletionStrings({ "bcx", "zz" });
    edit.setText(QStringLiteral("a;bc;d"));
    edit.placeCursor(3);
    // Runs the slot by name, as if the entry had been chosen in the completer.
    QVERIFY(QMetaObject::invokeMethod(&edit, "insertCompletion", Q_ARG(QString, QStringLiteral("bcx"))));
    // The whole part "bc" is replaced, not only the "b" before the cursor. The completion brings
    // its own separator and the old one stays, hence ";;".
    QCOMPARE(edit.toPlainText(), QStringLiteral("a;bcx;;d"));
    // "a;" and "bcx;" are 2 + 4 characters, so the cursor stands at 6, in the empty part between
    // the two separators, ready for the next pattern.
    QCOMPARE(edit.textCursor().position(), 6);
    // Keeps an open completion popup from reaching into the next test.
    edit.hidePopup();
}

void tst_StringPatternEditing::pastedLinesBecomeParts_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("text");

    QTest::newRow("line feed") << "a\nb"
                               << "a;b";
    // A carriage return with its line feed counts as one line end, giving one separator and not
    // two. The line end after the last line becomes a separator as well.
    QTest::newRow("carriage return and line feed") << "a\r\nb\r\n"
                                                   << "a;b;";
}

void tst_StringPatternEditing::pastedLinesBecomeParts()
{
    QFETCH(QString, pasted);
    QFETCH(QString, text);

    const WildcardConfig config(&m_log);
    PartProbe edit(config);
    QMimeData data;
    data.setText(pasted);
    edit.insertFromMimeData(&data);
    QCOMPARE(edit.toPlainText(), text);
    // A second block would mean that a line break got into the single-line edit.
    QCOMPARE(edit.document()->blockCount(), 1);
}

void tst_StringPatternEditing::returnMovesFocus()
{
    const WildcardConfig config(&m_log);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new SingleLineTextEdit(config, &window);
    // Created after the edit and therefore next in the tab order, which makes it the expected
    // target of the focus.
    auto* next = new QLineEdit(&window);
    layout->addWidget(edit);
    layout->addWidget(next);
    window.show();
    window.activateWindow();
    // Only an active window gives its widgets the keyboard focus.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    // Created once the edit has the focus, so that only the loss caused by Return is counted.
    QSignalSpy lost(edit, &SingleLineTextEdit::lostFocus);

    QTest::keyClicks(edit, QStringLiteral("ab"));
    QTest::keyClick(edit, Qt::Key_Return);
    QTRY_VERIFY(next->hasFocus());
    QCOMPARE(edit->toPlainText(), QStringLiteral("ab"));
    QCOMPARE(lost.count(), 1);
}

void tst_StringPatternEditing::highlighter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("ranges");

    // The separators stand at positions 1 and 3 and are one character long each.
    QTest::newRow("both separators") << "a;b,c" << QStringList { "1+1", "3+1" };
    // The text is a\;b: a backslash makes the separator an ordinary character of the pattern, so
    // nothing is coloured.
    QTest::newRow("escaped separator") << "a\\;b" << QStringList();
    QTest::newRow("no separator") << "abc" << QStringList();
}

void tst_StringPatternEditing::highlighter()
{
    QFETCH(QString, text);
    QFETCH(QStringList, ranges);

    QTextDocument document;
    // The document is the highlighter's parent and deletes it.
    auto* highlighter = new StringPatternHighlighter(&document);
    document.setPlainText(text);
    highlighter->rehighlight(); // a new highlighter waits for the event loop otherwise
    QCOMPARE(redRanges(document), ranges);
}

void tst_StringPatternEditing::wordCompleterCloses()
{
    const WildcardConfig config(&m_log);
    StringPatternTextEdit edit(config, Prop, Constants::This, nullptr);
    edit.setCompletionStrings({ "abc", "abd", "xyz" });
    edit.show();
    edit.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&edit));
    edit.setFocus();
    QTRY_VERIFY(edit.hasFocus());
    QAbstractItemView* popup = edit.getCompleter()->popup();

    QTest::keyClicks(&edit, QStringLiteral("a"));
    QTRY_VERIFY(popup->isVisible());
    // "abc" and "abd" start with "a", "xyz" does not.
    QCOMPARE(edit.getCompleter()->completionCount(), 2);
    // Sent to the popup, which receives the keys while it is open. The comma must still reach the
    // text, and since it ends the part, the popup closes.
    QTest::keyClick(popup, Qt::Key_Comma);
    QTRY_VERIFY(!popup->isVisible());
    QTest::keyClick(&edit, Qt::Key_X);
    QTRY_VERIFY(popup->isVisible());
    // The prefix is the current part alone; with the whole text "a,x" no entry would match.
    QCOMPARE(edit.getCompleter()->completionPrefix(), QStringLiteral("x"));
    QCOMPARE(edit.toPlainText(), QStringLiteral("a,x"));
    popup->hide();
}

void tst_StringPatternEditing::keepsDocumentNonEmpty()
{
    const WildcardConfig config = alwaysNonEmpty(&m_log);
    QVERIFY(config.isAlwaysShowNonEmpty());
    StringPatternTextEdit edit(config, Prop, Constants::This, nullptr);
    // The edit must not be empty even before anything was entered.
    QCOMPARE(edit.toPlainText(), QStringLiteral("*"));
    edit.setPlainText(QStringLiteral("pump"));
    edit.selectAll();
    // The cursor is a copy, but it works on the same document, so this empties the edit without a
    // key press. The "*" has to return in this case too.
    edit.textCursor().removeSelectedText();
    QCOMPARE(edit.toPlainText(), QStringLiteral("*"));
}

void tst_StringPatternEditing::editorFilter()
{
    const WildcardConfig config(&m_log);
    StringPatternEditor editor(config, Prop, Constants::This, nullptr);
    QVERIFY(editor.findChild<SingleLineTextEdit*>(QStringLiteral("text_Text")));
    // An editor without text gives no filter at all rather than one with an empty text.
    QVERIFY(!editor.getFilter(false));

    auto filter = QSharedPointer<ValueFilterStringPattern>::create(config, Prop, Constants::This, true);
    filter->setFilterText(QStringLiteral("pump*;valve?"));
    QSignalSpy changed(&editor, &WFilter::filterChanged);
    QString error;
    QVERIFY(editor.setFilter(filter, true, error));
    // At least one signal is required; the exact number for one setFilter() is left open.
    QVERIFY(changed.count() >= 1);
    const auto given = editor.getFilter(true).staticCast<ValueFilterStringPattern>();
    QCOMPARE(given->getFilterText(), QStringLiteral("pump*;valve?"));
    QVERIFY(given->isMatchCase());
    QVERIFY(given->isValueMatch(QStringLiteral("pump1")));
    // The filter was created with match case on, and this must survive the way through the editor.
    QVERIFY(!given->isValueMatch(QStringLiteral("Pump1")));

    auto partner = QSharedPointer<ValueFilterStringPattern>::create(config, Prop, Constants::Partner, true);
    // The editor was created for the source This, so a filter for Partner is refused although its
    // value id fits. The message gives both sources as numbers, 1 and 0.
    QVERIFY(!editor.setFilter(partner, true, error));
    QCOMPARE(error, QStringLiteral("attempt to set filter for value 'Text' source 1 to widget for source '0'"));
}

void tst_StringPatternEditing::expandingPopup()
{
    const WildcardConfig config(&m_log);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* editor = new ExpandingStringPatternEdit(config, Prop, Constants::This, &window);
    layout->addWidget(editor);
    // Narrow enough that the ten patterns below do not fit on the line.
    editor->setFixedSize(120, 30);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    StringPatternTextEdit* inline_ = editor->getPatternTextEdit();
    QWidget* popup = nullptr;
    for (QWidget* child : editor->findChildren<QWidget*>()) {
        // The popup is recognised by its window type; it is a child object of the editor although
        // it is a window of its own.
        if (child->windowType() == Qt::Popup)
            popup = child;
    }
    QVERIFY(popup);
    auto* popupEdit = popup->findChild<StringPatternTextEdit*>();
    // Inline edit and popup edit show one shared document, so there is no text to copy between
    // them and a change in one is at once in the other.
    QCOMPARE(popupEdit->document(), inline_->document());

    const QString longText = QStringLiteral("pump1;pump2;pump3;pump4;pump5;pump6;pump7;pump8;pump9;pump10");
    auto filter = QSharedPointer<ValueFilterStringPattern>::create(config, Prop, Constants::This, false);
    filter->setFilterText(longText);
    QString error;
    QVERIFY(editor->setFilter(filter, false, error));
    QCOMPARE(inline_->toPlainText(), longText);
    // Setting a filter must not open the popup, however long the text is; only a change of the
    // text by editing does.
    QVERIFY(!popup->isVisible());

    inline_->textCursor().insertText(QStringLiteral(";x"));
    QTRY_VERIFY(popup->isVisible());
    QCOMPARE(popup->width(), inline_->width());
    QCOMPARE(popupEdit->toPlainText(), longText + QStringLiteral(";x"));
    popup->hide();
    // Ten patterns from the filter and the "x" added at the end make 11.
    QCOMPARE(editor->getFilter(false).staticCast<ValueFilterStringPattern>()->getStringPatterns().size(), 11);
}

void tst_StringPatternEditing::clearButtonConnectedOnce()
{
    WTextFilter filter(&m_log, nullptr);
    // The second call must not connect again, or one press of the clear button would emit
    // textCleared() twice.
    filter.enableClearButtonSignal();
    filter.enableClearButtonSignal();
    QVERIFY(filter.isClearButtonEnabled());
    QSignalSpy cleared(&filter, &WTextFilter::textCleared);
    // Limited to direct children, where a line edit keeps the action of its clear button.
    const QList<QAction*> actions = filter.findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(!actions.isEmpty());
    actions.first()->trigger();
    QCOMPARE(cleared.count(), 1);
}

QTEST_MAIN(tst_StringPatternEditing)
#include "tst_StringPatternEditing.moc"
