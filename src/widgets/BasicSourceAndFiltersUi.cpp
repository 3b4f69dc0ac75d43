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

    auto* const source = new SourceUiLong(configuration, nullptr);
    source->setMayApplySettings(true);
    layout->addWidget(source);
    setSourceUi(source);

    auto* const quickFilter = new QuickFilterEditor(nullptr);
    quickFilter->setWildcardConfig(configuration.getWildcardConfig());
    layout->addWidget(quickFilter);
    setQuickFilterEditor(quickFilter);
}

BasicSourceAndFiltersUi::~BasicSourceAndFiltersUi() = default;

QList<QWidget*> BasicSourceAndFiltersUi::getTabGroups() const
{
    return QList<QWidget*>();
}
