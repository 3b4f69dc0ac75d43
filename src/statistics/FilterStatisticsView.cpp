/*
 * Shows a filter set as a grid of statistics cells and follows the data point that describes it. A
 * delivery passes through FilterConfigHotLink to newDpData(), which drops the old grid, parses the
 * JSON into m_config and has one cell built per grid item. m_config is kept, so a change of
 * orientation or spoiler use can rebuild the grid without new data. The view also keeps the model,
 * the pair rule and the current filter and hands them to its cells. A link is detached before its
 * connection is closed, and a model is left before another is taken.
 */
#include "FilterStatisticsView.h"

#include "AlarmsModel.h"
#include "ColorEngine.h"
#include "DpHLGroup.h"
#include "DpMsgAnswer.h"
#include "FilterStatisticsWidget.h"
#include "HotLinkAnswer.h"
#include "Manager.h"
#include "Spoiler.h"
#include "WildcardConfig.h"
#include "converter.h"

#include <QFrame>
#include <QGridLayout>
#include <QVBoxLayout>

namespace {

const int EchoedJsonChars = 500;

// The start of a refused view set text, enough to recognize it: a text of megabytes would flood the console.
QString jsonExcerpt(const QString& json)
{
    // Exactly 500 characters still count as short and come back whole; cutting starts at 501.
    if (json.size() <= EchoedJsonChars)
        return json;
    return QStringLiteral("%1... (%2 characters in all)").arg(json.left(EchoedJsonChars)).arg(json.size());
}

} // namespace

// ---- FilterConfigHotLink ----

FilterStatisticsView::FilterConfigHotLink::FilterConfigHotLink(FilterStatisticsView* view)
    : MsgLoggingProducer(view)
    , m_view(view)
{
}

FilterStatisticsView::FilterConfigHotLink::~FilterConfigHotLink() = default;

void FilterStatisticsView::FilterConfigHotLink::hotLinkCallBack(DpMsgAnswer& answer)
{
    // The test for a living view is handed over as a callback here, while the group variant makes
    // it up front. parseVarList() uses m_view without a test of its own and relies on them.
    HotLinkAnswer::unpack(
        this, QStringLiteral("FilterConfigHotLink"), answer,
        [this](const HotLinkAnswer::Values& values) { parseVarList(values); }, [this] { return !m_view.isNull(); });
}

void FilterStatisticsView::FilterConfigHotLink::hotLinkCallBack(DpHLGroup& group)
{
    if (!m_view)
        return;
    HotLinkAnswer::unpack(this, QStringLiteral("FilterConfigHotLink"), group,
        [this](const HotLinkAnswer::Values& values) { parseVarList(values); });
}

void FilterStatisticsView::FilterConfigHotLink::parseVarList(const QList<Variable*>& values)
{
    // The three values answer the three elements connect() subscribes to; with fewer, the fixed
    // indexes below would run past the end of the list.
    if (values.size() != 3) {
        MSG_CRITICAL(this) << "[FilterConfigHotLink]: list of variables contains " << values.size()
                           << ", while 3 items are expected";
        return;
    }
    QStringList texts;
    for (const Variable* value : values)
        texts.append(converter::anyVariableToVariant(this, value).toString());
    // The positions follow the element list in connect(): .SetName, .ConfigDp, .SetJSON.
    // Reordering that list means reordering these arguments.
    m_view->newDpData(texts.at(0), texts.at(1), texts.at(2));
}

// ---- FilterStatisticsView ----

FilterStatisticsView::FilterStatisticsView(const WildcardConfig& config, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , SystemConnectionsControl(&config)
    , m_config(this)
    , m_currentFilter(this)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

FilterStatisticsView::~FilterStatisticsView()
{
    // The link is detached while the view is still whole, and the model then drops its consumer
    // entry, so that it keeps no pointer to a destroyed view.
    disconnect();
    leaveModel();
}

// Does not clear m_model: takeModel() replaces it right after, and the destructor needs it no
// more.
void FilterStatisticsView::leaveModel()
{
    if (!m_model)
        return;
    // The model reports every system it connects to each consumer, but the view never asks for one. Leaving with
    // them recorded would make the model drop every system nobody wishes, such as those of a table connected to
    // data points, and their alarms with them.
    clearSystems();
    m_model->removeConsumer(this);
}

// Searches only below the current grid. Cells of a grid that clearView() has given up, but Qt has
// not yet deleted, are therefore not found.
QList<FilterStatisticsWidget*> FilterStatisticsView::cells() const
{
    if (!m_gridContainer)
        return QList<FilterStatisticsWidget*>();
    return m_gridContainer->findChildren<FilterStatisticsWidget*>();
}

void FilterStatisticsView::takeModel(const QSharedPointer<AlarmsModel>& model)
{
    // The model held stays: leaving it as its last consumer would take it off its source for good.
    if (model == m_model)
        return;
    leaveModel();
    m_model = model;
    // A null model is accepted; the view is then registered nowhere until it gets another.
    if (m_model)
        m_model->addConsumer(this);
}

// Closes the connection in place before the new ids are resolved, so after any failure the view is
// disconnected, not still tied to the old data point. Nothing is drawn here: the grid comes with
// the values delivered to newDpData().
bool FilterStatisticsView::connect(const QString& dpName, const QSharedPointer<AlarmsModel>& model, QString& error)
{
    takeModel(model);
    disconnect();

    const QStringList elements { dpName + QStringLiteral(".SetName"), dpName + QStringLiteral(".ConfigDp"),
        dpName + QStringLiteral(".SetJSON") };
    if (!converter::getDpIds(this, elements, m_dpIdList, error))
        return false;
    m_hotLink = new FilterConfigHotLink(this);
    // The last argument gives the link to the manager, which is why this class never deletes it,
    // neither after a refusal nor after closing.
    m_connected = Manager::dpConnect(m_dpIdList, Manager::eventId, m_hotLink, true) == 1;
    if (!m_connected) {
        m_hotLink = nullptr; // refused: the manager frees it
        m_dpIdList = DpIdentList();
        error = QStringLiteral("Connection to DP %1 failed").arg(dpName);
    }
    return m_connected;
}

// May be called without an open connection: the manager is then not asked, and the members are
// merely reset. connect() and the destructor rely on this and call it without a test.
void FilterStatisticsView::disconnect()
{
    // Whatever the manager still delivers to the old link must change nothing, even when closing fails.
    if (m_hotLink)
        m_hotLink->detach();
    if (m_connected && Manager::dpDisconnect(m_dpIdList, m_hotLink, Manager::eventId) != 1) {
        MSG_CRITICAL(this) << "Failed to disconnect in FilterStatisticsView destructor";
    }
    m_hotLink = nullptr; // the manager frees it once its connection is closed
    m_connected = false;
    m_dpIdList = DpIdentList();
}

void FilterStatisticsView::setConfigDp(const QString& dp)
{
    // The same name again keeps the connection and the grid as they are.
    if (dp == m_configDp)
        return;
    if (!m_configDp.isEmpty())
        disconnect();
    m_configDp = dp;
    m_error.clear();
    if (!dp.isEmpty()) {
        connect(dp, m_model, m_error);
        return;
    }
    // Without this reset a later setOrientation() would build the old set again from the
    // configuration kept.
    m_config.reset();
    clearView();
}

// Returns the parse error, or an empty string both after success and for incomplete data. The old
// grid goes in each case, so a set that cannot be read leaves an empty view, not outdated cells.
QString FilterStatisticsView::newDpData(const QString& setName, const QString& basicConfigDp, const QString& setJson)
{
    MSG_DEBUG(this) << "newDataData(" << setName << "," << basicConfigDp << "," << setJson << ")";
    clearView();
    // A set lacking one of its three texts counts as not configured: it shows nothing and logs no
    // error. basicConfigDp is used for this test and the trace only.
    if (setName.isEmpty() || basicConfigDp.isEmpty() || setJson.isEmpty())
        return QString();
    if (!m_config.parse(setJson)) {
        if (m_config.isValidationFailed()) {
            MSG_CRITICAL(this) << m_config.getError();
        } else {
            MSG_CRITICAL(this) << "Error parsing JSON for filter set " << setName << ": " << m_config.getError();
        }
        MSG_WARNING(this) << "input JSON text is: " << jsonExcerpt(setJson);
        // Copied first, because the configuration is reset before the text is returned.
        const QString error = m_config.getError();
        m_config.reset();
        return error;
    }
    // Must be set before buildView(), which takes it as the title of the spoiler.
    m_setName = setName;
    buildView();
    // The cells are new and have not seen the current filter, so it is applied again. A tree set
    // builds no grid and has no cells to mark.
    if (m_gridContainer)
        compareWithCurrentFilter(m_currentFilter);
    return QString();
}

void FilterStatisticsView::clearView()
{
    // Only the grid and section shown carry their names: those leaving stay children until deleted.
    if (m_gridContainer) {
        m_gridContainer->setObjectName(QString());
        // Deletion waits for the event loop, so a call that comes from a cell's own signal does
        // not destroy that cell while its code still runs. The pointers are cleared at once below,
        // which makes a second clearView() do nothing.
        m_gridContainer->deleteLater();
    }
    if (m_spoiler) {
        m_spoiler->setObjectName(QString());
        m_spoiler->deleteLater();
    }
    m_gridContainer = nullptr;
    m_spoiler = nullptr;
}

void FilterStatisticsView::buildView()
{
    switch (m_config.getType()) {
    case FilterViewItemConfiguration::Grid:
        buildViewGrid();
        break;
    case FilterViewItemConfiguration::Tree:
        buildViewTree();
        break;
    default:
        break;
    }
}

void FilterStatisticsView::buildViewGrid()
{
    clearView();
    const FilterGridViewConfiguration& grid = m_config.getGridConfig();
    QGridLayout* layout = createGridContainer(grid);
    // The highest row and column used are collected because the items may come in any order and
    // leave gaps.
    int lastRow = 0;
    int lastColumn = 0;
    for (const FilterViewItemConfiguration& item : grid.getItems()) {
        FilterStatisticsWidget* cell = createWidgetForGrid(grid, item);
        layout->addWidget(cell, item.getRow(), item.getColumn());
        lastRow = qMax(lastRow, item.getRow());
        lastColumn = qMax(lastColumn, item.getColumn());
    }
    // An empty filler takes the spare room, so the cells stay together at the start of the grid.
    // With cells in columns 0 to 2 of a horizontal view it goes to column 3, the only one with a
    // stretch factor; in a vertical view with rows 0 to 4 it goes to row 5.
    auto* stretch = new QWidget(m_gridContainer);
    if (m_orientation == Qt::Horizontal) {
        layout->addWidget(stretch, 0, lastColumn + 1);
        layout->setColumnStretch(lastColumn + 1, 10);
    } else {
        layout->addWidget(stretch, lastRow + 1, 0);
        layout->setRowStretch(lastRow + 1, 10);
    }
    // The cells were added after the spoiler got its content layout, so its geometry is brought up
    // to date once they are all in place.
    if (m_spoiler)
        m_spoiler->updateContentGeometry();
}

void FilterStatisticsView::buildViewTree()
{
    MSG_WARNING(this) << "Filter view organized as tree is not implemented yet";
}

// Sets m_gridContainer, and m_spoiler for a horizontal view that uses one, and returns the still
// empty layout for the caller to fill. The grid goes into the spoiler's content layout if there is
// a spoiler, else straight into the view's layout.
QGridLayout* FilterStatisticsView::createGridContainer(const FilterGridViewConfiguration& grid)
{
    QBoxLayout* target = m_layout;
    if (m_useSpoiler && m_orientation == Qt::Horizontal) {
        m_spoiler = new Spoiler(this);
        m_spoiler->setObjectName(QStringLiteral("statisticsSpoiler"));
        m_spoiler->setTitle(m_setName);
        m_layout->addWidget(m_spoiler);
        auto* content = new QVBoxLayout;
        m_spoiler->setContentLayout(content);
        target = content;
    }
    m_gridContainer = new QFrame(this);
    m_gridContainer->setObjectName(QStringLiteral("statisticsGrid"));
    // Qt keeps shape and shadow in separate bits of one number: Box (0x01) with Sunken (0x30)
    // gives 0x31.
    m_gridContainer->setFrameStyle(int(grid.getFrameShape()) | int(grid.getFrameShadow()));
    m_gridContainer->setLineWidth(grid.getFrameLineWidth());
    m_gridContainer->setMidLineWidth(grid.getFrameMidLineWidth());
    auto* layout = new QGridLayout;
    layout->setSpacing(grid.getFrameSpacing());
    layout->setContentsMargins(0, 0, 0, 0);

    const QString colorName = grid.getFrameBackColor();
    // An empty name or "none" leaves the palette alone; an unknown colour is logged and does the
    // same.
    if (!colorName.isEmpty() && colorName != QLatin1String("none")) {
        const QColor color = ColorEngine::getInstance(this)->getColor(colorName)->getActiveColor();
        if (!color.isValid()) {
            MSG_WARNING(this) << "Invalid color name '" << colorName << "' for grid container of filter statistics";
        } else {
            QPalette palette = m_gridContainer->palette();
            palette.setBrush(QPalette::All, QPalette::Window, QBrush(color));
            m_gridContainer->setPalette(palette);
            // Without this Qt would not paint the Window brush set above for a child widget.
            m_gridContainer->setAutoFillBackground(true);
        }
    }
    m_gridContainer->setLayout(layout);
    m_gridContainer->show();
    target->addWidget(m_gridContainer);
    return layout;
}

FilterStatisticsWidget* FilterStatisticsView::createWidgetForGrid(
    const FilterGridViewConfiguration& grid, const FilterViewItemConfiguration& item)
{
    auto* cell = new FilterStatisticsWidget(this, m_gridContainer);
    cell->setFrameStyle(int(grid.getItemShape()) | int(grid.getItemShadow()));
    cell->setLineWidth(grid.getItemLineWidth());
    cell->setMidLineWidth(grid.getItemMidLineWidth());
    cell->setBackColorSource(grid.getBackColorSource());
    cell->setForeColorSource(grid.getForeColorSource());
    cell->setTextTemplate(grid.getItemTextFormat());
    cell->setTooTipTemplate(grid.getItemToolTipTextFormat());
    cell->setFilterDpName(item.getFilterDp());
    // The pair rule is set before the model, as in setModel(), so the cell already has it when it
    // receives the alarms to count.
    cell->setSingleRowPerPair(m_singleRowPerPair);
    cell->setModel(m_model);
    cell->show();
    // Written with QObject:: because this class has a connect() of its own, which hides the
    // inherited one.
    QObject::connect(cell, &FilterStatisticsWidget::statsChanged, this, &FilterStatisticsView::statsChanged);
    QObject::connect(
        cell, &FilterStatisticsWidget::statsContentChanged, this, &FilterStatisticsView::statsContentChanged);
    QObject::connect(cell, &FilterStatisticsWidget::mousePressed, this, &FilterStatisticsView::filterMousePressed);
    QObject::connect(cell, &FilterStatisticsWidget::mouseClicked, this, &FilterStatisticsView::filterMouseClicked);
    return cell;
}

void FilterStatisticsView::setOrientation(Qt::Orientation orientation)
{
    if (orientation == m_orientation)
        return;
    // The place of the filler and the use of the spoiler both depend on the orientation, so the
    // grid is built anew, not rearranged.
    m_orientation = orientation;
    clearView();
    buildView();
}

void FilterStatisticsView::setUseSpoiler(bool use)
{
    if (use == m_useSpoiler)
        return;
    m_useSpoiler = use;
    // Only horizontal views show a spoiler. A vertical one just remembers the setting, which takes
    // effect when the orientation changes.
    if (m_orientation != Qt::Horizontal)
        return;
    clearView();
    buildView();
}

void FilterStatisticsView::setModel(const QSharedPointer<AlarmsModel>& model)
{
    // The cells move first, while the view still holds the old model and thereby keeps it alive.
    for (FilterStatisticsWidget* cell : cells()) {
        cell->setSingleRowPerPair(m_singleRowPerPair);
        cell->setModel(model);
    }
    takeModel(model);
}

void FilterStatisticsView::setSingleRowPerPair(bool singleRowPerPair)
{
    m_singleRowPerPair = singleRowPerPair;
    for (FilterStatisticsWidget* cell : cells())
        cell->setSingleRowPerPair(singleRowPerPair);
}

void FilterStatisticsView::compareWithCurrentFilter(const SourceAndFilter& filter)
{
    // Kept for newDpData(), which marks the cells of the next grid with it.
    m_currentFilter = filter;
    for (FilterStatisticsWidget* cell : cells())
        cell->compareWithCurrentFilter(filter);
}

QStringList FilterStatisticsView::getAllIds() const
{
    QStringList ids;
    for (const FilterStatisticsWidget* cell : cells()) {
        const QString id = cell->getFilterDpName();
        // Several cells may show the same filter and some none: "A", "", "B", "A" gives just "A"
        // and "B".
        if (!id.isEmpty() && !ids.contains(id))
            ids.append(id);
    }
    return ids;
}

QVariantMap FilterStatisticsView::getFilterStatistics(const QString& id) const
{
    for (const FilterStatisticsWidget* cell : cells()) {
        // If several cells show this filter, the first one found answers. An unknown id, or a view
        // without a grid, ends in the map below, whose single key "error" tells it from real
        // statistics.
        if (cell->getFilterDpName() == id)
            return cell->getStatisticsAsMap();
    }
    QVariantMap error;
    error.insert(QStringLiteral("error"), QStringLiteral("filter with ID '%1' not found").arg(id));
    return error;
}
