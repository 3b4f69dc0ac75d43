#pragma once

#include "AlarmModelsExport.h"
#include "Constants.h"
#include "MsgLoggingProducer.h"
#include "QuickCellFilter.h"
#include "SourceAndFilter.h"
#include "StructuredFilterUi.h"
#include "UserSettings.h"
#include "WFilter.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class AlarmScreenConfiguration;
class QuickFilterEditor;
class SourceUi;

// Base of the source-and-filter panel above the alarm table. Holds up to three parts, a source part (live or
// history, time range, systems), a structured filter editor and a quick filter line; relays their signals, forwards
// the alarm-screen EWO's calls to whichever part exists and assembles the filter to apply from the first two. Panel
// plug-ins derive their panels from it; BasicSourceAndFiltersUi is the built-in one.
//
// The parts are child widgets owned through Qt; a replaced part is deleted by the event loop. Logs into the
// configuration's buffer. UI thread only; nothing is locked.
class ALARMMODELS_EXPORT SourceAndFiltersUi : public QWidget, public MsgLoggingProducer
{
    Q_OBJECT

public:
    SourceAndFiltersUi(const AlarmScreenConfiguration& configuration, QWidget* parent);
    ~SourceAndFiltersUi() override;

    // The panel's widget groups, which the EWO may arrange.
    virtual QList<QWidget*> getTabGroups() const = 0;
    virtual bool isOldMetadaVisible() const;
    virtual void adjustForMode(Constants::SourceMode mode);
    // An empty text when the panel switched to a history query, else why not.
    virtual QString prepareArchiveMode(const QDateTime& start, const QDateTime& end, const QStringList& systems);
    virtual void prepareOnlineMode();
    virtual void displaySourceState(Constants::SourceState state);
    virtual void displaySourceCounts(unsigned int totalRead, unsigned int matching);
    virtual Qt::TimeSpec getTimeSpec();
    virtual void setTimeSpec(Qt::TimeSpec spec);
    virtual void connectedSystemsChanged(const QStringList& systems);
    // Used for a filter that selects no system.
    virtual void setFixedDpNames(const QStringList& dpNames);
    virtual bool isUseDefaultFilter() const;
    virtual void setUseDefaultFilter(bool use);
    // The structured filter (an empty one without editor) with the source settings of the source part.
    virtual SourceAndFilter getFilter();
    virtual SourceAndFilter getDefaultFilter();
    virtual void setDefaultFilter(const SourceAndFilter& filter, UserSettings::DefaultFilterAction action);
    virtual WFilter::FilterDisplayResult displayFilter(
        const SourceAndFilter& filter, StructuredFilterUi::FilterType type, QString& error);
    // The EWO tells which filter the view applies; the parts mark whether the panel's selection differs.
    virtual void compareWithFilter(const SourceAndFilter& filter, bool applied);
    // The quick filter the view applies now; the quick filter line shows it as applied.
    virtual void setAppliedQuickFilter(const QuickCellFilter& filter);
    virtual void clearQuickFilter();
    // The previous editor is neither disconnected nor deleted; null leaves the panel without quick filter line.
    virtual void setQuickFilterEditor(QuickFilterEditor* editor);

    // The previous parts are deleted later; null leaves the panel without that part.
    void setSourceUi(SourceUi* source);
    void setStructuredFilterUI(StructuredFilterUi* structured);

signals:
    void structuredFilterChanged();
    // `type` is a StructuredFilterUi::FilterType; UserFilter when the source part's Apply asked.
    void applyStructuredFilter(SourceAndFilter filters, int type);
    void abortQuery();
    void filterActionRequested(QString action);
    // The quick filter line finished editing a valid filter.
    void quickFilterChanged(QuickCellFilter filter);
    // The user's Apply was refused: a value editor holds input that its filter would leave out (`reason` names the
    // fields, see StructuredFilterUi::getInputErrors). Nothing was applied.
    void filterNotApplied(QString reason);
    // For derived panels; the base never emits it.
    void oldDataVisibilityChanged(bool visible);

public slots:
    // Both refuse the user's filter (UserFilter) with filterNotApplied while an editor holds input it cannot read.
    void applyFilterRequest();
    // Adds the source settings to `filter` in place (its source setters are const) and applies it.
    void requestToApplyStructuredFilter(SourceAndFilter filter, int type);

protected:
    SourceUi* m_sourceUi = nullptr;
    StructuredFilterUi* m_structuredFilterUi = nullptr;
    QuickFilterEditor* m_quickFilterEditor = nullptr;
    QStringList m_fixedDpNames;
    Qt::TimeSpec m_timeSpec = Qt::LocalTime;
    // Only for the empty filter of a panel without structured filter editor.
    bool m_matchCase = false;

private:
    // True, with filterNotApplied emitted, when the structured filter editor holds input its filter leaves out.
    bool refuseUnreadInput();
};
