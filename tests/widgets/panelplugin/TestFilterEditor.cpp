/*
 * Keeps everything the editor knows in dynamic properties and its column id in the object name.
 * getFilter() builds a new single-value filter from the value at each call, and setFilter() writes
 * it back unless a refusal or the property check stops it first.
 */
#include "TestFilterEditor.h"

#include "ValueFilterSingleValue.h"

#include <QMetaMethod>

TestFilterEditor::TestFilterEditor(
    const WildcardConfig& wildcards, const QString& columnId, Constants::ValueSource source, QWidget* parent)
    : WFilter(wildcards, columnId, source, parent)
{
    setObjectName(columnId);
}

QSharedPointer<ValueFilter> TestFilterEditor::getFilter(bool matchCase)
{
    const QVariant value = property("value");
    if (!value.isValid()) {
        return QSharedPointer<ValueFilter>();
    }
    QSharedPointer<ValueFilterSingleValue> filter(
        new ValueFilterSingleValue(m_wildcardConfig, m_columnId, m_source, matchCase));
    filter->setFilterValue(value);
    return filter;
}

bool TestFilterEditor::setFilter(const QSharedPointer<ValueFilter>& filter, bool, QString& error)
{
    const QVariant refuse = property("refuse");
    if (refuse.isValid()) {
        error = refuse.toString();
        return false;
    }
    if (!isPropertyMatch(filter, error)) {
        return false;
    }
    const auto* const single = dynamic_cast<const ValueFilterSingleValue*>(filter.data());
    // Any other kind of filter is accepted but leaves no value: an invalid QVariant removes the
    // property, and getFilter() returns null again.
    setProperty("value", single != nullptr ? single->getFilterValue() : QVariant());
    return true;
}

void TestFilterEditor::setMatchCase(bool matchCase)
{
    setProperty("matchCase", matchCase);
}

void TestFilterEditor::setCompletionStrings(const QStringList& completions)
{
    setProperty("completions", completions);
}

void TestFilterEditor::connectNotify(const QMetaMethod& signal)
{
    // Counts connections as they are made; disconnecting does not lower it.
    if (signal == QMetaMethod::fromSignal(&WFilter::filterTextChanged)) {
        setProperty("textListeners", property("textListeners").toInt() + 1);
    }
}
