#pragma once

#include "SourceAndFiltersUiFactoryPlugin.h"

#include <QObject>

// Root object of the demo's panel plug-in "AlarmScreenDemoPanel", which the demo's alarm screen names as its
// "widgetBuilder": the panel is a DemoPanel; a filter set's page holds value editors for the message and the
// element (string patterns, with completions from the configured CTRL functions) and for the priority. UI thread
// only.
class DemoPanelPlugin : public QObject, public SourceAndFiltersUiFactoryPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID SourceAndFiltersUiFactoryPlugin_iid)
    Q_INTERFACES(SourceAndFiltersUiFactoryPlugin)

public:
    SourceAndFiltersUi* create(const AlarmScreenConfiguration& configuration, QWidget* parent) override;
    QWidget* buildStructuredFilterPageUi(
        const AlarmScreenConfiguration& configuration, QStringList& properties) override;
};
