#include "PanelHost.h"

#include "AlarmScreenPage.h"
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
#include <QVBoxLayout>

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
    if (!loadProject(options.projectFile, error))
        return false;
    checkColorDatabase();
    m_scheduler->start();
    if (!m_statistics->start({ options.ewoFile, options.setDp, options.orientation, options.useSpoiler }, error))
        return false;
    m_screen->start(options.screenConfigDp);
    showPage(options.page);
    const QStringList all = problems();
    m_status->setText(all.isEmpty() ? QStringLiteral("Project %1").arg(QFileInfo(options.projectFile).fileName())
                                    : all.join(QLatin1Char('\n')));
    if (!all.isEmpty())
        m_status->setStyleSheet(QStringLiteral("QLabel { color: #a00000; }"));
    return true;
}

bool PanelHost::loadProject(const QString& file, QString& error)
{
    // The plug-ins built or installed with the host lie in bin/plugins beside the host's own folder.
    return HostProject::load(file, QCoreApplication::applicationDirPath() + QStringLiteral("/.."), error);
}

// Without a colour database every alarm colour is black: say so, and where the host looked.
void PanelHost::checkColorDatabase()
{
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
        QStringLiteral("no colour database found (alarm colours show black): none in %1; project paths are "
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
    return m_problems + m_statistics->problems() + m_screen->problems();
}

void PanelHost::addProblem(const QString& text)
{
    m_problems.append(text);
    MSG_CRITICAL(this) << text;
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
