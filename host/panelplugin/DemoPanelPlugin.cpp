/*
 * Creates the demo's panel and, for each filter set, a form page with one labelled editor per row.
 */
#include "DemoPanelPlugin.h"

#include "AlarmScreenConfiguration.h"
#include "DemoPanel.h"
#include "PropertyId.h"
#include "StringPatternEditor.h"
#include "WEditFilterRuleNumbers.h"

#include <QFormLayout>

SourceAndFiltersUi* DemoPanelPlugin::create(const AlarmScreenConfiguration& configuration, QWidget* parent)
{
    return new DemoPanel(configuration, parent);
}

QWidget* DemoPanelPlugin::buildStructuredFilterPageUi(
    const AlarmScreenConfiguration& configuration, QStringList& properties)
{
    const WildcardConfig& wildcards = configuration.getWildcardConfig();
    // Has no parent, so it belongs to the caller once returned. The layout and the editors are its
    // children and go with it.
    auto* page = new QWidget;
    auto* layout = new QFormLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addRow(
        QStringLiteral("Message"), new StringPatternEditor(wildcards, PropertyId::Text, Constants::This, page));
    layout->addRow(
        QStringLiteral("Element"), new StringPatternEditor(wildcards, PropertyId::DpElement, Constants::This, page));
    layout->addRow(
        QStringLiteral("Priority"), new WEditFilterRuleNumbers(wildcards, PropertyId::Priority, Constants::This, page));
    // Appended after whatever the list already holds; the priority row adds no entry.
    properties << PropertyId::Text << PropertyId::DpElement;
    return page;
}
