#include "AlarmInstance.h"
#include "AlarmModelConfiguration.h"
#include "AlarmProp.h"
#include "AlarmViewColumn.h"
#include "AlarmsModel.h"
#include "AlarmsProxyModel.h"
#include "BenchAlarmSource.h"
#include "FilterRuleContainer.h"
#include "MsgLoggingOwner.h"
#include "PropertyId.h"
#include "ProxyModelConfiguration.h"
#include "SortingColumn.h"
#include "UserSettings.h"
#include "WildcardConfig.h"

#include <SimProjectBuilder.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QVector>

#include <unistd.h>

#include <cstdio>
#include <memory>

// UI-thread cost of bursts of alarm transitions on the shared alarm model, against the same row changes applied to a
// QStandardItemModel of the same columns under a QSortFilterProxyModel with dynamic sorting and a filter; the same
// with 1 and 3 views (AlarmsProxyModel, sorted and filtered alike) over our model against 1 and 3 such proxies over
// the baseline; and resident memory per alarm. Run from an optimised build; every figure comes from one run. A burst
// arrives in batches of up to 1000 alarms; the model's time includes noting the rows it announced (for the replay), the
// baseline's excludes making the items of new rows. "model+QSFPM": the same bursts with the baseline's proxy over our
// model. Arguments pick a subset: -n <alarms> -burst <transitions> -blocking <ms> -model 1 (no baseline, for
// profiling).
namespace {

const QDateTime baseTime = QDateTime::fromMSecsSinceEpoch(1700000000000);
const int elementCount = 5000;

long residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLong() * sysconf(_SC_PAGESIZE) : 0;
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

// The row changes our model announced for one burst, in order, replayed on the baseline. Inserted and repainted
// rows keep their alarms, so that the baseline can make its items before its clock starts.
struct RowChange
{
    enum Kind { Remove, Insert, Change };
    Kind kind;
    int first;
    int last;
    QVector<QSharedPointer<AlarmInstance>> alarms;
};
using RowChanges = QVector<RowChange>;

// Wishes the system for the whole of a case, so that a view leaving the model does not take the system's rows along.
class SystemKeeper : public SystemConnectionsControl
{
public:
    explicit SystemKeeper(const MsgLoggingProducer* producer)
        : SystemConnectionsControl(producer)
    {
    }

protected:
    QString instanceTypeName() const override { return QStringLiteral("SystemKeeper"); }
};

void configureProxy(QSortFilterProxyModel& proxy, int sortColumn, int filterColumn)
{
    proxy.setDynamicSortFilter(true);
    proxy.setFilterKeyColumn(filterColumn);
    proxy.setFilterRegularExpression(QStringLiteral("^Pump"));
    proxy.sort(sortColumn, Qt::DescendingOrder);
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
        AlarmsModel::setSourceFactory(&BenchAlarmSource::create);
        memoryPerAlarm(100000);
        std::printf("\n%-7s %-6s %-8s %-10s %10s %11s %7s %13s %7s %9s %7s %9s %7s\n", "alarms", "burst", "blocking",
            "batches", "model ms", "baseline ms", "ratio", "model+QSFPM", "ratio", "1 view", "ratio", "3 views",
            "ratio");
        for (int n : m_sizes) {
            for (int blocking : m_blockingTimes) {
                runCase(n, blocking);
            }
        }
    }

private:
    QSharedPointer<AlarmsModel> makeModel(int n, int blocking)
    {
        AlarmModelConfiguration config(&m_log);
        config.parse({ QStringLiteral("<root>") },
            QJsonObject { { QStringLiteral("blockingTime"), blocking }, { QStringLiteral("notifyPartner"), true } });
        const QSharedPointer<AlarmsModel> model = AlarmsModel::getInstance(config, {}, Constants::Online);
        AlarmMap prefill;
        for (int i = 0; i < n; ++i) {
            const QSharedPointer<AlarmInstance> alarm = m_factory.make(m_serial++, true, false, true);
            prefill.insert(alarm->getIdent(), alarm);
        }
        BenchAlarmSource::current()->updateAlarms(QStringLiteral("Sys1"), prefill);
        return model;
    }

    void memoryPerAlarm(int n)
    {
        const long before = residentBytes();
        QSharedPointer<AlarmsModel> model = makeModel(n, 0);
        const long after = residentBytes();
        std::printf("memory: %d alarms, %.0f bytes resident per alarm (%d rows)\n", n, double(after - before) / n,
            model->rowCount());
        model.clear();
        BenchAlarmSource::forget();
    }

    // A view over the shared model of makeModel: its system, newest first, texts beginning "Pump" (as the baseline's
    // proxy), every column of the catalogue.
    std::unique_ptr<AlarmsProxyModel> makeView(int blocking)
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
        config.parse({ QStringLiteral("<root>") },
            QJsonObject { { QStringLiteral("AlarmModelConfiguration"),
                              QJsonObject { { QStringLiteral("blockingTime"), blocking },
                                  { QStringLiteral("notifyPartner"), true } } },
                { QStringLiteral("columns"), columns } });
        std::unique_ptr<AlarmsProxyModel> view(new AlarmsProxyModel(config, nullptr));
        QString error;
        view->applyUserSettings(settings, error);
        view->connectToSystem(QStringLiteral("Sys1"));
        const QString pump = QStringLiteral(
            R"({"filterRulesSets": [{"filters": [{"filter": {"valueId": "Text", "pattern": "Pump*"}}]}]})");
        view->applyFilters(FilterRuleContainer::createFromJson(WildcardConfig(&m_log), pump, error), true);
        return view;
    }

    // A random shown row whose alarm is an active CAME without partner and is not yet part of the burst.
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

    // Transitions mixing new alarms, replaced ones, new CAME+WENT pairs kept and dropped, WENTs whose partner is in
    // the model (kept, and dropped with it), and removals at low rows.
    AlarmMap makeBurst(const AlarmsModel& model, int size)
    {
        AlarmMap burst;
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
                    const QSharedPointer<AlarmInstance> gone = m_factory.make(serialOf(*existing), true, false, true);
                    gone->setProperty(PropertyId::Obsolete, true, Qt::DisplayRole, false);
                    add(gone);
                    transitions += 1;
                }
                break;
            }
        }
        return burst;
    }

    // Up to 1000 alarms per batch, as the source's answers come; with buffering an empty batch first restarts the
    // blocking time, so that the burst waits for the tick.
    QVector<AlarmMap> split(const AlarmMap& burst) const
    {
        QVector<AlarmMap> batches(1);
        for (auto it = burst.constBegin(); it != burst.constEnd(); ++it) {
            if (batches.last().size() == 1000) {
                batches.append(AlarmMap());
            }
            batches.last().insert(it.key(), it.value());
        }
        return batches;
    }

    double deliver(AlarmsModel& model, const QVector<AlarmMap>& batches, int blocking)
    {
        if (blocking != 0) {
            BenchAlarmSource::current()->updateAlarms(QStringLiteral("Sys1"), AlarmMap());
        }
        QElapsedTimer timer;
        timer.start();
        for (const AlarmMap& batch : batches) {
            BenchAlarmSource::current()->updateAlarms(QStringLiteral("Sys1"), batch);
        }
        if (blocking != 0) {
            QMetaObject::invokeMethod(&model, "timerTick");
        }
        return timer.nsecsElapsed() / 1e6;
    }

    QList<QStandardItem*> rowItems(const AlarmInstance& alarm, const QVector<AlarmProp>& columns) const
    {
        QList<QStandardItem*> items;
        items.reserve(columns.size());
        for (const AlarmProp& column : columns) {
            const QVariant value = alarm.getProperty(column.getPropertyId(), Qt::DisplayRole, column.isOld());
            items.append(value.isValid() ? new QStandardItem(value.toString()) : nullptr);
        }
        return items;
    }

    // The same row changes on the baseline, in the same order; the items of new rows are made before the clock starts.
    double replay(
        QStandardItemModel& base, const QVector<AlarmProp>& columns, const RowChanges& changes, int textColumn)
    {
        QVector<QVector<QList<QStandardItem*>>> newRows(changes.size());
        for (int i = 0; i < changes.size(); ++i) {
            if (changes.at(i).kind == RowChange::Insert) {
                for (const QSharedPointer<AlarmInstance>& alarm : changes.at(i).alarms) {
                    newRows[i].append(rowItems(*alarm, columns));
                }
            }
        }
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < changes.size(); ++i) {
            const RowChange& change = changes.at(i);
            switch (change.kind) {
            case RowChange::Remove:
                base.removeRows(change.first, change.last - change.first + 1);
                break;
            case RowChange::Insert:
                for (const QList<QStandardItem*>& items : qAsConst(newRows.at(i))) {
                    base.appendRow(items);
                }
                break;
            case RowChange::Change:
                for (int row = change.first; row <= change.last; ++row) {
                    base.setData(base.index(row, textColumn),
                        change.alarms.at(row - change.first)->getProperty(PropertyId::Text, Qt::DisplayRole, false));
                }
                break;
            }
        }
        return timer.nsecsElapsed() / 1e6;
    }

    void runCase(int n, int blocking)
    {
        QSharedPointer<AlarmsModel> model = makeModel(n, blocking);
        const QVector<AlarmProp> columns = model->getAlarmProperties();
        const int textColumn = columnOf(columns, PropertyId::Text);
        const int timeColumn = columnOf(columns, PropertyId::AlarmTime);

        QStandardItemModel base(0, columns.size());
        for (int row = 0; row < model->rowCount() && m_withBaseline; ++row) {
            base.appendRow(rowItems(*model->getAlarmAtRow(row), columns));
        }
        QSortFilterProxyModel baseProxy;
        baseProxy.setSourceModel(&base);
        configureProxy(baseProxy, timeColumn, textColumn);

        SystemKeeper keeper(&m_log);
        model->addConsumer(&keeper);
        keeper.setAutoConnection(QStringLiteral("Sys1"), SystemConnectionsControl::Connect);

        RowChanges changes;
        AlarmsModel* const observed = model.data();
        const auto alarmsOf = [observed](int first, int last) {
            QVector<QSharedPointer<AlarmInstance>> alarms;
            for (int row = first; row <= last; ++row) {
                alarms.append(observed->getAlarmAtRow(row));
            }
            return alarms;
        };
        QObject::connect(
            observed, &QAbstractItemModel::rowsAboutToBeRemoved, [&changes](const QModelIndex&, int first, int last) {
                changes.append({ RowChange::Remove, first, last, {} });
            });
        QObject::connect(
            observed, &QAbstractItemModel::rowsInserted, [&changes, alarmsOf](const QModelIndex&, int first, int last) {
                changes.append({ RowChange::Insert, first, last, alarmsOf(first, last) });
            });
        QObject::connect(observed, &QAbstractItemModel::dataChanged,
            [&changes, alarmsOf](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                changes.append({ RowChange::Change, topLeft.row(), bottomRight.row(),
                    alarmsOf(topLeft.row(), bottomRight.row()) });
            });

        for (int size : m_bursts) {
            const int repetitions = size == 1 ? 50 : size == 100 ? 10 : 1;
            double ours = 0;
            double baseline = 0;
            double proxied = 0;
            int batches = 0;
            for (int r = 0; r < repetitions; ++r) {
                const QVector<AlarmMap> burst = split(makeBurst(*model, size));
                batches = burst.size();
                changes.clear();
                ours += deliver(*model, burst, blocking);
                if (m_withBaseline) {
                    baseline += replay(base, columns, changes, textColumn);
                }
            }
            if (m_withBaseline) {
                // The same bursts on our model with the baseline's proxy over it.
                QSortFilterProxyModel proxy;
                proxy.setSourceModel(model.data());
                configureProxy(proxy, timeColumn, textColumn);
                for (int r = 0; r < repetitions; ++r) {
                    const QVector<AlarmMap> burst = split(makeBurst(*model, size));
                    changes.clear();
                    proxied += deliver(*model, burst, blocking);
                    baseline += replay(base, columns, changes, textColumn);
                }
            }
            // The same bursts with 1 and 3 views over our model, against as many filtering proxies over the baseline.
            double viewed[2] = { 0, 0 };
            double viewedBase[2] = { 1, 1 };
            if (m_withBaseline) {
                for (int v = 0; v < 2; ++v) {
                    const int count = v == 0 ? 1 : 3;
                    std::vector<std::unique_ptr<AlarmsProxyModel>> views;
                    std::vector<std::unique_ptr<QSortFilterProxyModel>> baseViews;
                    for (int i = 0; i < count; ++i) {
                        views.push_back(makeView(blocking));
                        if (i > 0) { // the baseline's first proxy exists already
                            baseViews.emplace_back(new QSortFilterProxyModel());
                            baseViews.back()->setSourceModel(&base);
                            configureProxy(*baseViews.back(), timeColumn, textColumn);
                        }
                    }
                    viewedBase[v] = 0;
                    for (int r = 0; r < repetitions; ++r) {
                        const QVector<AlarmMap> burst = split(makeBurst(*model, size));
                        changes.clear();
                        viewed[v] += deliver(*model, burst, blocking);
                        viewedBase[v] += replay(base, columns, changes, textColumn);
                    }
                    viewed[v] /= repetitions;
                    viewedBase[v] /= repetitions;
                }
            }
            const double perOurs = ours / repetitions;
            const double perBase = m_withBaseline ? baseline / (2 * repetitions) : 1;
            const double perProxied = proxied / repetitions;
            std::printf("%-7d %-6d %-8d %-10d %10.3f %11.3f %7.3f %13.3f %7.3f %9.3f %7.3f %9.3f %7.3f\n", n, size,
                blocking, batches, perOurs, perBase, perOurs / perBase, perProxied, perProxied / perBase, viewed[0],
                viewed[0] / viewedBase[0], viewed[1], viewed[1] / viewedBase[1]);
            std::fflush(stdout);
        }
        model->removeConsumer(&keeper);
        model.clear();
        BenchAlarmSource::forget();
    }

public:
    // Subsets for profiling: "-n 100000 -burst 10000 -blocking 0".
    QVector<int> m_sizes { 10000, 50000, 100000 };
    QVector<int> m_bursts { 1, 100, 10000 };
    QVector<int> m_blockingTimes { 0, 500 };
    bool m_withBaseline = true; // "-model 1": our model alone, for profiling

private:
    MsgLoggingOwner m_log;
    AlarmFactory m_factory;
    QRandomGenerator m_random { 7 };
    int m_serial = 0;
    int m_kind = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Bench bench;
    const QStringList arguments = app.arguments();
    for (int i = 1; i + 1 < arguments.size(); i += 2) {
        const int value = arguments.at(i + 1).toInt();
        if (arguments.at(i) == QLatin1String("-n")) {
            bench.m_sizes = { value };
        } else if (arguments.at(i) == QLatin1String("-burst")) {
            bench.m_bursts = { value };
        } else if (arguments.at(i) == QLatin1String("-blocking")) {
            bench.m_blockingTimes = { value };
        } else if (arguments.at(i) == QLatin1String("-model")) {
            bench.m_withBaseline = value == 0;
        }
    }
    bench.run();
    return 0;
}
