/*
 * Reads the settings of an alarm source from JSON and lets the configured plug-ins extend what the
 * source knows about alarms. parse() sends each key to its own method and records the outcome in
 * the valid flag; plug-ins are only listed at that point. The first member that needs them loads
 * them through loadExtensions(), which remembers the attempt. From then on they add to the
 * property catalogue, to single alarms and batches, and to the chains that convert filter
 * criteria, where a plug-in listed later goes before an earlier one. reset() drops the list and
 * the catalogue and permits a new load.
 */
#include "AlarmSourceConfiguration.h"

#include "AlarmInstance.h"
#include "Resources.h"

#include <QDir>
#include <QMetaEnum>
#include <QRegularExpression>
#include <QThread>

AlarmSourceConfiguration::AlarmSourceConfiguration(const MsgLoggingProducer* parent)
    : JsonParser(parent)
{
}

AlarmSourceConfiguration::AlarmSourceConfiguration(const AlarmSourceConfiguration& other) = default;
AlarmSourceConfiguration::AlarmSourceConfiguration(AlarmSourceConfiguration&& other) = default;
AlarmSourceConfiguration& AlarmSourceConfiguration::operator=(const AlarmSourceConfiguration& other) = default;
AlarmSourceConfiguration& AlarmSourceConfiguration::operator=(AlarmSourceConfiguration&& other) = default;
AlarmSourceConfiguration::~AlarmSourceConfiguration() = default;

bool AlarmSourceConfiguration::parse(const QStringList& path, const QJsonValue& value)
{
    using Self = AlarmSourceConfiguration;
    // autoConnectIncludes and autoConnectSystems are two spellings of one setting: both lead to
    // the same method and the same include list.
    static const ParseMethods<Self> methods {
        { QStringLiteral("queryFilter"), &Self::parseQueryFilter },
        { QStringLiteral("autoConnectIncludes"), &Self::parseAutoConnectIncludes },
        { QStringLiteral("autoConnectSystems"), &Self::parseAutoConnectIncludes },
        { QStringLiteral("autoConnectExcludes"), &Self::parseAutoConnectExcludes },
        { QStringLiteral("plugins"), &Self::parsePlugins },
        { QStringLiteral("maxThreadCount"), &Self::parseMaxThreadCount },
        { QStringLiteral("maxWaitForDpGet"), &Self::parseMaxWaitForDpGet },
        { QStringLiteral("archiveSource"), &Self::parseArchiveSource },
        { QStringLiteral("maxValarchValues"), &Self::parseMaxValarchValues },
        { QStringLiteral("useOldMetaData"), &Self::parseUseOldMetaData },
    };
    const bool ok = parseJsonObject<Self>(this, path, value, methods);
    // The flag takes part in operator==, so a configuration that failed to parse does not equal
    // one that parsed.
    setValid(ok);
    return ok;
}

void AlarmSourceConfiguration::reset()
{
    JsonParser::reset();
    m_queryFilter.clear();
    m_autoConnectFilter.clear();
    m_plugins.clear();
    // buildAlarmProps() fills only an empty catalogue, and loadExtensions() searches only while
    // m_pluginsTried is false. Both must go back together with the plug-in list, or new plug-ins
    // would stay unloaded and the old properties would remain.
    m_alarmProps.clear();
    m_alarmAttributes.clear();
    m_pluginsTried = false;
    m_archiveSource = Constants::ArchiveOracle;
    m_maxValarchValues = 1000;
    m_maxThreadCount = 1;
    m_maxWaitForDpGet = 10;
    m_useOldMetaData = false;
}

// Compares the cheap parts first, because the last step may load this object's plug-ins from disk.
// A failed load gives false even when both sides list the same plug-ins. Thread count, waiting
// time, archive source, value limit and the old metadata switch are not compared, so
// configurations that differ only there are equal.
bool AlarmSourceConfiguration::operator==(const AlarmSourceConfiguration& other) const
{
    if (isValid() != other.isValid() || m_autoConnectFilter != other.m_autoConnectFilter
        || m_plugins.size() != other.m_plugins.size()) {
        return false;
    }
    // Both directions are needed, since a key that exists on one side only is met only when
    // walking that side. A missing key reads as an empty text and therefore equals a template that
    // is present but empty.
    for (auto it = m_queryFilter.constBegin(); it != m_queryFilter.constEnd(); ++it) {
        if (!templateStringsAreEqual(it.value(), other.m_queryFilter.value(it.key()))) {
            return false;
        }
    }
    for (auto it = other.m_queryFilter.constBegin(); it != other.m_queryFilter.constEnd(); ++it) {
        if (!templateStringsAreEqual(it.value(), m_queryFilter.value(it.key()))) {
            return false;
        }
    }
    if (!loadExtensions()) {
        return false;
    }
    return m_plugins == other.m_plugins;
}

// A template with a placeholder is unequal even to itself: "a = %1" against the same text gives
// false, while "a = 5" against "a = 5" gives true. Checking only the first text is enough, because
// a text without a placeholder cannot equal one that has it.
bool AlarmSourceConfiguration::templateStringsAreEqual(const QString& a, const QString& b)
{
    // A template with a placeholder is filled per query, so two equal texts may still select different alarms.
    static const QRegularExpression placeholder(QStringLiteral("%[0-9]"));
    if (a.isEmpty()) {
        return b.isEmpty();
    }
    if (a.contains(placeholder)) {
        return false;
    }
    return a == b;
}

// A key without a template gives a null string, which also counts as empty.
QString AlarmSourceConfiguration::getQueryFilter(const QString& key) const
{
    return m_queryFilter.value(key);
}

// The four names defined from here on serve both as keys in the JSON object and as keys of
// m_queryFilter, so changing one changes the document format that parseQueryFilter() accepts.
QString AlarmSourceConfiguration::onlineFrom()
{
    return QStringLiteral("onlineFrom");
}

QString AlarmSourceConfiguration::onlineWhere()
{
    return QStringLiteral("onlineWhere");
}

QString AlarmSourceConfiguration::oracleWhereAlerts()
{
    return QStringLiteral("oracleWhereAlerts");
}

QString AlarmSourceConfiguration::oracleWhereElements()
{
    return QStringLiteral("oracleWhereElements");
}

// This is the complete set that parseQueryFilter() accepts; a new template key must be added here
// or it is rejected as unexpected.
const QStringList& AlarmSourceConfiguration::queryFilterKeys()
{
    static const QStringList keys { onlineWhere(), onlineFrom(), oracleWhereElements(), oracleWhereAlerts() };
    return keys;
}

// Works on the configured entries alone and does not trigger loading.
QStringList AlarmSourceConfiguration::getPluginNames() const
{
    QStringList names;
    for (const SourcePluginConfig& plugin : m_plugins) {
        names.append(plugin.getName());
    }
    return names;
}

bool AlarmSourceConfiguration::isSystemToBeAutoConnected(const QString& systemName) const
{
    return m_autoConnectFilter.isSystemToBeAutoConnected(systemName);
}

// A setting of 0 or below leaves the choice to Qt: with 0 and an ideal count of 8 the result is 8.
// The last fallback keeps the result at 1 or more when Qt reports no usable number.
int AlarmSourceConfiguration::getMaxThreadCount() const
{
    if (m_maxThreadCount > 0) {
        return m_maxThreadCount;
    }
    const int ideal = QThread::idealThreadCount();
    return ideal > 0 ? ideal : 1;
}

// ---- plug-ins and catalogue ----

bool AlarmSourceConfiguration::loadExtensions() const
{
    // After the one search the first entry speaks for all, because loadAllPlugins() either loads
    // the whole list or forgets the whole list.
    if (m_pluginsTried) {
        return m_plugins.isEmpty() || m_plugins.first().isLoaded();
    }
    // Set before the search, so that a failed attempt is remembered as well and the directories
    // are not searched again on each call. Copies of this object take the flag over.
    m_pluginsTried = true;
    // Nothing to load: searching the directories could only fail, and a failure would make equal configurations
    // unequal.
    if (m_plugins.isEmpty()) {
        return true;
    }
    const int levels = Resources::getNumberOfProjPaths();
    // Project paths are tried from 1 upwards, and the first one that yields the whole list ends
    // the search. If path 1 holds one of two plug-ins and path 2 holds both, both come from path
    // 2.
    for (int level = 1; level <= levels; ++level) {
        const QString binDir = QString::fromLocal8Bit(Resources::getProjBinDir(level).toByteArray());
        MSG_DEBUG(this) << "path # " << level << ": " << binDir;
        if (loadAllPlugins(binDir)) {
            return true;
        }
    }
    MSG_CRITICAL(this) << "alarm source plugins are not loaded";
    return false;
}

bool AlarmSourceConfiguration::loadAllPlugins(const QString& binDir) const
{
    QDir dir(binDir);
    // An empty directory name would mean the working directory.
    if (binDir.isEmpty() || !dir.cd(QStringLiteral("plugins"))) {
        MSG_DEBUG(this) << "no plugins directory under " << binDir;
        return false;
    }
    for (const SourcePluginConfig& plugin : m_plugins) {
        // One plug-in that cannot be loaded rejects the whole directory. Those already loaded from
        // it are forgotten too, so the list is not made up from two project paths.
        if (!plugin.loadPlugin(dir)) {
            for (const SourcePluginConfig& loaded : m_plugins) {
                loaded.forgetPlugin();
            }
            return false;
        }
    }
    return true;
}

// Builds the catalogue on first demand: the built-in properties, then those of each plug-in in
// configured order. After a failed load it holds the built-in ones alone and stays that way until
// reset().
void AlarmSourceConfiguration::buildAlarmProps()
{
    if (!m_alarmProps.isEmpty()) {
        return;
    }
    const bool loaded = loadExtensions();
    m_alarmProps = AlarmProp::getAll();
    if (loaded) {
        for (const SourcePluginConfig& plugin : qAsConst(m_plugins)) {
            const QVector<AlarmProp> properties = plugin.getAllAlarmProperties();
            for (const AlarmProp& property : properties) {
                bool replaced = false;
                for (AlarmProp& existing : m_alarmProps) {
                    // The id and the old flag identify an entry together: a plug-in's current
                    // property "x" replaces the current "x" and leaves the old "x" alone. Plug-ins
                    // are handled in order, so the last one to define a property wins. Replacing
                    // in place keeps its position, while new properties go to the end.
                    if (existing.getPropertyId() == property.getPropertyId() && existing.isOld() == property.isOld()) {
                        MSG_INFO(this) << "Alarm property '" << property.getPropertyId()
                                       << "' is overwritten by extension";
                        existing = property;
                        replaced = true;
                        break;
                    }
                }
                if (!replaced) {
                    m_alarmProps.append(property);
                }
            }
        }
    }
    // Derived from the finished catalogue, so the replacements made by plug-ins are reflected in
    // the attributes too.
    m_alarmAttributes.clear();
    for (const AlarmProp& property : qAsConst(m_alarmProps)) {
        if (!property.getAttrName().isEmpty() && !property.isOld()) {
            m_alarmAttributes.append(property);
        }
    }
}

const QVector<AlarmProp> AlarmSourceConfiguration::getAllAlarmProps()
{
    buildAlarmProps();
    return m_alarmProps;
}

const QVector<AlarmProp> AlarmSourceConfiguration::getAllAlarmAttributes()
{
    buildAlarmProps();
    return m_alarmAttributes;
}

// Gives the first entry with this id, whatever its old flag, or null when there is none. The
// pointer leads into m_alarmProps and must not be kept across reset(), an assignment to this
// object or its destruction.
const AlarmProp* AlarmSourceConfiguration::findAlarmProperty(const QString& id)
{
    buildAlarmProps();
    for (const AlarmProp& property : qAsConst(m_alarmProps)) {
        if (property.getPropertyId() == id) {
            return &property;
        }
    }
    return nullptr;
}

// The plug-ins work on the same alarm one after another, so a later one is handed the alarm with
// the properties of the earlier ones already copied in. After a failed load the alarm stays as it
// is.
void AlarmSourceConfiguration::extendAlarm(AlarmInstance& alarm) const
{
    if (!loadExtensions()) {
        return;
    }
    for (const SourcePluginConfig& plugin : m_plugins) {
        alarm.copyProperties(plugin.getExtendedProperties(alarm));
    }
}

// True means that at least one plug-in announced a late answer. False also covers a failed load,
// in which case ready is left untouched. The plug-in call stands to the left of the || so that an
// earlier true does not skip it.
bool AlarmSourceConfiguration::queryExtendedProperties(
    Constants::SourceMode mode, const AlarmMap& alarms, AlarmMap& ready) const
{
    if (!loadExtensions()) {
        return false;
    }
    bool later = false;
    for (const SourcePluginConfig& plugin : m_plugins) {
        // Every plug-in is asked: each may fill ready and start its own late answer.
        later = plugin.queryExtendedProperties(mode, alarms, ready) || later;
    }
    return later;
}

// May be the call that triggers loading. After a failed load nothing is connected, and the caller
// gets no result that says so.
void AlarmSourceConfiguration::connectPluginSignals(const QObject* receiver, const char* slot)
{
    if (!loadExtensions()) {
        return;
    }
    for (const SourcePluginConfig& plugin : qAsConst(m_plugins)) {
        plugin.connectPluginSignals(receiver, slot);
    }
}

// Walks the plug-ins backwards, so the last configured one comes first, in line with
// buildAlarmProps(), where the last one wins. With plug-ins A and B the chain becomes B, A, and
// the caller then appends the built-in filter. The shared pointers take ownership of the
// converters that create returns.
template <class T, class Create>
QueryValueFilterChain<T> AlarmSourceConfiguration::buildCriteriaChain(Create create) const
{
    loadExtensions();
    QueryValueFilterChain<T> chain;
    for (auto plugin = m_plugins.crbegin(); plugin != m_plugins.crend(); ++plugin) {
        // One plug-in that is not loaded empties the chain, including converters already added, so
        // the caller ends up with the built-in filter alone instead of a partial set of
        // conversions.
        if (!plugin->isLoaded()) {
            chain.clear();
            break;
        }
        // A plug-in that converts nothing of this kind has no place in the chain: its walk starts without checks.
        T* const converter = create(*plugin);
        if (converter != nullptr) {
            chain.append(QSharedPointer<T>(converter));
        }
    }
    return chain;
}

QueryValueFilterChain<OracleValueFilter> AlarmSourceConfiguration::getOracleCriteriaPlugins(
    const OracleCriteriaData* data) const
{
    QueryValueFilterChain<OracleValueFilter> chain = buildCriteriaChain<OracleValueFilter>(
        [data](const SourcePluginConfig& plugin) { return plugin.createOracleCriteriaBuilder(data); });
    // Appended last so that the plug-ins' converters stand before it. It also guarantees a chain
    // with at least one entry when there are no plug-ins.
    chain.append(QSharedPointer<OracleValueFilter>(new OracleValueFilter(data)));
    return chain;
}

QueryValueFilterChain<ValarchValueFilter> AlarmSourceConfiguration::getValarchCriteriaPlugins(
    const ValarchCriteriaData* data) const
{
    QueryValueFilterChain<ValarchValueFilter> chain = buildCriteriaChain<ValarchValueFilter>(
        [data](const SourcePluginConfig& plugin) { return plugin.createValarchCriteriaBuilder(data); });
    // The same order as for Oracle: plug-in converters first, the built-in filter at the end.
    chain.append(QSharedPointer<ValarchValueFilter>(new ValarchValueFilter(data)));
    return chain;
}

// ---- document ----

bool AlarmSourceConfiguration::parseQueryFilter(const QStringList& path, const QJsonValue& value)
{
    QJsonObject json;
    if (!jsonValueToObject(path, value, json)) {
        return false;
    }
    for (auto member = json.constBegin(); member != json.constEnd(); ++member) {
        // An unknown key is an error and not skipped, so a misspelt name is reported instead of
        // leaving a query without its template.
        if (!queryFilterKeys().contains(member.key())) {
            setError(QStringLiteral("unexpected key '%1' at '%2', expecting one of: %3")
                         .arg(member.key(), jsonHierarchyToString(path), queryFilterKeys().join(QLatin1Char('|'))));
            return false;
        }
        if (!member.value().isString()) {
            setError(
                QStringLiteral("value for '%1' is not string at %2").arg(member.key(), jsonHierarchyToString(path)));
            return false;
        }
        m_queryFilter.insert(member.key(), member.value().toString());
    }
    return true;
}

bool AlarmSourceConfiguration::parseAutoConnectIncludes(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_autoConnectFilter.m_includes);
}

bool AlarmSourceConfiguration::parseAutoConnectExcludes(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_autoConnectFilter.m_excludes);
}

// An item is either a string, which the entry's constructor interprets, or another JSON value,
// which the entry parses itself. The order of the items is kept, because precedence in the
// catalogue and in the criteria chains depends on it. The first bad item ends the loop; entries
// before it stay in the list.
bool AlarmSourceConfiguration::parsePlugins(const QStringList& path, const QJsonValue& value)
{
    QJsonArray items;
    if (!jsonValueToArray(path, value, items)) {
        return false;
    }
    for (int i = 0; i < items.size(); ++i) {
        const QJsonValue item = items.at(i);
        if (item.isString()) {
            const SourcePluginConfig plugin(this, item.toString());
            if (!plugin.isValid()) {
                // The index, counted from 0, is filled in first. The path and the error then go in
                // with a single call, so a percent sign in the path cannot swallow the error text.
                setError(QStringLiteral("error parsing item %1 of %2: %3")
                             .arg(i)
                             .arg(jsonHierarchyToString(path), plugin.getError()));
                return false;
            }
            m_plugins.append(plugin);
            continue;
        }
        SourcePluginConfig plugin(this);
        if (!plugin.parse(path + QStringList(QString::number(i)), item)) {
            return propagateChildErrors(plugin);
        }
        m_plugins.append(plugin);
    }
    return true;
}

bool AlarmSourceConfiguration::parseMaxThreadCount(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_maxThreadCount);
}

// Reads into a local value first, so that a rejected number such as 0 or -5 leaves the current
// waiting time unchanged.
bool AlarmSourceConfiguration::parseMaxWaitForDpGet(const QStringList& path, const QJsonValue& value)
{
    int seconds = 0;
    if (!jsonValueToNative(path, value, seconds)) {
        return false;
    }
    if (seconds <= 0) {
        setError(QStringLiteral("the value for %1 must be positive, but it is %2")
                     .arg(jsonHierarchyToString(path))
                     .arg(seconds));
        return false;
    }
    m_maxWaitForDpGet = seconds;
    return true;
}

bool AlarmSourceConfiguration::parseArchiveSource(const QStringList& path, const QJsonValue& value)
{
    QString name;
    if (!jsonValueToNative(path, value, name)) {
        return false;
    }
    // Exact enumerator names only: the meta-object's own look-up would also take qualified names.
    const QMetaEnum modes = QMetaEnum::fromType<Constants::SourceMode>();
    for (int i = 0; i < modes.keyCount(); ++i) {
        if (name != QLatin1String(modes.key(i))) {
            continue;
        }
        const auto mode = static_cast<Constants::SourceMode>(modes.value(i));
        // The setting selects an archive, so Online is refused although it is a proper enumerator
        // name. The previous m_archiveSource then stays in place.
        if (mode == Constants::Online) {
            setError(QStringLiteral("value '%1' can't be used for %2").arg(name, jsonHierarchyToString(path)));
            return false;
        }
        m_archiveSource = mode;
        return true;
    }
    setError(QStringLiteral("can't interpret value '%1' for %2").arg(name, jsonHierarchyToString(path)));
    return false;
}

bool AlarmSourceConfiguration::parseMaxValarchValues(const QStringList& path, const QJsonValue& value)
{
    int count = 0;
    if (!jsonValueToNative(path, value, count)) {
        return false;
    }
    m_maxValarchValues = static_cast<unsigned int>(count);
    return true;
}

bool AlarmSourceConfiguration::parseUseOldMetaData(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_useOldMetaData);
}

// Accepts one text for all modes or an object with a text per mode. A plain "abc" is stored under
// None, the same slot as the key "all"; {"online": "x", "all": "y"} fills Online and None. The map
// is not cleared here, so a definition left by an earlier call counts as a duplicate, and entries
// stored before a failure remain.
bool AlarmSourceConfiguration::parseModeRelatedStringConfig(
    const QStringList& path, const QJsonValue& value, QMap<Constants::SourceMode, QString>& map)
{
    if (value.isString()) {
        if (map.contains(Constants::None)) {
            setError(
                QStringLiteral("Duplicate definition of the FROM template at %1").arg(jsonHierarchyToString(path)));
            return false;
        }
        map.insert(Constants::None, value.toString());
        return true;
    }
    if (value.isObject()) {
        const QJsonObject json = value.toObject();
        for (auto member = json.constBegin(); member != json.constEnd(); ++member) {
            if (!parseStringConfigForSourceMode(path, member.key(), member.value(), map)) {
                return false;
            }
        }
        return true;
    }
    setError(QStringLiteral("The value is neither object nor string for %1").arg(jsonHierarchyToString(path)));
    return false;
}

// Keys are compared in lower case, so "Online" and "ONLINE" in one object are two JSON members but
// the same mode, and the second one is reported as a duplicate. The map is changed only after all
// three checks have passed.
bool AlarmSourceConfiguration::parseStringConfigForSourceMode(
    const QStringList& path, const QString& key, const QJsonValue& value, QMap<Constants::SourceMode, QString>& map)
{
    static const QMap<QString, Constants::SourceMode> modes {
        { QStringLiteral("all"), Constants::None },
        { QStringLiteral("online"), Constants::Online },
        { QStringLiteral("oraclerdb"), Constants::ArchiveOracle },
    };
    const QString place = jsonHierarchyToString(path);
    const auto mode = modes.constFind(key.toLower());
    if (mode == modes.constEnd()) {
        setError(QStringLiteral("Unknown source mode %1 at %2").arg(key, place));
        return false;
    }
    if (!value.isString()) {
        setError(QStringLiteral("The value for source mode %1 is not string at %2").arg(key, place));
        return false;
    }
    if (map.contains(mode.value())) {
        setError(QStringLiteral("Duplicate definition for source mode %1 at %2").arg(key, place));
        return false;
    }
    map.insert(mode.value(), value.toString());
    return true;
}
