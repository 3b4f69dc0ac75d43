/*
 * Reads the name and options of a plug-in entry, loads its file and passes requests on to the
 * objects the plug-in makes. Parsing and validation settle whether the entry is valid; loadPlugin
 * then looks for the file and keeps the factory found in it. The property calls go through
 * getPropertySource, which asks the factory at the first need, while the converter calls go to the
 * factory directly. Before an entry is loaded a second time forgetPlugin must run, because
 * loadPlugin replaces neither the property source nor the flag that it was requested.
 */
#include "SourcePluginConfig.h"

#include "AlarmExtendedPropertySource.h"
#include "AlarmInstance.h"
#include "AlarmSourceExtensionFactory.h"
#include "OracleValueFilter.h"
#include "ValarchValueFilter.h"

#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QPluginLoader>

namespace {
const QString& emptyNameError()
{
    static const QString text = QStringLiteral("empty plugin name");
    return text;
}
} // namespace

SourcePluginConfig::SourcePluginConfig(const MsgLoggingProducer* parent)
    : JsonParser(parent)
    , m_options(this)
{
}

SourcePluginConfig::SourcePluginConfig(const MsgLoggingProducer* parent, const QString& name)
    : JsonParser(parent)
    , m_name(name)
    , m_options(this)
{
    // No JSON is read here, so the checks that follow parsing are called directly; they do not use
    // the path.
    validateAfterParsing(QStringList());
}

SourcePluginConfig::SourcePluginConfig(const SourcePluginConfig& other) = default;
SourcePluginConfig& SourcePluginConfig::operator=(const SourcePluginConfig& other) = default;
SourcePluginConfig::~SourcePluginConfig() = default;

bool SourcePluginConfig::parse(const QStringList& path, const QJsonValue& value)
{
    static const ParseMethods<SourcePluginConfig> methods {
        { QStringLiteral("name"), &SourcePluginConfig::parseName },
        { QStringLiteral("options"), &SourcePluginConfig::parseOptions },
    };
    if (!parseJsonObject<SourcePluginConfig>(this, path, value, methods)) {
        setValid(false);
        return false;
    }
    return isValid();
}

// Leaves the factory and the property source alone; dropping those is left to forgetPlugin.
void SourcePluginConfig::reset()
{
    JsonParser::reset();
    m_name.clear();
    m_options.reset();
    // Stays so unless a name is read.
    setValid(false);
    setError(emptyNameError());
}

bool SourcePluginConfig::validateAfterParsing(const QStringList&)
{
    setValidationFailed(false);
    // reset leaves the empty-name error set; without clearing it here, an entry with a good name
    // would keep that text.
    setError(QString());
    if (m_name.isEmpty()) {
        setValidationError(emptyNameError());
    } else if (!isPlainFileName(m_name)) {
        setValidationError(QStringLiteral("invalid plugin name '%1': a plain file name is expected").arg(m_name));
    } else if (!m_options.isValid()) {
        setValidationError(QStringLiteral("invalid options: %1").arg(m_options.getError()));
    }
    setValid(!isValidationFailed());
    return isValid();
}

bool SourcePluginConfig::parseName(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_name);
}

bool SourcePluginConfig::parseOptions(const QStringList& path, const QJsonValue& value)
{
    // The options' own parse merges into what they hold and keeps an old error text, so a second
    // read without this reset would mix both.
    m_options.reset();
    if (!m_options.parse(path, value)) {
        setError(m_options.getError());
        return false;
    }
    return true;
}

bool SourcePluginConfig::operator==(const SourcePluginConfig& other) const
{
    return m_name == other.m_name && m_options == other.m_options;
}

QString SourcePluginConfig::pluginFileSuffix()
{
#if defined(Q_OS_WIN)
    return QStringLiteral(".dll");
#else
    return QStringLiteral(".so");
#endif
}

QString SourcePluginConfig::getFileName() const
{
    return m_name + pluginFileSuffix();
}

// An empty name passes, as the loop finds nothing to refuse; validateAfterParsing tests for it
// separately. "a/b", "c:x" and ".." are refused, "..a" passes.
bool SourcePluginConfig::isPlainFileName(const QString& name)
{
    // Separators, drive letters and the directory names would reach outside the plugins folder.
    static const QString forbidden = QStringLiteral("/\\:");
    if (name == QLatin1String(".") || name == QLatin1String("..")) {
        return false;
    }
    for (const QChar c : name) {
        if (forbidden.contains(c) || c.isNull()) {
            return false;
        }
    }
    return true;
}

bool SourcePluginConfig::loadPlugin(QDir& dir) const
{
    const QString fileName = getFileName();
    const QFileInfo file(dir, fileName);
    if (!isPlainFileName(m_name) || !file.exists()) {
        MSG_DEBUG(this) << "file " << fileName << " does not exist in " << dir.absolutePath();
        return false;
    }
    const QString filePath = file.absoluteFilePath();
    // A link may point anywhere; only a file that really lies in the folder is loaded.
    const QFileInfo target(file.canonicalFilePath());
    // Both sides are resolved, so a plugins folder that is itself a link still matches: with
    // /p/plugins linked to /opt/pl, a.so resolves to /opt/pl/a.so, whose folder equals the
    // canonical path of dir. A link that leads nowhere has an empty canonical path and fails
    // isFile.
    if (!target.isFile() || target.absolutePath() != dir.canonicalPath()) {
        MSG_WARNING(this) << "plugin file " << filePath << " lies outside of " << dir.absolutePath();
        return false;
    }
    MSG_DEBUG(this) << "trying to load " << filePath;
    QPluginLoader loader(filePath);
    QObject* const instance = loader.instance();
    if (instance == nullptr) {
        MSG_WARNING(this) << "plugin is not loaded: " << loader.errorString();
        return false;
    }
    m_factory = qobject_cast<AlarmSourceExtensionFactory*>(instance);
    if (m_factory == nullptr) {
        loader.unload();
        MSG_WARNING(this) << "loaded plugin is of wrong type " << filePath;
        return false;
    }
    MSG_DEBUG(this) << "plugin loaded " << filePath;
    // The loader goes without unloading: the plug-in stays for the life of the process.
    return true;
}

void SourcePluginConfig::forgetPlugin() const
{
    // The plug-in's code is still in the process, so the source can be destroyed here; copies of
    // this entry that hold it keep it alive.
    m_propertySource.reset();
    m_propertySourceRequested = false;
    m_factory = nullptr;
}

AlarmExtendedPropertySource* SourcePluginConfig::getPropertySource() const
{
    if (m_factory != nullptr && !m_propertySourceRequested) {
        // Set whatever the factory answers, so one that gives null is not asked again. Without a
        // factory the flag stays false, and a factory loaded later still gets its request. Copies
        // made before this point ask for a source of their own.
        m_propertySourceRequested = true;
        m_propertySource.reset(m_factory->createAlarmExtendedPropertySource(this));
    }
    return m_propertySource.data();
}

QVector<AlarmProp> SourcePluginConfig::getAllAlarmProperties() const
{
    AlarmExtendedPropertySource* const source = getPropertySource();
    return source != nullptr ? source->getAllAlarmProperties() : QVector<AlarmProp>();
}

PropertiesSet SourcePluginConfig::getExtendedProperties(const AlarmInstance& alarm) const
{
    AlarmExtendedPropertySource* const source = getPropertySource();
    return source != nullptr ? source->getExtendedProperties(m_options, alarm)
                             : PropertiesSet(this, alarm.getSourceMode());
}

bool SourcePluginConfig::queryExtendedProperties(
    Constants::SourceMode mode, const AlarmMap& alarms, AlarmMap& ready) const
{
    AlarmExtendedPropertySource* const source = getPropertySource();
    return source != nullptr && source->queryExtendedProperties(mode, alarms, ready);
}

void SourcePluginConfig::connectPluginSignals(const QObject* receiver, const char* slot) const
{
    AlarmExtendedPropertySource* const source = getPropertySource();
    if (source == nullptr) {
        return;
    }
    // The connection is made from signature texts, so a mismatch shows only at run time.
    // Connections add up: a second call with the same receiver and slot, also through a copy that
    // shares the source, would deliver each signal twice.
    if (!QObject::connect(source, SIGNAL(extendedPropertiesReady(QList<AlarmIdent>, PropertiesSet)), receiver, slot,
            Qt::AutoConnection)) {
        MSG_CRITICAL(this) << "INTERNAL: cannot connect the properties of plugin " << m_name << " to " << slot;
    }
}

OracleValueFilter* SourcePluginConfig::createOracleCriteriaBuilder(const OracleCriteriaData* data) const
{
    return m_factory != nullptr ? m_factory->createOracleCriteriaBuilder(data) : nullptr;
}

ValarchValueFilter* SourcePluginConfig::createValarchCriteriaBuilder(const ValarchCriteriaData* data) const
{
    return m_factory != nullptr ? m_factory->createValarchCriteriaBuilder(data) : nullptr;
}
