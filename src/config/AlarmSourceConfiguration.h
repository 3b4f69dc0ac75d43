#pragma once

#include "AlarmMap.h"
#include "AlarmModelsExport.h"
#include "AlarmProp.h"
#include "AutoConnectionFilter.h"
#include "Constants.h"
#include "JsonParser.h"
#include "OracleValueFilter.h"
#include "QueryValueFilterChain.h"
#include "SourcePluginConfig.h"
#include "ValarchValueFilter.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

class AlarmInstance;
class QObject;

// How an alarm source fetches alarms: the query templates of the source kinds, the systems connected automatically,
// the alarm-source plug-ins with their options, and the sizes and limits of the sources. Read from the
// "AlarmSourceConfiguration" object of a model configuration, compared to decide whether a source can be reused,
// and copied into every query builder.
//
// It also owns the plug-ins: on the first need (a comparison, the catalogue, an alarm extension, a late-property
// request, a signal connection or a criteria chain) it loads the configured plug-ins from the "plugins" folder of the
// first project bin directory that holds them all, merges their properties into the built-in catalogue, lets them
// add properties to alarms and gives the query side the chains of converters they extend. A configuration whose
// plug-ins cannot all be loaded from one directory works with the built-in catalogue alone. Copies share the loaded
// factories and the property sources made before the copy.
//
// Threads: UI thread only; nothing is locked.
class ALARMMODELS_EXPORT AlarmSourceConfiguration : public JsonParser
{
public:
    explicit AlarmSourceConfiguration(const MsgLoggingProducer* parent);
    AlarmSourceConfiguration(const AlarmSourceConfiguration& other);
    AlarmSourceConfiguration(AlarmSourceConfiguration&& other);
    AlarmSourceConfiguration& operator=(const AlarmSourceConfiguration& other);
    AlarmSourceConfiguration& operator=(AlarmSourceConfiguration&& other);
    ~AlarmSourceConfiguration() override;

    // Reads the object and sets the valid flag to the result.
    bool parse(const QStringList& path, const QJsonValue& value);
    // Keeps the archive source, the value-archive limit and the read time-out.
    void reset() override;

    // Validity, auto-connect patterns, plug-in entries and templates; loads this side's plug-ins, and a configuration
    // whose plug-ins do not load is unequal. A template with a placeholder ("%1") never compares equal.
    bool operator==(const AlarmSourceConfiguration& other) const;
    bool operator!=(const AlarmSourceConfiguration& other) const { return !(*this == other); }

    // Empty when no template is stored under the key.
    QString getQueryFilter(const QString& key) const;
    static QString onlineFrom();
    static QString onlineWhere();
    static QString oracleWhereAlerts();
    static QString oracleWhereElements();
    // onlineWhere, onlineFrom, oracleWhereElements, oracleWhereAlerts.
    static const QStringList& queryFilterKeys();

    // The configured plug-ins, in order.
    QStringList getPluginNames() const;

    const AutoConnectionFilter& getAutoConnectFilter() const { return m_autoConnectFilter; }
    bool isSystemToBeAutoConnected(const QString& systemName) const;
    Constants::SourceMode getArchiveSource() const { return m_archiveSource; }
    unsigned int getMaxValarchValues() const { return m_maxValarchValues; }
    int getMaxWaitForDpGet() const { return m_maxWaitForDpGet; }
    bool isUseOldMetaData() const { return m_useOldMetaData; }
    // The configured count when above 0, else the ideal thread count, at least 1.
    int getMaxThreadCount() const;

    // The built-in catalogue with the plug-ins' properties merged in, and its entries that are read from alert
    // attributes (not the old ones).
    const QVector<AlarmProp> getAllAlarmProps();
    const QVector<AlarmProp> getAllAlarmAttributes();
    // The first catalogue entry with that id, or null; valid until the configuration changes.
    const AlarmProp* findAlarmProperty(const QString& id);

    // Every plug-in adds its properties to the alarm, later plug-ins overwriting earlier ones.
    void extendAlarm(AlarmInstance& alarm) const;
    // Asks every plug-in; true when any will deliver properties later.
    bool queryExtendedProperties(Constants::SourceMode mode, const AlarmMap& alarms, AlarmMap& ready) const;
    // slot in Qt's string form (SLOT(applyExtendedProperties(QList<AlarmIdent>,PropertiesSet))).
    void connectPluginSignals(const QObject* receiver, const char* slot);

    // Fresh converters for one query: those of the plug-ins from the last configured to the first, then the
    // built-in one; the built-in one alone when a configured plug-in is not loaded.
    QueryValueFilterChain<OracleValueFilter> getOracleCriteriaPlugins(const OracleCriteriaData* data) const;
    QueryValueFilterChain<ValarchValueFilter> getValarchCriteriaPlugins(const ValarchCriteriaData* data) const;

private:
    // The first call loads; later calls answer whether the plug-ins are loaded.
    bool loadExtensions() const;
    bool loadAllPlugins(const QString& binDir) const;
    void buildAlarmProps();
    static bool templateStringsAreEqual(const QString& a, const QString& b);

    bool parseQueryFilter(const QStringList& path, const QJsonValue& value);
    bool parseAutoConnectIncludes(const QStringList& path, const QJsonValue& value);
    bool parseAutoConnectExcludes(const QStringList& path, const QJsonValue& value);
    bool parsePlugins(const QStringList& path, const QJsonValue& value);
    bool parseMaxThreadCount(const QStringList& path, const QJsonValue& value);
    bool parseMaxWaitForDpGet(const QStringList& path, const QJsonValue& value);
    bool parseArchiveSource(const QStringList& path, const QJsonValue& value);
    bool parseMaxValarchValues(const QStringList& path, const QJsonValue& value);
    bool parseUseOldMetaData(const QStringList& path, const QJsonValue& value);
    // A text for every source mode (None), or an object of texts per mode ("all", "online", "oracleRdb").
    bool parseModeRelatedStringConfig(
        const QStringList& path, const QJsonValue& value, QMap<Constants::SourceMode, QString>& map);
    bool parseStringConfigForSourceMode(const QStringList& path, const QString& key, const QJsonValue& value,
        QMap<Constants::SourceMode, QString>& map);

    // The factories' own chain part, from the last configured entry to the first; empty when one is not loaded.
    template <class T, class Create> QueryValueFilterChain<T> buildCriteriaChain(Create create) const;

    QList<SourcePluginConfig> m_plugins;
    QVector<AlarmProp> m_alarmProps; // built on first need
    QVector<AlarmProp> m_alarmAttributes; // built with m_alarmProps
    AutoConnectionFilter m_autoConnectFilter;
    QMap<QString, QString> m_queryFilter;
    Constants::SourceMode m_archiveSource = Constants::ArchiveOracle;
    unsigned int m_maxValarchValues = 1000;
    int m_maxThreadCount = 1;
    int m_maxWaitForDpGet = 10; // seconds
    bool m_useOldMetaData = false;
    mutable bool m_pluginsTried = false;
};
