/*
 * Reads a filter view document from text and passes its content to either the grid or the tree
 * member. m_type records which of the two keys was met, and this one field enforces that a
 * document has one layout and not both. Errors of the chosen member are wrapped with its position
 * and become errors of this object.
 */
#include "FilterViewConfiguration.h"

FilterViewConfiguration::FilterViewConfiguration(const MsgLoggingProducer* producer)
    : JsonParser(producer)
    , m_grid(producer)
    , m_tree(producer)
{
}

// With the copy operations declared and no move operations, moving from an object of this class
// copies it.
FilterViewConfiguration::FilterViewConfiguration(const FilterViewConfiguration& other) = default;
FilterViewConfiguration& FilterViewConfiguration::operator=(const FilterViewConfiguration& other) = default;
FilterViewConfiguration::~FilterViewConfiguration() = default;

bool FilterViewConfiguration::parse(const QString& text)
{
    // Clears the type and both layouts before anything can fail, so unreadable text never leaves
    // the previous layout in place.
    reset();
    QJsonDocument document;
    if (!jsonTextToDocument(text, document, QStringLiteral("error parsing string: ")))
        return false;
    // A document such as "[1]" is well-formed JSON but has an array at its root, so it is refused
    // here.
    if (!document.isObject()) {
        setError(QStringLiteral("the root of filter view JSON configuration is not object"));
        return false;
    }
    return parse(QStringList { QStringLiteral("<root>") }, document.object());
}

// Does not reset. On a used object, a leftover Grid type would make a "tree" key fail.
bool FilterViewConfiguration::parse(const QStringList& path, const QJsonValue& value)
{
    static const ParseMethods<FilterViewConfiguration> methods {
        { QStringLiteral("grid"), &FilterViewConfiguration::parseGrid },
        { QStringLiteral("tree"), &FilterViewConfiguration::parseTree },
    };
    return parseJsonObject(this, path, value, methods);
}

void FilterViewConfiguration::reset()
{
    JsonParser::reset();
    setValid(false);
    m_type = FilterViewItemConfiguration::Undefined;
    m_grid.reset();
    m_tree.reset();
}

bool FilterViewConfiguration::validateAfterParsing(const QStringList& /*path*/)
{
    // Still Undefined means that neither key was handled, as with "{}".
    if (m_type == FilterViewItemConfiguration::Undefined)
        return setValidationError(QStringLiteral("empty filter view configuration"));
    return true;
}

bool FilterViewConfiguration::parseGrid(const QStringList& path, const QJsonValue& value)
{
    if (m_type == FilterViewItemConfiguration::Tree) {
        setError(QStringLiteral("Different types of filter view configuration (grid and tree) cannot be mixed at %1")
                     .arg(jsonHierarchyToString(path)));
        return false;
    }
    // Set before the member is parsed, so getType() reports Grid even if the grid then turns out
    // to be faulty. Whichever layout key is handled second finds the other type here and is
    // rejected.
    m_type = FilterViewItemConfiguration::Grid;
    if (m_grid.parse(path, value))
        return true;
    return wrapChildErrors(m_grid,
        QStringLiteral("error parsing grid config at %1: %2").arg(jsonHierarchyToString(path), m_grid.getError()),
        QStringLiteral("invalid grid filter view configuration: %1").arg(m_grid.getError()));
}

bool FilterViewConfiguration::parseTree(const QStringList& path, const QJsonValue& value)
{
    if (m_type == FilterViewItemConfiguration::Grid) {
        setError(QStringLiteral("Different types of filter view configuration (grid and tree) cannot be mixed at %1")
                     .arg(jsonHierarchyToString(path)));
        return false;
    }
    m_type = FilterViewItemConfiguration::Tree;
    if (m_tree.parse(path, value))
        return true;
    return wrapChildErrors(m_tree,
        QStringLiteral("error parsing tree config at %1: %2").arg(jsonHierarchyToString(path), m_tree.getError()),
        QStringLiteral("invalid tree filter view configuration: %1").arg(m_tree.getError()));
}
