#pragma once

#include "AlarmModelsExport.h"

#include <QString>

// The user's choices for a CSV export: all rows or the selected ones, with or without the header line and the group
// lines, and the separator. getOptions() asks for them in the modal "Options for export to CSV" dialog and keeps
// them for the next time.
//
// A value type; UI thread only. The dialog is its own top-level window, deleted after each question.
class ALARMMODELS_EXPORT ExportCsvOptions
{
public:
    ExportCsvOptions() = default;
    ExportCsvOptions(const ExportCsvOptions& other) = default;
    ExportCsvOptions(ExportCsvOptions&& other) noexcept = default;
    ExportCsvOptions& operator=(const ExportCsvOptions& other) = default;
    ExportCsvOptions& operator=(ExportCsvOptions&& other) noexcept = default;

    // Shows the dialog with these choices and the separator; without groupingPossible the grouping box is disabled
    // and the stored grouping choice is kept. OK takes the dialog's values (true); Cancel changes nothing (false).
    bool getOptions(const QString& separator, bool groupingPossible);

    // For ExporterCSV::setSeparatorCSV, which refuses a text that is not one character.
    const QString& getSeparator() const { return m_separator; }
    bool isAllRows() const { return m_allRows; }
    bool isHeaders() const { return m_headers; }
    bool isGrouping() const { return m_grouping; }

private:
    QString m_separator;
    bool m_allRows = true;
    bool m_headers = true;
    bool m_grouping = true;
};
