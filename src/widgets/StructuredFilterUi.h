#pragma once

#include "ActionAccessUser.h"
#include "AlarmModelsExport.h"
#include "AlarmScreenConfiguration.h"
#include "MsgLoggingProducer.h"
#include "SourceAndFilter.h"
#include "UserSettings.h"
#include "WFilter.h"

#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class CompletionSource;
class FilterCompletions;

// Base of the editors of the structured filter (include and exclude filter sets plus match case) in the
// source-and-filter panel. Keeps the default filter, its use flag, the match-case flag and the completion source,
// and answers the default-filter operations; a concrete editor shows and reads the filter.
//
// The basic filter is the empty filter; nothing changes it, it is what the editor falls back to without a default
// filter. Owns its copy of the configuration and a private action table until the screen's is handed over; shares
// the completion source with every editor of an equal configuration. Logs into the configuration's buffer. UI thread
// only; completion answers arrive there; nothing is locked.
class ALARMMODELS_EXPORT StructuredFilterUi : public QWidget, public MsgLoggingProducer, public ActionAccessUser
{
    Q_OBJECT

public:
    // Which filter an editor shows or asks to apply.
    enum FilterType : int { UserFilter = 0, DefaultFilter = 1, BasicFilter = 2 };
    Q_ENUM(FilterType)

    StructuredFilterUi(const AlarmScreenConfiguration& configuration, QWidget* parent);
    ~StructuredFilterUi() override;

    virtual QList<QWidget*> getTabGroups() const = 0;
    virtual void connectedSystemsChanged(const QStringList& systems) = 0;
    // The filter that the editor shows; it has no source part.
    virtual SourceAndFilter getFilter() = 0;
    // Shows `filter` and, unless the answer is FilterNotDisplayed or FilterDisplayError, asks to apply what is
    // shown with `type`; `error` tells why a filter could not be shown.
    virtual WFilter::FilterDisplayResult displayFilter(
        const SourceAndFilter& filter, StructuredFilterUi::FilterType type, QString& error)
        = 0;
    virtual void compareWithFilter(const SourceAndFilter& applied, bool) = 0;
    // One text per value editor whose input the filter cannot hold ("Priority: Failed to parse: ..."); empty when
    // getFilter holds all that the editors show.
    virtual QStringList getInputErrors() const;
    // `equal`: the edited filter is the applied one.
    virtual void displayFilterModified(bool equal) = 0;
    virtual bool isUseDefaultFilter() const;
    virtual void setUseDefaultFilter(bool use);
    // The default filter while it is in use, else the basic filter; always with a filter container.
    virtual SourceAndFilter getDefaultFilter();
    virtual void setDefaultFilter(const SourceAndFilter& filter, UserSettings::DefaultFilterAction action);
    virtual bool mayApplySettings() const;
    virtual void setMayApplySettings(bool may);

signals:
    void structuredFilterChanged();
    // `type` is a FilterType.
    void applyStructuredFilter(SourceAndFilter filters, int type);
    // A named action (EwoActions) that the screen carries out, such as saving the filter.
    void filterActionRequested(QString action);

protected:
    virtual void setMatchCase(bool on);
    virtual void clearFilterToBasic();
    virtual void clearFilterToDefault();
    // `consumer` is the one that asked, or null (or the editor) for every consumer.
    virtual void processNewCompletions(void* consumer, const QSharedPointer<FilterCompletions>& completions) = 0;

    AlarmScreenConfiguration m_configuration;
    QSharedPointer<CompletionSource> m_completionSource;
    // Passed with every completion request.
    QStringList m_connectedSystems;
    SourceAndFilter m_basicFilter;
    SourceAndFilter m_defaultFilter;
    bool m_useDefaultFilter = false;
    bool m_matchCase = false;
    // Only then the editor marks a filter that differs from the applied one.
    bool m_mayApplySettings = false;

private slots:
    void completionsReady(void* consumer, const QSharedPointer<FilterCompletions>& completions);

private:
    void showDefaultFilter();
};
