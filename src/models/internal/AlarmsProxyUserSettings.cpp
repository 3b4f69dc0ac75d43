/*
 * Carries settings between a UserSettings object and a proxy, in both directions. validate()
 * checks column titles, then sort titles, then grouping rules, and stops at the first problem.
 * apply() checks nothing itself and either hands the settings to the grouping chain or sets
 * columns and sort keys directly. switchSourceMode() joins them all: collect from the old state,
 * switch, validate against the new model, apply.
 */
#include "AlarmsProxyUserSettings.h"

#include "AlarmViewColumn.h"
#include "AlarmsModel.h"
#include "AlarmsProxyColumns.h"
#include "AlarmsProxyGroupingChain.h"
#include "AlarmsProxyModel.h"
#include "AlarmsProxyModelPrivate.h"
#include "AlarmsProxySortKeys.h"
#include "GroupingAlarmsProxyModel.h"
#include "UserSettings.h"

// Returns the problem as text; an empty string means the title fits. Titles must match exactly,
// including case.
QString AlarmsProxyUserSettings::checkTitle(const ProxyModelConfiguration& config, const QString& title)
{
    if (title.isEmpty()) {
        return QStringLiteral("title is empty");
    }
    for (const QSharedPointer<AlarmsModelColumn>& column : config.getColumns()) {
        if (column->getTitle() == title) {
            return QString();
        }
    }
    return QStringLiteral("title '%1' is not known to proxy model").arg(title);
}

bool AlarmsProxyUserSettings::validateColumnTitles(
    const ProxyModelConfiguration& config, const UserSettings& settings, QString& error)
{
    const QList<QSharedPointer<AlarmViewColumn>>& columns = settings.getColumns();
    for (int i = 0; i < columns.size(); ++i) {
        const QString problem = checkTitle(config, columns.at(i)->getTitle());
        if (!problem.isEmpty()) {
            // Positions count from 0, so the second column is reported as # 1. The problem goes in
            // last, so that a "%1" inside a title is not taken for a placeholder.
            error = QStringLiteral("title in visible column # %1 is not valid: %2").arg(i).arg(problem);
            return false;
        }
    }
    const QList<QSharedPointer<SortingColumn>>& sort = settings.getSort();
    for (int i = 0; i < sort.size(); ++i) {
        const QString problem = checkTitle(config, sort.at(i)->getTitle());
        if (!problem.isEmpty()) {
            error = QStringLiteral("title in sorting column # %1 is not valid: %2").arg(i).arg(problem);
            return false;
        }
    }
    return true;
}

bool AlarmsProxyUserSettings::validate(const UserSettings& settings, QString& error) const
{
    // The titles are those of the proxy that holds the shared model's columns.
    const ProxyModelConfiguration& config = d.innerProxy ? AlarmsProxyModelPrivate::of(*d.innerProxy).config : d.config;
    if (!validateColumnTitles(config, settings, error)) {
        return false;
    }
    if (settings.getGroupingConfiguration().getRules().isEmpty()) {
        return true;
    }
    return settings.getGroupingConfiguration().validate(d.model.data(), error);
}

void AlarmsProxyUserSettings::apply(const UserSettings& settings)
{
    d.q->setSingleRowPerPair(settings.isSingleRowPerPair());
    // With grouping, columns and sort keys are left to the chain; an existing grouping model means
    // the chain is updated rather than built.
    if (!settings.getGroupingConfiguration().isEmpty()) {
        AlarmsProxyGroupingChain chain(d);
        if (d.groupingModel) {
            chain.update(settings);
        } else {
            chain.build(settings);
        }
        return;
    }
    applyWithoutGrouping(settings);
}

void AlarmsProxyUserSettings::applyWithoutGrouping(const UserSettings& settings)
{
    if (d.groupingModel) {
        AlarmsProxyGroupingChain(d).dissolve();
    }
    // The columns come before the sort keys, because set() looks each key's title up in d.columns
    // and drops those it does not find.
    AlarmsProxyColumns(d).rebuild(settings);
    AlarmsProxySortKeys(d).set(settings.getSort());
    if (settings.isSingleRowPerPair() != d.singleRowPerPair) {
        d.q->setSingleRowPerPair(settings.isSingleRowPerPair());
    }
}

// Adds to the settings without clearing them first. Column entries are created anew, while sort
// keys are passed on as the very objects the proxy uses. Without a grouping model the grouping
// configuration is left as it was.
void AlarmsProxyUserSettings::collect(UserSettings& settings) const
{
    for (const QSharedPointer<AlarmsModelColumn>& column : AlarmsProxyColumns(d).definitions(false)) {
        if (!column->isOld()) {
            settings.addColumn(QSharedPointer<AlarmViewColumn>::create(
                d.q, column->getTitle(), column->getWidth(), column->getVisibility()));
        }
    }
    for (const QSharedPointer<SortingColumn>& key : qAsConst(d.sort)) {
        settings.addSort(key);
    }
    if (d.groupingModel) {
        settings.setGroupingConfiguration(d.groupingModel->getGroupingConfiguration());
    }
    settings.setSingleRowPerPair(d.singleRowPerPair);
}

void AlarmsProxyUserSettings::switchSourceMode(Constants::SourceMode mode)
{
    UserSettings settings(d.q);
    // Collected before the switch, while the proxy still has its columns, keys and grouping.
    collect(settings);
    if (d.innerProxy) {
        // The inner proxy switches first, since its new model is the one taken over here. The old
        // model's signals are disconnected while d.model still points to it, and connected again
        // once it is replaced.
        AlarmsProxyModelPrivate::of(*d.innerProxy).switchSourceMode(mode);
        // Follow the inner proxy to its model.
        d.disconnectModelSignals();
        d.model = AlarmsProxyModelPrivate::of(*d.innerProxy).model;
        d.connectToModel();
    } else {
        d.switchSourceMode(mode);
    }
    QString error;
    // On failure only the settings are dropped; the proxy stays in the new source mode.
    if (!validate(settings, error)) {
        MSG_WARNING(d.q) << "error applying user setting after changing source mode to " << static_cast<int>(mode)
                         << ": " << error;
        return;
    }
    apply(settings);
}
