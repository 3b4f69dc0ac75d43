#pragma once

#include "AlarmModelsExport.h"

#include <QColor>
#include <QSortFilterProxyModel>

// Sorting proxy between a log buffer and its history table: colours the severity cells of warnings and errors and sorts
// by the raw values (date-time, severity number, text) rather than by the shown texts. Runs in the user-interface
// thread only.
class ALARMMODELS_EXPORT MsgLoggerColoredModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit MsgLoggerColoredModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Background of a severity, or an invalid colour (no colour) for severities shown on the normal background.
    static QColor colorOfSeverity(int severity);
};
