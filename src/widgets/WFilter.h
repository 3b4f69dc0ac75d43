#pragma once

#include "AlarmModelsExport.h"
#include "Constants.h"
#include "MsgLoggingProducer.h"
#include "ValueFilter.h"
#include "WildcardConfig.h"

#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

// Base of the editors of one value filter: each edits the filter of one alarm property (the column id) on one side
// of the alarm (the value source). A filter set page asks every editor for its filter and offers each filter to the
// editors of its property until one takes it; `setFilter` answers false with an empty error to let the next editor
// try, and with an error text only for a filter that was meant for another property or side.
//
// Logs into the buffer of the wildcard configuration given. UI thread only; nothing is locked.
class ALARMMODELS_EXPORT WFilter : public QWidget, public MsgLoggingProducer
{
    Q_OBJECT

public:
    enum FilterDisplayResult : int {
        FilterDisplayed = 0,
        FilterPartlyDisplayed = 1,
        FilterNotDisplayed = 2,
        FilterDisplayError = 3
    };
    Q_ENUM(FilterDisplayResult)

    WFilter(const WildcardConfig& wildcards, const QString& columnId, Constants::ValueSource source, QWidget* parent);
    ~WFilter() override;

    // A new filter made with `matchCase`, or null when the editor holds no condition.
    virtual QSharedPointer<ValueFilter> getFilter(bool matchCase) = 0;
    // Shows `filter`; false when this editor cannot show it, with `error` set only for a wrong property or side.
    virtual bool setFilter(const QSharedPointer<ValueFilter>& filter, bool matchCase, QString& error) = 0;
    virtual void setMatchCase(bool matchCase) = 0;
    virtual void setCompletionStrings(const QStringList& completions);
    virtual QString getColumnId() const;
    virtual Constants::ValueSource getSource();
    // What the user typed that the filter cannot hold, which getFilter leaves out; empty when all of it is read.
    virtual QString getInputError() const;

signals:
    // The text typed or chosen for property `propName`, for completions that depend on other filters.
    void filterTextChanged(QString propName, QString filterText);
    void filterChanged();

protected:
    // True when `filter` is on this editor's property and side; otherwise false with the reason in `error`.
    bool isPropertyMatch(const QSharedPointer<ValueFilter>& filter, QString& error);

    WildcardConfig m_wildcardConfig;
    QString m_columnId;
    Constants::ValueSource m_source;
};
