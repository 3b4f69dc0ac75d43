#pragma once

#include "AlarmModelsExport.h"
#include "DpIdentList.h"
#include "FilterStatistics.h"
#include "FilterViewItemConfiguration.h"
#include "HotLinkWaitForAnswer.h"
#include "MsgLoggingProducer.h"
#include "SourceAndFilter.h"

#include <QList>
#include <QMap>
#include <QSharedPointer>
#include <QString>

class AlarmsModel;
class FilterStatisticsValue;
class Variable;
class WildcardConfig;

// The non-visual half of a statistics cell: connects to a filter data point (".FilterName", ".FilterJSON"), parses
// the filter it holds, owns the FilterStatistics that counts it over the shared model, keeps the text and tooltip
// templates and the two colour sources, and keeps one value processor per template key the cell needs.
//
// Connection callbacks follow the platform's rule for flag 1: the manager owns each FilterConfigHotLink and frees
// it once its connection is closed (or the request refused). The consumer keeps a pointer only to the link of the
// open connection; before it lets a link go (disconnect, a new data point, destruction) it detaches it, so that
// whatever the manager still delivers to it, for instance after a refused dpDisconnect, reaches no consumer.
//
// Threads: UI thread only; hot links arrive during the manager's dispatch. Owns the processors and the statistics.
class ALARMMODELS_EXPORT FilterStatisticsValueConsumer : public MsgLoggingProducer
{
public:
    using StatsColorSource = FilterViewItemConfiguration::StatsColorSource;

    // Callback of one filter data point connection; ignores everything once detached.
    class FilterConfigHotLink : public HotLinkWaitForAnswer
    {
    public:
        // Without a consumer the link starts detached.
        explicit FilterConfigHotLink(FilterStatisticsValueConsumer* consumer);
        ~FilterConfigHotLink() override;

        void detach();
        bool isDetached() const { return detached; }

        void hotLinkCallBack(DpMsgAnswer& answer) override;
        void hotLinkCallBack(DpHLGroup& group) override;

    private:
        void parseVarList(const QList<Variable*>& values);

        FilterStatisticsValueConsumer* consumer; // not owned; null once detached
        bool detached;
    };

    static const QString FilterName;
    static const QString TotalCount;
    static const QString TotalBackColor;
    static const QString TotalForeColor;
    static const QString TotalLastTime;
    static const QString CameCount;
    static const QString CameBackColor;
    static const QString CameForeColor;
    static const QString CameLastTime;
    static const QString WentCount;
    static const QString WentBackColor;
    static const QString WentForeColor;
    static const QString WentLastTime;
    static const QString NotAckCount;
    static const QString NotAckBackColor;
    static const QString NotAckForeColor;
    static const QString NotAckLastTime;
    static const QString NewCount;
    static const QString NewBackColor;
    static const QString NewForeColor;
    static const QString NewLastTime;

    // `config` serves only as the log producer.
    explicit FilterStatisticsValueConsumer(const WildcardConfig& config);
    FilterStatisticsValueConsumer(const FilterStatisticsValueConsumer&) = delete;
    FilterStatisticsValueConsumer& operator=(const FilterStatisticsValueConsumer&) = delete;
    ~FilterStatisticsValueConsumer() override;

    // Closes the connection in place, then connects to the filter data point `name`; empty: no filter.
    virtual void setFilterDpName(const QString& name);
    // Parses `json`; on success the statistics are replaced, on failure the old ones stay and the error is shown.
    virtual bool setDpData(const QString& name, const QString& json);
    virtual void setFilter(const QString& name, const SourceAndFilter& filter);
    virtual void setModel(const QSharedPointer<AlarmsModel>& model);
    void setSingleRowPerPair(bool singleRowPerPair);
    virtual void setBackColorSource(StatsColorSource source);
    virtual void setForeColorSource(StatsColorSource source);
    virtual void setTextTemplate(const QString& text);
    virtual void setTooTipTemplate(const QString& text);

    // True when the mark changed.
    bool compareWithCurrentFilter(const SourceAndFilter& current);
    bool isMatchCurrentFilter() const { return matchCurrentFilter; }
    SourceAndFilter getFilter() const;
    QString getFilterDpName() const { return filterDpName; }
    QString getFilterName() const;
    bool isConnected() const { return m_connected; }

protected:
    // Called when matchCurrentFilter changed.
    virtual void matchCurrentFilterChanged();
    virtual void clearStatProcessors();
    virtual void buildStatProcessors();

    bool isColorUsed(const QString& colorName) const;
    bool addStatProcessorCount(const QString& key, FilterStatistics::StatisticsType type);
    bool addStatProcessorColor(const QString& key, FilterStatistics::StatisticsType type, StatsColorSource source);
    bool addStatProcessorTime(const QString& key, FilterStatistics::StatisticsType type);
    void disconnect();
    void setErrorState(const QString& error);
    QString tracePrefix() const;

    QMap<QString, FilterStatisticsValue*> processors; // owned
    QString filterDpName;
    FilterStatistics* statistics = nullptr; // owned
    QSharedPointer<AlarmsModel> model;
    QString textTemplate;
    QString currentText;
    QString toolTipTemplate;
    QString currentToolTip;
    StatsColorSource backColorSource = FilterViewItemConfiguration::None;
    FilterStatisticsValue* backColorSourceProcessor = nullptr; // owned by processors
    StatsColorSource foreColorSource = FilterViewItemConfiguration::None;
    FilterStatisticsValue* foreColorSourceProcessor = nullptr; // owned by processors
    SourceAndFilter currentFilter;
    bool textHasColorKey = false;
    bool singleRowPerPair = false;
    bool matchCurrentFilter = false;
    DpIdentList dpIdList;
    FilterConfigHotLink* hotLink = nullptr; // owned by the manager; set only while connected
    bool m_connected = false;

private:
    void setMatchCurrentFilter(bool match);
};
