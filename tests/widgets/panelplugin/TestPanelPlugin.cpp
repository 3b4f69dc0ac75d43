/*
 * Builds the two widgets a panel plug-in hands out: a ready-made basic panel, and a page whose
 * editors are read from the widget builder options. The page is returned without a parent, so it
 * is up to the caller to place it.
 */
#include "TestPanelPlugin.h"

#include "AlarmScreenConfiguration.h"
#include "BasicSourceAndFiltersUi.h"
#include "TestFilterEditor.h"

#include <QVBoxLayout>

SourceAndFiltersUi* TestPanelPlugin::create(const AlarmScreenConfiguration& configuration, QWidget* parent)
{
    auto* const panel = new BasicSourceAndFiltersUi(configuration, parent);
    panel->setObjectName(QStringLiteral(TEST_PLUGIN_TAG));
    return panel;
}

QWidget* TestPanelPlugin::buildStructuredFilterPageUi(
    const AlarmScreenConfiguration& configuration, QStringList& properties)
{
    const QMap<QString, QString>& options = configuration.getFilterWidgetConfig().getWidgetBuilderOptions();
    auto* const page = new QWidget;
    page->setObjectName(QStringLiteral(TEST_PLUGIN_TAG));
    auto* const layout = new QVBoxLayout(page);
    for (const QString& editor : options.value(QStringLiteral("editors")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // Priority/1 splits into the id and value source 1; plain Text has no second part and gets
        // source 0.
        const QStringList parts = editor.split(QLatin1Char('/'));
        const auto source = static_cast<Constants::ValueSource>(parts.value(1, QStringLiteral("0")).toInt());
        auto* const widget = new TestFilterEditor(configuration.getWildcardConfig(), parts.first(), source, page);
        // The dash marks a missing option, because an empty text is itself a valid way to refuse.
        const QString refuse = options.value(QStringLiteral("refuse:") + parts.first(), QStringLiteral("-"));
        if (refuse != QLatin1String("-")) {
            widget->setProperty("refuse", refuse);
        }
        layout->addWidget(widget);
    }
    properties << options.value(QStringLiteral("completions")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    return page;
}
