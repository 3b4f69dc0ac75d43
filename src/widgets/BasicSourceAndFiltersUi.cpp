#include "BasicSourceAndFiltersUi.h"

#include <QVBoxLayout>

BasicSourceAndFiltersUi::BasicSourceAndFiltersUi(const AlarmScreenConfiguration& configuration, QWidget* parent)
    : SourceAndFiltersUi(configuration, parent)
{
    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(2);
}

BasicSourceAndFiltersUi::~BasicSourceAndFiltersUi() = default;

QList<QWidget*> BasicSourceAndFiltersUi::getTabGroups() const
{
    return QList<QWidget*>();
}
