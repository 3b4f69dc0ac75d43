/*
 * Loads an EWO library at run time, puts its statistics view beside an alarm table and lets both
 * work on one alarm model. start() loads the library, attaches the model and then configures the
 * view; that order is needed because attachModel() and configureView() use m_view without testing
 * it. A wrong view set name or an unusable library ends the start with an error, whereas later
 * failures are collected as problems and the page stays up. problems() and dump() test for the
 * view themselves.
 */
#include "StatisticsPage.h"

#include "AlarmColorDelegate.h"
#include "AlarmsModel.h"
#include "AlarmsProxyModel.h"
#include "BaseExternWidget.h"
#include "ColorEngine.h"
#include "FilterRuleContainer.h"
#include "FilterStatisticsView.h"
#include "FilterStatisticsWidget.h"
#include "HostProject.h"
#include "ProxyModelConfiguration.h"
#include "ReachableSystems.h"
#include "SynchDpAccess.h"
#include "SysConnectMonitor.h"
#include "UserSettings.h"
#include "WildcardConfig.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

using CreateFunction = BaseExternWidget* (*)(QWidget*);
using VersionFunction = const char* (*)();

// Compared as text, so a library that reports "4.0" does not match.
const char* const EwoVersion = "4";
const QString ViewSetType = QStringLiteral("MrnPellStatisticsSet");

// The columns of the alarm table, each in the alarm's colours: enough to tell each counted alarm and why a filter
// counts it; the short values last, where the table's right edge may cut the title.
const QByteArray TableColumns = R"({"columns": [
    {"id": "AlarmTime", "title": "Time", "backColor": {"id": "AlertColor"}, "foreColor": {"id": "AlertForeColor"}},
    {"id": "Priority", "title": "Prio", "backColor": {"id": "AlertColor"}, "foreColor": {"id": "AlertForeColor"}},
    {"id": "AckState", "title": "Ack", "backColor": {"id": "AlertColor"}, "foreColor": {"id": "AlertForeColor"}},
    {"id": "dpElement", "title": "Element", "backColor": {"id": "AlertColor"}, "foreColor": {"id": "AlertForeColor"}},
    {"id": "Text", "title": "Message", "backColor": {"id": "AlertColor"}, "foreColor": {"id": "AlertForeColor"}},
    {"id": "Direction", "title": "Came/Went", "backColor": {"id": "AlertColor"}, "foreColor": {"id": "AlertForeColor"}}]})";
// The sort refers to the column by its title, not by its id "AlarmTime", so a new title in
// TableColumns has to be repeated here.
const QString NewestFirst = QStringLiteral(R"({"sortingOrder": [{"columnTitle": "Time", "sortAscending": false}]})");

} // namespace

StatisticsPage::StatisticsPage(QWidget* parent)
    : QWidget(parent)
    , m_panel(new QWidget)
    , m_table(new QTreeView)
{
    auto* splitter = new QSplitter(Qt::Horizontal);
    auto* panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(4, 4, 4, 4);
    splitter->addWidget(m_panel);
    splitter->addWidget(m_table);
    // Index 1 is the table; the panel keeps the default factor 0, so extra window width goes to
    // the table.
    splitter->setStretchFactor(1, 2);
    // The grid needs little room; the table needs all of it for its columns on a 1280-pixel screen.
    splitter->setSizes({ 1, 10000 }); // the grid at its minimum width
    m_table->setRootIsDecorated(false);
    // Spares the view measuring every row, which counts in a long alarm list; it holds only while
    // all rows are equally high.
    m_table->setUniformRowHeights(true);
    m_table->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->header()->setStretchLastSection(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
}

StatisticsPage::~StatisticsPage()
{
    // attachModel() gave this page to the monitor as its log, so the page withdraws before it is
    // destroyed.
    SysConnectMonitor::removeConsumer(this);
    // The table goes before the model it shows.
    delete m_table;
    delete m_ewo; // the view stays with the panel and goes with this page
    m_ewo = nullptr;
}

bool StatisticsPage::start(const Options& options, QString& error)
{
    // A wrong name is refused before the library is loaded. An empty one passes, and
    // configureView() then takes the first view set of the project.
    if (!options.setDp.isEmpty()) {
        error = HostProject::notOfType(QStringLiteral("--set"), options.setDp, ViewSetType, QStringLiteral("view set"),
            QStringLiteral("view sets"));
        if (!error.isEmpty())
            return false;
    }
    if (!loadEwo(options.ewoFile, error))
        return false;
    attachModel();
    configureView(options);
    return true;
}

bool StatisticsPage::loadEwo(const QString& file, QString& error)
{
    m_library.setFileName(file);
    if (!m_library.load()) {
        // For a missing file the library's text names the last variant it tried ("lib" prefix, ".so" suffix).
        error = QStringLiteral("cannot load %1: %2")
                    .arg(file, QFileInfo::exists(file) ? m_library.errorString() : QStringLiteral("no such file"));
        return false;
    }
    // The casts are unchecked: the function types above must match what the library exports, as
    // neither compiler nor linker notices a difference.
    auto version = reinterpret_cast<VersionFunction>(m_library.resolve("getVersionString"));
    auto create = reinterpret_cast<CreateFunction>(m_library.resolve("createExternWidget"));
    if (!version || !create) {
        error = QStringLiteral("%1 is not an EWO library: entry points missing").arg(file);
        return false;
    }
    // Tested before create() runs, since the object it returns is used through the host's own
    // declaration of BaseExternWidget.
    if (qstrcmp(version(), EwoVersion) != 0) {
        error = QStringLiteral("%1 has EWO version %2, the host needs %3")
                    .arg(file, QString::fromLatin1(version()), QString::fromLatin1(EwoVersion));
        return false;
    }
    // Stored before the view is tested, so that the destructor also deletes an object whose widget
    // was refused.
    m_ewo = create(m_panel);
    // The cast gives null for a missing widget as well as for one of another class, so the one
    // test below covers both.
    m_view = qobject_cast<FilterStatisticsView*>(m_ewo ? m_ewo->widget() : nullptr);
    if (!m_view) {
        error = QStringLiteral("%1 made no statistics view").arg(file);
        return false;
    }
    // The layout makes m_panel the view's parent, which is what ties the view's lifetime to the
    // page.
    m_panel->layout()->addWidget(m_view);
    return true;
}

void StatisticsPage::configureView(const Options& options)
{
    m_view->setProperty("orientation", int(options.orientation));
    m_view->setProperty("useSpoiler", options.useSpoiler);
    if (!options.setDp.isEmpty()) {
        m_view->setProperty("configDp", options.setDp);
        // setProperty() returns no reason, so the view is asked for its error afterwards. The page
        // still starts, with the error among its problems.
        if (!m_view->getError().isEmpty())
            addProblem(QStringLiteral("configDp %1: %2").arg(options.setDp, m_view->getError()));
        return;
    }

    // As a CTRL script would: read the first view set and pass its texts to "applyConfig".
    const QStringList sets = HostProject::dataPointsOfType(ViewSetType);
    if (sets.isEmpty()) {
        addProblem(QStringLiteral("the project has no view set (data point type %1)").arg(ViewSetType));
        return;
    }
    const QString& setDp = sets.first();
    SynchDpAccess reader(this);
    QVariant values;
    // The order matters: the values read become the arguments of "applyConfig" in just this
    // sequence.
    const QStringList elements { setDp + QStringLiteral(".SetName"), setDp + QStringLiteral(".ConfigDp"),
        setDp + QStringLiteral(".SetJSON") };
    // `values` has two uses: the list of values after a successful read, and the text of the
    // reason after a failed one.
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

void StatisticsPage::attachModel()
{
    ProxyModelConfiguration config(this);
    if (!config.parse({ QStringLiteral("<host>") }, QJsonDocument::fromJson(TableColumns).object()))
        addProblem(QStringLiteral("alarm table columns refused: %1").arg(config.getError()));
    m_proxy = new AlarmsProxyModel(config, this);
    UserSettings settings(this);
    QString error;
    // The sort is applied only if its text parsed. An empty `error` therefore points to the
    // parser, whose own message is shown instead.
    if (!settings.parseJsonText(NewestFirst) || !m_proxy->applyUserSettings(settings, error))
        addProblem(QStringLiteral("alarm table sort refused: %1").arg(error.isEmpty() ? settings.getError() : error));
    m_table->setModel(m_proxy);
    m_table->setItemDelegate(new AlarmColorDelegate(this, m_table));
    const QSharedPointer<AlarmsModel> model = m_proxy->getAlarmsModel();
    if (!model) {
        addProblem(QStringLiteral("no alarm model: the online alarm source could not be made"));
    } else {
        model->setColorEngine(ColorEngine::getInstance(this));
    }
    // The view gets the model beneath the proxy, so it works on the same alarms that the table
    // lists.
    m_view->setModel(model);
    // Done last, because follow() connects the systems reachable now before it returns; table and
    // view are attached by then.
    ReachableSystems::follow(m_proxy, this);
}

QStringList StatisticsPage::problems() const
{
    QStringList all = m_problems;
    if (!m_view)
        return all;
    // Filter faults are worked out anew on each call and not put into m_problems, so a fault
    // leaves the list once its filter reads well.
    for (const QString& id : m_view->getAllIds()) {
        // Only a cell without statistics can have refused its filter; one that waits for it reads it fine.
        if (!m_view->getFilterStatistics(id).contains(QStringLiteral("error")))
            continue;
        const QString problem = filterProblem(id);
        if (!problem.isEmpty())
            all.append(problem);
    }
    return all;
}

QString StatisticsPage::filterProblem(const QString& filterDp) const
{
    // Straight from the project: a read through the manager would dispatch other answers while the page is asked.
    const QString json = HostProject::textValue(filterDp + QStringLiteral(".FilterJSON"));
    if (json.isNull())
        return QString(); // the cell says itself that it has no filter data point
    // The host window asks once a second, so the result is kept per data point with the text it
    // came from, and only a changed text is parsed again.
    FilterCheck& check = m_filterChecks[filterDp];
    // The null test is needed for an empty filter text: Qt compares a null and an empty string as
    // equal, so a new entry would otherwise pass as already checked.
    if (check.json.isNull() || check.json != json) {
        QString error;
        const bool read = !FilterRuleContainer::createFromJson(WildcardConfig(this), json, error).isNull();
        check.json = json;
        check.problem = read
            ? QString()
            : QStringLiteral("filter %1 of the statistics cell: Error parsing filter config: %2").arg(filterDp, error);
    }
    return check.problem;
}

void StatisticsPage::addProblem(const QString& text)
{
    m_problems.append(text);
}

QJsonObject StatisticsPage::dump() const
{
    QJsonObject cells;
    if (m_view) {
        for (const QString& id : m_view->getAllIds())
            cells.insert(id, QJsonObject::fromVariantMap(m_view->getFilterStatistics(id)));
        for (const FilterStatisticsWidget* cell : m_view->findChildren<FilterStatisticsWidget*>()) {
            // value() returns a copy, or an empty object for an unknown name, so the extended
            // entry has to be inserted again below. Cells with the same filter data point share
            // one entry, and the last one sets its texts.
            QJsonObject entry = cells.value(cell->getFilterDpName()).toObject();
            entry.insert(QStringLiteral("text"), cell->text());
            // The cell shows its tooltip on its inner label.
            QString toolTip = cell->toolTip();
            // The cell's own tooltip comes first; otherwise the first child with a text supplies
            // it.
            for (const QWidget* part : cell->findChildren<QWidget*>()) {
                if (toolTip.isEmpty())
                    toolTip = part->toolTip();
            }
            entry.insert(QStringLiteral("toolTip"), toolTip);
            cells.insert(cell->getFilterDpName(), entry);
        }
    }
    QJsonObject page;
    page.insert(QStringLiteral("cells"), cells);
    // Counts top-level rows only, as no parent index is given.
    page.insert(QStringLiteral("tableRows"), m_proxy ? m_proxy->rowCount() : 0);
    return page;
}
