/*
 * Loads the stored choices into the form, runs it modally and copies the form back only after
 * acceptance.
 */
#include "ExportCsvOptions.h"

#include "ui_DialogCsvOptions.h"

#include <QDialog>

bool ExportCsvOptions::getOptions(const QString& separator, bool groupingPossible)
{
    auto* const dialog = new QDialog();
    Ui::DialogCsvOptions form;
    form.setupUi(dialog);
    form.radioButtonAllRows->setChecked(m_allRows);
    form.radioButtonSelectedRows->setChecked(!m_allRows);
    form.checkBoxHeaders->setChecked(m_headers);
    if (groupingPossible) {
        form.checkBoxGrouping->setChecked(m_grouping);
    } else {
        form.checkBoxGrouping->setEnabled(false);
    }
    // Comes from the caller, not from m_separator: after a cancelled first dialog getSeparator()
    // is still empty.
    form.textSeparator->setText(separator);

    const bool accepted = dialog->exec() == QDialog::Accepted;
    if (accepted) {
        m_separator = form.textSeparator->text();
        m_allRows = form.radioButtonAllRows->isChecked();
        m_headers = form.checkBoxHeaders->isChecked();
        if (groupingPossible) {
            m_grouping = form.checkBoxGrouping->isChecked();
        }
    }
    // The form's widgets belong to the dialog, so they are read before this.
    dialog->deleteLater();
    return accepted;
}
