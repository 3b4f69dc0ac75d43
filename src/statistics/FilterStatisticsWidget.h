#pragma once

#include "AlarmModelsExport.h"
#include "FilterStatisticsValueConsumer.h"

#include <QColor>
#include <QFrame>
#include <QString>
#include <QVariantMap>
#include <QVector>

class QLabel;
class FilterStatisticsValue;

// One cell of the statistics grid: a framed label with a 2-pixel strip on each side. The text and tooltip are the
// consumer's templates with every key replaced by its value; the label's back and fore colours follow the chosen
// colour sources and keep blinking with the colour engine; the strips turn yellow while the cell's filter equals
// the one the screen applies. Mouse presses and releases on the label and strips are passed on as signals.
//
// A statistics reports each range of rows the model announces; the cell takes its statistics' state once, when the
// model's batch ends (updateBatchCompleted), and writes only the texts and colours that differ from those shown. A
// change outside a batch (a system dropped, late properties, a recount) is taken at the next turn of the event loop.
// Setting a filter, a model or a template takes the state at once.
//
// Threads: UI thread only; colour blinks come from the colour engine's timer in that thread. The label and strips
// are Qt children; the consumer part owns the statistics and the processors.
class ALARMMODELS_EXPORT FilterStatisticsWidget : public QFrame, public FilterStatisticsValueConsumer
{
    Q_OBJECT
    Q_PROPERTY(
        QString filterDpName READ getFilterDpName WRITE setFilterDpName DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(QString filterName READ getFilterName DESIGNABLE true SCRIPTABLE true STORED true)

public:
    FilterStatisticsWidget(
        MsgLoggingProducer* const producer, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~FilterStatisticsWidget() override;

    QString text() const;
    QVariantMap getStatisticsAsMap() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

    void setFilterDpName(const QString& name) override;
    void setFilter(const QString& name, const SourceAndFilter& filter) override;
    void setModel(const QSharedPointer<AlarmsModel>& model) override;
    void setBackColorSource(StatsColorSource source) override;
    void setForeColorSource(StatsColorSource source) override;
    void setTextTemplate(const QString& text) override;
    void setTooTipTemplate(const QString& text) override;

signals:
    void statsChanged(const FilterStatistics* stats);
    void statsContentChanged(QString filterId, QVariantMap content);
    void mousePressed(FilterStatisticsWidget* source, int buttonNumber, int x, int y);
    void mouseClicked(FilterStatisticsWidget* source);

protected:
    void matchCurrentFilterChanged() override;

private slots:
    void statsSourceChanged(const FilterStatistics* stats);
    void modelBatchCompleted();
    void pendingRefresh();
    void blinkHandler(QString colorName, QColor color);

private:
    // Takes the statistics' state and writes what differs from what the cell shows.
    void refresh();
    // After the statistics' own slot, so that a search at the batch end has reported before the cell takes its state.
    void followModelBatches();
    QString getReplacementString(
        const FilterStatisticsValue* value, const FilterStatistics* stats, const QString& key) const;
    QString replaceKeys(const QString& text, const FilterStatistics* stats) const;
    QColor activeColor(const FilterStatisticsValue* processor) const;
    void applyNewColor(bool textJustWritten);
    void setNewToolTip(const QString& toolTip);

    QLabel* m_label; // child
    QVector<QWidget*> m_strips; // children: top, left, bottom, right
    QMetaObject::Connection m_batchEnd; // the model's updateBatchCompleted
    bool m_statsPending = false; // the statistics changed since the cell last took their state
    bool m_refreshQueued = false;
};
