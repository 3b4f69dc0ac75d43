#pragma once

#include "AlarmModelsExport.h"
#include "CtrlFunctionSpec.h"
#include "FilterWidgetConfiguration.h"
#include "JsonParser.h"
#include "MouseProcessorConfiguration.h"
#include "ProxyModelConfiguration.h"
#include "SpecificOptions.h"
#include "UserSettings.h"
#include "WildcardConfig.h"

#include <QMap>
#include <QSharedPointer>
#include <QString>

// The configuration of one alarm screen, read from the JSON text of the data point element "%1.ConfigJSON": the
// wildcard characters (read before every other key), the proxy model configuration with the alarm model and the
// table columns, the source-and-filter panel, the mouse handling, the CTRL functions of named EWO events, the user
// settings and free-form specific options. fillFromDp may be called again on the same object: every fill starts
// from the reset state of every part. The widgets copy the parts they need; copies share the CTRL function specs.
//
// The valid flag is not changed by fillFromDp: callers go by its result and the error text.
// Threads: UI thread only; nothing is locked. fillFromDp blocks for up to the read time limit while the manager's
// events are dispatched; callbacks that run meanwhile must not use the object.
class ALARMMODELS_EXPORT AlarmScreenConfiguration : public JsonParser
{
public:
    explicit AlarmScreenConfiguration(const MsgLoggingProducer* producer);
    AlarmScreenConfiguration(const AlarmScreenConfiguration& other);
    AlarmScreenConfiguration& operator=(const AlarmScreenConfiguration& other);
    ~AlarmScreenConfiguration() override;

    // An empty name answers true with every part in its reset state.
    bool fillFromDp(const QString& dpName);
    void reset() override;

    const ProxyModelConfiguration& getProxyModelConfig() const { return m_proxyModelConfig; }
    const FilterWidgetConfiguration& getFilterWidgetConfig() const { return m_filterWidgetConfig; }
    const MouseProcessorConfiguration& getMouseProcessorConfig() const { return m_mouseProcessorConfig; }
    const UserSettings& getUserSettings() const { return m_userSettings; }
    const WildcardConfig& getWildcardConfig() const { return m_wildcardConfig; }
    const SpecificOptions& getSpecificOptions() const { return m_specificOptions; }
    // Null when the event has no entry.
    QSharedPointer<CtrlFunctionSpec> getEwoEventProcessor(const QString& name) const;

protected:
    bool orderedJsonKeysReady(const QStringList& path) override;

private:
    bool validateAfterParsing(const QStringList& path) override;
    bool minimumConfigAvailable() const;

    bool parseConfigText(const QString& text);

    bool parseWildcards(const QStringList& path, const QJsonValue& value);
    bool parseEwoEventsProcessing(const QStringList& path, const QJsonValue& value);
    bool parseFilterWidgetConfig(const QStringList& path, const QJsonValue& value);
    bool parseMouseProcessongConfig(const QStringList& path, const QJsonValue& value);
    bool parseProxyModelConfig(const QStringList& path, const QJsonValue& value);
    bool parseSpecificOptions(const QStringList& path, const QJsonValue& value);
    bool parseUserSettings(const QStringList& path, const QJsonValue& value);

    ProxyModelConfiguration m_proxyModelConfig;
    FilterWidgetConfiguration m_filterWidgetConfig;
    MouseProcessorConfiguration m_mouseProcessorConfig;
    QMap<QString, QSharedPointer<CtrlFunctionSpec>> m_ewoEventProcessors; // owned, shared with copies
    UserSettings m_userSettings;
    WildcardConfig m_wildcardConfig;
    SpecificOptions m_specificOptions;
};
