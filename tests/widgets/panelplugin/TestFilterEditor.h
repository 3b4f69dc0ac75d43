#pragma once

#include "WFilter.h"

// A value editor that a test drives through dynamic properties: "value" is the single value it holds (none: no
// filter), "refuse" makes setFilter fail with that error text (empty: let the next editor try). It records
// "matchCase", "completions" and "textListeners" (connections to filterTextChanged). UI thread only.
class TestFilterEditor : public WFilter
{
    Q_OBJECT

public:
    TestFilterEditor(
        const WildcardConfig& wildcards, const QString& columnId, Constants::ValueSource source, QWidget* parent);

    QSharedPointer<ValueFilter> getFilter(bool matchCase) override;
    bool setFilter(const QSharedPointer<ValueFilter>& filter, bool matchCase, QString& error) override;
    void setMatchCase(bool matchCase) override;
    void setCompletionStrings(const QStringList& completions) override;

protected:
    void connectNotify(const QMetaMethod& signal) override;
};
