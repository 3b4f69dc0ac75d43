// The panel host: runs "PellFilterStatistics.ewo" over a simulated project, as the WinCC OA panel runtime would.
#include "PanelHost.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTextStream>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("alarmscreen-host"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Shows the filter statistics EWO over a simulated project, beside the alarm table whose alarms it counts."));
    parser.addHelpOption();
    const QCommandLineOption project(QStringLiteral("project"),
        QStringLiteral("Project file (default: the demo project)."), QStringLiteral("FILE"),
        QStringLiteral(ALARMSCREEN_DEMO_PROJECT));
    const QCommandLineOption ewo(QStringLiteral("ewo"), QStringLiteral("EWO library (default: next to the host)."),
        QStringLiteral("FILE"),
        QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../lib/PellFilterStatistics.ewo")));
    const QCommandLineOption set(QStringLiteral("set"),
        QStringLiteral("View-set data point for the property configDp (default: \"applyConfig\" with the texts of the "
                       "project's first view set)."),
        QStringLiteral("NAME"));
    const QCommandLineOption orientation(QStringLiteral("orientation"),
        QStringLiteral("vertical (default) or horizontal."), QStringLiteral("ORIENTATION"), QStringLiteral("vertical"));
    const QCommandLineOption spoiler(QStringLiteral("spoiler"),
        QStringLiteral("Sets useSpoiler: in horizontal orientation the grid sits in a collapsible section."));
    const QCommandLineOption dump(QStringLiteral("dump"),
        QStringLiteral("Prints every cell's statistics as JSON and exits (after --after MS)."));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
        QStringLiteral("Saves a PNG of the window and exits (after --after MS)."), QStringLiteral("FILE"));
    const QCommandLineOption after(QStringLiteral("after"),
        QStringLiteral("Milliseconds to run before --dump or --screenshot (default 3000)."), QStringLiteral("MS"),
        QStringLiteral("3000"));
    parser.addOptions({ project, ewo, set, orientation, spoiler, dump, screenshot, after });
    parser.process(app);

    QTextStream err(stderr);
    PanelHost::Options options;
    options.projectFile = parser.value(project);
    options.ewoFile = parser.value(ewo);
    options.setDp = parser.value(set);
    options.useSpoiler = parser.isSet(spoiler);
    const QString orientationText = parser.value(orientation).toLower();
    if (orientationText == QLatin1String("horizontal")) {
        options.orientation = Qt::Horizontal;
    } else if (orientationText != QLatin1String("vertical")) {
        err << "unknown orientation " << parser.value(orientation) << " (vertical or horizontal)\n";
        return 2;
    }
    bool afterOk = false;
    const int afterMs = parser.value(after).toInt(&afterOk);
    if (!afterOk || afterMs < 0) {
        err << "--after needs a number of milliseconds\n";
        return 2;
    }

    PanelHost host;
    QString error;
    if (!host.start(options, error)) {
        err << error << '\n';
        return 1;
    }
    host.show();

    if (parser.isSet(dump) || parser.isSet(screenshot)) {
        const QString screenshotFile = parser.value(screenshot);
        const bool wantDump = parser.isSet(dump);
        QTimer::singleShot(afterMs, &host, [&host, screenshotFile, wantDump] {
            int code = 0;
            if (!screenshotFile.isEmpty() && !host.grab().save(screenshotFile, "PNG")) {
                QTextStream(stderr) << "cannot save " << screenshotFile << '\n';
                code = 1;
            }
            if (wantDump)
                QTextStream(stdout) << host.dumpStatistics();
            QCoreApplication::exit(code);
        });
    }
    return app.exec();
}
