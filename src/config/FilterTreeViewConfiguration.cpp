/*
 * Fills a tree layout from a JSON object: two text templates and the list of top-level items. The
 * key table in parse() leads to one method per setting, and the result must contain at least one
 * item. Items accumulate across calls, so reset() has to come before a second parse into the same
 * object.
 */
#include "FilterTreeViewConfiguration.h"

// No reset() is needed here, as the strings and the list start out empty by themselves.
FilterTreeViewConfiguration::FilterTreeViewConfiguration(const MsgLoggingProducer* producer)
    : JsonParser(producer)
{
}

FilterTreeViewConfiguration::FilterTreeViewConfiguration(const FilterTreeViewConfiguration& other) = default;
FilterTreeViewConfiguration::FilterTreeViewConfiguration(FilterTreeViewConfiguration&& other) = default;
FilterTreeViewConfiguration& FilterTreeViewConfiguration::operator=(const FilterTreeViewConfiguration& other) = default;
FilterTreeViewConfiguration& FilterTreeViewConfiguration::operator=(FilterTreeViewConfiguration&& other) = default;
FilterTreeViewConfiguration::~FilterTreeViewConfiguration() = default;

bool FilterTreeViewConfiguration::parse(const QStringList& path, const QJsonValue& value)
{
    using Tree = FilterTreeViewConfiguration;
    static const ParseMethods<Tree> methods {
        { QStringLiteral("itemTextFormat"), &Tree::parseItemTextFormat },
        { QStringLiteral("itemToolTipTextFormat"), &Tree::parseItemToolTipTextFormat },
        { QStringLiteral("filters"), &Tree::parseFilters },
    };
    return parseJsonObject(this, path, value, methods);
}

void FilterTreeViewConfiguration::reset()
{
    JsonParser::reset();
    // Comes after the base class reset so that false is the final state of the flag.
    setValid(false);
    m_itemTextFormat.clear();
    m_itemToolTipTextFormat.clear();
    m_items.clear();
}

bool FilterTreeViewConfiguration::validateAfterParsing(const QStringList& /*path*/)
{
    // Catches an absent "filters" key as well as an empty array.
    if (m_items.isEmpty())
        return setValidationError(QStringLiteral("empty list of filters"));
    return true;
}

bool FilterTreeViewConfiguration::parseItemTextFormat(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_itemTextFormat);
}

bool FilterTreeViewConfiguration::parseItemToolTipTextFormat(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_itemToolTipTextFormat);
}

bool FilterTreeViewConfiguration::parseFilters(const QStringList& path, const QJsonValue& value)
{
    QJsonArray array;
    if (!jsonValueToArray(path, value, array))
        return false;
    for (int index = 0; index < array.size(); ++index) {
        // Tree marks the item as part of a tree layout; the grid layout passes Grid at the same
        // place.
        FilterViewItemConfiguration item(this, FilterViewItemConfiguration::Tree);
        if (!item.parse(path, array.at(index))) {
            // The index, counted from 0, is added because the path names only the array. Items
            // before the failing one remain in m_items.
            return wrapChildErrors(item,
                QStringLiteral("error parsing item %1 of %2: %3")
                    .arg(QString::number(index), jsonHierarchyToString(path), item.getError()),
                QStringLiteral("invalid item %1 of filter view: %2").arg(QString::number(index), item.getError()));
        }
        m_items.append(item);
    }
    return true;
}
