#pragma once

#include "SourceAndFiltersUi.h"

// The source-and-filter panel of the demo's panel plug-in: the long source panel, the library's structured filter
// editor (a tab per filter set, each with the plug-in's value editors) and the quick filter line, one above the
// other. UI thread only; the parts are child widgets.
class DemoPanel : public SourceAndFiltersUi
{
    Q_OBJECT

public:
    DemoPanel(const AlarmScreenConfiguration& configuration, QWidget* parent);
    ~DemoPanel() override;

    // The structured filter editor's tab widget and buttons.
    QList<QWidget*> getTabGroups() const override;
};
