/*
 * Sets up a simulated project with one system, fills the shared alarm model through
 * BenchAlarmSource and copies the display values of its alarms into a QStandardItemModel, so both
 * sides start with the same rows in the same order. Bench::run() then takes the measurements one
 * after another: settings go to the view and the baseline, timeOf() measures them and BenchReport
 * prints the figures. The order counts, because filtering() leaves both sides unfiltered for the
 * sort, and the batch measurements add rows that stay. The running serial number keeps new alarms
 * distinct from those already in the model.
 */
#include "AlarmInstance.h"
#include "AlarmModelConfiguration.h"
#include "AlarmProp.h"
#include "AlarmViewColumn.h"
#include "AlarmsModel.h"
#include "AlarmsProxyModel.h"
#include "BenchAlarmSource.h"
#include "BenchReport.h"
#include "FilterRuleContainer.h"
#include "FilterStatistics.h"
#include "MsgLoggingOwner.h"
#include "PropertyId.h"
#include "ProxyModelConfiguration.h"
#include "QuickCellFilter.h"
#include "SortingColumn.h"
#include "UserSettings.h"
#include "VariantCompare.h"
#include "WildcardConfig.h"

#include <SimProjectBuilder.h>
#include <SimRuntime.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegExp>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>

#include <cstdio>
#include <functional>
#include <memory>

// UI-thread cost of the per-view proxy and the filter statistics over 50 000 alarms, each against a
// QSortFilterProxyModel doing the same filtering or sorting over a QStandardItemModel holding the same cell values:
// re-filtering with 0, 5 and 20 rules and a quick filter over 20 columns in each of its modes, a full sort by 1 to 3
// keys, one inserted batch under dynamic sorting, and a batch re-evaluated by 12 statistics counters. Run from an
// optimised build; every figure comes from one run.
namespace {

// A fixed start time gives the same serial the same alarm identity in every run; make() adds 10 ms
// per serial.
const QDateTime baseTime = QDateTime::fromMSecsSinceEpoch(1700000000000);
// Besides sizing the prefill, this is the modulus in newBatch() that keeps replaced serials within
// the prefilled range 0 to 49999.
const int rowCount = 50000;
const int batchSize = 100;

// The 20 columns of the views, the quick filter's match in the last one.
const QStringList columnIds { PropertyId::Text, PropertyId::Priority, PropertyId::Abbreviation, PropertyId::AlertColor,
    PropertyId::AlertForeColor, PropertyId::AlertFontStyle, PropertyId::AckState, PropertyId::AckType,
    PropertyId::Ackable, PropertyId::AlarmId, PropertyId::Comment, PropertyId::Destination, PropertyId::Direction,
    PropertyId::Value, PropertyId::Visible, PropertyId::PartnerTimeIdx, PropertyId::AlarmTime, PropertyId::Index,
    PropertyId::SystemName, PropertyId::Panel };

// The proxy with its re-filtering reachable.
class BenchProxy : public AlarmsProxyModel
{
public:
    using AlarmsProxyModel::AlarmsProxyModel;
    void refilter() { invalidateFilter(); }
};

// The baseline: the same rules and quick filter over the cell texts, the same multi-key comparison over cell data.
class BaselineProxy : public QSortFilterProxyModel
{
public:
    // Pairs of source column and pattern. A row has to match all of them, and an empty list lets
    // every row through to the quick filter.
    QVector<QPair<int, QRegExp>> rules;
    QuickCellFilter::Mode quickMode = QuickCellFilter::FixedString;
    // Doubles as the switch: while it is empty the quick filter is off, whatever quickMode and
    // quickExpression hold.
    QString quick;
    QRegExp quickExpression;
    QVector<QPair<int, bool>> keys; // column, ascending

    void refilter() { invalidateFilter(); }
    // lessThan() takes its columns from keys and only the row numbers from the indexes, so the
    // column passed to sort() has no say in the resulting order.
    void resort(int round)
    {
        sort(round % 2 ? 1 : 0, Qt::AscendingOrder); // another column makes the base class sort again
    }

protected:
    // Rules are joined by AND and checked first, so a failing rule saves the scan over the
    // columns. The quick filter is an OR over the cells of the row.
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        const QAbstractItemModel* source = sourceModel();
        for (const auto& rule : rules) {
            // exactMatch() needs the pattern to cover the whole text: "Pump *" accepts "Pump 12
            // pressure high" only because the star takes the rest.
            if (!rule.second.exactMatch(source->index(row, rule.first, parent).data().toString())) {
                return false;
            }
        }
        if (quick.isEmpty()) {
            return true;
        }
        // The scan stops at the first hit. For "pump.pnl" that is column 19, so an accepted row
        // costs 20 cell reads, the longest possible search.
        for (int column = 0; column < source->columnCount(); ++column) {
            const QString text = source->index(row, column, parent).data().toString();
            // Both branches look for a match anywhere in the cell, unlike the rules above. Here
            // contains() ignores case by its argument, while the expression carries its own case
            // setting.
            const bool match = quickMode == QuickCellFilter::FixedString ? text.contains(quick, Qt::CaseInsensitive)
                                                                         : quickExpression.indexIn(text) >= 0;
            if (match) {
                return true;
            }
        }
        return false;
    }

    // The first key that differs decides. For a descending key the test is turned round:
    // priorities 80 and 70 give a positive order, so 80 comes first.
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override
    {
        for (const auto& key : keys) {
            const int order = VariantCompare::compare(sourceModel()->index(left.row(), key.first).data(),
                sourceModel()->index(right.row(), key.first).data());
            if (order != 0) {
                return key.second ? order < 0 : order > 0;
            }
        }
        // Rows equal in every key keep their source order, which makes the result unambiguous even
        // with many duplicates.
        return left.row() < right.row();
    }
};

// Returns the mean time of one call in milliseconds. Work that changes the models must be passed
// with repeat 1, since a second call would no longer meet the same starting state.
double timeOf(const std::function<void()>& work, int repeat = 3)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < repeat; ++i) {
        work();
    }
    return timer.nsecsElapsed() / 1e6 / repeat;
}

// Holds both sides of the comparison for the whole run. The measurements share these members and
// build on the state the previous one left, so they are not independent of each other.
class Bench
{
public:
    void run()
    {
        SimProjectBuilder builder;
        builder.addSystem(1, QStringLiteral("Sys1"), true);
        QString error;
        // Without the project there is nothing to connect to, so the run ends here with the
        // message and no figures.
        if (!builder.install(&error)) {
            std::printf("project: %s\n", qPrintable(error));
            return;
        }
        BenchAlarmSource::install();

        ProxyModelConfiguration config(&m_log);
        QJsonArray columns;
        for (const QString& id : columnIds) {
            columns.append(QJsonObject { { QStringLiteral("id"), id }, { QStringLiteral("title"), id } });
        }
        // Each property id serves as both column id and title, so the view's columns are set up
        // from the same list as the baseline's.
        config.parse({ QStringLiteral("<root>") }, QJsonObject { { QStringLiteral("columns"), columns } });
        m_view.reset(new BenchProxy(config, nullptr));
        UserSettings settings(&m_log);
        for (const QString& id : columnIds) {
            settings.addColumn(QSharedPointer<AlarmViewColumn>::create(&m_log, id, 80, Constants::VisibleAlways));
        }
        m_view->applyUserSettings(settings, error);
        m_view->connectToSystem(QStringLiteral("Sys1"));
        m_model = m_view->getAlarmsModel();

        // The prefill is collected first and delivered as a single update. It uses up serials 0 to
        // 49999, so the next new alarm gets 50000.
        AlarmMap prefill;
        for (int i = 0; i < rowCount; ++i) {
            const QSharedPointer<AlarmInstance> alarm = make(m_serial++, 0);
            prefill.insert(alarm->getIdent(), alarm);
        }
        BenchAlarmSource::current()->updateAlarms(QStringLiteral("Sys1"), prefill);

        // Filled from the model's rows in order, not from the prefill map: statistics() later uses
        // an alarm's model row as the row number in this model.
        m_baseModel.setColumnCount(columnIds.size());
        for (int row = 0; row < m_model->rowCount(); ++row) {
            m_baseModel.appendRow(itemsOf(m_model->getAlarmAtRow(row)));
        }
        // With dynamic sorting on, rows added or changed later are filtered and placed at once,
        // which the batch measurements rely on.
        m_baseline.setDynamicSortFilter(true);
        m_baseline.setSourceModel(&m_baseModel);
        std::printf("%d alarms in the shared model, %d shown, baseline %d rows\n\n", m_model->rowCount(),
            m_view->rowCount(), m_baseline.rowCount());

        filtering();
        sorting();
        insertedBatch();
        statistics();
    }

private:
    // Everything follows from the serial: 50000 gives "Pump 135 pressure high" (50000 % 9973),
    // priority 60 and abbreviation P6. The version changes only the text, adding " (again)" when
    // it is not zero, so the same serial with another version is a changed form of the same alarm.
    QSharedPointer<AlarmInstance> make(int serial, int version) const
    {
        // Only 5000 different identifiers occur. Serials 0 and 5000 share one, but their times lie
        // 50 seconds apart, so the identity below still differs for each serial.
        const DpIdentifier id(1, DpIdType(1 + serial % 5000), 1, DpIdentifier::ConfigAlertHdl, 1);
        const AlarmIdent ident(id, baseTime.addMSecs(qint64(serial) * 10), 0);
        QSharedPointer<AlarmInstance> alarm(new AlarmInstance(&m_log, ident, Constants::Online));
        const auto set = [&alarm](const QString& property, const QVariant& value, Qt::ItemDataRole role) {
            alarm->setProperty(property, value, role, false);
        };
        set(PropertyId::Abbreviation, QStringLiteral("P%1").arg(serial % 7), Qt::DisplayRole);
        set(PropertyId::AckType, 2, Qt::DisplayRole);
        set(PropertyId::AckState, 0, Qt::EditRole);
        set(PropertyId::AckState, QStringLiteral("not acknowledged"), Qt::DisplayRole);
        set(PropertyId::Ackable, true, Qt::DisplayRole);
        set(PropertyId::AlertColor, QStringLiteral("alarmCame%1").arg(serial % 3), Qt::DisplayRole);
        set(PropertyId::AlertFontStyle, QStringLiteral("normal"), Qt::DisplayRole);
        set(PropertyId::AlertForeColor, QStringLiteral("_3DText"), Qt::DisplayRole);
        set(PropertyId::AlarmId, QStringLiteral("id-%1").arg(serial), Qt::DisplayRole);
        set(PropertyId::Comment, QStringLiteral("checked by shift %1").arg(serial % 3), Qt::DisplayRole);
        set(PropertyId::Destination, 0, Qt::DisplayRole);
        set(PropertyId::Direction, true, Qt::EditRole);
        set(PropertyId::Direction, QStringLiteral("CAME"), Qt::DisplayRole);
        set(PropertyId::Obsolete, false, Qt::DisplayRole);
        set(PropertyId::PartnerTimeIdx, 0, Qt::DisplayRole);
        set(PropertyId::Priority, 60 + serial % 40, Qt::DisplayRole);
        set(PropertyId::Sum, false, Qt::DisplayRole);
        set(PropertyId::Text,
            QStringLiteral("Pump %1 pressure high%2").arg(serial % 9973).arg(version ? " (again)" : ""),
            Qt::DisplayRole);
        set(PropertyId::Value, serial % 1000, Qt::DisplayRole);
        set(PropertyId::Visible, true, Qt::DisplayRole);
        set(PropertyId::Panel, QStringLiteral("pump.pnl"), Qt::DisplayRole);
        // Called last, when all the properties above are in place.
        alarm->postProcess(Constants::Online);
        return alarm;
    }

    // Item i holds the value of columnIds[i], so list positions serve as baseline columns. The
    // items are bare pointers that belong to nobody until appendRow() hands them to the model, so
    // each list must be appended exactly once.
    QList<QStandardItem*> itemsOf(const QSharedPointer<AlarmInstance>& alarm) const
    {
        QList<QStandardItem*> items;
        for (const QString& id : columnIds) {
            auto* item = new QStandardItem();
            // The value is stored as a variant, not turned into text, so priorities reach the
            // comparison in lessThan() as numbers.
            item->setData(alarm->getProperty(id, Qt::DisplayRole, false), Qt::DisplayRole);
            items << item;
        }
        return items;
    }

    // N rules that every alarm passes, so each is evaluated: wildcard patterns over N of the text columns.
    SourceAndFilter rulesFilter(int n, QVector<QPair<int, QRegExp>>& baselineRules) const
    {
        // The list is an output that the caller reuses, so it is emptied even when no rules are
        // wanted; otherwise the baseline would keep those of the previous round.
        baselineRules.clear();
        if (n == 0) {
            return SourceAndFilter(&m_log);
        }
        // The numbers are positions in columnIds, so reordering that list means adapting these
        // too. Rules go round the five patterns: with n = 20 each one is used four times.
        const QList<QPair<int, QString>> patterns { { 0, "Pump *" }, { 2, "P*" }, { 3, "alarmCame*" }, { 4, "_3D*" },
            { 19, "*.pnl" } };
        QJsonArray filters;
        for (int i = 0; i < n; ++i) {
            const auto& pattern = patterns.at(i % patterns.size());
            filters.append(QJsonObject { { QStringLiteral("filter"),
                QJsonObject { { QStringLiteral("valueId"), columnIds.at(pattern.first) },
                    { QStringLiteral("pattern"), pattern.second } } } });
            baselineRules << qMakePair(pattern.first, QRegExp(pattern.second, Qt::CaseInsensitive, QRegExp::Wildcard));
        }
        // All the rules go into one set, in the JSON layout that createFromJson() reads.
        const QJsonObject document { { QStringLiteral("filterRulesSets"),
            QJsonArray { QJsonObject { { QStringLiteral("filters"), filters } } } } };
        QString error;
        const SourceAndFilter made = FilterRuleContainer::createFromJson(
            WildcardConfig(&m_log), QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Compact)), error);
        // An error is only printed; the filter that came back is still used, so such a message
        // puts the figures after it in doubt.
        if (!error.isEmpty()) {
            std::printf("filter: %s\n", qPrintable(error));
        }
        return made;
    }

    void filtering()
    {
        const QStringList modeNames { "fixed", "wildcard", "regexp" };
        for (int rules : { 0, 5, 20 }) {
            // Mode -1 means no quick filter. The others are cast to QuickCellFilter::Mode and also
            // index modeNames, so the names must stay in the order of the enum.
            for (int mode = -1; mode <= 2; ++mode) {
                // This call also sets up the baseline: rulesFilter() writes the matching
                // expressions into m_baseline.rules while it builds the view's filter.
                m_view->applyFilters(rulesFilter(rules, m_baseline.rules), true);
                QuickCellFilter quick(&m_log);
                if (mode >= 0) {
                    quick.setMode(QuickCellFilter::Mode(mode));
                    quick.setString(QStringLiteral("pump.pnl"));
                }
                m_view->setQuickFilter(quick);
                // For mode -1 any valid mode will do, because the empty quick string below
                // switches the baseline's quick filter off.
                m_baseline.quickMode = QuickCellFilter::Mode(qMax(mode, 0));
                m_baseline.quick = mode >= 0 ? QStringLiteral("pump.pnl") : QString();
                m_baseline.quickExpression = QRegExp(m_baseline.quick, Qt::CaseInsensitive,
                    mode == QuickCellFilter::Wildcard ? QRegExp::Wildcard : QRegExp::RegExp2);
                // Brings the baseline to the new settings before the clock starts, so the timed
                // calls evaluate the rows again without also paying for the change of settings.
                m_baseline.refilter();

                const double ours = timeOf([this]() { m_view->refilter(); });
                const double base = timeOf([this]() { m_baseline.refilter(); });
                const QString name
                    = QStringLiteral("%1 rules, quick %2").arg(rules).arg(mode < 0 ? "none" : modeNames.at(mode));
                BenchReport::line(
                    QStringLiteral("refilter.%1.%2").arg(rules).arg(mode < 0 ? "none" : modeNames.at(mode)),
                    QStringLiteral("re-filter %1 rows, %2").arg(rowCount).arg(name), ours, base, "ms");
            }
        }
        // Takes rules and quick filter off both sides, so the sorts that follow work on all rows
        // without filter cost.
        m_view->applyFilters(rulesFilter(0, m_baseline.rules), true);
        m_view->setQuickFilter(QuickCellFilter(&m_log));
        m_baseline.quick.clear();
        m_baseline.refilter();
    }

    // Uses the first count entries of the key list, so count must not exceed 3. The view receives
    // its keys through setSort(); the baseline only stores them, and its sort is started
    // separately by resort().
    void setKeys(int count)
    {
        const QList<QPair<int, bool>> keys { { 1, false }, { 2, true }, { 13, true } }; // Priority, Abbreviation, Value
        QList<QSharedPointer<SortingColumn>> sort;
        m_baseline.keys.clear();
        for (int i = 0; i < count; ++i) {
            sort << QSharedPointer<SortingColumn>::create(&m_log, columnIds.at(keys.at(i).first), keys.at(i).second);
            m_baseline.keys << keys.at(i);
        }
        m_view->setSort(sort);
    }

    void sorting()
    {
        // Each further key breaks more ties. Priority has 40 values, so 1250 prefilled rows share
        // each one; with the 7 abbreviations there are 280 combinations of about 179 rows, and
        // with the value 7000 combinations of about 7.
        for (int count = 1; count <= 3; ++count) {
            int round = 0;
            const double ours = timeOf([this, count]() { setKeys(count); });
            const double base = timeOf([this, &round]() { m_baseline.resort(++round); });
            BenchReport::line(QStringLiteral("sort.%1").arg(count),
                QStringLiteral("full sort of %1 rows by %2 key(s)").arg(rowCount).arg(count), ours, base, "ms");
        }
    }

    // New alarms take fresh serials from m_serial; replaced ones reuse prefilled serials, so their
    // identities are already in the model. Callers must give a version other than 0 for
    // replacements, or their text would equal the original.
    AlarmMap newBatch(int version, int inserted, int replaced)
    {
        AlarmMap batch;
        for (int i = 0; i < inserted; ++i) {
            const QSharedPointer<AlarmInstance> alarm = make(m_serial++, 0);
            batch.insert(alarm->getIdent(), alarm);
        }
        for (int i = 0; i < replaced; ++i) {
            // Steps of 487 spread the replacements over the model: 0, 487, 974 and so on up to
            // 48213 for the hundredth, all different.
            const QSharedPointer<AlarmInstance> alarm = make((i * 487) % rowCount, version);
            batch.insert(alarm->getIdent(), alarm);
        }
        return batch;
    }

    // One batch of new alarms while both views sort by two keys.
    void insertedBatch()
    {
        setKeys(2);
        m_baseline.resort(1);
        const AlarmMap batch = newBatch(0, batchSize, 0);
        // The items are created before timing, so the baseline is charged for inserting rows and
        // not for building them.
        QList<QList<QStandardItem*>> rows;
        for (const QSharedPointer<AlarmInstance>& alarm : batch) {
            rows << itemsOf(alarm);
        }
        // Timed once only: on a second delivery the model would already hold these identities and
        // nothing would be inserted.
        const double ours
            = timeOf([this, &batch]() { BenchAlarmSource::current()->updateAlarms(QStringLiteral("Sys1"), batch); }, 1);
        const double base = timeOf(
            [this, &rows]() {
                for (const QList<QStandardItem*>& row : rows) {
                    m_baseModel.appendRow(row);
                }
            },
            1);
        BenchReport::line(QStringLiteral("sortedbatch"),
            QStringLiteral("one batch of %1 new alarms under a 2-key sort, %2 rows").arg(batchSize).arg(rowCount), ours,
            base, "ms");
    }

    // A batch of new and changed alarms, counted by 12 statistics with different filters; the baseline: 12 filtering
    // QSortFilterProxyModels taking the same rows and cell changes.
    void statistics()
    {
        m_view->setSort({});
        std::vector<std::unique_ptr<FilterStatistics>> counters;
        std::vector<std::unique_ptr<QSortFilterProxyModel>> baselines;
        QVector<QPair<int, QRegExp>> unused;
        for (int i = 0; i < 12; ++i) {
            // The patterns overlap on purpose of the numbers: "Pump 1*" also takes pumps 10 to 19
            // and 135, and "Pump 12*" selects a part of the same alarms.
            const QString pattern = QStringLiteral("Pump %1*").arg(i + 1);
            QJsonObject document { { QStringLiteral("filterRulesSets"),
                QJsonArray { QJsonObject { { QStringLiteral("filters"),
                    QJsonArray { QJsonObject { { QStringLiteral("filter"),
                        QJsonObject { { QStringLiteral("valueId"), PropertyId::Text },
                            { QStringLiteral("pattern"), pattern } } } } } } } } } };
            QString error;
            counters.emplace_back(new FilterStatistics(&m_log, QStringLiteral("cell %1").arg(i),
                FilterRuleContainer::createFromJson(WildcardConfig(&m_log),
                    QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Compact)), error),
                false));
            // The counters watch the shared model directly and not the view, so the view's filter
            // and sort do not affect what they count.
            counters.back()->setModel(m_model);
            baselines.emplace_back(new QSortFilterProxyModel());
            baselines.back()->setDynamicSortFilter(true);
            // Column 0 is the text, the same property that the counters' rules name.
            baselines.back()->setFilterKeyColumn(0);
            baselines.back()->setFilterRegExp(QRegExp(pattern, Qt::CaseInsensitive, QRegExp::Wildcard));
            baselines.back()->setSourceModel(&m_baseModel);
        }
        const AlarmMap batch = newBatch(1, batchSize, batchSize);
        QList<QList<QStandardItem*>> rows;
        QVector<QPair<int, QString>> changes;
        for (const QSharedPointer<AlarmInstance>& alarm : batch) {
            // The lookup has to come before the update, since afterwards every alarm of the batch
            // would be found and none would count as new.
            const QSharedPointer<AlarmInstance> held = m_model->getAlarmByIdent(alarm->getIdent());
            if (held) {
                // The model row is valid in the baseline too, because replaced alarms come from
                // the prefill, which was copied row by row. Only the text needs to be carried
                // over, as nothing else differs between versions.
                changes << qMakePair(
                    held->getModelRow(), alarm->getProperty(PropertyId::Text, Qt::DisplayRole, false).toString());
            } else {
                rows << itemsOf(alarm);
            }
        }
        const double ours
            = timeOf([&batch]() { BenchAlarmSource::current()->updateAlarms(QStringLiteral("Sys1"), batch); }, 1);
        const double base = timeOf(
            [this, &rows, &changes]() {
                for (const auto& change : changes) {
                    m_baseModel.setData(m_baseModel.index(change.first, 0), change.second);
                }
                for (const QList<QStandardItem*>& row : rows) {
                    m_baseModel.appendRow(row);
                }
            },
            1);
        // The same kind of batch once more without the counters: what the model and the view cost alone.
        counters.clear();
        baselines.clear();
        // A new batch is needed because the alarms inserted by the first one are now in the model.
        // The replaced serials are the same hundred as before.
        const AlarmMap plain = newBatch(2, batchSize, batchSize);
        const double alone
            = timeOf([&plain]() { BenchAlarmSource::current()->updateAlarms(QStringLiteral("Sys1"), plain); }, 1);
        BenchReport::line(QStringLiteral("stats12"),
            QStringLiteral("batch of %1 new + %2 changed, 12 statistics").arg(rows.size()).arg(changes.size()), ours,
            base, "ms");
        // No baseline is timed for this line, so 0 is passed in its place.
        BenchReport::line(QStringLiteral("stats12.alone"), QStringLiteral("  without the statistics"), alone, 0, "ms");
    }

    // Declared first and so destroyed last: the view, the alarms and the filters are given its
    // address and must not outlive it.
    MsgLoggingOwner m_log;
    std::unique_ptr<BenchProxy> m_view;
    QSharedPointer<AlarmsModel> m_model;
    QStandardItemModel m_baseModel;
    // Declared after m_baseModel so that it is destroyed before its source model.
    BaselineProxy m_baseline;
    // The next unused serial. It only goes up, which keeps every new alarm's identity unique over
    // the run.
    int m_serial = 0;
};

} // namespace

int main(int argc, char** argv)
{
    // Has to happen before QApplication is constructed, which is when Qt picks its platform
    // plugin. A value set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // figures as they come, also into a file
    {
        // The inner block destroys the view and the models while the application, the alarm source
        // and the simulated runtime still exist; those two are cleared only afterwards.
        Bench bench;
        bench.run();
    }
    BenchAlarmSource::forget();
    SimRuntime::instance().reset();
    return 0;
}
