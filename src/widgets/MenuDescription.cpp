/*
 * Turns the mapping answered by a CTRL function into a tree of menu items, checking each part
 * before it is used. The root constructor takes the JSON text first and the position after it;
 * array elements go to the private item constructor, which settles the type, then the common
 * fields, then those of that type, and comes back to itself through cascades. m_valid starts false
 * and becomes true only where parsing has reached its end, so an early return is enough to reject
 * an item. An invalid item makes its cascade invalid, and so on up to the root.
 */
#include "MenuDescription.h"

#include <IntegerVar.h>
#include <MappingVar.h>
#include <MixedVar.h>
#include <TextVar.h>

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include <limits>

namespace {

// Keys of one item object. "type" is always needed, "label" for all but a separator, "value" for
// push and check entries; "enabled", "checked" and "items" may be left out.
const QString KeyType = QStringLiteral("type");
const QString KeyLabel = QStringLiteral("label");
const QString KeyEnabled = QStringLiteral("enabled");
const QString KeyValue = QStringLiteral("value");
const QString KeyChecked = QStringLiteral("checked");
const QString KeyItems = QStringLiteral("items");

// A JSON value as it is written in the description, for messages.
QString jsonText(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        return QString::number(value.toDouble());
    case QJsonValue::Array:
        // QJsonDocument takes an array or an object as its root but no scalar, which is why the
        // plain values are written by hand above.
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
        return QStringLiteral("null");
    }
}

} // namespace

MenuDescription::MenuDescription(
    const MsgLoggingProducer* logParent, const QString& functionName, const Variable* result)
    : MsgLoggingProducer(logParent)
{
    if (!result) {
        MSG_CRITICAL(this) << "No return value from CTRL function " << functionName;
        return;
    }
    // The type must be settled before the static_cast below, which checks nothing itself.
    if (result->isA() != MAPPING_VAR) {
        MSG_CRITICAL(this) << "The value returned by CTRL function " << functionName << " is "
                           << Variable::getTypeName(result->isA()) << ", expected type is "
                           << Variable::getTypeName(MAPPING_VAR);
        return;
    }
    const MappingVar& mapping = static_cast<const MappingVar&>(*result);
    // The position is looked at only after the menu has parsed, so a faulty menu hides faults in
    // menuX and menuY.
    m_valid = parseMenu(mapping, functionName) && parseMenuPos(mapping, functionName);
}

// Until parseType has set m_type, the item still counts as Root and toString() would call it
// "root". Messages up to that point therefore name only the ancestors.
MenuDescription::MenuDescription(const MenuDescription* parent, const QJsonValue& item)
    : MsgLoggingProducer(parent)
    , m_parent(parent)
{
    if (!item.isObject()) {
        MSG_CRITICAL(this) << "The item is not oject for " << parentHierarchy();
        return;
    }
    const QJsonObject object = item.toObject();
    if (parseType(object))
        parseForType(object);
}

MenuDescription::MenuDescription(const MenuDescription& other) = default;

// Being a named reference, other is passed to the base class as an lvalue. The item list and the
// label are moved out, while the plain fields, m_valid among them, are copied and keep their
// values in the source; a moved-from description must not be shown as a menu.
MenuDescription::MenuDescription(MenuDescription&& other) noexcept
    : MsgLoggingProducer(other)
    , m_parent(other.m_parent)
    , m_items(std::move(other.m_items))
    , m_label(std::move(other.m_label))
    , m_type(other.m_type)
    , m_value(other.m_value)
    , m_menuX(other.m_menuX)
    , m_menuY(other.m_menuY)
    , m_enabled(other.m_enabled)
    , m_checked(other.m_checked)
    , m_valid(other.m_valid)
{
}

MenuDescription& MenuDescription::operator=(const MenuDescription& other) = default;

MenuDescription& MenuDescription::operator=(MenuDescription&& other) noexcept
{
    // Without this check a self-assignment would move the list and the label onto themselves.
    if (this == &other)
        return *this;
    MsgLoggingProducer::operator=(other);
    m_parent = other.m_parent;
    m_items = std::move(other.m_items);
    m_label = std::move(other.m_label);
    m_type = other.m_type;
    m_value = other.m_value;
    m_menuX = other.m_menuX;
    m_menuY = other.m_menuY;
    m_enabled = other.m_enabled;
    m_checked = other.m_checked;
    m_valid = other.m_valid;
    return *this;
}

MenuDescription::~MenuDescription() = default;

// T and expectedType have to name the same class, as TextVar and TEXT_VAR do, because the final
// cast relies on the comparison with expectedType. The result is no copy and the callers do not
// delete it. A wrong type is logged even for a key that is not required.
template <typename T>
const T* MenuDescription::getMapValue(
    const MappingVar& mapping, const char* key, int expectedType, bool required, const QString& functionName) const
{
    const Variable* value = mapping.getAt(key);
    if (!value) {
        if (required) {
            MSG_CRITICAL(this) << "mapping returned by " << functionName << " doesn't contain key '" << key << "'";
        }
        return nullptr;
    }
    // An empty MixedVar stays itself and is reported as of the wrong type.
    if (value->isA() == MIXED_VAR && static_cast<const MixedVar*>(value)->getVar())
        value = static_cast<const MixedVar*>(value)->getVar();
    // Tested after the unwrapping, which goes one level deep: a MixedVar holding an integer passes
    // for INTEGER_VAR, one holding another MixedVar does not.
    if (value->isA() != VariableType(expectedType)) {
        MSG_CRITICAL(this) << "value for '" << key << "' key in mapping returned by " << functionName << " has a type "
                           << Variable::getTypeName(value->isA()) << ", expected "
                           << Variable::getTypeName(VariableType(expectedType));
        return nullptr;
    }
    return static_cast<const T*>(value);
}

bool MenuDescription::parseMenu(const MappingVar& mapping, const QString& functionName)
{
    const TextVar* menu = getMapValue<TextVar>(mapping, "menu", TEXT_VAR, true, functionName);
    // An empty text is no menu: nothing to report.
    if (!menu || !menu->isTrue())
        return false;
    MSG_DEBUG(this) << menu->getString().toQString();

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(menu->getString().toByteArray(), &error);
    if (error.error != QJsonParseError::NoError) {
        MSG_CRITICAL(this) << "Failed to parse menu description returned by " << functionName << ": "
                           << error.errorString();
        return false;
    }
    // Even a menu with a single entry has to be wrapped in an array; a lone object is refused.
    if (!document.isArray()) {
        MSG_CRITICAL(this) << "the root of menu description, returned by " << functionName << ", is not array";
        return false;
    }
    const QJsonArray array = document.array();
    for (const QJsonValue& element : array) {
        // Created with new because the item constructor is private and QSharedPointer::create
        // could not reach it.
        QSharedPointer<MenuDescription> item(new MenuDescription(this, element));
        // Items accepted before the faulty one stay in m_items, so the list means nothing unless
        // isValid() is true.
        if (!item->isValid())
            return false;
        m_items.append(item);
    }
    // Reached with the text "[]". An empty cascade, in contrast, is accepted.
    if (m_items.isEmpty()) {
        MSG_CRITICAL(this) << "Empty menu returned by " << functionName;
        return false;
    }
    return true;
}

// Both numbers are fetched before either is stored, so a missing menuY does not leave a new menuX
// beside an old menuY.
bool MenuDescription::parseMenuPos(const MappingVar& mapping, const QString& functionName)
{
    const IntegerVar* x = getMapValue<IntegerVar>(mapping, "menuX", INTEGER_VAR, true, functionName);
    if (!x)
        return false;
    const IntegerVar* y = getMapValue<IntegerVar>(mapping, "menuY", INTEGER_VAR, true, functionName);
    if (!y)
        return false;
    m_menuX = x->getValue();
    m_menuY = y->getValue();
    return true;
}

bool MenuDescription::parseType(const QJsonObject& object)
{
    QString text;
    if (!getStringValue(object, KeyType, text))
        return false;
    // Built on the first call and shared afterwards. The lookup is case-sensitive, so "Push" is
    // refused, and there is no entry for Root, so no item can pass itself off as one.
    static const QHash<QString, ItemType> types = {
        { QStringLiteral("label"), Label },
        { QStringLiteral("separator"), Separator },
        { QStringLiteral("push"), Push },
        { QStringLiteral("check"), Check },
        { QStringLiteral("cascade"), Cascade },
    };
    const auto found = types.constFind(text);
    if (found == types.constEnd()) {
        MSG_CRITICAL(this) << "Unexpected value '" << text << "' of 'type' for " << parentHierarchy();
        return false;
    }
    // Has to be set before parseCommon, which decides by m_type whether a label is needed.
    m_type = found.value();
    return parseCommon(object);
}

bool MenuDescription::parseCommon(const QJsonObject& object)
{
    // A separator has no text and cannot be disabled; a label or an enabled flag given for it is
    // ignored.
    if (m_type == Separator)
        return true;
    if (!getStringValue(object, KeyLabel, m_label))
        return false;
    const auto enabled = object.constFind(KeyEnabled);
    if (enabled != object.constEnd()) {
        // Only true and false will do: 0, 1 or "true" reject the item instead of being converted.
        // Without the key the item stays enabled.
        if (!enabled.value().isBool()) {
            MSG_CRITICAL(this) << "value of '" << KeyEnabled << "' is not bool for " << parentHierarchy();
            return false;
        }
        m_enabled = enabled.value().toBool();
    }
    return true;
}

// The last step for push and check entries, and the one that makes them valid; whatever else can
// fail must be tested before it is called.
void MenuDescription::parseValue(const QJsonObject& object)
{
    const auto value = object.constFind(KeyValue);
    if (value == object.constEnd()) {
        MSG_CRITICAL(this) << "missing '" << KeyValue << "' for " << toString() << " at " << parentHierarchy();
        return;
    }
    // A number in quotes is a string in JSON, so "5" is refused although it looks right in the
    // message.
    if (!value.value().isDouble()) {
        MSG_CRITICAL(this) << "the value of '" << KeyValue << "' (" << jsonText(value.value()) << ") is not number for "
                           << toString() << " at " << parentHierarchy();
        return;
    }
    const double number = value.value().toDouble();
    // Converting a number outside the int range is undefined; such an entry could not report its value.
    if (!(number > double(std::numeric_limits<int>::min()) - 1.0
            && number < double(std::numeric_limits<int>::max()) + 1.0)) {
        MSG_CRITICAL(this) << "the value of '" << KeyValue << "' (" << jsonText(value.value())
                           << ") is out of the integer range for " << toString() << " at " << parentHierarchy();
        return;
    }
    // The conversion cuts the fraction towards zero, which is why the limits above lie one beyond
    // the int range and are themselves excluded: 2147483647.5 passes and gives 2147483647,
    // 2147483648 is refused; 7.9 gives 7 and -7.9 gives -7.
    m_value = int(number);
    m_valid = true;
}

void MenuDescription::parseForCheckButton(const QJsonObject& object)
{
    const auto checked = object.constFind(KeyChecked);
    if (checked != object.constEnd()) {
        if (!checked.value().isBool()) {
            MSG_CRITICAL(this) << "value of '" << KeyChecked << "' is not bool for " << parentHierarchy();
            // Leaves before parseValue, so the entry stays invalid even if its value is good.
            return;
        }
        m_checked = checked.value().toBool();
    }
    parseValue(object);
}

void MenuDescription::parseForCascade(const QJsonObject& object)
{
    const auto items = object.constFind(KeyItems);
    if (items == object.constEnd()) {
        // A cascade without items is a valid, empty sub-menu.
        m_valid = true;
        return;
    }
    if (!items.value().isArray()) {
        MSG_CRITICAL(this) << "the value of '" << KeyItems << "' is not array for " << toString() << " at "
                           << parentHierarchy();
        return;
    }
    bool allValid = true;
    const QJsonArray array = items.value().toArray();
    for (const QJsonValue& element : array) {
        QSharedPointer<MenuDescription> item(new MenuDescription(this, element));
        // The item has been parsed and has logged its faults by the time it is created, so the
        // short circuit skips no parsing. With the second of three entries faulty, allValid goes
        // true, false, false, and the third is still checked.
        allValid = allValid && item->isValid();
        // Faulty items are kept too; m_valid of the cascade tells whether the list may be used.
        m_items.append(item);
    }
    m_valid = allValid;
}

void MenuDescription::parseForType(const QJsonObject& object)
{
    switch (m_type) {
    case Label:
    case Separator:
        m_valid = true;
        break;
    case Push:
        parseValue(object);
        break;
    case Check:
        parseForCheckButton(object);
        break;
    case Cascade:
        parseForCascade(object);
        break;
    case Root:
        break;
    }
}

// out is written only on success, so after a failure the caller's string is unchanged. An empty
// string counts as present.
bool MenuDescription::getStringValue(const QJsonObject& object, const QString& key, QString& out) const
{
    const auto found = object.constFind(key);
    if (found == object.constEnd()) {
        MSG_CRITICAL(this) << "JSON object does not contain '" << key << "' for " << parentHierarchy();
        return false;
    }
    if (!found.value().isString()) {
        MSG_CRITICAL(this) << "The value of '" << key << "' is not string for " << parentHierarchy();
        return false;
    }
    out = found.value().toString();
    return true;
}

// Walks raw parent pointers, so the ancestors must still be alive and in place, as they are during
// parsing. Each step outwards goes to the front: "cascade(File) - " first, then "root - " before
// it.
QString MenuDescription::parentHierarchy() const
{
    QStringList places;
    for (const MenuDescription* ancestor = m_parent; ancestor; ancestor = ancestor->m_parent)
        places.prepend(ancestor->toString() + QStringLiteral(" - "));
    return places.join(QString());
}

QString MenuDescription::toString() const
{
    switch (m_type) {
    case Root:
        return QStringLiteral("root");
    case Separator:
        return QStringLiteral("separator");
    case Label:
        return QStringLiteral("label(%1)").arg(m_label);
    case Push:
        return QStringLiteral("push(%1)").arg(m_label);
    case Check:
        return QStringLiteral("check(%1)").arg(m_label);
    case Cascade:
        return QStringLiteral("cascade(%1)").arg(m_label);
    }
    // Reached only by a value outside the enumeration; a new ItemType needs its own case above.
    return QString();
}
