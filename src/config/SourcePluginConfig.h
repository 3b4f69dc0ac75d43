#pragma once

#include "AlarmMap.h"
#include "AlarmProp.h"
#include "Constants.h"
#include "JsonParser.h"
#include "PropertiesSet.h"
#include "SpecificOptions.h"

#include <QSharedPointer>
#include <QString>
#include <QVector>

class AlarmExtendedPropertySource;
class AlarmInstance;
class AlarmSourceExtensionFactory;
class OracleCriteriaData;
class OracleValueFilter;
class QDir;
class QObject;
class ValarchCriteriaData;
class ValarchValueFilter;

// One alarm-source plug-in of a source configuration: its name, its options and, once loaded, its factory and the
// property source the factory made. The plug-in file is "<name>.dll" on Windows and "<name>.so" elsewhere, in the
// "plugins" folder of a project bin directory; the name must be a plain file name, so the file cannot lie anywhere
// else. Copies share the factory and the property source; the loaded state is changed by const operations and takes
// no part in comparisons. An entry without factory, or whose factory made no property source, adds nothing.
//
// Threads: UI thread only; nothing is locked.
class SourcePluginConfig : public JsonParser
{
public:
    explicit SourcePluginConfig(const MsgLoggingProducer* parent);
    // Validates the name at once.
    SourcePluginConfig(const MsgLoggingProducer* parent, const QString& name);
    SourcePluginConfig(const SourcePluginConfig& other);
    SourcePluginConfig& operator=(const SourcePluginConfig& other);
    ~SourcePluginConfig() override;

    // An object {"name", "options"}.
    bool parse(const QStringList& path, const QJsonValue& value);
    void reset() override;

    // Names and options.
    bool operator==(const SourcePluginConfig& other) const;
    bool operator!=(const SourcePluginConfig& other) const { return !(*this == other); }

    const QString& getName() const { return m_name; }
    const SpecificOptions& getOptions() const { return m_options; }
    // The plug-in's file name in the plugins folder.
    QString getFileName() const;
    static QString pluginFileSuffix();
    // True for a name that stays inside a folder: no separator, drive letter, "." or "..".
    static bool isPlainFileName(const QString& name);

    // Loads the plug-in file from dir and keeps its factory; false (and a message) when the file is missing, lies
    // outside dir, does not load or implements another interface. A loaded file stays in the process.
    bool loadPlugin(QDir& dir) const;
    // Forgets the factory and releases the property source.
    void forgetPlugin() const;
    bool isLoaded() const { return m_factory != nullptr; }

    // The calls that reach the plug-in; empty answers without factory or property source.
    QVector<AlarmProp> getAllAlarmProperties() const;
    PropertiesSet getExtendedProperties(const AlarmInstance& alarm) const;
    bool queryExtendedProperties(Constants::SourceMode mode, const AlarmMap& alarms, AlarmMap& ready) const;
    void connectPluginSignals(const QObject* receiver, const char* slot) const;
    // New converters, null when the entry is not loaded or the plug-in makes none of that kind.
    OracleValueFilter* createOracleCriteriaBuilder(const OracleCriteriaData* data) const;
    ValarchValueFilter* createValarchCriteriaBuilder(const ValarchCriteriaData* data) const;

protected:
    bool validateAfterParsing(const QStringList& path) override;

private:
    bool parseName(const QStringList& path, const QJsonValue& value);
    bool parseOptions(const QStringList& path, const QJsonValue& value);

    // Made by the factory on the first request that needs it.
    AlarmExtendedPropertySource* getPropertySource() const;

    QString m_name;
    mutable AlarmSourceExtensionFactory* m_factory = nullptr; // not owned: the plug-in's root instance
    mutable QSharedPointer<AlarmExtendedPropertySource> m_propertySource; // owned, shared with copies
    // The factory is asked once, also when it makes no property source.
    mutable bool m_propertySourceRequested = false;
    SpecificOptions m_options;
};
