#pragma once

#include "AlarmModelsExport.h"
#include "SourceAndFiltersUi.h"

// The built-in source-and-filter panel, made when the configuration names no panel plug-in: the long source panel
// above the quick filter line, without structured filter editor.
//
// UI thread only.
class ALARMMODELS_EXPORT BasicSourceAndFiltersUi : public SourceAndFiltersUi
{
    Q_OBJECT

public:
    BasicSourceAndFiltersUi(const AlarmScreenConfiguration& configuration, QWidget* parent);
    ~BasicSourceAndFiltersUi() override;

    // None: the panel has no groups to arrange.
    QList<QWidget*> getTabGroups() const override;
};
