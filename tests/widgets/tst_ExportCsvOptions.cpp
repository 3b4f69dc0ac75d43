/*
 * Tests the CSV export options by driving the modal dialog that getOptions() opens. That call
 * returns only after the dialog is closed, so a callback is handed to whenModal() beforehand; it
 * notes what the dialog shows and then presses a button. Dialog state and stored options are both
 * flattened into strings joined by "|", so one comparison covers all their fields. The tests check
 * the form itself, single answers on a new options object, and several dialogs in a row on the
 * same object.
 */
#include "ExportCsvOptions.h"
#include "WhenModal.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Finds a widget by type and object name, so renaming one in the form breaks these tests. A miss
// ends the whole test program through qFatal(), which is why callers use the result without a null
// check.
template <typename T> T* child(QWidget* dialog, const char* name)
{
    T* const found = dialog->findChild<T*>(QLatin1String(name));
    if (found == nullptr)
        qFatal("no %s in the dialog", name);
    return found;
}

// "all rows|selected rows|headers|grouping|grouping enabled|separator" as the dialog shows them.
QString shown(QWidget* dialog)
{
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    auto* const grouping = child<QCheckBox>(dialog, "checkBoxGrouping");
    return QStringList { flag(child<QRadioButton>(dialog, "radioButtonAllRows")->isChecked()),
        flag(child<QRadioButton>(dialog, "radioButtonSelectedRows")->isChecked()),
        flag(child<QCheckBox>(dialog, "checkBoxHeaders")->isChecked()), flag(grouping->isChecked()),
        flag(grouping->isEnabled()), child<QLineEdit>(dialog, "textSeparator")->text() }
        .join(QLatin1Char('|'));
}

// Gives "separator|all rows|headers|grouping". The flags pass through arg() as integers and read 1
// or 0: a semicolon with all rows, no headers and grouping becomes ";|1|0|1".
QString stored(const ExportCsvOptions& options)
{
    return QStringLiteral("%1|%2|%3|%4")
        .arg(options.getSeparator())
        .arg(options.isAllRows())
        .arg(options.isHeaders())
        .arg(options.isGrouping());
}

// The user's answer: the rows choice, the two boxes, the separator field, then OK or Cancel.
struct Answer
{
    // The defaults equal the choices of a new options object, so a plain Answer() presses OK on an
    // untouched form, provided the dialog was opened with a comma as separator.
    bool selectedRows = false;
    bool headers = true;
    bool grouping = true;
    QString separator = QStringLiteral(",");
    bool ok = true;
};

void answer(QWidget* dialog, const Answer& with)
{
    child<QRadioButton>(dialog, with.selectedRows ? "radioButtonSelectedRows" : "radioButtonAllRows")->click();
    child<QCheckBox>(dialog, "checkBoxHeaders")->setChecked(with.headers);
    // setChecked() also changes a disabled box, where click() would do nothing. The cases with
    // grouping not possible depend on this.
    child<QCheckBox>(dialog, "checkBoxGrouping")->setChecked(with.grouping);
    child<QLineEdit>(dialog, "textSeparator")->setText(with.separator);
    // Has to come last: the button closes the dialog with whatever the fields hold by then.
    child<QDialogButtonBox>(dialog, "buttonBox")
        ->button(with.ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)
        ->click();
}

} // namespace

// Needed to carry an Answer through addColumn() and QFETCH. It specializes a Qt template, so it
// must stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Answer)

class tst_ExportCsvOptions : public QObject
{
    Q_OBJECT

private slots:
    void form();
    void answers_data();
    void answers();
    void storedChoicesShownNextTime();

private:
    // Asks with the given arguments and answers; what the dialog showed, or "<no dialog>".
    QString ask(
        ExportCsvOptions& options, const QString& separator, bool groupingPossible, const Answer& with, bool& result);
};

QString tst_ExportCsvOptions::ask(
    ExportCsvOptions& options, const QString& separator, bool groupingPossible, const Answer& with, bool& result)
{
    // Returned unchanged if no dialog opens: the QPointer is then still null and the wait below
    // succeeds at once.
    QString seen = QStringLiteral("<no dialog>");
    QPointer<QWidget> dialog;
    // Must be set up before getOptions(), which blocks. The state is read before the answer is
    // given, so the returned text holds the values offered, not the ones chosen.
    whenModal(this, [&](QWidget* modal) {
        dialog = modal;
        seen = shown(modal);
        answer(modal, with);
    });
    result = options.getOptions(separator, groupingPossible);
    // Deleted once the event loop runs again.
    if (!QTest::qWaitFor([&]() { return dialog.isNull(); }))
        return QStringLiteral("<dialog not deleted>");
    return seen;
}

void tst_ExportCsvOptions::form()
{
    ExportCsvOptions options;
    // A new object has an empty separator and all three flags on.
    QCOMPARE(stored(options), QStringLiteral("|1|1|1"));

    QStringList seen;
    whenModal(this, [&](QWidget* dialog) {
        seen << dialog->objectName()
             << dialog->windowTitle()
             // 308 x 194, grown only where the platform's fonts need more room.
             << QString::number(dialog->size() == QSize(308, 194).expandedTo(dialog->layout()->minimumSize()))
             << QString::number(dialog->windowModality() == Qt::ApplicationModal)
             << QString::number(dialog->parentWidget() == nullptr) << dialog->layout()->objectName();
        QLayout* const rows = dialog->layout();
        for (int i = 0; i < rows->count(); ++i) {
            QLayoutItem* const item = rows->itemAt(i);
            // Lists the rows from top to bottom, so their order is tested too. A container with a
            // named layout appears as "containerRows/horizontalLayout"; the button box has no
            // named layout and appears as "buttonBox" alone.
            if (QWidget* const widget = item->widget()) {
                const QLayout* const inner = widget->layout();
                const bool named = inner != nullptr && !inner->objectName().isEmpty();
                seen << widget->objectName() + (named ? QLatin1Char('/') + inner->objectName() : QString());
            } else if (QSpacerItem* const spacer = item->spacerItem()) {
                seen << QStringLiteral("spacer %1x%2 %3")
                            .arg(spacer->sizeHint().width())
                            .arg(spacer->sizeHint().height())
                            .arg(spacer->sizePolicy().verticalPolicy() == QSizePolicy::Expanding);
            }
        }
        seen << child<QRadioButton>(dialog, "radioButtonAllRows")->text()
             << child<QRadioButton>(dialog, "radioButtonSelectedRows")->text()
             << child<QCheckBox>(dialog, "checkBoxHeaders")->text()
             << child<QCheckBox>(dialog, "checkBoxGrouping")->text() << child<QLabel>(dialog, "labelSeparator")->text();
        auto* const field = child<QLineEdit>(dialog, "textSeparator");
        seen << QStringLiteral("%1 %2").arg(field->maximumWidth()).arg(field->maxLength());
        QLayout* const separatorRow = child<QWidget>(dialog, "containerSpacer")->layout();
        // Index 2 is the third item of the row; the spacer has to keep that place.
        QSpacerItem* const spacer = separatorRow->itemAt(2)->spacerItem();
        seen << QStringLiteral("spacer %1x%2 %3")
                    .arg(spacer->sizeHint().width())
                    .arg(spacer->sizeHint().height())
                    .arg(spacer->sizePolicy().horizontalPolicy() == QSizePolicy::Expanding);
        auto* const buttons = child<QDialogButtonBox>(dialog, "buttonBox");
        seen << QString::number(buttons->standardButtons() == (QDialogButtonBox::Ok | QDialogButtonBox::Cancel))
             << QString::number(buttons->orientation() == Qt::Horizontal);
        seen << shown(dialog);
        child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Cancel)->click();
    });
    // Cancel makes getOptions() return false. The semicolon passed in appears in the dialog, as
    // the last expected entry shows.
    QVERIFY(!options.getOptions(QStringLiteral(";"), true));
    QCOMPARE(seen,
        QStringList({ "DialogCsvOptions", "Options for export to CSV", "1", "1", "1", "verticalLayout",
            "containerRows/horizontalLayout", "checkBoxHeaders", "checkBoxGrouping",
            "containerSpacer/horizontalLayout_2", "spacer 20x40 1", "buttonBox", "Export all rows",
            "Export selected rows", "Include column headers", "Including grouping", "CSV separator character:", "20 1",
            "spacer 40x20 1", "1", "1", "1|0|1|1|1|;" }));
    // The semicolon was only offered; after Cancel the stored separator is still empty.
    QCOMPARE(stored(options), QStringLiteral("|1|1|1"));
}

void tst_ExportCsvOptions::answers_data()
{
    QTest::addColumn<bool>("groupingPossible");
    QTest::addColumn<Answer>("with");
    QTest::addColumn<QString>("shownFirst");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("options");

    // Differs from the dialog's first state in every field, so a value that OK failed to store
    // would show up in the result.
    Answer all;
    all.selectedRows = true;
    all.headers = false;
    all.grouping = false;
    all.separator = QStringLiteral(";");
    QTest::newRow("OK takes every value") << true << all << "1|0|1|1|1|," << true << ";|0|0|0";

    QTest::newRow("OK as shown") << true << Answer() << "1|0|1|1|1|," << true << ",|1|1|1";

    // An empty separator is accepted and stored as it is; getOptions() does not replace it with
    // the one passed in.
    Answer cleared;
    cleared.separator = QString();
    QTest::newRow("OK with the separator cleared") << true << cleared << "1|0|1|1|1|," << true << "|1|1|1";

    Answer cancelled = all;
    cancelled.ok = false;
    QTest::newRow("Cancel changes nothing") << true << cancelled << "1|0|1|1|1|," << false << "|1|1|1";

    // The box is shown unchecked and disabled ("0|0"), yet the stored grouping stays 1 while the
    // other three values are taken over.
    QTest::newRow("grouping impossible: box disabled, value kept")
        << false << all << "1|0|1|0|0|," << true << ";|0|0|1";
}

void tst_ExportCsvOptions::answers()
{
    QFETCH(bool, groupingPossible);
    QFETCH(Answer, with);
    QFETCH(QString, shownFirst);
    QFETCH(bool, result);
    QFETCH(QString, options);

    ExportCsvOptions csvOptions;
    // Starts as the opposite of the expected result, so the comparison fails if ask() never sets
    // it.
    bool answered = !result;
    QCOMPARE(ask(csvOptions, QStringLiteral(","), groupingPossible, with, answered), shownFirst);
    QCOMPARE(answered, result);
    QCOMPARE(stored(csvOptions), options);
}

void tst_ExportCsvOptions::storedChoicesShownNextTime()
{
    ExportCsvOptions options;
    bool result = false;
    Answer first;
    first.selectedRows = true;
    first.headers = false;
    first.grouping = false;
    first.separator = QStringLiteral("\t");
    QCOMPARE(ask(options, QStringLiteral(","), true, first, result), QStringLiteral("1|0|1|1|1|,"));
    QVERIFY(result);

    // Grouping not possible: the box is disabled, and even a checked box leaves the stored choice alone.
    Answer second = first;
    second.grouping = true;
    // The rows choice, headers and grouping come from the first answer. The separator field shows
    // the argument, here the stored tab.
    QCOMPARE(ask(options, options.getSeparator(), false, second, result), QStringLiteral("0|1|0|0|0|\t"));
    QVERIFY(result);
    QCOMPARE(stored(options), QStringLiteral("\t|0|0|0"));

    Answer third;
    third.ok = false;
    // With grouping possible again, the box is enabled but still shows the stored 0. The field
    // shows the semicolon argument although a tab is stored.
    QCOMPARE(ask(options, QStringLiteral(";"), true, third, result), QStringLiteral("0|1|0|0|1|;"));
    QVERIFY(!result);
    QCOMPARE(stored(options), QStringLiteral("\t|0|0|0"));
}

// The Q_OBJECT class is defined in a .cpp file, so its moc output has to be included here as well.
QTEST_MAIN(tst_ExportCsvOptions)
#include "tst_ExportCsvOptions.moc"
