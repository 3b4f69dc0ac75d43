/*
 * Holds the display settings of an alarm table and moves them between JSON, a data point and
 * fields. One table of method pairs serves reading and writing, so a setting has the same name in
 * both directions. fillFromDp resets the object, fetches the JSON text and the filter action in
 * one request and hands them to takeDpValues, which parses the text before it checks the action.
 * Grouping, default filter, sort entries and columns read and write themselves, and their error
 * texts are taken over here. Sort entries and columns are appended while reading, so their lists
 * must be empty beforehand.
 */
#include "UserSettings.h"

#include "FilterRuleContainer.h"
#include "SynchDpAccess.h"
#include "WildcardConfig.h"

#include <QMetaEnum>

namespace {

// Names of FilterViewLocation in value order, as written in JSON.
const QStringList& filterViewLocationNames()
{
    // The index of a name is the enum value: "right" is at index 2, which parseShowFilterView
    // casts and writeShowFilterView looks up. A new location must therefore take the same position
    // here and in the enum.
    static const QStringList names { QStringLiteral("none"), QStringLiteral("left"), QStringLiteral("right"),
        QStringLiteral("top"), QStringLiteral("bottom") };
    return names;
}

// Writes the pattern text alone; the case sensitivity and the pattern syntax of a QRegExp are not
// part of the JSON.
QJsonArray patternsToJson(const QList<QRegExp>& patterns)
{
    QJsonArray array;
    for (const QRegExp& pattern : patterns) {
        array.append(pattern.pattern());
    }
    return array;
}

} // namespace

UserSettings::UserSettings(const MsgLoggingProducer* parent)
    : JsonWriterParser(parent)
    , m_groupingConfiguration(this, QString())
    , m_defaultFilter(this)
{
}

// The lists of sort entries and columns hold shared pointers, so a copy has its own lists but the
// same entries: flipping the direction of an entry through the copy also changes the original.
// Adding or clearing entries affects one object only.
UserSettings::UserSettings(const UserSettings& other) = default;
UserSettings& UserSettings::operator=(const UserSettings& other) = default;
UserSettings::~UserSettings() = default;

const JsonWriterParser::MethodTable<UserSettings>& UserSettings::getAllJsonMethods()
{
    // The keys are the names used in stored settings, so renaming one cuts off texts written
    // before. The table holds member pointers and no object state, which lets one instance serve
    // all objects. m_defaultFilterAction has no entry: it comes from an element of its own in the
    // data point, and toJson does not write it.
    static const MethodTable<UserSettings> methods {
        { QStringLiteral("GroupingConfiguration"),
            { &UserSettings::parseGroupConfig, &UserSettings::writeGroupConfig } },
        { QStringLiteral("allowSwitchPairMode"),
            { &UserSettings::parseAllowSwitchPairMode, &UserSettings::writeAllowSwitchPairMode } },
        { QStringLiteral("autoConnectExcludes"),
            { &UserSettings::parseAutoConnectExcludes, &UserSettings::writeAutoConnectExcludes } },
        { QStringLiteral("autoConnectIncludes"),
            { &UserSettings::parseAutoConnectIncludes, &UserSettings::writeAutoConnectIncludes } },
        { QStringLiteral("defaultFilter"), { &UserSettings::parseDefaultFilter, &UserSettings::writeDefaultFilter } },
        { QStringLiteral("filterSetDp"), { &UserSettings::parseFilterSetDp, &UserSettings::writeFilterSetDp } },
        { QStringLiteral("overrideDefaultAutoConnectRules"),
            { &UserSettings::parseOverrideDefaultAutoConnectRules,
                &UserSettings::writeOverrideDefaultAutoConnectRules } },
        { QStringLiteral("showConnectMap"),
            { &UserSettings::parseShowConnectMap, &UserSettings::writeShowConnectMap } },
        { QStringLiteral("showFilterView"),
            { &UserSettings::parseShowFilterView, &UserSettings::writeShowFilterView } },
        { QStringLiteral("showFilterWidget"),
            { &UserSettings::parseFilterWidgetVisibility, &UserSettings::writeFilterWidgetVisibility } },
        { QStringLiteral("showFooterWidget"),
            { &UserSettings::parseFooterWidgetVisibility, &UserSettings::writeFooterWidgetVisibility } },
        { QStringLiteral("singleRowPerPair"),
            { &UserSettings::parseSingleRowPerPair, &UserSettings::writeSingleRowPerPair } },
        { QStringLiteral("sortingOrder"), { &UserSettings::parseSortingOrder, &UserSettings::writeSortingOrder } },
        { QStringLiteral("tableFont"), { &UserSettings::parseTableFont, &UserSettings::writeTableFont } },
        { QStringLiteral("useSpoilerForFilter"),
            { &UserSettings::parseUseSpoilerForFilter, &UserSettings::writeUseSpoilerForFilter } },
        { QStringLiteral("useSpoilerForFilterView"),
            { &UserSettings::parseUseSpoilerForFilterView, &UserSettings::writeUseSpoilerForFilterView } },
        { QStringLiteral("useSpoilerForStatusBar"),
            { &UserSettings::parseUseSpoilerForStatusBar, &UserSettings::writeUseSpoilerForStatusBar } },
        { QStringLiteral("useSystemConnectDialog"),
            { &UserSettings::parseUseSystemConnectDialog, &UserSettings::writeUseSystemConnectDialog } },
        { QStringLiteral("visibleColumns"), { &UserSettings::parseColumns, &UserSettings::writeColumns } },
    };
    return methods;
}

void UserSettings::reset()
{
    JsonWriterParser::reset();
    // Every field, so that a document read into a used object gives what it gives a new one: no value or pattern
    // of an earlier read survives.
    m_filterSetDp.clear();
    m_columns.clear();
    // Drops this object's references only; an entry also held by a copy or another user lives on.
    m_sort.clear();
    m_groupingConfiguration.reset();
    m_tableFont.clear();
    m_defaultFilter = SourceAndFilter(this);
    m_autoConnectFilter.clear();
    m_showFilterView = None;
    m_defaultFilterAction = Keep;
    m_overrideAutoConnectRules = false;
    m_filterWidgetVisibility = Expanded;
    m_footerWidgetVisibility = Expanded;
    m_singleRowPerPair = false;
    // The one flag that starts as true; a document that should forbid the switch has to say so.
    m_allowSwitchPairMode = true;
    m_showConnectMap = false;
    m_useSystemConnectionDialog = false;
    m_useSpoilerForFilter = false;
    m_useSpoilerForStatusBar = false;
    m_useSpoilerForFilterView = false;
    // The defaults alone do not count as valid settings; takeDpValues or parse raises the flag
    // after a successful read.
    setValid(false);
}

// An empty name is no failure: the object then holds the defaults and the answer is true, but
// isValid stays false. A caller that needs to know whether settings were read must look at the
// flag and not only at the result.
bool UserSettings::fillFromDp(const QString& dpName)
{
    reset();
    if (dpName.isEmpty()) {
        return true;
    }
    SynchDpAccess access(this);
    QVariant result;
    // The order of the two elements is fixed by takeDpValues, which takes index 0 as the JSON text
    // and index 1 as the filter action.
    if (!access.dpGet(
            QStringList { dpName + QStringLiteral(".SettingJSON"), dpName + QStringLiteral(".DefaultFilter") },
            result)) {
        // After a failed request the result carries the error text in place of the values.
        setError(result.toString());
        MSG_CRITICAL(this) << "Reading DPE values of " << dpName << " for UserSettings failed: " << getError();
        return false;
    }
    return takeDpValues(dpName, result);
}

// Separate from the request, so it works on a result that is already there. Anything but a list is
// taken as an error text. The answer tells whether the values could be taken over, while the valid
// flag also depends on the filter action.
bool UserSettings::takeDpValues(const QString& dpName, const QVariant& result)
{
    if (result.type() == QVariant::List) {
        const QVariantList values = result.toList();
        // Checked before any access by index, since at() requires an existing element.
        if (values.size() != 2) {
            setError(QStringLiteral("unexpected size of dpGet() result when reading user settings from '%1': %2")
                         .arg(dpName, QString::number(values.size())));
            MSG_CRITICAL(this) << getError();
            return false;
        }
        if (!parseConfigText(values.at(0).toString())) {
            // getError is evaluated before setError runs, so the parser's message ends up inside
            // the new one. Both texts go into one arg call, which keeps a "%1" or "%2" inside the
            // name from being filled in as a placeholder.
            setError(QStringLiteral("Parsing user settings from DP %1 failed: %2").arg(dpName, getError()));
            return false;
        }
        QString error;
        // An unknown action does not undo the settings parsed above: the action becomes Keep, and
        // the error text makes the object invalid below.
        m_defaultFilterAction = checkfilterAction(values.at(1).toInt(), error);
        // Also run with an empty text, when the action was in range, so that the flag below
        // depends on this check.
        setError(error);
    } else {
        setError(result.toString());
        MSG_CRITICAL(this) << "dpGet() failed user settings DP '" << dpName << ": " << getError();
        return false;
    }
    setValid(getError().isEmpty());
    return true;
}

// The range test relies on Keep being the lowest and Clear the highest enumerator with no gaps
// between them; an action added outside that range would be refused. The error is written only on
// refusal, so the caller passes in an empty string.
UserSettings::DefaultFilterAction UserSettings::checkfilterAction(int value, QString& error)
{
    if (value < Keep || value > Clear) {
        error = QStringLiteral("unexpected value %1 for DefaultFilterAction").arg(value);
        return Keep;
    }
    return static_cast<DefaultFilterAction>(value);
}

// Goes through parse and so settles the valid flag, unlike parseConfigText, which otherwise takes
// the same steps.
bool UserSettings::parseJsonText(const QString& text)
{
    MSG_DEBUG(this) << "user settings JSON text text: " << text;
    QJsonDocument document;
    if (!jsonTextToDocument(text, document)) {
        return false;
    }
    // A text such as "[1]" is good JSON but has no named members to look up in the method table.
    if (!document.isObject()) {
        setError(QStringLiteral("the root of user settings JSON text is not object"));
        return false;
    }
    return parse(QStringList(QStringLiteral("<root>")), document.object());
}

// Leaves the valid flag alone on success: its caller takeDpValues still has the filter action to
// check and sets the flag after that.
bool UserSettings::parseConfigText(const QString& text)
{
    MSG_DEBUG(this) << "config text: " << text;
    QJsonDocument document;
    if (!jsonTextToDocument(text, document)) {
        return false;
    }
    if (!document.isObject()) {
        setError(QStringLiteral("the root of user settings JSON configuration is not object"));
        return false;
    }
    return parseJsonObject(this, QStringList(QStringLiteral("<root>")), document.object(), getAllJsonMethods());
}

bool UserSettings::parse(const QStringList& path, const QJsonValue& value)
{
    const bool ok = parseJsonObject(this, path, value, getAllJsonMethods());
    setValid(ok);
    return ok;
}

QJsonValue UserSettings::toJson(const QStringList& path)
{
    return writeToJson(this, path, getAllJsonMethods());
}

// Takes over the two pattern lists; whether they override the default rules is a separate setting
// and stays as it is.
void UserSettings::setAutoConnectFilter(const AutoConnectionFilter& filter)
{
    m_autoConnectFilter.m_includes = filter.m_includes;
    m_autoConnectFilter.m_excludes = filter.m_excludes;
}

// Accepts two notations: a bool, where true means Expanded and false Hidden, or the name of an
// enumerator. Collapsed can be given by name only. The target keeps its value when the input is
// refused.
bool UserSettings::parsePellAreaVisibility(const QStringList& path, const QJsonValue& value, PellAreaVisibility& target)
{
    if (value.isBool()) {
        target = value.toBool() ? Expanded : Hidden;
        return true;
    }
    QString name;
    if (!jsonValueToNative(path, value, name)) {
        return false;
    }
    const QMetaEnum names = QMetaEnum::fromType<PellAreaVisibility>();
    bool known = false;
    // The names are the spellings of the enumerators and are compared with case, so renaming an
    // enumerator changes which documents can be read. The separate flag is needed because the -1
    // returned for an unknown name is no proof by itself: an enumerator could have that value.
    const int found = names.keyToValue(name.toLatin1().constData(), &known);
    if (!known) {
        setError(
            QStringLiteral("unexpected value '%1' for %2, expected values are: %3, %4, %5")
                .arg(name, jsonHierarchyToString(path), QString::fromLatin1(names.valueToKey(Expanded)),
                    QString::fromLatin1(names.valueToKey(Collapsed)), QString::fromLatin1(names.valueToKey(Hidden))));
        return false;
    }
    target = static_cast<PellAreaVisibility>(found);
    return true;
}

// Writes the name in every case, so a setting read as true comes back as the key of Expanded and
// not as a bool.
bool UserSettings::writePellAreaVisibility(
    const QStringList&, const QString& key, QJsonObject& target, PellAreaVisibility value)
{
    target.insert(key, QString::fromLatin1(QMetaEnum::fromType<PellAreaVisibility>().valueToKey(value)));
    return true;
}

bool UserSettings::parseBool(const QStringList& path, const QJsonValue& value, bool& target)
{
    return jsonValueToNative(path, value, target);
}

bool UserSettings::parseGroupConfig(const QStringList& path, const QJsonValue& value)
{
    if (!m_groupingConfiguration.parse(path, value)) {
        // The message was set in the child object; it has to be passed on, because callers ask
        // this object for the error.
        return propagateChildErrors(m_groupingConfiguration);
    }
    return true;
}

bool UserSettings::writeGroupConfig(const QStringList& path, const QString& key, QJsonObject& target)
{
    target.insert(key, m_groupingConfiguration.toJson(path));
    return true;
}

bool UserSettings::parseAllowSwitchPairMode(const QStringList& path, const QJsonValue& value)
{
    return parseBool(path, value, m_allowSwitchPairMode);
}

bool UserSettings::writeAllowSwitchPairMode(const QStringList&, const QString& key, QJsonObject& target)
{
    target.insert(key, m_allowSwitchPairMode);
    return true;
}

bool UserSettings::parseAutoConnectExcludes(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_autoConnectFilter.m_excludes);
}

bool UserSettings::writeAutoConnectExcludes(const QStringList&, const QString& key, QJsonObject& target)
{
    target.insert(key, patternsToJson(m_autoConnectFilter.m_excludes));
    return true;
}

bool UserSettings::parseAutoConnectIncludes(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_autoConnectFilter.m_includes);
}

bool UserSettings::writeAutoConnectIncludes(const QStringList&, const QString& key, QJsonObject& target)
{
    target.insert(key, patternsToJson(m_autoConnectFilter.m_includes));
    return true;
}

// Reads into a container of its own that starts without rule sets and replaces m_defaultFilter
// only after success, so a faulty filter leaves the former one in place.
bool UserSettings::parseDefaultFilter(const QStringList& path, const QJsonValue& value)
{
    const WildcardConfig wildcards(this);
    SourceAndFilter filter(new FilterRuleContainer(wildcards, QList<FilterRuleSet>(), false));
    if (!filter->parse(path, value)) {
        return propagateChildErrors(*filter);
    }
    m_defaultFilter = filter;
    return true;
}

bool UserSettings::writeDefaultFilter(const QStringList& path, const QString& key, QJsonObject& target)
{
    // Without a filter the key is still written, with an empty object as its value.
    if (m_defaultFilter.isNull()) {
        target.insert(key, QJsonObject());
        return true;
    }
    const QJsonValue filter = m_defaultFilter->toJson(path);
    // A null value is how the filter reports that it could not be written. Its message is taken
    // over and the key is left out of the target.
    if (filter.isNull()) {
        setError(m_defaultFilter->getError());
        return false;
    }
    target.insert(key, filter);
    return true;
}

bool UserSettings::parseFilterSetDp(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_filterSetDp);
}

bool UserSettings::writeFilterSetDp(const QStringList&, const QString& key, QJsonObject& target)
{
    target.insert(key, m_filterSetDp);
    return true;
}

bool UserSettings::parseOverrideDefaultAutoConnectRules(const QStringList& path, const QJsonValue& value)
{
    return parseBool(path, value, m_overrideAutoConnectRules);
}

bool UserSettings::writeOverrideDefaultAutoConnectRules(const QStringList&, const QString& key, QJsonObject& target)
{
    target.insert(key, m_overrideAutoConnectRules);
    return true;
}

bool UserSettings::parseShowConnectMap(const QStringList& path, const QJsonValue& value)
{
    return parseBool(path, value, m_showConnectMap);
}

bool UserSettings::writeShowConnectMap(const QStringList&, const QString& key, QJsonObject& target)
{
    target.insert(key, m_showConnectMap);
    return true;
}

bool UserSettings::parseShowFilterView(const QStringList& path, const QJsonValue& value)
{
    QString name;
    if (!jsonValueToNative(path, value, name)) {
        return false;
    }
    // Exact comparison: "left" gives 1, while "Left" gives -1 and is refused.
    const int found = filterViewLocationNames().indexOf(name);
    if (found < 0) {
        setError(QStringLiteral("unexpected value %1 for %2, expected one of: none, left, right, top, biottom")
                     .arg(name, jsonHierarchyToString(path)));
        return false;
    }
    m_showFilterView = static_cast<FilterViewLocation>(found);
    return true;
}

bool UserSettings::writeShowFilterView(const QStringList&, const QString& key, QJsonObject& target)
{
    // value() answers an empty string for an index outside the list, where at() would require a
    // valid one.
    target.insert(key, filterViewLocationNames().value(m_showFilterView));
    return true;
}

// Shares the rules of parsePellAreaVisibility with the footer, so both settings take a bool or a
// name.
bool UserSettings::parseFilterWidgetVisibility(const QStringList& path, const QJsonValue& value)
{
    return parsePellAreaVisibility(path, value, m_filterWidgetVisibility);
}

bool UserSettings::writeFilterWidgetVisibility(const QStringList& path, const QString& key, QJsonObject& target)
{
    return writePellAreaVisibility(path, key, target, m_filterWidgetVisibility);
}

bool UserSettings::parseFooterWidgetVisibility(const QStringList& path, const QJsonValue& value)
{
    return parsePellAreaVisibility(path, value, m_footerWidgetVisibility);
}

bool UserSettings::writeFooterWidgetVisibility(const QStringList& path, const QString& key, QJsonObject& target)
{
    return writePellAreaVisibility(path, key, target, m_footerWidgetVisibility);
}

bool UserSettings::parseSingleRowPerPair(const QStringList& path, const QJsonValue& value)
{
    return parseBool(path, value, m_singleRowPerPair);
}

bool UserSettings::writeSingleRowPerPair(const QStringList&, const QString& key, QJsonObject& target)
{
    target.insert(key, m_singleRowPerPair);
    return true;
}

// Appends one entry for each array element and keeps their order. Entries read before a faulty one
// stay in the list, so after a failure the list may be partly filled.
bool UserSettings::parseSortingOrder(const QStringList& path, const QJsonValue& value)
{
    QJsonArray array;
    if (!jsonValueToArray(path, value, array)) {
        return false;
    }
    for (const QJsonValue& element : qAsConst(array)) {
        const QSharedPointer<SortingColumn> sort(new SortingColumn(this));
        if (!sort->parse(path, element)) {
            // All elements are parsed with the same path, so the number is what identifies the
            // faulty one. It is the count of entries already held and therefore starts at zero:
            // with an empty list at the start, a fault in the third element is reported as # 2.
            setError(QStringLiteral("error parsing column # %1 for %2: %3")
                         .arg(QString::number(m_sort.size()), jsonHierarchyToString(path), sort->getError()));
            return false;
        }
        m_sort.append(sort);
    }
    return true;
}

// Each entry contributes its title and direction; the model column resolved for it is not stored
// and must be looked up again after reading. An empty list is written as an empty array.
bool UserSettings::writeSortingOrder(const QStringList& path, const QString& key, QJsonObject& target)
{
    QJsonArray array;
    for (const QSharedPointer<SortingColumn>& sort : qAsConst(m_sort)) {
        array.append(sort->toJson(path));
    }
    target.insert(key, array);
    return true;
}

bool UserSettings::parseTableFont(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_tableFont);
}

bool UserSettings::writeTableFont(const QStringList&, const QString& key, QJsonObject& target)
{
    target.insert(key, m_tableFont);
    return true;
}

bool UserSettings::parseUseSpoilerForFilter(const QStringList& path, const QJsonValue& value)
{
    return parseBool(path, value, m_useSpoilerForFilter);
}

bool UserSettings::writeUseSpoilerForFilter(const QStringList&, const QString& key, QJsonObject& target)
{
    target.insert(key, m_useSpoilerForFilter);
    return true;
}

bool UserSettings::parseUseSpoilerForFilterView(const QStringList& path, const QJsonValue& value)
{
    return parseBool(path, value, m_useSpoilerForFilterView);
}

bool UserSettings::writeUseSpoilerForFilterView(const QStringList&, const QString& key, QJsonObject& target)
{
    target.insert(key, m_useSpoilerForFilterView);
    return true;
}

bool UserSettings::parseUseSpoilerForStatusBar(const QStringList& path, const QJsonValue& value)
{
    return parseBool(path, value, m_useSpoilerForStatusBar);
}

bool UserSettings::writeUseSpoilerForStatusBar(const QStringList&, const QString& key, QJsonObject& target)
{
    target.insert(key, m_useSpoilerForStatusBar);
    return true;
}

bool UserSettings::parseUseSystemConnectDialog(const QStringList& path, const QJsonValue& value)
{
    return parseBool(path, value, m_useSystemConnectionDialog);
}

bool UserSettings::writeUseSystemConnectDialog(const QStringList&, const QString& key, QJsonObject& target)
{
    target.insert(key, m_useSystemConnectionDialog);
    return true;
}

// Works like parseSortingOrder: the columns are appended in array order, the zero-based number in
// the message is the count of columns held so far, and those read before a fault remain.
bool UserSettings::parseColumns(const QStringList& path, const QJsonValue& value)
{
    QJsonArray array;
    if (!jsonValueToArray(path, value, array)) {
        return false;
    }
    for (const QJsonValue& element : qAsConst(array)) {
        // A new object for each element, so no state of one column reaches the next; one that
        // fails to parse is released on return.
        const QSharedPointer<AlarmViewColumn> column(new AlarmViewColumn(this));
        if (!column->parse(path, element)) {
            setError(QStringLiteral("error parsing column # %1 at %2: %3")
                         .arg(QString::number(m_columns.size()), jsonHierarchyToString(path), column->getError()));
            return false;
        }
        m_columns.append(column);
    }
    return true;
}

// Writes the columns in list order, the order in which parseColumns appends them again.
bool UserSettings::writeColumns(const QStringList& path, const QString& key, QJsonObject& target)
{
    QJsonArray array;
    for (const QSharedPointer<AlarmViewColumn>& column : qAsConst(m_columns)) {
        array.append(column->toJson(path));
    }
    target.insert(key, array);
    return true;
}
