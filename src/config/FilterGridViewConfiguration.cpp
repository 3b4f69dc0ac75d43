/*
 * Turns the JSON object of a grid layout into typed members. parse() hands the object to
 * parseJsonObject with a table that leads from each key to a member method, and that method writes
 * one setting. Settings given as words are translated through the constant name maps at the top,
 * while "filters" is an array whose elements become item objects in m_items.
 * validateAfterParsing() holds the one rule that concerns the result as a whole. A used object
 * needs reset() before it is parsed into again, because items are appended.
 */
#include "FilterGridViewConfiguration.h"

#include <QFrame>

// Stops compilation when one of the four compared constants differs from its QFrame counterpart,
// so a change of these numbers cannot slip through unnoticed.
static_assert(int(FrameConfigEnum::StyledPanel) == int(QFrame::StyledPanel)
        && int(FrameConfigEnum::VLine) == QFrame::VLine && int(FrameConfigEnum::Sunken) == int(QFrame::Sunken)
        && int(FrameConfigEnum::Raised) == int(QFrame::Raised),
    "frame values must be those of QFrame");

namespace {

// The map is built on the first call and lives until the program ends, so the returned reference
// stays usable. The keys are the exact spellings accepted in the document; renaming one makes
// existing layouts with the old word fail.
const QMap<QString, FrameConfigEnum::Shape>& shapeNames()
{
    static const QMap<QString, FrameConfigEnum::Shape> names {
        { QStringLiteral("NoFrame"), FrameConfigEnum::NoFrame },
        { QStringLiteral("Box"), FrameConfigEnum::Box },
        { QStringLiteral("Panel"), FrameConfigEnum::Panel },
        { QStringLiteral("WinPanel"), FrameConfigEnum::WinPanel },
        { QStringLiteral("HLine"), FrameConfigEnum::HLine },
        { QStringLiteral("VLine"), FrameConfigEnum::VLine },
        { QStringLiteral("StyledPanel"), FrameConfigEnum::StyledPanel },
    };
    return names;
}

const QMap<QString, FrameConfigEnum::Shadow>& shadowNames()
{
    static const QMap<QString, FrameConfigEnum::Shadow> names {
        { QStringLiteral("Plain"), FrameConfigEnum::Plain },
        { QStringLiteral("Raised"), FrameConfigEnum::Raised },
        { QStringLiteral("Sunken"), FrameConfigEnum::Sunken },
    };
    return names;
}

// Each word names a statistic and whether its background (Bg) or foreground (Fg) colour is meant.
// Both the cell background and the cell text setting use this one map, so a background setting may
// name a foreground colour, for instance "cameFg".
const QMap<QString, FilterViewItemConfiguration::StatsColorSource>& colorSourceNames()
{
    using Item = FilterViewItemConfiguration;
    static const QMap<QString, Item::StatsColorSource> names {
        { QStringLiteral("none"), Item::None },
        { QStringLiteral("totalBg"), Item::TotalBg },
        { QStringLiteral("totalFg"), Item::TotalFg },
        { QStringLiteral("cameBg"), Item::CameBg },
        { QStringLiteral("cameFg"), Item::CameFg },
        { QStringLiteral("wentBg"), Item::WentBg },
        { QStringLiteral("wentFg"), Item::WentFg },
        { QStringLiteral("notAckedBg"), Item::NotAckedBg },
        { QStringLiteral("notAckedFg"), Item::NotAckedFg },
        { QStringLiteral("newBg"), Item::NewBg },
        { QStringLiteral("newFg"), Item::NewFg },
    };
    return names;
}

} // namespace

FilterGridViewConfiguration::FilterGridViewConfiguration(const MsgLoggingProducer* producer)
    : JsonParser(producer)
{
    // Gives the enum and number members their first values. A virtual call made in a constructor
    // runs this class's version, so a derived class's override would not be reached from here.
    reset();
}

FilterGridViewConfiguration::FilterGridViewConfiguration(const FilterGridViewConfiguration& other) = default;
FilterGridViewConfiguration::FilterGridViewConfiguration(FilterGridViewConfiguration&& other) = default;
FilterGridViewConfiguration& FilterGridViewConfiguration::operator=(const FilterGridViewConfiguration& other) = default;
FilterGridViewConfiguration& FilterGridViewConfiguration::operator=(FilterGridViewConfiguration&& other) = default;
FilterGridViewConfiguration::~FilterGridViewConfiguration() = default;

bool FilterGridViewConfiguration::parse(const QStringList& path, const QJsonValue& value)
{
    using Grid = FilterGridViewConfiguration;
    // Shared by all objects of the class, since it holds member pointers and no object state; the
    // object itself is passed as this. A new setting needs an entry here, a parse method, a member
    // and a default in reset().
    static const ParseMethods<Grid> methods {
        { QStringLiteral("frameShape"), &Grid::parseFrameShape },
        { QStringLiteral("frameShadow"), &Grid::parseFrameShadow },
        { QStringLiteral("frameLineWidth"), &Grid::parseFrameLineWidth },
        { QStringLiteral("frameMidLineWidth"), &Grid::parseFrameMidLineWidth },
        { QStringLiteral("frameSpacing"), &Grid::parseFrameSpacing },
        { QStringLiteral("frameBackColor"), &Grid::parseFrameBackColor },
        { QStringLiteral("itemShape"), &Grid::parseItemShape },
        { QStringLiteral("itemShadow"), &Grid::parseItemShadow },
        { QStringLiteral("itemLineWidth"), &Grid::parseItemLineWidth },
        { QStringLiteral("itemMidLineWidth"), &Grid::parseItemMidLineWidth },
        { QStringLiteral("itemBackColorSource"), &Grid::parseBackColorSource },
        { QStringLiteral("itemForeColorSource"), &Grid::parseForeColorSource },
        { QStringLiteral("itemTextFormat"), &Grid::parseItemTextFormat },
        { QStringLiteral("itemToolTipTextFormat"), &Grid::parseItemToolTipTextFormat },
        { QStringLiteral("filters"), &Grid::parseFilters },
    };
    return parseJsonObject(this, path, value, methods);
}

void FilterGridViewConfiguration::reset()
{
    JsonParser::reset();
    // Set after the base class reset, so the object counts as invalid whatever the base left in
    // the flag.
    setValid(false);
    m_frameShape = FrameConfigEnum::NoFrame;
    m_frameShadow = FrameConfigEnum::Plain;
    m_frameLineWidth = 0;
    m_frameMidLineWidth = 0;
    m_frameSpacing = 0;
    m_frameBackColor.clear();
    m_itemShape = FrameConfigEnum::NoFrame;
    m_itemShadow = FrameConfigEnum::Plain;
    m_itemLineWidth = 0;
    m_itemMidLineWidth = 0;
    m_backColorSource = FilterViewItemConfiguration::None;
    m_foreColorSource = FilterViewItemConfiguration::None;
    m_itemTextFormat.clear();
    m_itemToolTipTextFormat.clear();
    m_items.clear();
}

// A missing "filters" key and an empty array both leave m_items empty, and both are refused here.
// parseFilters() itself accepts an empty array, because its loop then simply does not run.
bool FilterGridViewConfiguration::validateAfterParsing(const QStringList& /*path*/)
{
    if (m_items.isEmpty())
        return setValidationError(QStringLiteral("empty list of filters"));
    return true;
}

bool FilterGridViewConfiguration::parseFrameShape(const QStringList& path, const QJsonValue& value)
{
    return parseShape(path, value, m_frameShape);
}

bool FilterGridViewConfiguration::parseFrameShadow(const QStringList& path, const QJsonValue& value)
{
    return parseShadow(path, value, m_frameShadow);
}

bool FilterGridViewConfiguration::parseFrameLineWidth(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_frameLineWidth);
}

bool FilterGridViewConfiguration::parseFrameMidLineWidth(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_frameMidLineWidth);
}

bool FilterGridViewConfiguration::parseFrameSpacing(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_frameSpacing);
}

bool FilterGridViewConfiguration::parseFrameBackColor(const QStringList& path, const QJsonValue& value)
{
    QString color;
    if (!jsonValueToNative(path, value, color))
        return false;
    // Only the exact lower-case word "none" is turned into an empty string; "None" would be stored
    // as a colour name. The text is not checked for being a known colour here.
    m_frameBackColor = color == QLatin1String("none") ? QString() : color;
    return true;
}

bool FilterGridViewConfiguration::parseItemShape(const QStringList& path, const QJsonValue& value)
{
    return parseShape(path, value, m_itemShape);
}

bool FilterGridViewConfiguration::parseItemShadow(const QStringList& path, const QJsonValue& value)
{
    return parseShadow(path, value, m_itemShadow);
}

bool FilterGridViewConfiguration::parseItemLineWidth(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_itemLineWidth);
}

bool FilterGridViewConfiguration::parseItemMidLineWidth(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_itemMidLineWidth);
}

bool FilterGridViewConfiguration::parseBackColorSource(const QStringList& path, const QJsonValue& value)
{
    return parseColorSource(path, value, m_backColorSource);
}

bool FilterGridViewConfiguration::parseForeColorSource(const QStringList& path, const QJsonValue& value)
{
    return parseColorSource(path, value, m_foreColorSource);
}

bool FilterGridViewConfiguration::parseItemTextFormat(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_itemTextFormat);
}

bool FilterGridViewConfiguration::parseItemToolTipTextFormat(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_itemToolTipTextFormat);
}

// Builds one item per array element, in array order, and stops at the first one that fails. If
// element 2 fails, elements 0 and 1 are already in m_items and stay there until reset().
bool FilterGridViewConfiguration::parseFilters(const QStringList& path, const QJsonValue& value)
{
    QJsonArray array;
    if (!jsonValueToArray(path, value, array))
        return false;
    for (int index = 0; index < array.size(); ++index) {
        // A fresh item for every element, so nothing read for one element can carry over to the
        // next. The Grid argument tells the item which kind of layout it belongs to.
        FilterViewItemConfiguration item(this, FilterViewItemConfiguration::Grid);
        if (!item.parse(path, array.at(index))) {
            // The item is parsed with the path of the array, which does not contain the position,
            // so the index is put into the messages. It counts from 0: "item 2" is the third
            // element. It is converted to text because the arg() overload taking several values
            // accepts strings only. That overload replaces all markers in one pass, so a percent
            // sign inside the item's own error text is left as it is.
            return wrapChildErrors(item,
                QStringLiteral("error parsing item %1 of %2: %3")
                    .arg(QString::number(index), jsonHierarchyToString(path), item.getError()),
                QStringLiteral("invalid filter view item # %1: %2").arg(QString::number(index), item.getError()));
        }
        // Reached only by items that parsed successfully.
        m_items.append(item);
    }
    return true;
}

bool FilterGridViewConfiguration::parseShape(
    const QStringList& path, const QJsonValue& value, FrameConfigEnum::Shape& out)
{
    return parseName(path, value, shapeNames(), out);
}

bool FilterGridViewConfiguration::parseShadow(
    const QStringList& path, const QJsonValue& value, FrameConfigEnum::Shadow& out)
{
    return parseName(path, value, shadowNames(), out);
}

bool FilterGridViewConfiguration::parseColorSource(
    const QStringList& path, const QJsonValue& value, FilterViewItemConfiguration::StatsColorSource& out)
{
    return parseName(path, value, colorSourceNames(), out);
}

// One lookup serves the three enum types; E is deduced from the map and the output argument, which
// must therefore agree. The definition can stand below its callers and in this source file because
// only methods of this file use it.
template <typename E>
bool FilterGridViewConfiguration::parseName(
    const QStringList& path, const QJsonValue& value, const QMap<QString, E>& names, E& out)
{
    QString name;
    if (!jsonValueToNative(path, value, name))
        return false;
    // With shadowNames(), "Sunken" yields FrameConfigEnum::Sunken, while "sunken" is not found and
    // ends in the error below.
    const auto it = names.constFind(name);
    if (it == names.constEnd()) {
        // Both values are filled in by one arg() call. With two chained calls, a name containing
        // "%2" would have the path inserted into it.
        setError(QStringLiteral("unexpected value '%1' for %2").arg(name, jsonHierarchyToString(path)));
        return false;
    }
    // Written only after a successful lookup, so a rejected word leaves the setting at its
    // previous value, which is the default after reset().
    out = it.value();
    return true;
}
