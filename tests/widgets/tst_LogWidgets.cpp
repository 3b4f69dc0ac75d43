/*
 * Checks the log-message widgets from buffer to screen: messages put into a shared buffer must
 * appear in the colouring proxy, in the counting label and in the history dialog that a click on
 * the label opens. Small helpers reduce rows, colours and counters to short strings, so that a
 * test can compare a whole state in one line. The tests build their own buffers and labels and
 * share no state. The dialog is looked up as a child of the label, so its pointer is usable only
 * while that label lives, and its inner widgets are found by object name.
 */
#include "DialogLogHistory.h"
#include "ModelTesters.h"
#include "ModelText.h"
#include "MsgLoggerColoredModel.h"
#include "MsgLoggerModel.h"
#include "MsgLoggerStatistics.h"

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

using Severity = MsgLoggerEnums::LogSeverity;

namespace {

// A fixed start keeps the message times the same in each run; addMessages only adds whole seconds
// to it.
const QDateTime BaseTime(QDate(2024, 3, 1), QTime(12, 0, 0));

QSharedPointer<MsgLoggerModel> makeBuffer()
{
    return MsgLoggerModel::create();
}

// Messages "<severity letter><index>" one second apart, in the order of the severities given.
void addMessages(MsgLoggerModel& buffer, const QList<Severity>& severities)
{
    // Read once before the loop, because rowCount() grows with each message added. Numbers and
    // times therefore continue over several calls: with two rows present, the next message gets
    // index 2 and a time two seconds after BaseTime. After a clear they start at 0 again.
    const int base = buffer.rowCount();
    for (int i = 0; i < severities.size(); ++i) {
        const Severity s = severities.at(i);
        // The numeric severity picks the letter, so the enum must run Debug 0, Info 1, Warning 2,
        // Critical 3; a fifth value would index past the string. Critical as the first message
        // added to a buffer of two rows gives "C2".
        const QString text = QStringLiteral("DIWC").at(int(s)) + QString::number(base + i);
        buffer.addMessage(BaseTime.addSecs(base + i), s, text);
    }
}

// "text/severity-cell-colour" per row, e.g. "W1/ffffc0 | I2/-".
QString rowsText(const QAbstractItemModel& model)
{
    QStringList rows;
    // The text comes from column 2 and the colour from column 1, so a change of the column order
    // breaks the checks built on this string.
    for (int row = 0; row < model.rowCount(); ++row) {
        const QString text = model.index(row, 2).data().toString();
        const QVariant background = model.index(row, 1).data(Qt::BackgroundRole);
        // A cell without a background returns an invalid QVariant, which cannot convert to a brush
        // and gives "-". For a coloured cell name() returns "#ffffc0", and mid(1) drops the "#".
        const QString color
            = background.canConvert<QBrush>() ? background.value<QBrush>().color().name().mid(1) : QStringLiteral("-");
        rows << text + QLatin1Char('/') + color;
    }
    return rows.join(QStringLiteral(" | "));
}

QString labelColor(const QLabel& label)
{
    // Without autoFillBackground the widget does not paint its palette colour, so that colour must
    // not be reported even if one is set.
    if (!label.autoFillBackground()) {
        return QStringLiteral("-");
    }
    return label.palette().color(label.backgroundRole()).name().mid(1);
}

// The click is handled before mouseClick() returns, so the child can be looked up at once. The
// result is null if no dialog was created, which is why callers verify it before use.
DialogLogHistory* openDialog(MsgLoggerStatistics& label)
{
    QTest::mouseClick(&label, Qt::LeftButton);
    return label.findChild<DialogLogHistory*>();
}

QTableView* tableOf(DialogLogHistory* dialog)
{
    return dialog->findChild<QTableView*>(QStringLiteral("tableView"));
}

QString counterOf(DialogLogHistory* dialog)
{
    // The label found is dereferenced without a check, so the dialog must contain a QLabel with
    // exactly this object name.
    return dialog->findChild<QLabel*>(QStringLiteral("labelCount"))->text();
}

QAbstractButton* buttonOf(DialogLogHistory* dialog, QDialogButtonBox::StandardButton which)
{
    // button() returns null for a standard button the box does not have, so callers may ask only
    // for those present; the tests use Reset and Close.
    return dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(which);
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data is not a test itself: it fills
// the table whose rows are fed one by one to the slot with the same name without that ending.
class tst_LogWidgets : public QObject
{
    Q_OBJECT

private slots:
    void coloredModel_colorsSeverityCellsOnly();
    void coloredModel_sortsByRawValues_data();
    void coloredModel_sortsByRawValues();

    void label_countAndColor_data();
    void label_countAndColor();
    void label_showsCountOfBufferFromSetModel();
    void label_announcesEachCriticalMessageOnce();
    void label_clearedBufferResetsCountAndColor();

    void dialog_showsRowsAndCounter();
    void dialog_resetEmptiesBuffer();
    void dialog_closeDeletesAndNextClickReopens();
    void dialog_secondClickKeepsOneDialog();
    void dialog_keepsOldBufferAliveAfterSetModel();
};

void tst_LogWidgets::coloredModel_colorsSeverityCellsOnly()
{
    // The buffer is declared before the proxy and so destroyed after it, which matters because the
    // proxy gets only a raw pointer.
    auto buffer = makeBuffer();
    MsgLoggerColoredModel proxy;
    proxy.setSourceModel(buffer.data());
    // Attached while the model is still empty, so that the row insertions below happen under the
    // testers' watch.
    QCOMPARE(attachModelTesters(&proxy), 2);

    addMessages(
        *buffer, { MsgLoggerEnums::Debug, MsgLoggerEnums::Info, MsgLoggerEnums::Warning, MsgLoggerEnums::Critical });

    QCOMPARE(rowsText(proxy), QStringLiteral("D0/- | I1/- | W2/ffffc0 | C3/ffc0c0"));
    // Only the severity column is coloured; the other columns keep the buffer's answer (none).
    QVERIFY(!proxy.index(3, 0).data(Qt::BackgroundRole).isValid());
    QVERIFY(!proxy.index(3, 2).data(Qt::BackgroundRole).isValid());
    QCOMPARE(proxy.index(3, 1).data(Qt::DisplayRole).toString(), QStringLiteral("Error"));
    // A number outside the known severities must give an invalid colour, not the colour of a
    // neighbouring severity.
    QCOMPARE(MsgLoggerColoredModel::colorOfSeverity(7), QColor());
}

void tst_LogWidgets::coloredModel_sortsByRawValues_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QString>("expected");

    // Messages in insertion order: W0 (t0), I1 (t1), C2 (t2), D3 (t3). The header starts at column 0, descending; a
    // first click on another column sorts ascending, a second click turns the order round.
    QTest::newRow("time ascending") << 0 << 1 << "W0 | I1 | C2 | D3";
    // Column 0 is already the sort column, so one click flips it to ascending and the second flips
    // it back to descending.
    QTest::newRow("time descending") << 0 << 2 << "D3 | C2 | I1 | W0";
    // Rows follow the severity numbers: Debug 0, Info 1, Warning 2, Critical 3. Sorting by the
    // displayed text, where Critical reads "Error", would not be bound to that order.
    QTest::newRow("severity ascending") << 1 << 1 << "D3 | I1 | W0 | C2";
    QTest::newRow("severity descending") << 1 << 2 << "C2 | W0 | I1 | D3";
    QTest::newRow("text ascending") << 2 << 1 << "C2 | D3 | I1 | W0";
}

void tst_LogWidgets::coloredModel_sortsByRawValues()
{
    QFETCH(int, column);
    QFETCH(int, clicks);
    QFETCH(QString, expected);

    auto buffer = makeBuffer();
    // This mix gives each column a different ascending order: W0 I1 C2 D3 by time, D3 I1 W0 C2 by
    // severity, C2 D3 I1 W0 by text. Sorting by the wrong column therefore cannot pass.
    addMessages(
        *buffer, { MsgLoggerEnums::Warning, MsgLoggerEnums::Info, MsgLoggerEnums::Critical, MsgLoggerEnums::Debug });
    MsgLoggerStatistics label;
    label.setModel(buffer);
    DialogLogHistory* dialog = openDialog(label);
    QVERIFY(dialog);
    QTableView* table = tableOf(dialog);
    attachModelTesters(table->model());

    QHeaderView* header = table->horizontalHeader();
    // The position is in viewport coordinates, so the clicks must go to header->viewport() and not
    // to the header itself.
    const QPoint inSection(header->sectionViewportPosition(column) + 5, header->height() / 2);
    for (int i = 0; i < clicks; ++i) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, inSection);
    }

    QCOMPARE(modelRowsText(table->model(), Qt::DisplayRole, { 2 }), expected);
}

void tst_LogWidgets::label_countAndColor_data()
{
    QTest::addColumn<QList<Severity>>("severities");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("color");

    QTest::newRow("none") << QList<Severity>() << "Messages: 0"
                          << "-";
    QTest::newRow("infos") << QList<Severity> { MsgLoggerEnums::Info, MsgLoggerEnums::Info, MsgLoggerEnums::Info }
                           << "Messages: 3"
                           << "-";
    // The highest severity decides, not the latest: the Info after the Warning must not take the
    // colour away.
    QTest::newRow("warning") << QList<Severity> { MsgLoggerEnums::Info, MsgLoggerEnums::Warning, MsgLoggerEnums::Info }
                             << "Messages: 3"
                             << "ffffc0";
    QTest::newRow("critical") << QList<Severity> { MsgLoggerEnums::Warning, MsgLoggerEnums::Critical } << "Messages: 2"
                              << "ffc0c0";
}

void tst_LogWidgets::label_countAndColor()
{
    QFETCH(QList<Severity>, severities);
    QFETCH(QString, text);
    QFETCH(QString, color);

    auto buffer = makeBuffer();
    MsgLoggerStatistics label;
    label.setModel(buffer);
    // Added after setModel(), so the label has to follow changes of the buffer and not just read
    // it once.
    addMessages(*buffer, severities);

    QCOMPARE(label.text(), text);
    QCOMPARE(labelColor(label), color);
}

void tst_LogWidgets::label_showsCountOfBufferFromSetModel()
{
    // A label without a buffer must already show a zero count and no colour.
    MsgLoggerStatistics label;
    QCOMPARE(label.text(), QStringLiteral("Messages: 0"));
    QCOMPARE(labelColor(label), QStringLiteral("-"));

    auto first = makeBuffer();
    addMessages(*first, { MsgLoggerEnums::Info, MsgLoggerEnums::Warning });
    label.setModel(first);
    QCOMPARE(label.text(), QStringLiteral("Messages: 2"));
    QCOMPARE(labelColor(label), QStringLiteral("ffffc0"));

    // Holds only an Info, so the yellow of the first buffer has to go: the highest severity is
    // worked out anew for each buffer.
    auto second = makeBuffer();
    addMessages(*second, { MsgLoggerEnums::Info });
    label.setModel(second);
    QCOMPARE(label.text(), QStringLiteral("Messages: 1"));
    QCOMPARE(labelColor(label), QStringLiteral("-"));

    // The previous buffer no longer reaches the label.
    addMessages(*first, { MsgLoggerEnums::Critical });
    QCOMPARE(label.text(), QStringLiteral("Messages: 1"));

    // A null pointer is a permitted argument and brings the label back to its count without a
    // buffer.
    label.setModel(QSharedPointer<MsgLoggerModel>());
    QCOMPARE(label.text(), QStringLiteral("Messages: 0"));
}

void tst_LogWidgets::label_announcesEachCriticalMessageOnce()
{
    auto buffer = makeBuffer();
    MsgLoggerStatistics label;
    label.setModel(buffer);
    // Created after setModel(), so it records only what the messages added below trigger.
    QSignalSpy spy(&label, &MsgLoggerStatistics::criticalMessage);

    addMessages(*buffer, { MsgLoggerEnums::Info, MsgLoggerEnums::Critical });
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("C1"));

    // The highest severity stays Critical, no newer critical message: nothing more to announce.
    addMessages(*buffer, { MsgLoggerEnums::Warning });
    QCOMPARE(spy.count(), 1);

    // The buffer now holds I0, C1 and W2, so this message is C3. It must be announced although the
    // highest severity was Critical before.
    addMessages(*buffer, { MsgLoggerEnums::Critical });
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toString(), QStringLiteral("C3"));
}

void tst_LogWidgets::label_clearedBufferResetsCountAndColor()
{
    auto buffer = makeBuffer();
    // Added before setModel(), so the colour must come from messages already in the buffer.
    addMessages(*buffer, { MsgLoggerEnums::Critical });
    MsgLoggerStatistics label;
    label.setModel(buffer);
    QCOMPARE(labelColor(label), QStringLiteral("ffc0c0"));

    buffer->clear();

    QCOMPARE(label.text(), QStringLiteral("Messages: 0"));
    QCOMPARE(labelColor(label), QStringLiteral("-"));
}

void tst_LogWidgets::dialog_showsRowsAndCounter()
{
    auto buffer = makeBuffer();
    addMessages(*buffer, { MsgLoggerEnums::Info, MsgLoggerEnums::Warning });
    MsgLoggerStatistics label;
    label.setModel(buffer);

    DialogLogHistory* dialog = openDialog(label);
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Log message history"));
    QTableView* table = tableOf(dialog);
    attachModelTesters(table->model());
    QCOMPARE(rowsText(*table->model()), QStringLiteral("I0/- | W1/ffffc0"));
    QCOMPARE(counterOf(dialog), QStringLiteral("Total: 2"));
    // These are the column widths in pixels that the dialog gives time and severity when it opens.
    QCOMPARE(table->columnWidth(0), 170);
    QCOMPARE(table->columnWidth(1), 72);

    // The dialog is already open here, so both counter and table must follow the buffer live. The
    // check with contains() leaves the position of the new row open.
    addMessages(*buffer, { MsgLoggerEnums::Critical });
    QCOMPARE(counterOf(dialog), QStringLiteral("Total: 3"));
    QVERIFY(rowsText(*table->model()).contains(QStringLiteral("C2/ffc0c0")));
}

void tst_LogWidgets::dialog_resetEmptiesBuffer()
{
    auto buffer = makeBuffer();
    addMessages(*buffer, { MsgLoggerEnums::Warning, MsgLoggerEnums::Critical });
    MsgLoggerStatistics label;
    label.setModel(buffer);
    DialogLogHistory* dialog = openDialog(label);
    QVERIFY(dialog);

    // Reset empties the shared buffer itself, not just the view, so the label falls back to zero
    // as well while the dialog stays open.
    buttonOf(dialog, QDialogButtonBox::Reset)->click();

    QCOMPARE(buffer->rowCount(), 0);
    QCOMPARE(tableOf(dialog)->model()->rowCount(), 0);
    QCOMPARE(counterOf(dialog), QStringLiteral("Total: 0"));
    QCOMPARE(label.text(), QStringLiteral("Messages: 0"));
    QCOMPARE(labelColor(label), QStringLiteral("-"));
    QVERIFY(dialog->isVisible());
}

void tst_LogWidgets::dialog_closeDeletesAndNextClickReopens()
{
    auto buffer = makeBuffer();
    addMessages(*buffer, { MsgLoggerEnums::Info });
    MsgLoggerStatistics label;
    label.setModel(buffer);
    // The dialog is deleted after closing; a QPointer turns null at that moment, where a raw
    // pointer would dangle.
    QPointer<DialogLogHistory> dialog = openDialog(label);
    QVERIFY(dialog);

    buttonOf(dialog, QDialogButtonBox::Close)->click();
    // The deletion may wait for the event loop, which QTRY_VERIFY keeps running until the pointer
    // is null or the time is up.
    QTRY_VERIFY(dialog.isNull());
    QCOMPARE(buffer->rowCount(), 1);

    DialogLogHistory* again = openDialog(label);
    QVERIFY(again);
    QVERIFY(again->isVisible());
    QCOMPARE(counterOf(again), QStringLiteral("Total: 1"));
}

void tst_LogWidgets::dialog_secondClickKeepsOneDialog()
{
    MsgLoggerStatistics label;
    label.setModel(makeBuffer());
    DialogLogHistory* first = openDialog(label);
    QVERIFY(first);
    // Hiding, unlike the Close button, leaves the dialog object alive, so the next click must show
    // this one again and not create a second.
    first->hide();

    QTest::mouseClick(&label, Qt::LeftButton);

    QCOMPARE(label.findChildren<DialogLogHistory*>().size(), 1);
    QVERIFY(first->isVisible());
}

void tst_LogWidgets::dialog_keepsOldBufferAliveAfterSetModel()
{
    auto buffer = makeBuffer();
    addMessages(*buffer, { MsgLoggerEnums::Warning });
    QWeakPointer<MsgLoggerModel> weak = buffer;
    MsgLoggerStatistics label;
    label.setModel(buffer);
    // Drops the test's own reference. From here the buffer lives only through the label and the
    // dialog, and once the label gets another buffer, a non-null weak pointer shows that it is
    // still being held.
    buffer.reset();
    DialogLogHistory* dialog = openDialog(label);
    QVERIFY(dialog);

    label.setModel(makeBuffer());

    QVERIFY(!weak.isNull());
    QCOMPARE(rowsText(*tableOf(dialog)->model()), QStringLiteral("W0/ffffc0"));
    // Reset must act on the buffer the dialog was opened with, not on the one the label has now.
    buttonOf(dialog, QDialogButtonBox::Reset)->click();
    QCOMPARE(counterOf(dialog), QStringLiteral("Total: 0"));
}

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included after it.
QTEST_MAIN(tst_LogWidgets)
#include "tst_LogWidgets.moc"
