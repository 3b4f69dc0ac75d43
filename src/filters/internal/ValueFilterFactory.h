#pragma once

#include "JsonParser.h"
#include "ValueFilter.h"
#include "WildcardConfig.h"

#include <QJsonValue>
#include <QSharedPointer>
#include <QStringList>

// Reads filter elements and filter definitions into new value filters, all made with one wildcard configuration and
// case flag. Holds the error text and validation-failed flag of the element last read; internal to the library. UI
// thread only; nothing is locked.
class ValueFilterFactory : public JsonParser
{
public:
    ValueFilterFactory(const WildcardConfig& wildcardConfig, bool matchCase);

    // path names the array that holds the element. Null on failure, with the error text set.
    QSharedPointer<ValueFilter> parseFilterElement(const QStringList& path, const QJsonValue& element);
    // Reads the value of a "filter" key. Null on failure, with the error text set.
    QSharedPointer<ValueFilter> parseFilterDefinition(const QStringList& path, const QJsonValue& definition);

private:
    // Reads an optional text member that must be a non-empty string when present.
    bool readTextMember(
        const QStringList& path, const QJsonObject& object, const QString& key, QString& target, bool& present);
    ValueFilter* createFilter(const QString& typeName, const QString& valueId, Constants::ValueSource source) const;

    WildcardConfig m_wildcardConfig;
    bool m_matchCase;
};
