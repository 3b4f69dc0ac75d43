// The stand-in under a plant-size flood.
//
//   queue  N alarm script steps spread over one second, each posting one hot link while it is delivered (as an alert
//          pushed to a connection does), through the runtime's dispatch until all are delivered; baseline: the same
//          schedule through a plain std::priority_queue loop on the same clock. Also the longest single dispatch.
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

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <queue>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

const int SpreadMs = 1000;
const int AfterMs = 10000;

struct QueueRun
{
    double totalMs = 0;
    double longestMs = 0;
};

QueueRun runtimeQueue(int steps)
{
    SimRuntime& runtime = SimRuntime::instance();
    runtime.reset();
    int delivered = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < steps; ++i) {
        runtime.postTask(int(qint64(SpreadMs) * i / steps), [&runtime, &delivered] {
            ++delivered;
            runtime.postTask(0, [&delivered] { ++delivered; });
        });
    }
    QueueRun run;
    while (delivered < 2 * steps) {
        QElapsedTimer one;
        one.start();
        Manager::dispatch(0.001);
        run.longestMs = qMax(run.longestMs, double(one.nsecsElapsed()) / 1e6);
    }
    run.totalMs = double(timer.nsecsElapsed()) / 1e6;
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

QueueRun plainQueue(int steps)
{
    std::priority_queue<PlainEvent, std::vector<PlainEvent>, Later> queue;
    quint64 sequence = 0;
    int delivered = 0;
    QElapsedTimer timer;
    timer.start();
    auto post = [&](qint64 latency, std::function<void()> task) {
        queue.push(PlainEvent { timer.elapsed() + latency, sequence++, std::move(task) });
    };
    for (int i = 0; i < steps; ++i) {
        post(qint64(SpreadMs) * i / steps, [&] {
            ++delivered;
            post(0, [&delivered] { ++delivered; });
        });
    }
    QueueRun run;
    while (delivered < 2 * steps) {
        QElapsedTimer one;
        one.start();
        while (!queue.empty() && queue.top().due <= timer.elapsed()) {
            std::function<void()> task = std::move(const_cast<PlainEvent&>(queue.top()).task);
            queue.pop();
            task();
        }
        run.longestMs = qMax(run.longestMs, double(one.nsecsElapsed()) / 1e6);
    }
    run.totalMs = double(timer.nsecsElapsed()) / 1e6;
    return run;
}

void benchQueue(int steps)
{
    const QueueRun plain = plainQueue(steps);
    const QueueRun ours = runtimeQueue(steps);
    const QString n = QString::number(steps);
    BenchReport::line(QStringLiteral("simflood.queue.") + n,
        QStringLiteral("%1 steps over 1 s, each posting a hot link (base: priority_queue)").arg(steps), ours.totalMs,
        plain.totalMs, "ms");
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
