// The panel host: the alarm screen and the filter statistics EWO over a simulated project, as the WinCC OA panel
// runtime would show them.
#include "PanelHost.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QScreen>
#include <QTemporaryFile>
#include <QTextStream>
#include <QTimer>

#include <functional>

namespace {

const int ScreenshotSpacingMs = 500; // half a blink period of the demo's alarm colours, between two screenshots
const int MaxAfterMs = 24 * 60 * 60 * 1000; // a day: far below where the timers' milliseconds overflow

QtMessageHandler qtMessageHandler = nullptr;

// Drops what Qt's platform layer says that concerns neither the alarms nor what the user asked for: that the
// off-screen platform passes no window size limits on, and that a root session has no run-time folder set.
void quietMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg
        && (message == QLatin1String("This plugin does not support propagateSizeHints()")
            || message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))))
        return;
    qtMessageHandler(type, context, message);
}

bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// The image format the name's suffix asks for, PNG without suffix; empty when the host cannot write it.
QByteArray screenshotFormat(const QString& file)
{
    const QByteArray suffix = QFileInfo(file).suffix().toLower().toLatin1();
    if (suffix.isEmpty())
        return QByteArrayLiteral("png");
    return QImageWriter::supportedImageFormats().contains(suffix) ? suffix : QByteArray();
}

// Why a screenshot cannot be written to `file`; empty when it can.
QString unwritableReason(const QString& file)
{
    if (file.trimmed().isEmpty())
        return QStringLiteral("--screenshot needs a file name");
    const QFileInfo info(file);
    if (screenshotFormat(file).isEmpty()) {
        QStringList formats;
        for (const QByteArray& format : QImageWriter::supportedImageFormats())
            formats.append(QString::fromLatin1(format));
        return QStringLiteral("cannot save a screenshot as %1: no image format of that suffix (the host writes %2)")
            .arg(file, formats.join(QStringLiteral(", ")));
    }
    if (info.isDir())
        return QStringLiteral("cannot save a screenshot to %1: it is a folder").arg(file);
    const QFileInfo folder(info.absolutePath());
    if (!folder.isDir())
        return QStringLiteral("cannot save a screenshot to %1: the folder %2 does not exist")
            .arg(file, folder.filePath());
    if (!folder.isWritable() || (info.exists() && !info.isWritable()))
        return QStringLiteral("cannot save a screenshot to %1: no permission to write there").arg(file);
    // The permission bits do not tell all (root, read-only and virtual file systems): a file made there does.
    QTemporaryFile probe(QDir(folder.absoluteFilePath()).filePath(QStringLiteral(".alarmscreen-host-XXXXXX")));
    if (!probe.open())
        return QStringLiteral("cannot save a screenshot to %1: no file can be made in the folder %2 (%3)")
            .arg(file, folder.filePath(), probe.errorString());
    return QString();
}

// The window as the screen shows it: from the X server when there is one, else as the widgets paint it.
QImage capture(PanelHost& host)
{
    host.repaint();
    if (QGuiApplication::platformName() == QLatin1String("xcb") && host.windowHandle() && host.isVisible()) {
        const QPixmap shown = host.screen()->grabWindow(host.winId());
        if (!shown.isNull())
            return shown.toImage();
    }
    return host.grab().toImage();
}

// Saves the page shown in the format of the name's suffix, or every page with "%p" in the name replaced by the page's
// name. False with the reason.
bool saveScreenshot(PanelHost& host, const QString& pattern, QString& error)
{
    QList<PanelHost::Page> pages { host.currentPage() };
    if (pattern.contains(QLatin1String("%p")))
        pages = { PanelHost::Page::Screen, PanelHost::Page::Statistics };
    const PanelHost::Page shown = host.currentPage();
    bool ok = true;
    for (PanelHost::Page page : pages) {
        host.showPage(page);
        QString file = pattern;
        file.replace(QLatin1String("%p"), PanelHost::pageName(page));
        QImageWriter writer(file, screenshotFormat(file));
        if (!writer.write(capture(host))) {
            error = QStringLiteral("cannot save the screenshot %1: %2").arg(file, writer.errorString());
            ok = false;
        }
    }
    host.showPage(shown);
    return ok;
}

// The demo project installed beside the host, else the one of the source tree the host was built from.
QString demoProjectFile()
{
    const QString installed
        = QDir::cleanPath(QDir(QCoreApplication::applicationDirPath())
                              .absoluteFilePath(QStringLiteral(ALARMSCREEN_INSTALLED_DEMO_PROJECT)));
    return QFileInfo::exists(installed) ? installed : QStringLiteral(ALARMSCREEN_DEMO_PROJECT);
}

} // namespace

int main(int argc, char* argv[])
{
    QTextStream err(stderr);
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    // The options are read before Qt needs a display, so that --help and wrong options work anywhere.
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Shows an alarm screen and the filter statistics EWO over a simulated WinCC OA project.\n"
                       "Without a display it runs off screen; then give --dump or --screenshot."));
    const QCommandLineOption help(
        { QStringLiteral("h"), QStringLiteral("help") }, QStringLiteral("Shows these options and exits."));
    const QCommandLineOption project(QStringLiteral("project"),
        QStringLiteral("Project file (default: the demo project). Its folders are relative to the file."),
        QStringLiteral("FILE"));
    const QCommandLineOption ewo(QStringLiteral("ewo"), QStringLiteral("EWO library (default: next to the host)."),
        QStringLiteral("FILE"), QStringLiteral("../lib/PellFilterStatistics.ewo"));
    const QCommandLineOption page(QStringLiteral("page"),
        QStringLiteral("Page shown first: screen (default) or statistics."), QStringLiteral("PAGE"),
        QStringLiteral("screen"));
    const QCommandLineOption screenConfig(QStringLiteral("screen-config"),
        QStringLiteral("Alarm screen configuration data point (default AlarmScreen1)."), QStringLiteral("NAME"),
        QStringLiteral("AlarmScreen1"));
    const QCommandLineOption set(QStringLiteral("set"),
        QStringLiteral("View set of the statistics page, for the property configDp (default: \"applyConfig\" with "
                       "the texts of the project's first view set)."),
        QStringLiteral("NAME"));
    const QCommandLineOption orientation(QStringLiteral("orientation"),
        QStringLiteral("Statistics grid: vertical (default) or horizontal."), QStringLiteral("ORIENTATION"),
        QStringLiteral("vertical"));
    const QCommandLineOption spoiler(QStringLiteral("spoiler"),
        QStringLiteral("Sets useSpoiler: in horizontal orientation the grid sits in a collapsible section."));
    const QCommandLineOption dump(QStringLiteral("dump"),
        QStringLiteral("Prints both pages as JSON and exits (after --after MS); exits 3 when there are problems."));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
        QStringLiteral("Saves a picture of the page shown and exits (after --after MS), in the format of the "
                       "name's suffix (PNG without one); \"%p\" in the name saves both pages, with the page name in "
                       "its place. Given again, the next is taken 500 ms later. Exits 3 when there are problems."),
        QStringLiteral("FILE"));
    const QCommandLineOption after(QStringLiteral("after"),
        QStringLiteral("Milliseconds to run before --dump or --screenshot, at most a day (default 3000)."),
        QStringLiteral("MS"), QStringLiteral("3000"));
    parser.addOptions({ help, project, ewo, page, screenConfig, set, orientation, spoiler, dump, screenshot, after });
    if (!parser.parse(arguments)) {
        err << parser.errorText() << "\n(--help lists the options)\n";
        return 2;
    }
    if (parser.isSet(help)) {
        QCoreApplication core(argc, argv); // the help text names the program; no display needed
        QCoreApplication::setApplicationName(QStringLiteral("alarmscreen-host"));
        QTextStream(stdout) << parser.helpText();
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        err << "unexpected argument " << parser.positionalArguments().first() << "\n(--help lists the options)\n";
        return 2;
    }

    if (parser.isSet(project) && parser.value(project).trimmed().isEmpty()) {
        err << "--project needs a file name\n";
        return 2;
    }

    PanelHost::Options options;
    options.setDp = parser.value(set);
    options.screenConfigDp = parser.value(screenConfig);
    options.useSpoiler = parser.isSet(spoiler);
    const QString orientationText = parser.value(orientation).toLower();
    if (orientationText == QLatin1String("horizontal")) {
        options.orientation = Qt::Horizontal;
    } else if (orientationText != QLatin1String("vertical")) {
        err << "unknown orientation " << parser.value(orientation) << " (vertical or horizontal)\n";
        return 2;
    }
    const QString pageText = parser.value(page).toLower();
    if (pageText == QLatin1String("statistics")) {
        options.page = PanelHost::Page::Statistics;
    } else if (pageText != QLatin1String("screen")) {
        err << "unknown page " << parser.value(page) << " (screen or statistics)\n";
        return 2;
    }
    bool afterOk = false;
    const int afterMs = parser.value(after).toInt(&afterOk);
    if (!afterOk || afterMs < 0 || afterMs > MaxAfterMs) {
        err << "--after needs a number of milliseconds from 0 to " << MaxAfterMs << '\n';
        return 2;
    }
    const QStringList shots = parser.values(screenshot);
    for (const QString& file : shots) {
        const QString reason = unwritableReason(QString(file).replace(QLatin1String("%p"), QLatin1String("screen")));
        if (!reason.isEmpty()) {
            err << reason << '\n';
            return 2;
        }
    }
    const bool wantDump = parser.isSet(dump);
    const bool exits = wantDump || !shots.isEmpty();
    if (!hasDisplay() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool offscreen = qgetenv("QT_QPA_PLATFORM") == "offscreen";
    if (offscreen && !exits) {
        err << (parser.isSet(after) ? "--after needs --dump or --screenshot FILE: " : "nothing to show: ")
            << "without a display the host runs off screen; give --dump or --screenshot FILE\n";
        return 2;
    }

    // A run that ends after a dump or screenshot lists its problems then, once.
    options.echoProblems = !exits;
    qtMessageHandler = qInstallMessageHandler(quietMessageHandler);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("alarmscreen-host"));
    options.projectFile = parser.isSet(project) ? parser.value(project) : demoProjectFile();
    // Relative to the host's folder, not to where it was started.
    options.ewoFile = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(parser.value(ewo));
    if (parser.isSet(ewo))
        options.ewoFile = QFileInfo(parser.value(ewo)).absoluteFilePath();

    PanelHost host;
    QString error;
    if (!host.start(options, error)) {
        err << error << '\n';
        return 1;
    }
    host.show();
    if (!exits)
        return app.exec();

    int code = 0;
    // Problems fail the run: after the dump, or after the last screenshot without dump.
    const auto reportProblems = [&host, &code] {
        const QStringList problems = host.problems();
        if (problems.isEmpty())
            return;
        QTextStream(stderr) << "problems:\n  " << problems.join(QStringLiteral("\n  ")) << '\n';
        if (code == 0)
            code = 3;
    };
    bool dumped = !wantDump;
    int shotsTaken = 0;
    const auto exitWhenDone = [&] {
        if (!dumped || shotsTaken < shots.size())
            return;
        if (!wantDump)
            reportProblems();
        QCoreApplication::exit(code);
    };
    // Each screenshot is taken the spacing after the previous one was saved, not at a fixed time: a host that fell
    // behind would otherwise take the overdue ones back to back, all of one moment (the blink timer never between).
    std::function<void()> takeShot = [&] {
        QString failure;
        if (!saveScreenshot(host, shots.at(shotsTaken), failure)) {
            QTextStream(stderr) << failure << '\n';
            code = 1;
        }
        if (++shotsTaken < shots.size())
            QTimer::singleShot(ScreenshotSpacingMs, Qt::PreciseTimer, &host, takeShot);
        else
            exitWhenDone();
    };
    // The first screenshot before the dump, which both wait for.
    if (!shots.isEmpty())
        QTimer::singleShot(afterMs, Qt::PreciseTimer, &host, takeShot);
    if (wantDump) {
        QTimer::singleShot(afterMs, Qt::PreciseTimer, &host, [&] {
            QTextStream(stdout) << host.dump();
            reportProblems();
            dumped = true;
            exitWhenDone();
        });
    }
    return app.exec();
}
