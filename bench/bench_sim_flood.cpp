// The stand-in under a plant-size flood.
//
//   queue  N alarm script steps due over one second, pushed at once in a scattered order, each posting one hot link
//          while it is delivered (as an alert pushed to a connection does); once all are due, the runtime's dispatch
//          delivers them and the hot links. Timed: the pushes and the dispatch calls, not the wait between, so that a
//          queue of O(n) pushes or takes shows at once; baseline: the same through a std::priority_queue in the same
//          run. Also the longest single dispatch.
//   host   alarmscreen-host --dump --after 10000 on the demo project with N flood data points (SimFloodProject):
//          wall time, alarms shown at 10 s (against the demo's own plus N) and peak resident memory; baseline: the
//          demo project alone, run the same way.
//
// Usage: bench_sim_flood [-n 15000,50000] [--host FILE] [queue] [host]
//        bench_sim_flood --write FILE -n N      writes the flood project only, for a run of the host by hand.
#include "BenchReport.h"
#include "Manager.h"
#include "SimFloodProject.h"
#include "SimRuntime.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <queue>
#include <random>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

const int SpreadMs = 1000;
const int AfterMs = 10000;

// The due times of the queue benchmark: every step of the spread, in a scattered order, so that each push lands
// amid the events already queued (a queue that keeps a sorted array pays O(n) there) and every take finds the first
// among all of them (a queue that searches pays O(n) there).
std::vector<int> scatteredLatencies(int steps)
{
    std::vector<int> latencies(static_cast<size_t>(steps));
    for (int i = 0; i < steps; ++i)
        latencies[size_t(i)] = int(qint64(SpreadMs) * i / steps);
    std::mt19937 random(20261218);
    std::shuffle(latencies.begin(), latencies.end(), random);
    return latencies;
}

struct QueueRun
{
    double totalMs = 0; // the pushes plus the dispatches: the queue's work, not the spread's wall time
    double longestMs = 0; // the longest single dispatch
};

// Both queues: all steps are pushed while none is due, then the clock passes the last due time untimed, then the
// dispatches deliver every step (each posting one hot link) and the hot links, timed call by call.
QueueRun runtimeQueue(const std::vector<int>& latencies)
{
    SimRuntime& runtime = SimRuntime::instance();
    runtime.reset();
    const int steps = int(latencies.size());
    int delivered = 0;
    QueueRun run;
    QElapsedTimer timer;
    timer.start();
    for (int latency : latencies) {
        runtime.postTask(latency, [&runtime, &delivered] {
            ++delivered;
            runtime.postTask(0, [&delivered] { ++delivered; });
        });
    }
    run.totalMs = double(timer.nsecsElapsed()) / 1e6;
    QThread::msleep(SpreadMs);
    while (delivered < 2 * steps) {
        QElapsedTimer one;
        one.start();
        Manager::dispatch(0);
        const double ms = double(one.nsecsElapsed()) / 1e6;
        run.totalMs += ms;
        run.longestMs = qMax(run.longestMs, ms);
    }
    return run;
}

struct PlainEvent
{
    qint64 due;
    quint64 sequence;
    std::function<void()> task;
};

struct Later
{
    bool operator()(const PlainEvent& a, const PlainEvent& b) const
    {
        return a.due != b.due ? a.due > b.due : a.sequence > b.sequence;
    }
};

QueueRun plainQueue(const std::vector<int>& latencies)
{
    std::priority_queue<PlainEvent, std::vector<PlainEvent>, Later> queue;
    const int steps = int(latencies.size());
    quint64 sequence = 0;
    int delivered = 0;
    QElapsedTimer clock;
    clock.start();
    auto post = [&](qint64 latency, std::function<void()> task) {
        queue.push(PlainEvent { clock.elapsed() + latency, sequence++, std::move(task) });
    };
    QueueRun run;
    QElapsedTimer timer;
    timer.start();
    for (int latency : latencies) {
        post(latency, [&] {
            ++delivered;
            post(0, [&delivered] { ++delivered; });
        });
    }
    run.totalMs = double(timer.nsecsElapsed()) / 1e6;
    QThread::msleep(SpreadMs);
    while (delivered < 2 * steps) {
        QElapsedTimer one;
        one.start();
        // A pass delivers what was queued and due when it began, as a dispatch does.
        const qint64 until = clock.elapsed();
        const quint64 queued = sequence;
        while (!queue.empty() && queue.top().due <= until && queue.top().sequence < queued) {
            std::function<void()> task = std::move(const_cast<PlainEvent&>(queue.top()).task);
            queue.pop();
            task();
        }
        const double ms = double(one.nsecsElapsed()) / 1e6;
        run.totalMs += ms;
        run.longestMs = qMax(run.longestMs, ms);
    }
    return run;
}

void benchQueue(int steps)
{
    const std::vector<int> latencies = scatteredLatencies(steps);
    const QueueRun plain = plainQueue(latencies);
    const QueueRun ours = runtimeQueue(latencies);
    const QString n = QString::number(steps);
    BenchReport::line(QStringLiteral("simflood.queue.") + n,
        QStringLiteral("%1 steps queued at once in scattered due order, each posting a hot link: pushes and "
                       "dispatches (base: priority_queue)")
            .arg(steps),
        ours.totalMs, plain.totalMs, "ms");
    BenchReport::line(QStringLiteral("simflood.queue.") + n + QStringLiteral(".longest"),
        QStringLiteral("  longest dispatch (base: longest plain pass)"), ours.longestMs, plain.longestMs, "ms");
}

struct HostRun
{
    double wallMs = -1;
    double peakMb = -1;
    int shown = -1;
    int total = -1;
    QStringList problems;
    QString failure;
};

HostRun runHost(const QString& host, const QString& project, const QString& dumpFile)
{
    HostRun run;
    const QByteArray hostPath = host.toLocal8Bit();
    const QByteArray projectPath = project.toLocal8Bit();
    const QByteArray after = QByteArray::number(AfterMs);
    const QByteArray out = dumpFile.toLocal8Bit();
    char* argv[] = { const_cast<char*>(hostPath.constData()), const_cast<char*>("--project"),
        const_cast<char*>(projectPath.constData()), const_cast<char*>("--dump"), const_cast<char*>("--after"),
        const_cast<char*>(after.constData()), nullptr };
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        run.failure = QStringLiteral("cannot start %1").arg(host);
        return run;
    }
    int status = 0;
    rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid) {
        run.failure = QStringLiteral("lost the host");
        return run;
    }
    run.wallMs = double(timer.nsecsElapsed()) / 1e6;
    run.peakMb = double(usage.ru_maxrss) / 1024.0;
    QFile dump(dumpFile);
    dump.open(QIODevice::ReadOnly);
    const QJsonObject root = QJsonDocument::fromJson(dump.readAll()).object();
    const QJsonObject screen = root.value(QStringLiteral("screen")).toObject();
    run.shown = screen.value(QStringLiteral("alarmsShown")).toInt(-1);
    run.total = screen.value(QStringLiteral("alarmsTotal")).toInt(-1);
    for (const QJsonValue& problem : root.value(QStringLiteral("problems")).toArray())
        run.problems.append(problem.toString());
    if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 3))
        run.failure = QStringLiteral("the host ended with status %1").arg(status);
    return run;
}

void printRun(const char* what, const HostRun& run)
{
    std::printf("%s: %.0f ms, %.0f MB peak, %d alarms shown of %d%s%s\n", what, run.wallMs, run.peakMb, run.shown,
        run.total, run.failure.isEmpty() ? "" : ", ", qPrintable(run.failure));
    for (const QString& problem : run.problems)
        std::printf("  problem: %s\n", qPrintable(problem.left(300)));
}

bool benchHost(const QString& host, const QList<int>& sizes)
{
    QTemporaryDir dir;
    const QString demo = QStringLiteral(ALARMSCREEN_SOURCE_DIR "/platform/demo/demo-project.json");
    const HostRun base = runHost(host, demo, dir.filePath(QStringLiteral("demo.json")));
    printRun("demo project", base);
    if (base.shown < 0)
        return false;
    for (int points : sizes) {
        const QString project = dir.filePath(QStringLiteral("flood-%1.json").arg(points));
        QString error;
        if (!SimFloodProject::write(demo, points, project, error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return false;
        }
        const HostRun run = runHost(host, project, dir.filePath(QStringLiteral("flood-%1.dump.json").arg(points)));
        QFile::remove(project);
        const QByteArray label = QStringLiteral("%1 flood data points").arg(points).toLatin1();
        printRun(label.constData(), run);
        const QString n = QString::number(points);
        BenchReport::line(QStringLiteral("simflood.host.") + n,
            QStringLiteral("host --after 10000, %1 points: wall time (base: demo alone)").arg(points), run.wallMs,
            base.wallMs, "ms");
        BenchReport::line(QStringLiteral("simflood.shown.") + n,
            QStringLiteral("  alarms shown at 10 s (base: demo's + %1)").arg(points), run.shown, base.shown + points,
            "alarms");
        BenchReport::line(QStringLiteral("simflood.rss.") + n, QStringLiteral("  peak resident (base: demo alone)"),
            run.peakMb, base.peakMb, "MB");
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QStringList arguments = app.arguments().mid(1);
    QList<int> sizes { 15000, 50000 };
    QString host = QCoreApplication::applicationDirPath() + QStringLiteral("/alarmscreen-host");
    QString write;
    QStringList parts;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("-n") && i + 1 < arguments.size()) {
            sizes.clear();
            for (const QString& size : arguments.at(++i).split(QLatin1Char(',')))
                sizes.append(size.toInt());
        } else if (argument == QLatin1String("--host") && i + 1 < arguments.size()) {
            host = arguments.at(++i);
        } else if (argument == QLatin1String("--write") && i + 1 < arguments.size()) {
            write = arguments.at(++i);
        } else {
            parts.append(argument);
        }
    }
    if (!write.isEmpty()) {
        QString error;
        if (!SimFloodProject::write(QStringLiteral(ALARMSCREEN_SOURCE_DIR "/platform/demo/demo-project.json"),
                sizes.value(0), write, error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        return 0;
    }
    if (parts.isEmpty())
        parts = QStringList { QStringLiteral("queue"), QStringLiteral("host") };
    if (parts.contains(QLatin1String("queue"))) {
        for (int steps : sizes)
            benchQueue(steps);
    }
    SimRuntime::instance().reset();
    if (parts.contains(QLatin1String("host")) && !benchHost(host, sizes))
        return 1;
    return 0;
}
