/*
 * Builds one column of three child editors and hands each to the SourceAndFiltersUi base through
 * its setter, all in the constructor.
 */
#include "DemoPanel.h"

#include "AlarmScreenConfiguration.h"
#include "QuickFilterEditor.h"
#include "SourceUiLong.h"
#include "TabbedStructuredFilterUi.h"

#include <QVBoxLayout>

DemoPanel::DemoPanel(const AlarmScreenConfiguration& configuration, QWidget* parent)
    : SourceAndFiltersUi(configuration, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(2);
    // Made without a parent: the layout already belongs to this panel, so addWidget() makes the
    // widget its child, which Qt deletes with it.
    auto* source = new SourceUiLong(configuration, nullptr);
    source->setMayApplySettings(true);
    layout->addWidget(source);
    setSourceUi(source);
    auto* structured = new TabbedStructuredFilterUi(configuration, nullptr);
    layout->addWidget(structured);
    setStructuredFilterUI(structured);
    auto* quick = new QuickFilterEditor(nullptr);
    quick->setWildcardConfig(configuration.getWildcardConfig());
    layout->addWidget(quick);
    setQuickFilterEditor(quick);
}

DemoPanel::~DemoPanel() = default;

QList<QWidget*> DemoPanel::getTabGroups() const
{
    // Without a structured editor the list is empty.
    return m_structuredFilterUi ? m_structuredFilterUi->getTabGroups() : QList<QWidget*>();
}
