/*
 * Feeds one statistics cell from a filter definition kept in a data point. setFilterDpName
 * connects to the name and JSON elements, the hot link passes each pair of values to setDpData,
 * and setFilter builds a new FilterStatistics on the shared model. Independently of that, the two
 * templates and the two colour sources decide which value processors exist, and a change to one of
 * them rebuilds the whole set. The link belongs to the manager once connected, so the consumer
 * detaches it before letting go of it.
 */
#include "FilterStatisticsValueConsumer.h"

#include "DpHLGroup.h"
#include "DpMsgAnswer.h"
#include "FilterRuleContainer.h"
#include "FilterStatisticsValueColor.h"
#include "FilterStatisticsValueCount.h"
#include "FilterStatisticsValueName.h"
#include "FilterStatisticsValueTime.h"
#include "HotLinkAnswer.h"
#include "Manager.h"
#include "WildcardConfig.h"
#include "converter.h"

// The closing brace is part of each key, so a plain contains() tells them apart: %{total} is not
// found inside %{totalBg}.
const QString FilterStatisticsValueConsumer::FilterName = QStringLiteral("%{name}");
const QString FilterStatisticsValueConsumer::TotalCount = QStringLiteral("%{total}");
const QString FilterStatisticsValueConsumer::TotalBackColor = QStringLiteral("%{totalBg}");
const QString FilterStatisticsValueConsumer::TotalForeColor = QStringLiteral("%{totalFg}");
const QString FilterStatisticsValueConsumer::TotalLastTime = QStringLiteral("%{totalTime}");
const QString FilterStatisticsValueConsumer::CameCount = QStringLiteral("%{came}");
const QString FilterStatisticsValueConsumer::CameBackColor = QStringLiteral("%{cameBg}");
const QString FilterStatisticsValueConsumer::CameForeColor = QStringLiteral("%{cameFg}");
const QString FilterStatisticsValueConsumer::CameLastTime = QStringLiteral("%{cameTime}");
const QString FilterStatisticsValueConsumer::WentCount = QStringLiteral("%{went}");
const QString FilterStatisticsValueConsumer::WentBackColor = QStringLiteral("%{wentBg}");
const QString FilterStatisticsValueConsumer::WentForeColor = QStringLiteral("%{wentFg}");
const QString FilterStatisticsValueConsumer::WentLastTime = QStringLiteral("%{wentTime}");
const QString FilterStatisticsValueConsumer::NotAckCount = QStringLiteral("%{notAck}");
const QString FilterStatisticsValueConsumer::NotAckBackColor = QStringLiteral("%{notAckBg}");
const QString FilterStatisticsValueConsumer::NotAckForeColor = QStringLiteral("%{notAckFg}");
const QString FilterStatisticsValueConsumer::NotAckLastTime = QStringLiteral("%{notAckTime}");
const QString FilterStatisticsValueConsumer::NewCount = QStringLiteral("%{new}");
const QString FilterStatisticsValueConsumer::NewBackColor = QStringLiteral("%{newBg}");
const QString FilterStatisticsValueConsumer::NewForeColor = QStringLiteral("%{newFg}");
const QString FilterStatisticsValueConsumer::NewLastTime = QStringLiteral("%{newTime}");

// ---- FilterConfigHotLink ----

FilterStatisticsValueConsumer::FilterConfigHotLink::FilterConfigHotLink(FilterStatisticsValueConsumer* consumer)
    : consumer(consumer)
    , detached(consumer == nullptr)
{
}

FilterStatisticsValueConsumer::FilterConfigHotLink::~FilterConfigHotLink() = default;

// Cuts the way back to the consumer while the link object itself lives on, since the manager may
// still hold it and deliver to it.
void FilterStatisticsValueConsumer::FilterConfigHotLink::detach()
{
    detached = true;
    consumer = nullptr;
}

void FilterStatisticsValueConsumer::FilterConfigHotLink::hotLinkCallBack(DpMsgAnswer& answer)
{
    if (detached)
        return;
    // The second function reports whether the link is still attached, so that a detach while
    // values are being handled can be noticed.
    HotLinkAnswer::unpack(
        consumer, QStringLiteral("FilterStatisticsValueConsumer::FilterConfigHotLink"), answer,
        [this](const HotLinkAnswer::Values& values) { parseVarList(values); }, [this] { return !detached; });
}

void FilterStatisticsValueConsumer::FilterConfigHotLink::hotLinkCallBack(DpHLGroup& group)
{
    if (detached)
        return;
    HotLinkAnswer::unpack(consumer, QStringLiteral("FilterConfigHotLink"), group,
        [this](const HotLinkAnswer::Values& values) { parseVarList(values); });
}

// Values are taken by position, name first and JSON second, which must match the order of the
// elements in setFilterDpName.
void FilterStatisticsValueConsumer::FilterConfigHotLink::parseVarList(const QList<Variable*>& values)
{
    // Another number of values is logged and dropped, and the consumer keeps the filter it has.
    if (values.size() != 2) {
        MSG_CRITICAL(consumer) << "[FilterStatisticsValueConsumer::FilterConfigHotLink]: list of variables contains "
                               << values.size() << ", while 2 items are expected";
        return;
    }
    const QString name = converter::anyVariableToVariant(consumer, values.at(0)).toString();
    const QString json = converter::anyVariableToVariant(consumer, values.at(1)).toString();
    consumer->setDpData(name, json);
}

// ---- FilterStatisticsValueConsumer ----

FilterStatisticsValueConsumer::FilterStatisticsValueConsumer(const WildcardConfig& config)
    : MsgLoggingProducer(&config)
    , currentFilter(this)
{
    // Gives the cell a defined text and tooltip before a data point has been set.
    setErrorState(QStringLiteral("Filter statistics consumer is not configured"));
    buildStatProcessors();
}

FilterStatisticsValueConsumer::~FilterStatisticsValueConsumer()
{
    if (hotLink)
        hotLink->detach();
    // Virtual calls made from a destructor do not reach derived classes, so a change of the match
    // flag in here ends in this class's own empty matchCurrentFilterChanged.
    disconnect();
    qDeleteAll(processors);
    processors.clear();
    // Goes after the link is detached, so no callback can reach the statistics during deletion. It
    // may be null if no filter was ever set.
    delete statistics;
}

QString FilterStatisticsValueConsumer::tracePrefix() const
{
    return QStringLiteral("DP(") + filterDpName + QStringLiteral("): ");
}

void FilterStatisticsValueConsumer::setFilterDpName(const QString& name)
{
    MSG_DEBUG(this) << tracePrefix() << "set new DP " << name;
    // The match belonged to the previous data point. It may become true again once setFilter
    // compares the new filter.
    setMatchCurrentFilter(false);
    // An open connection closes whatever comes next, so that its data point can no longer change this cell.
    disconnect();
    if (name.isEmpty()) {
        filterDpName.clear();
        // Replaces the statistics of the former data point by ones with an empty name and a filter
        // built from this consumer alone. The cell stays unconnected.
        setFilter(QString(), SourceAndFilter(this));
        setErrorState(QStringLiteral("Empty filter config DP name"));
        return;
    }
    // Stored before the steps that can fail, so that their log lines carry the new name in
    // tracePrefix.
    filterDpName = name;
    QString error;
    // For the name Flt1 these are Flt1.FilterName and Flt1.FilterJSON.
    const QStringList elements { name + QStringLiteral(".FilterName"), name + QStringLiteral(".FilterJSON") };
    if (!converter::getDpIds(this, elements, dpIdList, error)) {
        setErrorState(error);
        return;
    }
    // The link has to exist before the connect call, because the manager delivers the values
    // through it.
    hotLink = new FilterConfigHotLink(this);
    if (Manager::dpConnect(dpIdList, Manager::eventId, hotLink, true) == 1) {
        // From here on dpIdList and hotLink must stay as they are, since disconnect() closes the
        // connection with the same list and link.
        m_connected = true;
        return;
    }
    hotLink = nullptr; // refused: the manager frees it
    m_connected = false;
    dpIdList = DpIdentList();
    setErrorState(QStringLiteral("Connection to DP %1 failed").arg(name));
}

bool FilterStatisticsValueConsumer::setDpData(const QString& name, const QString& json)
{
    MSG_DEBUG(this) << tracePrefix() << "set new filterName " << name;
    QString error;
    // Parsing comes before anything is replaced. A bad definition therefore leaves the running
    // statistics and their filter in place, and just the text and tooltip turn to the error.
    const SourceAndFilter result = FilterRuleContainer::createFromJson(WildcardConfig(this), json, error);
    if (!result.isNull()) {
        setFilter(name, result);
        return true;
    }
    MSG_CRITICAL(this) << "error parsing filter definition for filter " << name << ": " << error;
    setErrorState(QStringLiteral("Error parsing filter config: %1").arg(error));
    return false;
}

void FilterStatisticsValueConsumer::setFilter(const QString& name, const SourceAndFilter& filter)
{
    MSG_DEBUG(this) << tracePrefix() << "setting filter, name " << name;
    // The new statistics join the model before the old ones leave it: leaving as its last consumer would take the
    // model off its source for good.
    FilterStatistics* const previous = statistics;
    statistics = new FilterStatistics(this, name, filter, false);
    // New statistics know nothing of earlier setter calls, so the stored flag and model are handed
    // over here. This is also how values set before the first filter take effect.
    statistics->setSingleRowPerPair(singleRowPerPair);
    statistics->setModel(model);
    if (previous) {
        MSG_DEBUG(this) << tracePrefix() << "deleting existing statistics";
        previous->setModel(QSharedPointer<AlarmsModel>());
        delete previous;
    }
    // Compared last, so that an override of matchCurrentFilterChanged already finds the new filter
    // and name through the getters.
    setMatchCurrentFilter(filter.isFilterEqual(currentFilter));
}

void FilterStatisticsValueConsumer::setModel(const QSharedPointer<AlarmsModel>& newModel)
{
    model = newModel;
    if (statistics)
        statistics->setModel(model);
}

void FilterStatisticsValueConsumer::setSingleRowPerPair(bool flag)
{
    singleRowPerPair = flag;
    if (statistics)
        statistics->setSingleRowPerPair(flag);
}

void FilterStatisticsValueConsumer::setBackColorSource(StatsColorSource source)
{
    // A colour processor may exist just because a colour source asks for it, so another source can
    // need another set of processors.
    backColorSource = source;
    buildStatProcessors();
}

void FilterStatisticsValueConsumer::setForeColorSource(StatsColorSource source)
{
    foreColorSource = source;
    buildStatProcessors();
}

void FilterStatisticsValueConsumer::setTextTemplate(const QString& text)
{
    textTemplate = text;
    buildStatProcessors();
}

void FilterStatisticsValueConsumer::setTooTipTemplate(const QString& text)
{
    toolTipTemplate = text;
    buildStatProcessors();
}

bool FilterStatisticsValueConsumer::compareWithCurrentFilter(const SourceAndFilter& current)
{
    // Remembered so that setFilter can repeat the comparison when a new definition arrives later.
    currentFilter = current;
    // setMatchCurrentFilter returns nothing, so the old flag is kept to tell the caller whether
    // the match flipped.
    const bool before = matchCurrentFilter;
    setMatchCurrentFilter(getFilter().isFilterEqual(currentFilter));
    return before != matchCurrentFilter;
}

SourceAndFilter FilterStatisticsValueConsumer::getFilter() const
{
    // Before the first setFilter there are no statistics, and the caller gets a fresh filter
    // object instead.
    return statistics ? SourceAndFilter(statistics->getFilter()) : SourceAndFilter(this);
}

QString FilterStatisticsValueConsumer::getFilterName() const
{
    return statistics ? QString(statistics->getName()) : QString();
}

// Hook for derived classes, called by setMatchCurrentFilter once the flag has its new value.
void FilterStatisticsValueConsumer::matchCurrentFilterChanged() { }

void FilterStatisticsValueConsumer::setMatchCurrentFilter(bool match)
{
    // Repeated resets notify once: setFilterDpName clears the flag and then calls disconnect(),
    // which clears it again without a second call of the hook.
    if (match == matchCurrentFilter)
        return;
    matchCurrentFilter = match;
    matchCurrentFilterChanged();
}

void FilterStatisticsValueConsumer::clearStatProcessors()
{
    MSG_DEBUG(this) << tracePrefix() << "clearing stats processors " << processors.size();
    qDeleteAll(processors);
    processors.clear();
    // Both point at objects owned by processors and would dangle after the deletion above.
    backColorSourceProcessor = nullptr;
    foreColorSourceProcessor = nullptr;
    textHasColorKey = false;
}

// Starts from nothing each time, so pointers to processors taken earlier are invalid afterwards.
// The new processors have also forgotten the values seen before, and their next isChanged compares
// with the initial ones.
void FilterStatisticsValueConsumer::buildStatProcessors()
{
    MSG_DEBUG(this) << tracePrefix() << "building stats processors, initial " << processors.size();
    clearStatProcessors();
    // Made without looking at the templates, unlike the count, colour and time processors.
    processors.insert(FilterName, new FilterStatisticsValueName);

    // The strings are held by reference, which works because the keys are static and outlive this
    // local table.
    struct Row
    {
        FilterStatistics::StatisticsType type;
        const QString& count;
        const QString& back;
        StatsColorSource backSource;
        const QString& fore;
        StatsColorSource foreSource;
        const QString& time;
    };
    using C = FilterViewItemConfiguration;
    // Five rows of four keys plus the name give at most 21 processors, one for each key constant.
    const Row rows[] = {
        { FilterStatistics::Total, TotalCount, TotalBackColor, C::TotalBg, TotalForeColor, C::TotalFg, TotalLastTime },
        { FilterStatistics::Came, CameCount, CameBackColor, C::CameBg, CameForeColor, C::CameFg, CameLastTime },
        { FilterStatistics::Went, WentCount, WentBackColor, C::WentBg, WentForeColor, C::WentFg, WentLastTime },
        { FilterStatistics::NotAck, NotAckCount, NotAckBackColor, C::NotAckedBg, NotAckForeColor, C::NotAckedFg,
            NotAckLastTime },
        { FilterStatistics::New, NewCount, NewBackColor, C::NewBg, NewForeColor, C::NewFg, NewLastTime },
    };
    for (const Row& row : rows) {
        addStatProcessorCount(row.count, row.type);
        addStatProcessorColor(row.back, row.type, row.backSource);
        addStatProcessorColor(row.fore, row.type, row.foreSource);
        addStatProcessorTime(row.time, row.type);
    }
}

bool FilterStatisticsValueConsumer::addStatProcessorCount(const QString& key, FilterStatistics::StatisticsType type)
{
    // A key found in neither template gets no processor, which saves reading and comparing a value
    // that is not shown.
    if (!textTemplate.contains(key) && !toolTipTemplate.contains(key))
        return false;
    processors.insert(key, new FilterStatisticsValueCount(type));
    return true;
}

bool FilterStatisticsValueConsumer::addStatProcessorColor(
    const QString& key, FilterStatistics::StatisticsType type, StatsColorSource source)
{
    if (source == FilterViewItemConfiguration::None) {
        MSG_CRITICAL(this) << "unexpected call of addStatProcessorColor() with empty colorSource";
        return false;
    }
    const bool inText = textTemplate.contains(key);
    // Set by the text template alone. A colour key in the tooltip creates a processor but leaves
    // this flag as it is.
    if (inText)
        textHasColorKey = true;
    // A colour can be needed without its key being written anywhere. With the text %{came} and
    // CameBg as back colour source, the CameBg processor is built although %{cameBg} appears in no
    // template.
    const bool needed
        = inText || source == backColorSource || source == foreColorSource || toolTipTemplate.contains(key);
    if (!needed)
        return false;
    FilterStatisticsValue* processor = new FilterStatisticsValueColor(type, source);
    processors.insert(key, processor);
    // When both sources are the same, both pointers refer to this one processor. They borrow it,
    // and processors deletes it.
    if (source == backColorSource)
        backColorSourceProcessor = processor;
    if (source == foreColorSource)
        foreColorSourceProcessor = processor;
    return true;
}

bool FilterStatisticsValueConsumer::addStatProcessorTime(const QString& key, FilterStatistics::StatisticsType type)
{
    if (!textTemplate.contains(key) && !toolTipTemplate.contains(key))
        return false;
    processors.insert(key, new FilterStatisticsValueTime(type));
    return true;
}

bool FilterStatisticsValueConsumer::isColorUsed(const QString& colorName) const
{
    // A colour processor not yet asked for a change remembers an empty name, which an empty
    // argument would match.
    if (colorName.isEmpty())
        return false;
    for (const FilterStatisticsValue* processor : processors) {
        // Values without a colour source are passed over, since the text they remember need not be
        // a colour. The comparison uses the colour remembered by the last isChanged, not a fresh
        // reading of the statistics.
        if (processor->getColorSource() != FilterViewItemConfiguration::None && processor->getColorName() == colorName)
            return true;
    }
    return false;
}

void FilterStatisticsValueConsumer::disconnect()
{
    // Whatever the manager still delivers to the old link must reach no consumer, even when closing fails.
    if (hotLink)
        hotLink->detach();
    if (m_connected) {
        // Needs the list and link of the connect call, so both are reset further down. A failure
        // is logged, and the consumer still counts as disconnected.
        if (Manager::dpDisconnect(dpIdList, hotLink, Manager::eventId) != 1) {
            MSG_CRITICAL(this) << "Failed to disconnect in FilterStatisticsValueConsumer destructor";
        }
        // Set just when a connection was open, so a call without one leaves an earlier error text
        // alone.
        setErrorState(QStringLiteral("Disconnected from config DP"));
    }
    hotLink = nullptr; // the manager frees it once its connection is closed
    m_connected = false;
    dpIdList = DpIdentList();
    setMatchCurrentFilter(false);
}

void FilterStatisticsValueConsumer::setErrorState(const QString& error)
{
    // The cell shows a fixed mark and the tooltip carries the reason. Statistics, filter and
    // connection are not touched.
    currentText = QStringLiteral("???");
    currentToolTip = error;
    MSG_DEBUG(this) << tracePrefix() << "setting error state: " << error;
}
