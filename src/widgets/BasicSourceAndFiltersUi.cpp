#include "BasicSourceAndFiltersUi.h"

#include "AlarmScreenConfiguration.h"
#include "QuickFilterEditor.h"
#include "SourceUiLong.h"

#include <QVBoxLayout>

BasicSourceAndFiltersUi::BasicSourceAndFiltersUi(const AlarmScreenConfiguration& configuration, QWidget* parent)
    : SourceAndFiltersUi(configuration, parent)
{
    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(2);

    // Made as children: a panel without parent would open as a window of its own when its action shows it.
    auto* const source = new SourceUiLong(configuration, this);
    source->setMayApplySettings(true);
    layout->addWidget(source);
    setSourceUi(source);

    auto* const quickFilter = new QuickFilterEditor(this);
    quickFilter->setWildcardConfig(configuration.getWildcardConfig());
    layout->addWidget(quickFilter);
    setQuickFilterEditor(quickFilter);
}

BasicSourceAndFiltersUi::~BasicSourceAndFiltersUi() = default;

QList<QWidget*> BasicSourceAndFiltersUi::getTabGroups() const
{
    return QList<QWidget*>();
}
