#pragma once

#include "AlarmModelsExport.h"
#include "MsgLoggingProducer.h"
#include "QuickCellFilter.h"

#include <QColor>
#include <QLineEdit>

class QuickFilterOptions;
class WildcardConfig;

// The quick filter line above the alarm table. Holds the filter being edited next to the applied one and shows by
// its background whether the typed text is a valid pattern (red, with a tooltip, when not) and whether it differs
// from the applied filter (yellow). Hands the edited filter on when editing finishes with a valid pattern (Return,
// focus loss or the clear button); the receiver applies it and sets it back with setAppliedFilter. An action inside
// the line opens the options popup (case, whole column, mode).
//
// UI thread only. Logs into a buffer of its own until setWildcardConfig. The options popup is a child of the
// editor's parent, or of the editor when it has none.
class ALARMMODELS_EXPORT QuickFilterEditor : public QLineEdit, public MsgLoggingProducer
{
    Q_OBJECT

public:
    explicit QuickFilterEditor(QWidget* parent);
    ~QuickFilterEditor() override;

    // Both the applied and the edited filter become `filter`; the options popup shows its options.
    void setAppliedFilter(const QuickCellFilter& filter);
    // Empties the line and takes the emptied filter as applied; emits nothing.
    void clear();
    void setWildcardConfig(const WildcardConfig& config);

signals:
    void filterModified(const QuickCellFilter& filter);

private slots:
    void newText(const QString& text);
    void openSetup();
    void matchCaseChanged(int checkState);
    void matchFullColumnChanged(int checkState);
    void modeChanged(int mode);
    void textEditingFinished();

private:
    bool validateString(const QString& text);
    void compareFilters();
    void setBackground(const QColor& color);

    QuickCellFilter m_editedFilter;
    QuickCellFilter m_appliedFilter;
    QuickFilterOptions* m_options; // child of the parent widget, or of this editor
    const QColor m_invalidColor { 255, 160, 160 };
    const QColor m_notAppliedColor { 255, 255, 192 };
};
