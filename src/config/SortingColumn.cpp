/*
 * Turns one sort entry into JSON and back: parse and toJson both use the table from
 * getAllJsonMethods, which pairs a reading and a writing method for each member name. The resolved
 * model column has no entry in that table, so it is neither read nor written, and reset drops it
 * together with the title.
 */
#include "SortingColumn.h"

#include "AlarmsModelColumn.h"

SortingColumn::SortingColumn(const MsgLoggingProducer* parent)
    : JsonWriterParser(parent)
{
}

SortingColumn::SortingColumn(const MsgLoggingProducer* parent, const QString& title, bool ascending)
    : JsonWriterParser(parent)
    , m_title(title)
    , m_ascending(ascending)
{
}

// A copy has its own title and direction but shares the resolved model column, so flipping the
// copy leaves the original unchanged.
SortingColumn::SortingColumn(const SortingColumn& other) = default;
SortingColumn::SortingColumn(SortingColumn&& other) = default;
SortingColumn& SortingColumn::operator=(const SortingColumn& other) = default;
SortingColumn& SortingColumn::operator=(SortingColumn&& other) = default;
SortingColumn::~SortingColumn() = default;

const JsonWriterParser::MethodTable<SortingColumn>& SortingColumn::getAllJsonMethods()
{
    // Built at the first call and shared by all entries, since member pointers hold no object
    // state.
    static const MethodTable<SortingColumn> methods {
        { QStringLiteral("columnTitle"), { &SortingColumn::parseTitle, &SortingColumn::writeTitle } },
        { QStringLiteral("sortAscending"), { &SortingColumn::parseAscending, &SortingColumn::writeAscending } },
    };
    return methods;
}

void SortingColumn::reset()
{
    JsonWriterParser::reset();
    m_modelColumn.reset();
    m_title.clear();
    // Same as the member's initial value, so a reset entry sorts like one made without a
    // direction.
    m_ascending = true;
}

bool SortingColumn::parse(const QStringList& path, const QJsonValue& value)
{
    return parseJsonObject(this, path, value, getAllJsonMethods());
}

QJsonValue SortingColumn::toJson(const QStringList& path)
{
    return writeToJson(this, path, getAllJsonMethods());
}

bool SortingColumn::flipSortOrder()
{
    m_ascending = !m_ascending;
    return m_ascending;
}

bool SortingColumn::parseTitle(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_title);
}

bool SortingColumn::writeTitle(const QStringList&, const QString& key, QJsonObject& target)
{
    target.insert(key, m_title);
    return true;
}

bool SortingColumn::parseAscending(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_ascending);
}

bool SortingColumn::writeAscending(const QStringList&, const QString& key, QJsonObject& target)
{
    target.insert(key, m_ascending);
    return true;
}
