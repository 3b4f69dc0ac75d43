#pragma once

#include "AlarmModelsExport.h"
#include "DpIdentList.h"
#include "FilterViewConfiguration.h"
#include "HotLinkWaitForAnswer.h"
#include "MsgLoggingProducer.h"
#include "SourceAndFilter.h"
#include "SystemConnectionsControl.h"

#include <QList>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

class AlarmsModel;
class FilterStatistics;
class FilterStatisticsWidget;
class FilterGridViewConfiguration;
class QFrame;
class QGridLayout;
class QVBoxLayout;
class Spoiler;
class Variable;
class WildcardConfig;

// The visible widget of the filter statistics EWO: one filter set shown as a grid of statistics cells, each
// counting the alarms of the shared model handed in through setModel (or connect) that pass its filter. The layout
// comes from a view-set data point (configDp: ".SetName", ".ConfigDp", ".SetJSON") or from newDpData ("applyConfig").
// In horizontal orientation with useSpoiler the grid sits in a collapsible Spoiler titled with the set name. The
// view never makes a model; until one is given the cells count nothing. It registers as a consumer of its model.
//
// Every new configuration drops the old grid with deleteLater: the old cells keep their connections until the
// event loop deletes them.
//
// Connection callbacks follow the platform's rule for flag 1: the manager owns each FilterConfigHotLink and frees it
// once its connection is closed or the request refused. The view keeps only the link of the open connection and
// detaches every link it lets go, so that late deliveries, for instance after a refused dpDisconnect, change
// nothing; a link also notices when the view is gone (guarded pointer).
//
// Threads: UI thread only; hot links arrive during the manager's dispatch. The grid container, the spoiler and the
// cells are Qt children of the view; the model is shared.
class ALARMMODELS_EXPORT FilterStatisticsView : public QWidget, public SystemConnectionsControl
{
    Q_OBJECT
    Q_PROPERTY(Qt::Orientation orientation READ getOrientation WRITE setOrientation
            DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(QString configDp READ getConfigDp WRITE setConfigDp DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(bool useSpoiler READ isUseSpoiler WRITE setUseSpoiler DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(bool inGedi READ isInGedi WRITE setInGedi DESIGNABLE false SCRIPTABLE false STORED true)

public:
    // Callback of the view-set connection; ignores everything once detached or once the view is gone.
    class FilterConfigHotLink : public HotLinkWaitForAnswer, public MsgLoggingProducer
    {
    public:
        explicit FilterConfigHotLink(FilterStatisticsView* view);
        ~FilterConfigHotLink() override;

        void detach() { m_view.clear(); }

        void hotLinkCallBack(DpMsgAnswer& answer) override;
        void hotLinkCallBack(DpHLGroup& group) override;

    private:
        void parseVarList(const QList<Variable*>& values);

        QPointer<FilterStatisticsView> m_view; // null once the view is gone or the link detached
    };

    FilterStatisticsView(
        const WildcardConfig& config, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~FilterStatisticsView() override;

    // Adopts `model` and connects to the view-set data point `dpName`; false with `error` set when that fails.
    bool connect(const QString& dpName, const QSharedPointer<AlarmsModel>& model, QString& error);
    void disconnect();
    // Applies a configuration; an empty result means applied (or cleared by an empty argument).
    QString newDpData(const QString& setName, const QString& basicConfigDp, const QString& setJson);

    void setConfigDp(const QString& dp);
    QString getConfigDp() const { return m_configDp; }
    void setOrientation(Qt::Orientation orientation);
    Qt::Orientation getOrientation() const { return m_orientation; }
    void setUseSpoiler(bool use);
    bool isUseSpoiler() const { return m_useSpoiler; }
    void setInGedi(bool inGedi) { m_inGedi = inGedi; }
    bool isInGedi() const { return m_inGedi; }

    void setModel(const QSharedPointer<AlarmsModel>& model);
    void setSingleRowPerPair(bool singleRowPerPair);
    void compareWithCurrentFilter(const SourceAndFilter& filter);
    // Distinct non-empty filter data point names of the cells, in creation order.
    QStringList getAllIds() const;
    QVariantMap getFilterStatistics(const QString& id) const;
    QString getError() const { return m_error; }

signals:
    void statsChanged(const FilterStatistics* stats);
    void statsContentChanged(QString filterId, QVariantMap content);
    void filterMousePressed(FilterStatisticsWidget* source, int buttonNumber, int x, int y);
    void filterMouseClicked(FilterStatisticsWidget* source);

protected:
    QString instanceTypeName() const override { return QStringLiteral("FilterStatisticsView"); }

private:
    QList<FilterStatisticsWidget*> cells() const;
    // Unregisters from the model, if any, without giving up any of its systems.
    void leaveModel();
    // Leaves the model held for another one; nothing when it is the same.
    void takeModel(const QSharedPointer<AlarmsModel>& model);
    void clearView();
    void buildView();
    void buildViewGrid();
    void buildViewTree();
    QGridLayout* createGridContainer(const FilterGridViewConfiguration& grid);
    FilterStatisticsWidget* createWidgetForGrid(
        const FilterGridViewConfiguration& grid, const FilterViewItemConfiguration& item);

    Qt::Orientation m_orientation = Qt::Vertical;
    QString m_configDp;
    QString m_error;
    QSharedPointer<AlarmsModel> m_model;
    QString m_setName;
    DpIdentList m_dpIdList;
    FilterConfigHotLink* m_hotLink = nullptr; // owned by the manager; set only while connected
    QFrame* m_gridContainer = nullptr; // child
    Spoiler* m_spoiler = nullptr; // child
    FilterViewConfiguration m_config;
    SourceAndFilter m_currentFilter;
    bool m_connected = false;
    bool m_singleRowPerPair = false;
    bool m_useSpoiler = false;
    bool m_inGedi = false;
    QVBoxLayout* m_layout; // the view's own layout
};
