#include "PanelHost.h"

#include "AlarmScreenPage.h"
#include "ColorEngine.h"
#include "DispatchScheduler.h"
#include "HostProject.h"
#include "Resources.h"
#include "StatisticsPage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTabWidget>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const int StatusIntervalMs = 1000;

// The log of the colour engine, which prints Critical messages only: a damaged database would print each line it
// cannot read, random bytes included; the host reports each file once as a problem instead.
class ColorDatabaseLog : public MsgLoggingOwner
{
public:
    ColorDatabaseLog() { setLogThreshold(MsgLoggerEnums::Critical); }
};

} // namespace

PanelHost::PanelHost(QWidget* parent)
    : QWidget(parent)
    , m_tabs(new QTabWidget)
    , m_screen(new AlarmScreenPage)
    , m_statistics(new StatisticsPage)
    , m_status(new QLabel)
    , m_scheduler(new DispatchScheduler(this))
{
    setWindowTitle(QStringLiteral("Alarm screen host"));
    m_tabs->addTab(m_screen, QStringLiteral("Alarm screen"));
    m_tabs->addTab(m_statistics, QStringLiteral("Filter statistics"));
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_tabs, 1);
    layout->addWidget(m_status);
    resize(1270, 760); // fits a 1280 x 800 screen with a window frame
}

PanelHost::~PanelHost()
{
    m_scheduler->stop();
    // The pages log into their own buffers: they go before this object's buffer.
    delete m_tabs;
}

bool PanelHost::start(const Options& options, QString& error)
{
    m_echoProblems = options.echoProblems;
    if (!loadProject(options.projectFile, error))
        return false;
    // A project without alarm screen configuration still shows its statistics; the screen page says why it is empty.
    const QString screenConfigType = QStringLiteral("MrnAlarmScreenConfig");
    if (!HostProject::dataPointsOfType(screenConfigType).isEmpty()) {
        error = HostProject::notOfType(QStringLiteral("--screen-config"), options.screenConfigDp, screenConfigType,
            QStringLiteral("alarm screen configuration"), QStringLiteral("alarm screen configurations"));
        if (!error.isEmpty())
            return false;
    }
    checkColorDatabase();
    m_scheduler->start();
    if (!m_statistics->start({ options.ewoFile, options.setDp, options.orientation, options.useSpoiler }, error))
        return false;
    m_screen->start(options.screenConfigDp);
    showPage(options.page);
    m_projectName = QFileInfo(options.projectFile).fileName();
    showStatus();
    // Colour names are resolved as rows are painted: a name that fails shows up later.
    auto* statusTimer = new QTimer(this);
    connect(statusTimer, &QTimer::timeout, this, &PanelHost::showStatus);
    statusTimer->start(StatusIntervalMs);
    return true;
}

void PanelHost::showStatus()
{
    const QStringList all = problems();
    if (m_echoProblems) {
        QTextStream err(stderr);
        for (const QString& problem : all) {
            if (!m_echoed.contains(problem)) {
                m_echoed.insert(problem);
                err << problem << '\n';
            }
        }
    }
    const QString text = all.isEmpty() ? QStringLiteral("Project %1").arg(m_projectName) : all.join(QLatin1Char('\n'));
    if (text == m_status->text())
        return;
    m_status->setText(text);
    m_status->setStyleSheet(all.isEmpty() ? QString() : QStringLiteral("QLabel { color: #a00000; }"));
}

bool PanelHost::loadProject(const QString& file, QString& error)
{
    // The plug-ins built or installed with the host lie in bin/plugins beside the host's own folder.
    return HostProject::load(file, QCoreApplication::applicationDirPath() + QStringLiteral("/.."), error);
}

// Without a sound colour database the alarm colours are lost: say so, and where the host looked. The engine loads
// the database now, once for the process.
void PanelHost::checkColorDatabase()
{
    const ColorDatabaseLog log; // the engine shares its buffer
    m_colors = ColorEngine::getInstance(&log);
    for (const QString& problem : m_colors->loadProblems())
        addProblem(problem);
    QStringList searched;
    for (int level = 1; level <= Resources::getNumberOfProjPaths() + 1; ++level) {
        const QString dir = Resources::getColorDbDir(level).toQString();
        if (dir.isEmpty())
            continue;
        searched.append(QDir::toNativeSeparators(dir));
        if (!QDir(dir).entryList(QDir::Files).isEmpty())
            return;
    }
    addProblem(
        QStringLiteral("no colour database found (alarms show without their colours): none in %1; project paths are "
                       "relative to the project file")
            .arg(searched.isEmpty() ? QStringLiteral("no project folder") : searched.join(QStringLiteral(", "))));
}

void PanelHost::showPage(Page page)
{
    m_tabs->setCurrentWidget(page == Page::Screen ? static_cast<QWidget*>(m_screen) : m_statistics);
}

PanelHost::Page PanelHost::currentPage() const
{
    return m_tabs->currentWidget() == m_screen ? Page::Screen : Page::Statistics;
}

QString PanelHost::pageName(Page page)
{
    return page == Page::Screen ? QStringLiteral("screen") : QStringLiteral("statistics");
}

QStringList PanelHost::problems() const
{
    QStringList all = m_problems + m_statistics->problems() + m_screen->problems();
    const QStringList unresolved = m_colors ? m_colors->unresolvedNames() : QStringList();
    if (!unresolved.isEmpty()) {
        all.append(QStringLiteral("colour names the colour database does not resolve (shown in the window's "
                                  "colours): %1")
                       .arg(unresolved.join(QStringLiteral(", "))));
    }
    return all;
}

void PanelHost::addProblem(const QString& text)
{
    m_problems.append(text); // to standard error with the status line
}

QByteArray PanelHost::dump() const
{
    QJsonObject root;
    root.insert(QStringLiteral("statistics"), m_statistics->dump());
    root.insert(QStringLiteral("screen"), m_screen->dump());
    root.insert(QStringLiteral("dispatchWakeups"), m_scheduler->wakeCount());
    root.insert(QStringLiteral("problems"), QJsonArray::fromStringList(problems()));
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}
