/*
 * Turns one JSON object of a statistics layout into a cell, and in a tree into a whole subtree.
 * parse() maps each known key to its parse method through a table, and the organization type given
 * at construction decides which keys are accepted: row and column in a grid, children in a tree.
 * validateAfterParsing() checks what no single key can show: that the filter name and, in a grid,
 * both positions were given. Children get the same type and go through the same parse(), so the
 * recursion ends at items without children.
 */
#include "FilterViewItemConfiguration.h"

FilterViewItemConfiguration::FilterViewItemConfiguration(
    const MsgLoggingProducer* producer, FilterViewOrganizationType type)
    : JsonParser(producer)
    , m_type(type)
{
    reset();
}

FilterViewItemConfiguration::FilterViewItemConfiguration(const FilterViewItemConfiguration& other) = default;
FilterViewItemConfiguration::FilterViewItemConfiguration(FilterViewItemConfiguration&& other) = default;
FilterViewItemConfiguration& FilterViewItemConfiguration::operator=(const FilterViewItemConfiguration& other) = default;
FilterViewItemConfiguration& FilterViewItemConfiguration::operator=(FilterViewItemConfiguration&& other) = default;
FilterViewItemConfiguration::~FilterViewItemConfiguration() = default;

bool FilterViewItemConfiguration::parse(const QStringList& path, const QJsonValue& value)
{
    static const ParseMethods<FilterViewItemConfiguration> methods {
        { QStringLiteral("children"), &FilterViewItemConfiguration::parseChildren },
        { QStringLiteral("column"), &FilterViewItemConfiguration::parseColumn },
        { QStringLiteral("filterDp"), &FilterViewItemConfiguration::parseFilterDp },
        { QStringLiteral("row"), &FilterViewItemConfiguration::parseRow },
    };
    return parseJsonObject(this, path, value, methods);
}

void FilterViewItemConfiguration::reset()
{
    JsonParser::reset();
    // Nothing reads the valid flag of a layout; it stays false as the layout's readers always left it.
    setValid(false);
    m_filterDp.clear();
    // -1 means "not given". parseRowOrColumn() stores no negative number, so
    // validateAfterParsing() can tell a missing position from a given one, and 0 stays a valid row
    // or column.
    m_row = -1;
    m_column = -1;
    m_children.clear();
}

bool FilterViewItemConfiguration::validateAfterParsing(const QStringList& path)
{
    bool result = true;
    if (m_filterDp.isEmpty()) {
        setError(QStringLiteral("Missing/empty filter DP name for %1").arg(jsonHierarchyToString(path)));
        result = false;
    } else if (m_type == Grid) {
        // Row and column are tested independently, and only once the name is there. A grid item
        // with "filterDp" and "row": 2 but no "column" still has m_column at -1 and fails at the
        // second test.
        if (m_row < 0) {
            setError(QStringLiteral("Missing row number for positioning %1").arg(jsonHierarchyToString(path)));
            result = false;
        }
        if (m_column < 0) {
            setError(QStringLiteral("Missing column number for positioning %1").arg(jsonHierarchyToString(path)));
            result = false;
        }
    }
    setValidationFailed(!result);
    return result;
}

bool FilterViewItemConfiguration::parseFilterDp(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_filterDp);
}

bool FilterViewItemConfiguration::parseRow(const QStringList& path, const QJsonValue& value)
{
    return parseRowOrColumn(path, value, m_row);
}

bool FilterViewItemConfiguration::parseColumn(const QStringList& path, const QJsonValue& value)
{
    return parseRowOrColumn(path, value, m_column);
}

bool FilterViewItemConfiguration::parseRowOrColumn(const QStringList& path, const QJsonValue& value, int& out)
{
    if (m_type != Grid) {
        setError(QStringLiteral("row/column are only allowed for Grid mode: %1").arg(jsonHierarchyToString(path)));
        return false;
    }
    // Read into a local first, so that a value of the wrong kind or below 0 leaves out as it was.
    int number = 0;
    if (!jsonValueToNative(path, value, number))
        return false;
    if (number < 0) {
        setError(QStringLiteral("value for %1 must be non-negative").arg(jsonHierarchyToString(path)));
        return false;
    }
    out = number;
    return true;
}

bool FilterViewItemConfiguration::parseChildren(const QStringList& path, const QJsonValue& value)
{
    if (m_type != Tree) {
        setError(QStringLiteral("children are only allowed for Tree mode: %1").arg(jsonHierarchyToString(path)));
        return false;
    }
    QJsonArray array;
    if (!jsonValueToArray(path, value, array))
        return false;
    for (int index = 0; index < array.size(); ++index) {
        QSharedPointer<FilterViewItemConfiguration> child(new FilterViewItemConfiguration(this, m_type));
        // The child gets the path of the array, without an index, so the messages below add the
        // zero-based index themselves. Children read before a failing one stay in m_children until
        // reset().
        if (!child->parse(path, array.at(index))) {
            return wrapChildErrors(*child,
                QStringLiteral("error parsing item %1 of %2: %3")
                    .arg(QString::number(index), jsonHierarchyToString(path), child->getError()),
                QStringLiteral("invalid configuration for filter view item: %1").arg(child->getError()));
        }
        m_children.append(child);
    }
    return true;
}
