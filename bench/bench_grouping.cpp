#include "AlarmInstance.h"
#include "AlarmModelConfiguration.h"
#include "AlarmViewColumn.h"
#include "AlarmsModel.h"
#include "AlarmsProxyModel.h"
#include "BenchAlarmSource.h"
#include "BenchReport.h"
#include "GroupingAlarmsProxyModel.h"
#include "GroupingConfiguration.h"
#include "MsgLoggingOwner.h"
#include "PropertyId.h"
#include "ProxyModelConfiguration.h"
#include "UserSettings.h"

#include <SimProjectBuilder.h>
#include <SimRuntime.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QStandardItemModel>

#include <algorithm>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <cstdio>
#include <functional>
#include <memory>
#include <random>

// UI-thread cost of the grouping tree over a per-view proxy of 50 000 alarms (or -n), grouped on two levels: the full
// rebuild with 10, 100 and 1 000 groups per level; removing k alarms from one leaf of L alarms, contiguous and
// scattered; scattered batches of new and removed alarms; and the batch size from which following the source row by
// row costs more than building the tree afresh. The tree's own share is clocked inside its slots (between a
// listener connected to the source before the tree and one connected after it). The baseline is a QStandardItemModel
// holding the same tree (one item per group and per alarm), built, filled and emptied the usual way. Run from an
// optimised build; every figure comes from one run. Arguments: -n <alarms> (50 000), then the parts: rebuild, remove1
// (one alarm at a time from a leaf holding every alarm), leaf, scattered, crossover.
namespace {

const QDateTime baseTime = QDateTime::fromMSecsSinceEpoch(1700000000000);
int alarmCount = 50000; // -n
const QString leafValue = QStringLiteral("leaf");

// Time spent in the tree's slots: started by a listener the source calls before the tree, stopped by one it calls
// after the tree.
class SlotClock : public QObject
{
public:
    void listenBefore(QAbstractItemModel* source)
    {
        listen(source, [this] { m_timer.start(); });
    }
    void listenAfter(QAbstractItemModel* source)
    {
        listen(source, [this] { m_elapsed += m_timer.nsecsElapsed(); });
    }
    double takeMs()
    {
        const double ms = m_elapsed / 1e6;
        m_elapsed = 0;
        return ms;
    }

private:
    void listen(QAbstractItemModel* source, const std::function<void()>& action)
    {
        connect(source, &QAbstractItemModel::rowsInserted, this, action);
        connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this, action);
        connect(source, &QAbstractItemModel::rowsRemoved, this, action);
        connect(source, &QAbstractItemModel::dataChanged, this, action);
        connect(source, &QAbstractItemModel::modelAboutToBeReset, this, action);
        connect(source, &QAbstractItemModel::modelReset, this, action);
    }

    QElapsedTimer m_timer;
    qint64 m_elapsed = 0;
};

// Frees what the previous step left to the allocator first, so that no step pays for tidying up after another.
double timeOf(const std::function<void()>& work, int repeat = 1)
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < repeat; ++i) {
        work();
    }
    return timer.nsecsElapsed() / 1e6 / repeat;
}

// The two grouping values of an alarm.
using Values = std::function<QPair<QString, QString>(int serial)>;

Values spread(int groups)
{
    return [groups](int serial) {
        return qMakePair(
            QStringLiteral("A%1").arg(serial % groups), QStringLiteral("B%1").arg((serial / groups) % groups));
    };
}

class Bench
{
public:
    // parts: "rebuild", "remove1", "leaf", "scattered", "crossover"; all when empty.
    void run(const QStringList& parts)
    {
        SimProjectBuilder builder;
        builder.addSystem(1, QStringLiteral("Sys1"), true);
        QString error;
        if (!builder.install(&error)) {
            std::printf("project: %s\n", qPrintable(error));
            return;
        }
        BenchAlarmSource::install();
        const auto wanted = [&parts](const char* part) { return parts.isEmpty() || parts.contains(part); };
        if (wanted("rebuild")) {
            rebuilds();
        }
        if (wanted("remove1")) {
            singleRemovals();
        }
        if (wanted("leaf")) {
            leafRemovals();
        }
        if (wanted("scattered")) {
            scatteredBatches();
        }
        if (wanted("crossover")) {
            crossover();
        }
        drop();
    }

private:
    // Alarms in serial order in the shared model: ten alarms per element, elements and times ascending.
    QSharedPointer<AlarmInstance> make(int serial, const QPair<QString, QString>& values, bool obsolete = false) const
    {
        const DpIdentifier id(1, DpIdType(1 + serial / 10), 1, DpIdentifier::ConfigAlertHdl, 1);
        const AlarmIdent ident(id, baseTime.addMSecs(qint64(serial) * 10), 0);
        QSharedPointer<AlarmInstance> alarm(new AlarmInstance(&m_log, ident, Constants::Online));
        const auto set = [&alarm](const QString& property, const QVariant& value, Qt::ItemDataRole role) {
            alarm->setProperty(property, value, role, false);
        };
        set(PropertyId::Abbreviation, values.first, Qt::DisplayRole);
        set(PropertyId::Comment, values.second, Qt::DisplayRole);
        set(PropertyId::AckType, 2, Qt::DisplayRole);
        set(PropertyId::AckState, 0, Qt::EditRole);
        set(PropertyId::Ackable, true, Qt::DisplayRole);
        set(PropertyId::Destination, 0, Qt::DisplayRole);
        set(PropertyId::Direction, true, Qt::EditRole);
        set(PropertyId::Obsolete, obsolete, Qt::DisplayRole);
        set(PropertyId::Priority, 60 + serial % 40, Qt::DisplayRole);
        set(PropertyId::Sum, false, Qt::DisplayRole);
        set(PropertyId::Text, QStringLiteral("Pump %1 pressure high").arg(serial % 9973), Qt::DisplayRole);
        alarm->postProcess(Constants::Online);
        return alarm;
    }

    void feed(const QVector<int>& serials, bool obsolete)
    {
        AlarmMap batch;
        for (int serial : serials) {
            const QSharedPointer<AlarmInstance> alarm = make(serial, m_values(serial), obsolete);
            batch.insert(alarm->getIdent(), alarm);
        }
        BenchAlarmSource::current()->updateAlarms(QStringLiteral("Sys1"), batch);
    }

    // A new shared model with the alarms 0 .. count - 1, a proxy over it and the tree over the proxy.
    void build(const Values& values, int count = alarmCount)
    {
        drop();
        m_values = values;
        ProxyModelConfiguration config(&m_log);
        QJsonArray columns;
        for (const QString& id :
            { PropertyId::Text, PropertyId::Priority, PropertyId::Abbreviation, PropertyId::Comment }) {
            columns.append(QJsonObject { { QStringLiteral("id"), id }, { QStringLiteral("title"), id } });
        }
        config.parse({ QStringLiteral("<root>") }, QJsonObject { { QStringLiteral("columns"), columns } });
        AlarmsProxyModel* proxy = new AlarmsProxyModel(config, nullptr);
        UserSettings settings(&m_log);
        QString error;
        proxy->applyUserSettings(settings, error);
        proxy->connectToSystem(QStringLiteral("Sys1"));
        QVector<int> serials;
        for (int serial = 0; serial < count; ++serial) {
            serials << serial;
        }
        feed(serials, false);
        m_next = count;

        const QJsonArray rules { QJsonObject { { QStringLiteral("alarmPropId"), PropertyId::Abbreviation } },
            QJsonObject { { QStringLiteral("alarmPropId"), PropertyId::Comment } } };
        GroupingConfiguration grouping(&m_log, QString());
        grouping.parse({ QStringLiteral("<root>") },
            QJsonObject { { QStringLiteral("groupHeader"), QStringLiteral("Group") },
                { QStringLiteral("groupingRules"), rules } });
        m_clock.reset(new SlotClock);
        m_clock->listenBefore(proxy);
        m_tree.reset(new GroupingAlarmsProxyModel(grouping, proxy, nullptr));
        m_clock->listenAfter(proxy);
        m_tree->rebuildGroups();
    }

    void drop()
    {
        m_tree.reset(); // and the proxy with it, and the shared model with the proxy
        m_clock.reset();
    }

    AlarmsProxyModel* proxy() const { return m_tree->getSourceProxy(); }

    // The baseline tree: one item per group and per alarm, groups found through a hash of their values.
    void baselineTree(QStandardItemModel& model, QHash<QString, QStandardItem*>& groups) const
    {
        model.clear();
        groups.clear();
        const AlarmsProxyModel* flat = proxy();
        const int rows = flat->rowCount();
        for (int row = 0; row < rows; ++row) {
            const QSharedPointer<AlarmInstance> alarm = flat->getAlarmAtRow(flat->index(row, 0));
            baselineAdd(model, groups, *alarm);
        }
    }

    static QStandardItem* baselineAdd(
        QStandardItemModel& model, QHash<QString, QStandardItem*>& groups, const AlarmInstance& alarm)
    {
        const QString first = alarm.getProperty(PropertyId::Abbreviation, Qt::DisplayRole, false).toString();
        const QString second = alarm.getProperty(PropertyId::Comment, Qt::DisplayRole, false).toString();
        QStandardItem*& top = groups[first];
        if (!top) {
            top = new QStandardItem(first);
            model.invisibleRootItem()->appendRow(top);
        }
        QStandardItem*& leaf = groups[first + QLatin1Char('\n') + second];
        if (!leaf) {
            leaf = new QStandardItem(second);
            top->appendRow(leaf);
        }
        QStandardItem* item = new QStandardItem();
        item->setData(QVariant::fromValue(reinterpret_cast<quintptr>(&alarm)));
        leaf->appendRow(item);
        return item;
    }

    void rebuilds()
    {
        std::printf("%-36s %10s %11s %7s %8s\n", "rebuild, 2 levels", "tree ms", "baseline ms", "ratio", "groups");
        for (int groups : { 10, 100, 1000 }) {
            build(spread(groups));
            const double ours = timeOf([this]() { m_tree->rebuildGroups(); }, 3);
            QStandardItemModel model;
            QHash<QString, QStandardItem*> index;
            const double base = timeOf([this, &model, &index]() { baselineTree(model, index); }, 3);
            int groupRows = m_tree->rowCount();
            for (int row = 0; row < m_tree->rowCount(); ++row) {
                groupRows += m_tree->rowCount(m_tree->index(row, 0));
            }
            std::printf("%-36s %10.1f %11.1f %7.2f %8d\n",
                qPrintable(QStringLiteral("%1 groups per level").arg(groups)), ours, base, ours / base, groupRows);
            BenchReport::line(QStringLiteral("grouping.rebuild%1.%2").arg(groups).arg(alarmCount),
                QStringLiteral("grouping: rebuild %1 alarms, %2 groups a level").arg(alarmCount).arg(groups), ours,
                base, "ms");
        }
    }

    // Every alarm in one leaf; one alarm removed at a time, 20 times, from random rows of the leaf.
    void singleRemovals()
    {
        build([](int) { return qMakePair(leafValue, leafValue); });
        QStandardItemModel model;
        QHash<QString, QStandardItem*> groups;
        baselineTree(model, groups);
        QStandardItem* baseLeaf = groups.value(leafValue + QLatin1Char('\n') + leafValue);
        const int times = 20;
        double ours = 0;
        double base = 0;
        QVector<int> serials = randomSerials(times, alarmCount);
        std::shuffle(serials.begin(), serials.end(), m_random);
        m_clock->takeMs();
        for (int i = 0; i < times; ++i) {
            const int serial = serials.at(i);
            feed({ serial }, true);
            ours += m_clock->takeMs();
            // The baseline's leaf keeps the alarms in serial order: the row is the serial less those removed before.
            int row = serial;
            for (int j = 0; j < i; ++j) {
                row -= serials.at(j) < serial ? 1 : 0;
            }
            base += timeOf([baseLeaf, row]() { baseLeaf->removeRow(row); });
        }
        BenchReport::line(QStringLiteral("grouping.remove1.%1").arg(alarmCount),
            QStringLiteral("grouping: remove 1 alarm from a leaf of %1").arg(alarmCount), ours / times, base / times,
            "ms");
    }

    // The alarms 0 .. L - 1 form one leaf; the others spread over 100 x 100 groups.
    void leafRemovals()
    {
        std::printf("\n%-36s %10s %11s %7s %10s %10s\n", "remove k alarms from one leaf of L", "tree ms", "baseline ms",
            "ratio", "rebuild ms", "chain ms");
        for (int leaf : { 1000, 10000, 50000 }) {
            if (leaf > alarmCount) {
                break;
            }
            for (bool scattered : { false, true }) {
                for (int k : { 1, 10, 100, 1000 }) {
                    const Values others = spread(100);
                    build([leaf, others](
                              int serial) { return serial < leaf ? qMakePair(leafValue, leafValue) : others(serial); });
                    // Contiguous: k neighbours in the middle of the leaf, one source range. Scattered: every
                    // (L / k)-th alarm of the leaf, k source ranges.
                    QVector<int> serials;
                    for (int i = 0; i < k; ++i) {
                        serials << (scattered ? i * (leaf / k) : leaf / 2 - k / 2 + i);
                    }
                    QStandardItemModel model;
                    QHash<QString, QStandardItem*> groups;
                    baselineTree(model, groups);
                    QStandardItem* baseLeaf = groups.value(leafValue + QLatin1Char('\n') + leafValue);
                    m_clock->takeMs();
                    const double chain = timeOf([this, &serials]() { feed(serials, true); });
                    const double ours = m_clock->takeMs();
                    const double base = timeOf([baseLeaf, &serials, scattered]() {
                        if (!scattered) {
                            baseLeaf->removeRows(serials.first(), serials.size());
                            return;
                        }
                        for (int i = serials.size() - 1; i >= 0; --i) {
                            baseLeaf->removeRow(serials.at(i));
                        }
                    });
                    const double rebuild = timeOf([this]() { m_tree->rebuildGroups(); });
                    std::printf("%-36s %10.3f %11.3f %7.2f %10.1f %10.2f\n",
                        qPrintable(QStringLiteral("L %1, k %2, %3")
                                       .arg(leaf)
                                       .arg(k)
                                       .arg(scattered ? "scattered" : "contiguous")),
                        ours, base, ours / base, rebuild, chain);
                }
            }
        }
    }

    QVector<int> randomSerials(int count, int below)
    {
        QVector<int> all;
        for (int serial = 0; serial < below; ++serial) {
            all << serial;
        }
        std::shuffle(all.begin(), all.end(), m_random);
        all.resize(count);
        std::sort(all.begin(), all.end());
        return all;
    }

    // New alarms spread over every group (and a few new ones); removals of random alarms of the whole table.
    void scatteredBatches()
    {
        std::printf("\n%-36s %10s %11s %7s %10s %10s\n", "scattered batch, 100 x 100 groups", "tree ms", "baseline ms",
            "ratio", "rebuild ms", "chain ms");
        for (int n : { 10, 100, 1000, 10000 }) {
            build(spread(100));
            QStandardItemModel model;
            QHash<QString, QStandardItem*> groups;
            baselineTree(model, groups);
            QVector<int> fresh;
            for (int i = 0; i < n; ++i) {
                fresh << m_next++;
            }
            m_values = [](int serial) {
                return qMakePair(QStringLiteral("A%1").arg((serial * 7919) % 103),
                    QStringLiteral("B%1").arg((serial * 104729) % 101));
            };
            m_clock->takeMs();
            double chain = timeOf([this, &fresh]() { feed(fresh, false); });
            double ours = m_clock->takeMs();
            QVector<QSharedPointer<AlarmInstance>> made;
            for (int serial : fresh) {
                made << make(serial, m_values(serial));
            }
            double base = timeOf([&model, &groups, &made]() {
                for (const QSharedPointer<AlarmInstance>& alarm : made) {
                    baselineAdd(model, groups, *alarm);
                }
            });
            double rebuild = timeOf([this]() { m_tree->rebuildGroups(); });
            std::printf("%-36s %10.2f %11.2f %7.2f %10.1f %10.2f\n", qPrintable(QStringLiteral("insert %1").arg(n)),
                ours, base, ours / base, rebuild, chain);

            build(spread(100));
            baselineTree(model, groups);
            const QVector<int> gone = randomSerials(n, alarmCount);
            m_clock->takeMs();
            chain = timeOf([this, &gone]() { feed(gone, true); });
            ours = m_clock->takeMs();
            base = timeOf([&gone, &groups, this]() {
                for (int i = gone.size() - 1; i >= 0; --i) {
                    const QPair<QString, QString> values = m_values(gone.at(i));
                    QStandardItem* leaf = groups.value(values.first + QLatin1Char('\n') + values.second);
                    if (leaf && leaf->rowCount() > 0) {
                        leaf->removeRow(leaf->rowCount() - 1);
                    }
                }
            });
            rebuild = timeOf([this]() { m_tree->rebuildGroups(); });
            std::printf("%-36s %10.2f %11.2f %7.2f %10.1f %10.2f\n", qPrintable(QStringLiteral("remove %1").arg(n)),
                ours, base, ours / base, rebuild, chain);
        }
    }

    // One batch of k random removals (or k new alarms) against building the tree afresh afterwards.
    void crossover()
    {
        std::printf("\n%-36s %10s %10s %9s\n", "one batch against a rebuild", "tree ms", "rebuild ms", "tree/reb");
        for (int k : { 1000, 5000, 10000, 20000, 30000, 40000, 49000 }) {
            build(spread(100));
            const QVector<int> gone = randomSerials(k, alarmCount);
            m_clock->takeMs();
            timeOf([this, &gone]() { feed(gone, true); });
            const double ours = m_clock->takeMs();
            const double rebuild = timeOf([this]() { m_tree->rebuildGroups(); });
            std::printf("%-36s %10.1f %10.1f %9.2f\n",
                qPrintable(QStringLiteral("remove %1 of %2").arg(k).arg(alarmCount)), ours, rebuild, ours / rebuild);
        }
        for (int k : { 10000, 50000, 200000 }) {
            build(spread(100));
            QVector<int> fresh;
            for (int i = 0; i < k; ++i) {
                fresh << m_next++;
            }
            m_clock->takeMs();
            timeOf([this, &fresh]() { feed(fresh, false); });
            const double ours = m_clock->takeMs();
            const double rebuild = timeOf([this]() { m_tree->rebuildGroups(); });
            std::printf("%-36s %10.1f %10.1f %9.2f\n",
                qPrintable(QStringLiteral("insert %1 into %2").arg(k).arg(alarmCount)), ours, rebuild, ours / rebuild);
        }
    }

    MsgLoggingOwner m_log;
    std::unique_ptr<SlotClock> m_clock;
    std::unique_ptr<GroupingAlarmsProxyModel> m_tree;
    Values m_values;
    int m_next = 0;
    std::mt19937 m_random { 4711 };
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // figures as they come, also into a file
    QStringList parts = app.arguments().mid(1);
    if (parts.size() >= 2 && parts.first() == QLatin1String("-n")) {
        alarmCount = parts.at(1).toInt();
        parts = parts.mid(2);
    }
    {
        Bench bench;
        bench.run(parts);
    }
    BenchAlarmSource::forget();
    SimRuntime::instance().reset();
    return 0;
}
