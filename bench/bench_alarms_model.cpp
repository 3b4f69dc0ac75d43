#include "AlarmInstance.h"
#include "AlarmModelConfiguration.h"
#include "AlarmProp.h"
#include "AlarmViewColumn.h"
#include "AlarmsModel.h"
#include "AlarmsProxyModel.h"
#include "BenchAlarmSource.h"
#include "BenchReport.h"
#include "ColorEngine.h"
#include "FilterRuleContainer.h"
#include "FilterStatistics.h"
#include "FilterStatisticsWidget.h"
#include "GroupingAlarmsProxyModel.h"
#include "GroupingConfiguration.h"
#include "MsgLoggingOwner.h"
#include "PropertyId.h"
#include "ProxyModelConfiguration.h"
#include "SortingColumn.h"
#include "SystemKeeper.h"
#include "UserSettings.h"
#include "WildcardConfig.h"

#include <SimProjectBuilder.h>
#include <SimRuntime.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGridLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegExp>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

// UI-thread cost of the shared alarm model and its views for 1 000, 10 000 and 100 000 alarms, each against a
// baseline doing the same work with Qt's own classes in the same run: a QAbstractTableModel holding the same cells,
// told of every change a whole range at a time (one insertion per batch, adjacent removals merged), under
// QSortFilterProxyModels with the same three wildcard filters and the same time sort as the views. Per size: filling
// the model in batches of 1 000; the heap held per alarm, also with 12 filter statistics counting every alarm;
// opening 1 and 12 filter statistics (base: as many QSortFilterProxyModels with one wildcard pattern each over a
// QStandardItemModel of the same rows); a burst of 10 000 transitions in batches of 1 000 into the model alone, with 1
// and with 3 views, and with 3 views and 12 filter statistics (UI-thread time: the median of three bursts, the longest
// batch of all three and the median of their longest batches);
// single transitions into the model alone; building a view; single transitions with a view; removing 10 % of the
// alarms in scattered rows with and without a view. The baseline replays the rows our model announced, its cells
// made before its clock starts. Run from an optimised build (scripts/bench.sh). Lines starting with "@" are the
// figures: id | what | ours | baseline | unit.
// The floods an operator meets are measured only when asked by -rows, each on a model of its own (see runFlood):
// flood (11 bursts), worst (the worst 100 alarms leave per batch), grouped (views grouped on two levels) and cells
// (12 statistics cells); each reports the longest batch of all bursts beside the median batch.
// Arguments: -n <alarms>[,<alarms>...] -blocking <ms> -model 1 (no baseline) -rows <group>[,<group>...] (only the
// filling and these: memory12, open, burst, single, removal; or only the floods flood, worst, grouped, cells).
namespace {

const QDateTime baseTime = QDateTime::fromMSecsSinceEpoch(1700000000000);
const int elementCount = 5000;
const int batchSize = 1000;

// Bytes the allocator has handed out and not got back.
double heapBytes()
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 33)
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
#else
    return 0;
#endif
}

void report(const QString& id, const QString& what, double ours, double baseline, const char* unit)
{
    BenchReport::line(id, what, ours, baseline, unit);
}

// Alarms as the online source delivers them: every alert attribute of the catalogue in the display role, the
// numbers also in the edit role, the derived properties added.
class AlarmFactory
{
public:
    explicit AlarmFactory(const MsgLoggingProducer* log)
        : m_log(log)
    {
    }

    AlarmIdent cameIdent(int serial) const
    {
        return AlarmIdent(dpId(serial), baseTime.addMSecs(qint64(serial) * 10), 0);
    }
    AlarmIdent wentIdent(int serial) const
    {
        return AlarmIdent(dpId(serial), baseTime.addMSecs(qint64(serial) * 10 + 5), 1);
    }

    // came: the CAME half; partner: the partner identity is set; needsAck: waits for an acknowledgement.
    QSharedPointer<AlarmInstance> make(int serial, bool came, bool partner, bool needsAck, int version = 0) const
    {
        const AlarmIdent ident = came ? cameIdent(serial) : wentIdent(serial);
        QSharedPointer<AlarmInstance> alarm(new AlarmInstance(m_log, ident, Constants::Online));
        if (partner) {
            alarm->setPartnerId(came ? wentIdent(serial) : cameIdent(serial));
        }
        const auto set = [&alarm](const QString& id, const QVariant& value, Qt::ItemDataRole role) {
            alarm->setProperty(id, value, role, false);
        };
        set(PropertyId::Abbreviation, QStringLiteral("P"), Qt::DisplayRole);
        set(PropertyId::AckType, 2, Qt::DisplayRole);
        set(PropertyId::AckState, needsAck ? 0 : 1, Qt::EditRole);
        set(PropertyId::AckState, needsAck ? QStringLiteral("not acknowledged") : QStringLiteral("acknowledged"),
            Qt::DisplayRole);
        set(PropertyId::AckTime, QString(), Qt::DisplayRole);
        set(PropertyId::Ackable, needsAck, Qt::DisplayRole);
        set(PropertyId::AlertColor, came ? QStringLiteral("alarmCame") : QStringLiteral("alarmWent"), Qt::DisplayRole);
        set(PropertyId::AlertFontStyle, QStringLiteral("normal"), Qt::DisplayRole);
        set(PropertyId::AlertForeColor, QStringLiteral("_3DText"), Qt::DisplayRole);
        set(PropertyId::AlarmId, ident.toString(), Qt::DisplayRole);
        set(PropertyId::Comment, QString(), Qt::DisplayRole);
        set(PropertyId::Destination, 0, Qt::DisplayRole);
        set(PropertyId::Direction, came, Qt::EditRole);
        set(PropertyId::Direction, came ? QStringLiteral("CAME") : QStringLiteral("WENT"), Qt::DisplayRole);
        set(PropertyId::Filtered, false, Qt::DisplayRole);
        set(PropertyId::ForceFiltered, false, Qt::DisplayRole);
        set(PropertyId::Obsolete, false, Qt::DisplayRole);
        set(PropertyId::PartnerTime, QString(), Qt::DisplayRole);
        set(PropertyId::PartnerTimeIdx, 0, Qt::DisplayRole);
        set(PropertyId::Priority, 60 + serial % 40, Qt::DisplayRole);
        set(PropertyId::Sum, false, Qt::DisplayRole);
        set(PropertyId::Text, QStringLiteral("Pump %1 pressure high%2").arg(serial).arg(version ? " (again)" : ""),
            Qt::DisplayRole);
        set(PropertyId::Value, serial % 1000, Qt::DisplayRole);
        set(PropertyId::Visible, true, Qt::DisplayRole);
        set(PropertyId::OldestAck, needsAck, Qt::DisplayRole);
        set(PropertyId::AckOblig, false, Qt::DisplayRole);
        set(PropertyId::Panel, QStringLiteral("pump.pnl"), Qt::DisplayRole);
        alarm->postProcess(Constants::Online);
        return alarm;
    }

private:
    static DpIdentifier dpId(int serial)
    {
        return DpIdentifier(1, DpIdType(1 + serial % elementCount), 1, DpIdentifier::ConfigAlertHdl, 1);
    }

    const MsgLoggingProducer* m_log;
};

// The baseline's model: every row's cells in a vector, changed a whole range at a time.
class BaselineTable : public QAbstractTableModel
{
public:
    using Row = QVector<QVariant>;

    explicit BaselineTable(int columns)
        : m_columns(columns)
    {
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_columns;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        return role == Qt::DisplayRole || role == Qt::EditRole ? m_rows.at(size_t(index.row())).at(index.column())
                                                               : QVariant();
    }

    void insert(int first, const QVector<Row>& rows)
    {
        beginInsertRows(QModelIndex(), first, first + rows.size() - 1);
        m_rows.insert(m_rows.begin() + first, rows.begin(), rows.end());
        endInsertRows();
    }
    void remove(int first, int last)
    {
        beginRemoveRows(QModelIndex(), first, last);
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
        endRemoveRows();
    }
    void change(int first, const QVector<Row>& rows)
    {
        std::copy(rows.begin(), rows.end(), m_rows.begin() + first);
        emit dataChanged(index(first, 0), index(first + rows.size() - 1, m_columns - 1));
    }

private:
    int m_columns;
    std::vector<Row> m_rows;
};

// The baseline's view: the same wildcard rules over the cell texts, sorted by a column's data.
class BaselineProxy : public QSortFilterProxyModel
{
public:
    QVector<QPair<int, QRegExp>> rules;

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        for (const auto& rule : rules) {
            if (!rule.second.exactMatch(sourceModel()->index(row, rule.first, parent).data().toString())) {
                return false;
            }
        }
        return true;
    }
};

// The row changes our model announced, in order, with the end of every batch; inserted and repainted rows keep their
// alarms, so that the baseline can make its cells before its clock starts.
struct RowChange
{
    enum Kind { Remove, Insert, Change, BatchEnd };
    Kind kind;
    int first;
    int last;
    QVector<QSharedPointer<AlarmInstance>> alarms;
};
using RowChanges = QVector<RowChange>;

struct Timing
{
    double totalMs = 0;
    double longestMs = 0; // the longest batch
    double medianLongestMs = 0; // of several bursts: the median of their longest batches
    double medianBatchMs = 0; // of several bursts: the median of all their batches
    QVector<double> batchesMs; // each batch's time, in order

    Timing& operator+=(const Timing& other)
    {
        totalMs += other.totalMs;
        longestMs = qMax(longestMs, other.longestMs);
        batchesMs += other.batchesMs;
        return *this;
    }
};

double median(QVector<double> values)
{
    if (values.isEmpty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

int columnOf(const QVector<AlarmProp>& columns, const QString& id)
{
    for (int c = 0; c < columns.size(); ++c) {
        if (columns.at(c).getPropertyId() == id && !columns.at(c).isOld()) {
            return c;
        }
    }
    return 0;
}

// The views' three filters, every alarm passing each: property and wildcard pattern.
const QVector<QPair<QString, QString>>& viewFilters()
{
    static const QVector<QPair<QString, QString>> filters { { PropertyId::Text, QStringLiteral("Pump*") },
        { PropertyId::Abbreviation, QStringLiteral("P*") }, { PropertyId::AlertColor, QStringLiteral("alarm*") } };
    return filters;
}

class Bench
{
public:
    Bench()
        : m_factory(&m_log)
    {
    }

    void run()
    {
        SimProjectBuilder project; // system 1 has a name, which the views ask for
        project.addSystem(1, QStringLiteral("Sys1"), true);
        QString error;
        if (!project.install(&error)) {
            std::printf("project: %s\n", qPrintable(error));
        }
        BenchAlarmSource::install();
        const QStringList floods { QStringLiteral("flood"), QStringLiteral("worst"), QStringLiteral("grouped"),
            QStringLiteral("cells") };
        bool others = m_groups.isEmpty();
        for (const QString& group : qAsConst(m_groups)) {
            others = others || !floods.contains(group);
        }
        for (int n : qAsConst(m_sizes)) {
            if (others) {
                runCase(n);
            }
            for (const QString& kind : floods) {
                if (m_groups.contains(kind)) {
                    runFlood(n, kind);
                }
            }
        }
    }

    QVector<int> m_sizes { 1000, 10000, 100000 };
    int m_blocking = 0;
    bool m_withBaseline = true; // "-model 1": our model alone, for profiling
    QStringList m_groups; // "-rows open,single": only these groups of rows (and the filling); empty: all

private:
    QSharedPointer<AlarmsModel> makeModel()
    {
        AlarmModelConfiguration config(&m_log);
        config.parse({ QStringLiteral("<root>") },
            QJsonObject { { QStringLiteral("blockingTime"), m_blocking }, { QStringLiteral("notifyPartner"), true } });
        return AlarmsModel::getInstance(config, {}, Constants::Online);
    }

    // By priority, then direction.
    GroupingConfiguration groupingRules()
    {
        const QJsonArray rules { QJsonObject { { QStringLiteral("alarmPropId"), PropertyId::Priority } },
            QJsonObject { { QStringLiteral("alarmPropId"), PropertyId::Direction } } };
        GroupingConfiguration grouping(&m_log, QString());
        if (!grouping.parse({ QStringLiteral("<root>") },
                QJsonObject { { QStringLiteral("groupHeader"), QStringLiteral("Group") },
                    { QStringLiteral("groupingRules"), rules } })) {
            std::printf("grouping refused\n");
        }
        return grouping;
    }

    // A view over the shared model: its system, newest first, the three filters, every column of the catalogue;
    // grouped: in a tree by priority, then direction.
    std::unique_ptr<AlarmsProxyModel> makeView(bool grouped = false)
    {
        ProxyModelConfiguration config(&m_log);
        QJsonArray columns;
        UserSettings settings(&m_log);
        for (const AlarmProp& property : AlarmProp::getAll()) {
            columns.append(QJsonObject { { QStringLiteral("id"), property.getPropertyId() },
                { QStringLiteral("title"), property.getPropertyId() } });
            settings.addColumn(QSharedPointer<AlarmViewColumn>::create(
                &m_log, property.getPropertyId(), 80, Constants::VisibleAlways));
        }
        settings.addSort(QSharedPointer<SortingColumn>::create(&m_log, PropertyId::AlarmTime, false));
        if (grouped) {
            settings.setGroupingConfiguration(groupingRules());
        }
        config.parse({ QStringLiteral("<root>") },
            QJsonObject { { QStringLiteral("AlarmModelConfiguration"),
                              QJsonObject { { QStringLiteral("blockingTime"), m_blocking },
                                  { QStringLiteral("notifyPartner"), true } } },
                { QStringLiteral("columns"), columns } });
        std::unique_ptr<AlarmsProxyModel> view(new AlarmsProxyModel(config, nullptr));
        QString error;
        view->applyUserSettings(settings, error);
        view->connectToSystem(QStringLiteral("Sys1"));
        QJsonArray filters;
        for (const auto& filter : viewFilters()) {
            filters.append(QJsonObject { { QStringLiteral("filter"),
                QJsonObject {
                    { QStringLiteral("valueId"), filter.first }, { QStringLiteral("pattern"), filter.second } } } });
        }
        const QJsonObject document { { QStringLiteral("filterRulesSets"),
            QJsonArray { QJsonObject { { QStringLiteral("filters"), filters } } } } };
        view->applyFilters(FilterRuleContainer::createFromJson(WildcardConfig(&m_log),
                               QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Compact)), error),
            true);
        if (!error.isEmpty()) {
            std::printf("filter: %s\n", qPrintable(error));
        }
        return view;
    }

    std::unique_ptr<BaselineProxy> makeBaselineView(BaselineTable& base, const QVector<AlarmProp>& columns) const
    {
        std::unique_ptr<BaselineProxy> proxy(new BaselineProxy);
        for (const auto& filter : viewFilters()) {
            proxy->rules.append(qMakePair(
                columnOf(columns, filter.first), QRegExp(filter.second, Qt::CaseInsensitive, QRegExp::Wildcard)));
        }
        proxy->setDynamicSortFilter(true);
        proxy->setSourceModel(&base);
        proxy->sort(columnOf(columns, PropertyId::AlarmTime), Qt::DescendingOrder);
        return proxy;
    }

    // A random row whose alarm is an active CAME without partner and is not yet part of the burst.
    QSharedPointer<AlarmInstance> pickActive(const AlarmsModel& model, int below, const AlarmMap& burst)
    {
        for (int attempt = 0; attempt < 50; ++attempt) {
            const QSharedPointer<AlarmInstance> alarm
                = model.getAlarmAtRow(int(m_random.bounded(quint32(qMax(1, qMin(below, model.rowCount()))))));
            if (alarm && alarm->getDirection() && !alarm->getPartnerId().isValid()
                && !burst.contains(alarm->getIdent())) {
                return alarm;
            }
        }
        return QSharedPointer<AlarmInstance>();
    }

    static int serialOf(const AlarmInstance& alarm)
    {
        return alarm.getProperty(PropertyId::Text, Qt::DisplayRole, false)
            .toString()
            .section(QLatin1Char(' '), 1, 1)
            .toInt();
    }

    AlarmMap freshAlarms(int count)
    {
        AlarmMap alarms;
        for (int i = 0; i < count; ++i) {
            const QSharedPointer<AlarmInstance> alarm = m_factory.make(m_serial++, true, false, true);
            alarms.insert(alarm->getIdent(), alarm);
        }
        return alarms;
    }

    // Transitions mixing new alarms, replaced ones, new CAME+WENT pairs kept and dropped, WENTs whose partner is in
    // the model (kept, and dropped with it), and removals at low rows.
    AlarmMap makeBurst(const AlarmsModel& model, int size, const AlarmMap& start = AlarmMap())
    {
        AlarmMap burst = start;
        auto add = [&burst](const QSharedPointer<AlarmInstance>& alarm) { burst.insert(alarm->getIdent(), alarm); };
        int transitions = 0;
        while (transitions < size) {
            const int kind = m_kind++ % 10;
            QSharedPointer<AlarmInstance> existing;
            switch (kind) {
            case 0:
            case 1:
            case 2:
                add(m_factory.make(m_serial++, true, false, true));
                transitions += 1;
                break;
            case 3:
            case 4:
                existing = pickActive(model, model.rowCount(), burst);
                if (existing) {
                    add(m_factory.make(serialOf(*existing), true, false, true, 1));
                    transitions += 1;
                }
                break;
            case 5:
                add(m_factory.make(m_serial, true, true, true));
                add(m_factory.make(m_serial++, false, true, true));
                transitions += 2;
                break;
            case 6:
                add(m_factory.make(m_serial, true, true, false));
                add(m_factory.make(m_serial++, false, true, false));
                transitions += 2;
                break;
            case 7:
                existing = pickActive(model, model.rowCount(), burst);
                if (existing) {
                    add(m_factory.make(serialOf(*existing), false, true, true));
                    transitions += 1;
                }
                break;
            case 8:
                existing = pickActive(model, model.rowCount(), burst);
                if (existing) {
                    add(m_factory.make(serialOf(*existing), true, true, false));
                    add(m_factory.make(serialOf(*existing), false, true, false));
                    transitions += 2;
                }
                break;
            default:
                existing = pickActive(model, qMax(1, model.rowCount() / 100), burst);
                if (existing) {
                    add(obsolete(*existing));
                    transitions += 1;
                }
                break;
            }
        }
        return burst;
    }

    QSharedPointer<AlarmInstance> obsolete(const AlarmInstance& active) const
    {
        const QSharedPointer<AlarmInstance> gone = m_factory.make(serialOf(active), true, false, true);
        gone->setProperty(PropertyId::Obsolete, true, Qt::DisplayRole, false);
        return gone;
    }

    // Makes obsolete a tenth of the model's alarms, picked at random rows.
    AlarmMap scatteredRemovals(const AlarmsModel& model)
    {
        AlarmMap gone;
        const int wanted = model.rowCount() / 10;
        QSet<int> tried;
        while (gone.size() < wanted && tried.size() < model.rowCount()) {
            const int row = int(m_random.bounded(quint32(model.rowCount())));
            if (tried.contains(row)) {
                continue;
            }
            tried.insert(row);
            const QSharedPointer<AlarmInstance> alarm = model.getAlarmAtRow(row);
            if (alarm && alarm->getDirection() && !alarm->getPartnerId().isValid()) {
                const QSharedPointer<AlarmInstance> made = obsolete(*alarm);
                gone.insert(made->getIdent(), made);
            }
        }
        return gone;
    }

    // Up to 1000 alarms per batch, as the source's answers come.
    static QVector<AlarmMap> split(const AlarmMap& alarms)
    {
        QVector<AlarmMap> batches(1);
        for (auto it = alarms.constBegin(); it != alarms.constEnd(); ++it) {
            if (batches.last().size() == batchSize) {
                batches.append(AlarmMap());
            }
            batches.last().insert(it.key(), it.value());
        }
        return batches;
    }

    // With buffering an empty batch first restarts the blocking time, so that the burst waits for the tick.
    Timing deliver(AlarmsModel& model, const QVector<AlarmMap>& batches)
    {
        Timing timing;
        if (m_blocking != 0) {
            BenchAlarmSource::current()->updateAlarms(QStringLiteral("Sys1"), AlarmMap());
        }
        QElapsedTimer timer;
        for (const AlarmMap& batch : batches) {
            timer.start();
            BenchAlarmSource::current()->updateAlarms(QStringLiteral("Sys1"), batch);
            const double ms = timer.nsecsElapsed() / 1e6;
            timing.totalMs += ms;
            timing.longestMs = qMax(timing.longestMs, ms);
            timing.batchesMs.append(ms);
            m_changes.append({ RowChange::BatchEnd, 0, 0, {} });
        }
        if (m_blocking != 0) {
            timer.start();
            QMetaObject::invokeMethod(&model, "timerTick");
            const double ms = timer.nsecsElapsed() / 1e6;
            timing.totalMs += ms;
            timing.longestMs = qMax(timing.longestMs, ms);
        }
        return timing;
    }

    BaselineTable::Row cellsOf(const AlarmInstance& alarm) const
    {
        BaselineTable::Row cells;
        cells.reserve(m_columns.size());
        for (const AlarmProp& column : m_columns) {
            cells.append(alarm.getProperty(column.getPropertyId(), Qt::DisplayRole, column.isOld()));
        }
        return cells;
    }

    // The recorded row changes on the baseline, adjacent ones of a kind merged into one range; the cells are made
    // before the clock starts. Takes the recorded changes.
    Timing replay(BaselineTable& base)
    {
        struct Step
        {
            RowChange::Kind kind;
            int first;
            int last;
            QVector<BaselineTable::Row> rows;
        };
        QVector<Step> steps;
        for (const RowChange& change : qAsConst(m_changes)) {
            Step* previous = steps.isEmpty() ? nullptr : &steps.last();
            if (change.kind == RowChange::Remove && previous && previous->kind == RowChange::Remove) {
                if (change.first == previous->first) { // the rows after the removed ones
                    previous->last += change.last - change.first + 1;
                    continue;
                }
                if (change.last + 1 == previous->first) { // the rows before them
                    previous->first = change.first;
                    continue;
                }
            }
            QVector<BaselineTable::Row> rows;
            for (const QSharedPointer<AlarmInstance>& alarm : change.alarms) {
                rows.append(cellsOf(*alarm));
            }
            if (change.kind == RowChange::Insert && previous && previous->kind == RowChange::Insert
                && change.first == previous->last + 1) {
                previous->rows += rows;
                previous->last = change.last;
                continue;
            }
            steps.append({ change.kind, change.first, change.last, rows });
        }
        m_changes.clear();

        Timing timing;
        QElapsedTimer timer;
        QElapsedTimer batch;
        timer.start();
        batch.start();
        for (const Step& step : qAsConst(steps)) {
            switch (step.kind) {
            case RowChange::Remove:
                base.remove(step.first, step.last);
                break;
            case RowChange::Insert:
                base.insert(step.first, step.rows);
                break;
            case RowChange::Change:
                base.change(step.first, step.rows);
                break;
            case RowChange::BatchEnd:
                timing.longestMs = qMax(timing.longestMs, batch.nsecsElapsed() / 1e6);
                timing.batchesMs.append(batch.nsecsElapsed() / 1e6);
                batch.start();
                break;
            }
        }
        timing.totalMs = timer.nsecsElapsed() / 1e6;
        return timing;
    }

    // Our delivery of the batches and the baseline's replay of what it announced.
    QPair<Timing, Timing> both(AlarmsModel& model, const QVector<AlarmMap>& batches, BaselineTable& base)
    {
        m_changes.clear();
        const Timing ours = deliver(model, batches);
        const Timing baseline = m_withBaseline ? replay(base) : Timing();
        m_changes.clear();
        return qMakePair(ours, baseline);
    }

    void record(AlarmsModel* observed)
    {
        const auto alarmsOf = [observed](int first, int last) {
            QVector<QSharedPointer<AlarmInstance>> alarms;
            for (int row = first; row <= last; ++row) {
                alarms.append(observed->getAlarmAtRow(row));
            }
            return alarms;
        };
        QObject::connect(
            observed, &QAbstractItemModel::rowsAboutToBeRemoved, [this](const QModelIndex&, int first, int last) {
                m_changes.append({ RowChange::Remove, first, last, {} });
            });
        QObject::connect(
            observed, &QAbstractItemModel::rowsInserted, [this, alarmsOf](const QModelIndex&, int first, int last) {
                if (m_recording) {
                    m_changes.append({ RowChange::Insert, first, last, alarmsOf(first, last) });
                }
            });
        QObject::connect(observed, &QAbstractItemModel::dataChanged,
            [this, alarmsOf](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                if (m_recording) {
                    m_changes.append({ RowChange::Change, topLeft.row(), bottomRight.row(),
                        alarmsOf(topLeft.row(), bottomRight.row()) });
                }
            });
    }

    // The counters' filters: property and wildcard pattern, every alarm passing each.
    static const QVector<QPair<QString, QString>>& counterPatterns()
    {
        static const QVector<QPair<QString, QString>> patterns { { PropertyId::Text, "Pump*" },
            { PropertyId::Text, "P*" }, { PropertyId::Text, "*high*" }, { PropertyId::Text, "*pressure*" },
            { PropertyId::Abbreviation, "P*" }, { PropertyId::Abbreviation, "*" }, { PropertyId::AlertColor, "alarm*" },
            { PropertyId::AlertColor, "*" }, { PropertyId::Panel, "*.pnl" }, { PropertyId::Panel, "pump*" },
            { PropertyId::AlertForeColor, "_3D*" }, { PropertyId::AlertFontStyle, "normal" } };
        return patterns;
    }

    // count (up to 12) counters with different filters, each counting every alarm.
    std::vector<std::unique_ptr<FilterStatistics>> makeCounters(
        const QSharedPointer<AlarmsModel>& model, int count = 12)
    {
        const QVector<QPair<QString, QString>>& patterns = counterPatterns();
        std::vector<std::unique_ptr<FilterStatistics>> counters;
        for (int i = 0; i < count; ++i) {
            const QJsonObject document { { QStringLiteral("filterRulesSets"),
                QJsonArray { QJsonObject { { QStringLiteral("filters"),
                    QJsonArray { QJsonObject { { QStringLiteral("filter"),
                        QJsonObject { { QStringLiteral("valueId"), patterns.at(i).first },
                            { QStringLiteral("pattern"), patterns.at(i).second } } } } } } } } } };
            QString error;
            counters.emplace_back(new FilterStatistics(&m_log, QStringLiteral("cell %1").arg(i),
                FilterRuleContainer::createFromJson(WildcardConfig(&m_log),
                    QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Compact)), error),
                false));
            counters.back()->setModel(model);
        }
        return counters;
    }

    // Bursts of 10 000 transitions, each made afresh on the model as it is: the median of three (or count) by our
    // total, and the median of the baseline's; the longest batch of all (one slow batch is what an operator feels),
    // the median of the bursts' longest and the median of all batches. One burst of about 40 ms varies by a third
    // between tries on a shared machine. worst: per batch of 1 000, that many of the worst alarms (the statistics'
    // leaders) go obsolete among the other transitions.
    QPair<Timing, Timing> bursts(AlarmsModel& model, BaselineTable& base, int count = 3, int worst = 0)
    {
        QVector<QPair<Timing, Timing>> tries;
        for (int i = 0; i < count; ++i) {
            if (worst == 0) {
                tries.append(both(model, split(makeBurst(model, 10000)), base));
                continue;
            }
            QPair<Timing, Timing> burst;
            for (int b = 0; b < 10000 / batchSize; ++b) {
                const QPair<Timing, Timing> one
                    = both(model, { makeBurst(model, batchSize - worst, worstAlarms(model, worst)) }, base);
                burst.first += one.first;
                burst.second += one.second;
            }
            tries.append(burst);
        }
        const auto summary = [&tries](auto field) {
            QVector<Timing> values;
            QVector<double> longest;
            QVector<double> batches;
            for (const auto& one : qAsConst(tries)) {
                values.append(field(one));
                longest.append(field(one).longestMs);
                batches += field(one).batchesMs;
            }
            std::sort(
                values.begin(), values.end(), [](const Timing& a, const Timing& b) { return a.totalMs < b.totalMs; });
            Timing result = values.at(values.size() / 2);
            result.longestMs = *std::max_element(longest.begin(), longest.end());
            result.medianLongestMs = median(longest);
            result.medianBatchMs = median(batches);
            return result;
        };
        return qMakePair(summary([](const QPair<Timing, Timing>& one) { return one.first; }),
            summary([](const QPair<Timing, Timing>& one) { return one.second; }));
    }

    // The worst alarms that can go obsolete (active CAMEs without partner), each made obsolete: highest priority,
    // CAME, unacknowledged, then the oldest, as the statistics rank them.
    AlarmMap worstAlarms(const AlarmsModel& model, int count) const
    {
        struct Candidate
        {
            int priority;
            bool notAck;
            AlarmIdent ident;
            const AlarmInstance* alarm;
        };
        std::vector<Candidate> candidates;
        candidates.reserve(size_t(model.rowCount()));
        for (int row = 0; row < model.rowCount(); ++row) {
            const QSharedPointer<AlarmInstance> alarm = model.getAlarmAtRow(row);
            if (alarm && alarm->getDirection() && !alarm->getPartnerId().isValid()) {
                candidates.push_back({ alarm->getProperty(PropertyId::Priority, Qt::DisplayRole, false).toInt(),
                    alarm->getProperty(PropertyId::AckState, Qt::EditRole, false).toInt() == 0, alarm->getIdent(),
                    alarm.data() });
            }
        }
        const auto worse = [](const Candidate& a, const Candidate& b) {
            if (a.priority != b.priority) {
                return a.priority > b.priority;
            }
            if (a.notAck != b.notAck) {
                return a.notAck;
            }
            return a.ident < b.ident;
        };
        const size_t taken = qMin(candidates.size(), size_t(count));
        std::partial_sort(candidates.begin(), candidates.begin() + long(taken), candidates.end(), worse);
        AlarmMap gone;
        for (size_t i = 0; i < taken; ++i) {
            const QSharedPointer<AlarmInstance> made = obsolete(*candidates.at(i).alarm);
            gone.insert(made->getIdent(), made);
        }
        return gone;
    }

    // The mean of 200 single transitions, each delivered alone.
    QPair<Timing, Timing> singles(AlarmsModel& model, BaselineTable& base)
    {
        const int repetitions = 200;
        QPair<Timing, Timing> mean;
        for (int r = 0; r < repetitions; ++r) {
            const QPair<Timing, Timing> one = both(model, split(makeBurst(model, 1)), base);
            mean.first.totalMs += one.first.totalMs / repetitions;
            mean.second.totalMs += one.second.totalMs / repetitions;
        }
        return mean;
    }

    // Opening 1 and 12 statistics over the model, each counting every alarm at once, against as many
    // QSortFilterProxyModels, each with one of the same wildcard patterns, filtering a QStandardItemModel of the same
    // rows at once (its items made before the clock starts). The event loop runs before each, so that nothing made
    // for the one before is reused.
    void openings(const QSharedPointer<AlarmsModel>& model, const QString& at, const QString& suffix)
    {
        const QVector<QPair<QString, QString>>& patterns = counterPatterns();
        QStringList columns; // one for each property the patterns read
        for (const auto& pattern : patterns) {
            if (!columns.contains(pattern.first)) {
                columns << pattern.first;
            }
        }
        QStandardItemModel standard(m_withBaseline ? model->rowCount() : 0, columns.size());
        for (int row = 0; row < standard.rowCount(); ++row) {
            const QSharedPointer<AlarmInstance> alarm = model->getAlarmAtRow(row);
            for (int column = 0; column < columns.size(); ++column) {
                standard.setItem(row, column,
                    new QStandardItem(alarm->getProperty(columns.at(column), Qt::DisplayRole, false).toString()));
            }
        }
        for (const int count : { 1, 12 }) {
            QCoreApplication::processEvents();
            QElapsedTimer timer;
            timer.start();
            double ours = 0;
            {
                const auto counters = makeCounters(model, count);
                ours = timer.nsecsElapsed() / 1e6;
                checkCounters(counters, *model);
            }
            QCoreApplication::processEvents();
            double baseline = 0;
            if (m_withBaseline) {
                std::vector<std::unique_ptr<QSortFilterProxyModel>> proxies;
                timer.start();
                for (int i = 0; i < count; ++i) {
                    proxies.emplace_back(new QSortFilterProxyModel);
                    QSortFilterProxyModel& proxy = *proxies.back();
                    proxy.setFilterKeyColumn(columns.indexOf(patterns.at(i).first));
                    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
                    proxy.setFilterWildcard(patterns.at(i).second);
                    proxy.setSourceModel(&standard);
                    proxy.rowCount(); // filters every row
                }
                baseline = timer.nsecsElapsed() / 1e6;
                for (const auto& proxy : proxies) {
                    if (proxy->rowCount() != model->rowCount()) {
                        std::printf("proxy shows %d rows, the model holds %d\n", proxy->rowCount(), model->rowCount());
                    }
                }
            }
            report(QStringLiteral("open%1").arg(count) + suffix,
                QStringLiteral("open %1 statistics (base: as many QSortFilterProxyModels)").arg(count) + at, ours,
                baseline, "ms");
        }
    }

    // Every counter counts every alarm: a figure of counters that lost count would measure nothing.
    static void checkCounters(const std::vector<std::unique_ptr<FilterStatistics>>& counters, const AlarmsModel& model)
    {
        for (const auto& counter : counters) {
            if (counter->getAlarmCount(FilterStatistics::Total) != model.rowCount()) {
                std::printf("%s counts %d alarms, the model holds %d\n", qPrintable(counter->getName()),
                    counter->getAlarmCount(FilterStatistics::Total), model.rowCount());
            }
        }
    }

    void runCase(int n)
    {
        const QString at = QStringLiteral(" at %1").arg(n);
        const QString suffix = QStringLiteral(".%1").arg(n);
        QSharedPointer<AlarmsModel> model = makeModel();
        SystemKeeper keeper(&m_log);
        model->addConsumer(&keeper);
        keeper.setAutoConnection(QStringLiteral("Sys1"), SystemConnectionsControl::Connect);
        m_columns = model->getAlarmProperties();
        BaselineTable base(m_columns.size());
        record(model.data());

        // Filling, and the heap it holds per alarm. The baseline appends the same rows a batch at a time.
        double heap = heapBytes();
        QVector<AlarmMap> batches = split(freshAlarms(n));
        QPair<Timing, Timing> times;
        m_recording = false;
        times.first = deliver(*model, batches);
        m_recording = true;
        m_changes.clear();
        batches.clear();
        const double modelBytes = heapBytes() - heap;
        heap = heapBytes();
        if (m_withBaseline) {
            QVector<QVector<BaselineTable::Row>> rows;
            for (int row = 0; row < model->rowCount(); ++row) {
                if (row % batchSize == 0) {
                    rows.append(QVector<BaselineTable::Row>());
                }
                rows.last().append(cellsOf(*model->getAlarmAtRow(row)));
            }
            QElapsedTimer timer;
            timer.start();
            for (const QVector<BaselineTable::Row>& batch : qAsConst(rows)) {
                base.insert(base.rowCount(), batch);
            }
            times.second.totalMs = timer.nsecsElapsed() / 1e6;
        }
        const double baseBytes = heapBytes() - heap;
        report(QStringLiteral("fill") + suffix, QStringLiteral("fill in batches of 1000, model alone") + at,
            times.first.totalMs, times.second.totalMs, "ms");
        report(QStringLiteral("memory") + suffix, QStringLiteral("heap per alarm held by the model") + at,
            modelBytes / n, baseBytes / n, "B");
        heap = heapBytes();
        if (wants("memory12")) {
            const auto counters = makeCounters(model);
            QCoreApplication::processEvents(); // what the statistics opened together shared is let go
            const double counterBytes = heapBytes() - heap;
            report(QStringLiteral("memory12") + suffix, QStringLiteral("heap per alarm, model + 12 counters") + at,
                (modelBytes + counterBytes) / n, baseBytes / n, "B");
        }

        if (wants("open")) {
            openings(model, at, suffix);
        }
        if (!wants("burst") && !wants("single") && !wants("removal")) {
            finishCase(model, keeper);
            return;
        }

        // Bursts of 10 000 transitions into the model alone.
        Timing burstAlone;
        if (wants("burst")) {
            times = bursts(*model, base);
            burstAlone = times.first;
            report(QStringLiteral("burst") + suffix,
                QStringLiteral("10000 transitions, batches of 1000, model alone") + at, times.first.totalMs,
                times.second.totalMs, "ms");
        }

        // Single transitions into the model alone.
        if (wants("single")) {
            times = singles(*model, base);
            report(QStringLiteral("single") + suffix + QStringLiteral(".alone"),
                QStringLiteral("single transition, model alone") + at, times.first.totalMs, times.second.totalMs, "ms");
        }

        // Building a view.
        QElapsedTimer timer;
        timer.start();
        std::vector<std::unique_ptr<AlarmsProxyModel>> views;
        views.push_back(makeView());
        const double ours = timer.nsecsElapsed() / 1e6;
        timer.start();
        std::vector<std::unique_ptr<BaselineProxy>> baseViews;
        if (m_withBaseline) {
            baseViews.push_back(makeBaselineView(base, m_columns));
        }
        const double baseline = timer.nsecsElapsed() / 1e6;
        report(QStringLiteral("viewbuild") + suffix, QStringLiteral("build a view: 3 filters + time sort") + at, ours,
            baseline, "ms");
        if (m_withBaseline && views.front()->rowCount() != baseViews.front()->rowCount()) {
            std::printf("view shows %d rows, baseline %d\n", views.front()->rowCount(), baseViews.front()->rowCount());
        }

        // Single transitions with the view.
        if (wants("single")) {
            times = singles(*model, base);
            report(QStringLiteral("single") + suffix, QStringLiteral("single transition, model + 1 view") + at,
                times.first.totalMs, times.second.totalMs, "ms");
        }

        // Bursts with 1 and 3 views.
        for (int count : { 1, 3 }) {
            if (!wants("burst")) {
                break;
            }
            while (int(views.size()) < count) {
                views.push_back(makeView());
                if (m_withBaseline) {
                    baseViews.push_back(makeBaselineView(base, m_columns));
                }
            }
            times = bursts(*model, base);
            const QString id = QStringLiteral("burst%1view").arg(count) + suffix;
            const QString what = QStringLiteral("10000 transitions, batches of 1000, model + %1 view%2")
                                     .arg(count)
                                     .arg(count > 1 ? "s" : "");
            report(id, what + at, times.first.totalMs, times.second.totalMs, "ms");
            report(id + QStringLiteral(".longest"), QStringLiteral("  longest batch of all bursts (UI thread)") + at,
                times.first.longestMs, times.second.longestMs, "ms");
            report(id + QStringLiteral(".longest.median"), QStringLiteral("  median of the bursts' longest") + at,
                times.first.medianLongestMs, times.second.medianLongestMs, "ms");
            report(id + QStringLiteral(".alone"), QStringLiteral("  against the model alone") + at, times.first.totalMs,
                burstAlone.totalMs, "ms");
        }

        // The flood under a screen: the 3 views and a grid of 12 statistics cells. The baseline replays the rows
        // under its 3 views, which have nothing like the statistics.
        if (wants("burst")) {
            while (int(views.size()) < 3) {
                views.push_back(makeView());
                if (m_withBaseline) {
                    baseViews.push_back(makeBaselineView(base, m_columns));
                }
            }
            const auto counters = makeCounters(model);
            times = bursts(*model, base);
            const QString id = QStringLiteral("burst3view12stats") + suffix;
            report(id, QStringLiteral("10000 transitions, batches of 1000, model + 3 views + 12 statistics") + at,
                times.first.totalMs, times.second.totalMs, "ms");
            report(id + QStringLiteral(".longest"), QStringLiteral("  longest batch of all bursts (UI thread)") + at,
                times.first.longestMs, times.second.longestMs, "ms");
            report(id + QStringLiteral(".longest.median"), QStringLiteral("  median of the bursts' longest") + at,
                times.first.medianLongestMs, times.second.medianLongestMs, "ms");
            report(id + QStringLiteral(".alone"), QStringLiteral("  against the model alone") + at, times.first.totalMs,
                burstAlone.totalMs, "ms");
            checkCounters(counters, *model);
        }
        views.clear();
        baseViews.clear();
        if (!wants("removal")) {
            finishCase(model, keeper);
            return;
        }

        // A tenth of the alarms removed in scattered rows, first from the model alone; the alarms are made up again
        // before the same with a view.
        times = both(*model, split(scatteredRemovals(*model)), base);
        const Timing removalAlone = times.first;
        report(QStringLiteral("removal") + suffix, QStringLiteral("remove 10% in scattered rows, model alone") + at,
            times.first.totalMs, times.second.totalMs, "ms");
        both(*model, split(freshAlarms(n - model->rowCount())), base);
        views.push_back(makeView());
        if (m_withBaseline) {
            baseViews.push_back(makeBaselineView(base, m_columns));
        }
        times = both(*model, split(scatteredRemovals(*model)), base);
        report(QStringLiteral("removal1view") + suffix,
            QStringLiteral("remove 10% in scattered rows, model + 1 view") + at, times.first.totalMs,
            times.second.totalMs, "ms");
        report(QStringLiteral("removal1view") + suffix + QStringLiteral(".alone"),
            QStringLiteral("  against the model alone") + at, times.first.totalMs, removalAlone.totalMs, "ms");
        views.clear();
        baseViews.clear();
        finishCase(model, keeper);
    }

    // The floods an operator meets, each on a model filled afresh with n alarms, under 3 views and 12 statistics:
    // "flood" 11 bursts, which cross every point where the tables and row arrays grow; "worst" 3 bursts in which
    // the worst 100 alarms go per batch; "grouped" 11 bursts under views grouped on two levels, after measuring how
    // long such views take to build; "cells" 3 bursts
    // under 12 statistics cells as the statistics page makes them. The baseline replays the same rows under 3
    // QSortFilterProxyModels as the views, which have nothing like the statistics (12 filtering proxies more would
    // cost minutes per burst at 300 000).
    void runFlood(int n, const QString& kind)
    {
        const QString at = QStringLiteral(" at %1").arg(n);
        QSharedPointer<AlarmsModel> model = makeModel();
        SystemKeeper keeper(&m_log);
        model->addConsumer(&keeper);
        keeper.setAutoConnection(QStringLiteral("Sys1"), SystemConnectionsControl::Connect);
        m_columns = model->getAlarmProperties();
        BaselineTable base(m_columns.size());
        record(model.data());
        m_recording = false;
        deliver(*model, split(freshAlarms(n)));
        m_recording = true;
        m_changes.clear();
        if (kind == QLatin1String("grouped")) {
            buildGrouped(*model, n); // before the baseline copies the rows
        }
        if (m_withBaseline) {
            QVector<BaselineTable::Row> rows;
            for (int row = 0; row < model->rowCount(); ++row) {
                rows.append(cellsOf(*model->getAlarmAtRow(row)));
            }
            base.insert(0, rows);
        }

        const bool grouped = kind == QLatin1String("grouped");
        std::vector<std::unique_ptr<AlarmsProxyModel>> views;
        std::vector<std::unique_ptr<BaselineProxy>> baseViews;
        for (int i = 0; i < 3; ++i) {
            views.push_back(makeView(grouped));
            if (m_withBaseline) {
                baseViews.push_back(makeBaselineView(base, m_columns));
            }
        }
        std::vector<std::unique_ptr<FilterStatistics>> counters;
        std::unique_ptr<QWidget> grid;
        if (kind == QLatin1String("cells")) {
            grid = makeCells(model);
        } else {
            counters = makeCounters(model);
        }
        QCoreApplication::processEvents();

        const int before = model->rowCount();
        const bool flood = kind == QLatin1String("flood");
        const int count = (flood || grouped) ? 11 : 3;
        const QPair<Timing, Timing> times = bursts(*model, base, count, kind == QLatin1String("worst") ? 100 : 0);
        QString id;
        QString what;
        if (flood) {
            id = QStringLiteral("flood3view12stats");
            what = QStringLiteral("11 bursts of 10000 transitions, model + 3 views + 12 statistics");
        } else if (kind == QLatin1String("worst")) {
            id = QStringLiteral("worst3view12stats");
            what = QStringLiteral("3 bursts, the worst 100 alarms leave per batch, model + 3 views + 12 statistics");
        } else if (grouped) {
            id = QStringLiteral("grouped3view12stats");
            what = QStringLiteral("11 bursts, model + 3 views grouped on 2 levels + 12 statistics");
        } else {
            id = QStringLiteral("cells3view12");
            what = QStringLiteral("3 bursts, model + 3 views + 12 statistics cells");
        }
        id += QStringLiteral(".%1").arg(n);
        report(id, what + QStringLiteral(" (per burst)") + at, times.first.totalMs, times.second.totalMs, "ms");
        report(id + QStringLiteral(".longest"), QStringLiteral("  longest batch of all bursts (UI thread)") + at,
            times.first.longestMs, times.second.longestMs, "ms");
        report(id + QStringLiteral(".median"), QStringLiteral("  median batch of all bursts") + at,
            times.first.medianBatchMs, times.second.medianBatchMs, "ms");
        report(id + QStringLiteral(".longest.median"), QStringLiteral("  median of the bursts' longest") + at,
            times.first.medianLongestMs, times.second.medianLongestMs, "ms");
        std::fprintf(stderr, "%s: %d alarms before, %d after\n", qPrintable(id), before, model->rowCount());
        checkCounters(counters, *model);
        grid.reset();
        counters.clear();
        views.clear();
        baseViews.clear();
        finishCase(model, keeper);
    }

    // Building 3 grouped views and their first batch (in which the outer proxies sort the leaves they map) against
    // building 3 flat views and their first batch plus the tree of each (its rebuild over a flat view), on the same
    // model; each batch is one of a burst's.
    void buildGrouped(AlarmsModel& model, int n)
    {
        QElapsedTimer timer;
        const auto batch = [this, &model, &timer] {
            const AlarmMap alarms = makeBurst(model, batchSize);
            timer.start();
            BenchAlarmSource::current()->updateAlarms(QStringLiteral("Sys1"), alarms);
            const double ms = timer.nsecsElapsed() / 1e6;
            m_changes.clear();
            return ms;
        };
        double flat = 0;
        {
            std::vector<std::unique_ptr<AlarmsProxyModel>> views;
            timer.start();
            for (int i = 0; i < 3; ++i) {
                views.push_back(makeView(false));
            }
            flat += timer.nsecsElapsed() / 1e6;
            flat += batch();
            for (int i = 0; i < 3; ++i) {
                AlarmsProxyModel* source = makeView(false).release(); // the tree owns it
                timer.start();
                GroupingAlarmsProxyModel tree(groupingRules(), source, nullptr);
                tree.rebuildGroups();
                flat += timer.nsecsElapsed() / 1e6;
            }
        }
        timer.start();
        std::vector<std::unique_ptr<AlarmsProxyModel>> views;
        for (int i = 0; i < 3; ++i) {
            views.push_back(makeView(true));
        }
        const double grouped = timer.nsecsElapsed() / 1e6 + batch();
        report(QStringLiteral("groupedbuild.%1").arg(n),
            QStringLiteral("build 3 grouped views + first batch, against 3 flat + batch + trees at %1").arg(n), grouped,
            flat, "ms");
    }

    // 12 statistics cells in a grid, as the statistics page's view makes them: colours of the unacknowledged
    // alarms, the texts of the demo project's view set.
    std::unique_ptr<QWidget> makeCells(const QSharedPointer<AlarmsModel>& model)
    {
        if (!m_colourDir) {
            // The colours the alarms name, where the colour engine looks for them.
            m_colourDir.reset(new QTemporaryDir);
            QDir(m_colourDir->path()).mkpath(QStringLiteral("colorDB"));
            QFile file(QDir(m_colourDir->path()).filePath(QStringLiteral("colorDB/colorDB_bench")));
            if (!file.open(QIODevice::WriteOnly)) {
                std::printf("cannot write %s\n", qPrintable(file.fileName()));
            }
            file.write("\"alarmCame\" N {255,0,0}\n\"alarmWent\" N {0,255,0}\n\"_3DText\" N {0,0,0}\n");
            file.close();
            const QString path = m_colourDir->path();
            SimRuntime::instance().modifyProject([path](SimProject& p) { p.projectPaths = QStringList { path }; });
        }
        model->setColorEngine(ColorEngine::getInstance(&m_log));
        std::unique_ptr<QWidget> grid(new QWidget);
        auto* layout = new QGridLayout(grid.get());
        const QVector<QPair<QString, QString>>& patterns = counterPatterns();
        // A filter data point's pattern may not be a lone star.
        const auto pattern
            = [](const QString& text) { return text == QLatin1String("*") ? QStringLiteral("?*") : text; };
        for (int i = 0; i < patterns.size(); ++i) {
            auto* cell = new FilterStatisticsWidget(&m_log, grid.get());
            cell->setBackColorSource(FilterViewItemConfiguration::NotAckedBg);
            cell->setForeColorSource(FilterViewItemConfiguration::NotAckedFg);
            cell->setTextTemplate(QStringLiteral("%{name}: %{total} (%{notAck})"));
            cell->setTooTipTemplate(QStringLiteral("came %{came}, went %{went}, newest %{totalTime}"));
            cell->setModel(model);
            const QJsonObject document { { QStringLiteral("filterRulesSets"),
                QJsonArray { QJsonObject { { QStringLiteral("filters"),
                    QJsonArray { QJsonObject { { QStringLiteral("filter"),
                        QJsonObject { { QStringLiteral("valueId"), patterns.at(i).first },
                            { QStringLiteral("pattern"), pattern(patterns.at(i).second) } } } } } } } } } };
            if (!cell->setDpData(QStringLiteral("cell %1").arg(i),
                    QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Compact)))) {
                std::printf("cell %d refused its filter\n", i);
            }
            layout->addWidget(cell, i / 4, i % 4);
        }
        grid->show();
        return grid;
    }

    void finishCase(QSharedPointer<AlarmsModel>& model, SystemKeeper& keeper)
    {
        model->removeConsumer(&keeper);
        QObject::disconnect(model.data(), nullptr, nullptr, nullptr);
        model.clear();
        BenchAlarmSource::forget();
    }

    // Whether the rows of group (memory12, open, burst, single, removal) are measured.
    bool wants(const char* group) const { return m_groups.isEmpty() || m_groups.contains(QLatin1String(group)); }

    MsgLoggingOwner m_log;
    std::unique_ptr<QTemporaryDir> m_colourDir; // the colours of the cells' case
    AlarmFactory m_factory;
    QRandomGenerator m_random { 7 };
    QVector<AlarmProp> m_columns;
    RowChanges m_changes;
    bool m_recording = true;
    int m_serial = 0;
    int m_kind = 0;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    Bench bench;
    const QStringList arguments = app.arguments();
    for (int i = 1; i + 1 < arguments.size(); i += 2) {
        const QString value = arguments.at(i + 1);
        if (arguments.at(i) == QLatin1String("-n")) {
            bench.m_sizes.clear();
            for (const QString& size : value.split(QLatin1Char(','))) {
                bench.m_sizes.append(size.toInt());
            }
        } else if (arguments.at(i) == QLatin1String("-blocking")) {
            bench.m_blocking = value.toInt();
        } else if (arguments.at(i) == QLatin1String("-rows")) {
            bench.m_groups = value.split(QLatin1Char(','));
        } else if (arguments.at(i) == QLatin1String("-model")) {
            bench.m_withBaseline = value.toInt() == 0;
        }
    }
    bench.run();
    return 0;
}
