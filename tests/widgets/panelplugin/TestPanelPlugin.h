#pragma once

#include "SourceAndFiltersUiFactoryPlugin.h"

#include <QObject>

// Root object of the panel plug-ins built for the tests; TEST_PLUGIN_TAG tells the builds apart and names what they
// make (object name of panel and page). The page holds one TestFilterEditor per entry of the builder option
// "editors" ("Text,Text,Priority/1": property id, optionally "/" and a value source number) and asks for the
// completions of the properties in the option "completions"; the option "refuse:<property id>" makes the editors of
// that property refuse every filter with its text. UI thread only.
class TestPanelPlugin : public QObject, public SourceAndFiltersUiFactoryPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID SourceAndFiltersUiFactoryPlugin_iid)
    Q_INTERFACES(SourceAndFiltersUiFactoryPlugin)

public:
    SourceAndFiltersUi* create(const AlarmScreenConfiguration& configuration, QWidget* parent) override;
    QWidget* buildStructuredFilterPageUi(
        const AlarmScreenConfiguration& configuration, QStringList& properties) override;
};
