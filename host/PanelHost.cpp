#include "PanelHost.h"

#include "AlarmsModel.h"
#include "AlarmsProxyModel.h"
#include "BaseExternWidget.h"
#include "FilterStatisticsView.h"
#include "Manager.h"
#include "ProxyModelConfiguration.h"
#include "SimAlerts.h"
#include "SimProjectLoader.h"
#include "SimRuntime.h"
#include "SynchDpAccess.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using CreateFunction = BaseExternWidget* (*)(QWidget*);
using VersionFunction = const char* (*)();

const char* const EwoVersion = "4";
const int DispatchIntervalMs = 20;

// The columns of the alarm table: enough to tell each counted alarm and why a filter counts it.
const QByteArray TableColumns = R"({"columns": [
    {"id": "AlarmTime", "title": "Time"},
    {"id": "dpElement", "title": "Element", "backColor": {"id": "AlertColor"}, "foreColor": {"id": "AlertForeColor"}},
    {"id": "Text", "title": "Message"},
    {"id": "Priority", "title": "Prio"},
    {"id": "Direction", "title": "Came"},
    {"id": "AckState", "title": "Ack"}]})";

} // namespace

PanelHost::PanelHost(QWidget* parent)
    : QWidget(parent)
    , m_panel(new QWidget)
    , m_table(new QTableView)
    , m_status(new QLabel(this))
    , m_dispatchTimer(new QTimer(this))
{
    setWindowTitle(QStringLiteral("Filter statistics panel host"));
    auto* splitter = new QSplitter(Qt::Horizontal);
    auto* panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(4, 4, 4, 4);
    splitter->addWidget(m_panel);
    splitter->addWidget(m_table);
    splitter->setStretchFactor(1, 2);
    m_table->setSortingEnabled(true);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_status->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addWidget(m_status);
    resize(1300, 420);

    QObject::connect(m_dispatchTimer, &QTimer::timeout, [] { Manager::dispatch(0); });
}

PanelHost::~PanelHost()
{
    m_dispatchTimer->stop();
    delete m_ewo; // the view stays with the panel and goes with this window
    m_ewo = nullptr;
}

bool PanelHost::start(const Options& options, QString& error)
{
    if (!loadProject(options.projectFile, error) || !loadEwo(options.ewoFile, error))
        return false;
    m_dispatchTimer->start(DispatchIntervalMs);
    attachModel();
    configureView(options);
    m_status->setText(m_problems.isEmpty() ? QStringLiteral("project %1").arg(options.projectFile)
                                           : m_problems.join(QLatin1Char('\n')));
    return true;
}

bool PanelHost::loadProject(const QString& file, QString& error)
{
    SimAlerts::instance(); // reads the project's alarm script and answers alert queries
    QString loadError;
    if (!SimProjectLoader::loadFile(file, loadError)) {
        error = QStringLiteral("cannot load project %1: %2").arg(file, loadError);
        return false;
    }
    return true;
}

bool PanelHost::loadEwo(const QString& file, QString& error)
{
    m_library.setFileName(file);
    if (!m_library.load()) {
        error = QStringLiteral("cannot load %1: %2").arg(file, m_library.errorString());
        return false;
    }
    auto version = reinterpret_cast<VersionFunction>(m_library.resolve("getVersionString"));
    auto create = reinterpret_cast<CreateFunction>(m_library.resolve("createExternWidget"));
    if (!version || !create) {
        error = QStringLiteral("%1 is not an EWO library: entry points missing").arg(file);
        return false;
    }
    if (qstrcmp(version(), EwoVersion) != 0) {
        error = QStringLiteral("%1 has EWO version %2, the host needs %3")
                    .arg(file, QString::fromLatin1(version()), QString::fromLatin1(EwoVersion));
        return false;
    }
    m_ewo = create(m_panel);
    m_view = qobject_cast<FilterStatisticsView*>(m_ewo ? m_ewo->widget() : nullptr);
    if (!m_view) {
        error = QStringLiteral("%1 made no statistics view").arg(file);
        return false;
    }
    m_panel->layout()->addWidget(m_view);
    return true;
}

void PanelHost::configureView(const Options& options)
{
    m_view->setProperty("orientation", int(options.orientation));
    m_view->setProperty("useSpoiler", options.useSpoiler);
    if (!options.setDp.isEmpty()) {
        m_view->setProperty("configDp", options.setDp);
        if (!m_view->getError().isEmpty())
            addProblem(QStringLiteral("configDp %1: %2").arg(options.setDp, m_view->getError()));
        return;
    }

    // As a CTRL script would: read the first view set and pass its texts to "applyConfig".
    const SimProject& project = SimRuntime::instance().project();
    const SimDpType* type = project.typeByName(QStringLiteral("MrnPellStatisticsSet"));
    QString setDp;
    for (const SimDp& dp : project.dps) {
        if (type && dp.type == type->id() && dp.system == project.ownSystem()) {
            setDp = dp.name;
            break;
        }
    }
    if (setDp.isEmpty()) {
        addProblem(QStringLiteral("the project has no view set (data point type MrnPellStatisticsSet)"));
        return;
    }
    SynchDpAccess reader(this);
    QVariant values;
    const QStringList elements { setDp + QStringLiteral(".SetName"), setDp + QStringLiteral(".ConfigDp"),
        setDp + QStringLiteral(".SetJSON") };
    if (!reader.dpGet(elements, values)) {
        addProblem(QStringLiteral("cannot read view set %1: %2").arg(setDp, values.toString()));
        return;
    }
    QList<QVariant> arguments = values.toList();
    QString error;
    const QVariant result = m_ewo->invokeMethod(QStringLiteral("applyConfig"), arguments, error);
    if (!error.isEmpty() || !result.isValid())
        addProblem(QStringLiteral("applyConfig of %1 failed: %2").arg(setDp, error));
}

void PanelHost::attachModel()
{
    ProxyModelConfiguration config(this);
    if (!config.parse({ QStringLiteral("<host>") }, QJsonDocument::fromJson(TableColumns).object()))
        addProblem(QStringLiteral("alarm table columns refused: %1").arg(config.getError()));
    m_proxy = new AlarmsProxyModel(config, this);
    m_table->setModel(m_proxy);
    const QSharedPointer<AlarmsModel> model = m_proxy->getAlarmsModel();
    if (!model)
        addProblem(QStringLiteral("no alarm model: the online alarm source could not be made"));
    m_view->setModel(model);
    const SimProject& project = SimRuntime::instance().project();
    for (const SimSystem& system : project.systems) {
        if (system.connected)
            m_proxy->connectToSystem(system.name);
    }
}

void PanelHost::addProblem(const QString& text)
{
    m_problems.append(text);
    MSG_CRITICAL(this) << text;
}

QByteArray PanelHost::dumpStatistics() const
{
    QJsonObject cells;
    if (m_view) {
        for (const QString& id : m_view->getAllIds())
            cells.insert(id, QJsonObject::fromVariantMap(m_view->getFilterStatistics(id)));
    }
    QJsonObject root;
    root.insert(QStringLiteral("cells"), cells);
    root.insert(QStringLiteral("tableRows"), m_proxy ? m_proxy->rowCount() : 0);
    root.insert(QStringLiteral("problems"), QJsonArray::fromStringList(m_problems));
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}
