#pragma once

#include "AlarmModelsExport.h"
#include "FilterRuleSet.h"
#include "MsgLoggingProducer.h"
#include "WFilter.h"

#include <QList>
#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class AlarmScreenConfiguration;
class CompletionSource;
class FilterCompletions;

namespace Ui {
class SingleFilterTab;
}

// One tab of the structured filter editor: an Include / Exclude choice above a page of value editors (WFilter) that
// the configured panel plug-in builds. Turns the editors into one filter set and back, hands value completions to
// the editors of their property and, for completions that depend on other filters, reports the filter texts of
// those properties to the completion source with the tab as consumer.
//
// Owns its form; the page and its editors are child widgets. The completion source is shared. Logs into the buffer
// of the producer given. UI thread only; nothing is locked.
class ALARMMODELS_EXPORT SingleFilterTab : public QWidget, public MsgLoggingProducer
{
    Q_OBJECT

public:
    SingleFilterTab(const MsgLoggingProducer* producer, unsigned int number, QWidget* parent);
    ~SingleFilterTab() override;

    unsigned int getFilterNumber() const { return m_filterNumber; }
    // "Filter #<number>: Include" or "...: Exclude".
    QString getName() const;

    // Asks the panel factory for the page; `properties` receives the ids of the properties that want completions.
    void configure(const AlarmScreenConfiguration& configuration, QSharedPointer<CompletionSource>& source,
        QStringList& properties);

    // FilterDisplayError ends at the first editor that refuses a filter with a reason, given in `error`.
    WFilter::FilterDisplayResult displayRuleSet(const FilterRuleSet& set, bool matchCase, QString& error);
    // The editors' filters; editors without a condition add nothing.
    FilterRuleSet getFilterSet(bool matchCase);
    // One text per editor whose input getFilterSet leaves out: "Priority (Filter #1: Include): " and the reason.
    QStringList getInputErrors() const;
    void setMatchCase(bool matchCase);

    // Gives the completions to the editors of their property; `systems` choose the lists of per-system completions.
    void completionsReady(const QSharedPointer<FilterCompletions>& completions, const QStringList& systems);

signals:
    void newName(SingleFilterTab* widget, QString tabName);
    void filterChanged();

private slots:
    void exclusivityChanged();
    void filterTextChanged(QString propName, QString filterValue);

private:
    QList<WFilter*> editors() const;

    Ui::SingleFilterTab* m_ui; // owned
    QSharedPointer<CompletionSource> m_completionSource;
    // Property id -> last filter text, for the properties on which a completion of this tab depends.
    QMap<QString, QString> m_dependencyValues;
    unsigned int m_filterNumber;
};
