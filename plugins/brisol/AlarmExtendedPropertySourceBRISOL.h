#pragma once

#include "AlarmExtendedPropertySource.h"
#include "DpIdentifier.h"
#include "WaitForAnswer.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QStringList>

class DpMsgAnswer;

// Property source of the BRISOL plug-in. At once, for every alarm: its time in UTC, the application and device
// type of its "br-"/"vy-" data point name, its alias and the six fields of its element comment. Later, for alarms
// of the framework's alarm types: alarm type, masters and alarm level from the device configuration element of the
// data point, read once per data point (one asynchronous read per system) and cached for the object's life.
//
// A data point whose configuration cannot be read (element missing, read refused, no usable value in the answer)
// is marked failed: its alarms are neither ready nor reported, and are left to the caller's own wait limit.
//
// Threads: UI thread only. The platform delivers read answers there during its dispatch; extendedPropertiesReady
// is emitted there, for cached data points from inside queryExtendedProperties, so receivers run before that call
// returns and must not hold a lock the call's caller holds. Nothing is locked. Made by the plug-in's factory and
// owned by the library; each read's DpGetResponse belongs to the platform.
class AlarmExtendedPropertySourceBRISOL : public AlarmExtendedPropertySource
{
    Q_OBJECT

public:
    // Device configuration of one data point, with the alarms waiting for it.
    struct BrisolDeviceConfig
    {
        enum Status { Pending = 0, Received = 1, Failed = 2 };

        explicit BrisolDeviceConfig(const MsgLoggingProducer* producer);

        DpIdentifier configElement; // all zero when the element did not resolve
        int status = Pending;
        PropertiesSet properties;
        QList<AlarmIdent> waitingAlarms; // each identity once
    };

    // Callback object of one configuration read; belongs to the platform, which deletes it after the last message
    // of the answer (or at once when the answer never comes). Data points without a usable value by then fail.
    class DpGetResponse : public WaitForAnswer, public MsgLoggingProducer
    {
    public:
        DpGetResponse(AlarmExtendedPropertySourceBRISOL* owner, const QList<DpIdentifier>& keys);
        ~DpGetResponse() override;

        void callBack(DpMsgAnswer& answer) override;

    private:
        // Marks the data points still without a usable value failed.
        void failRemaining();

        QPointer<QObject> m_owner; // the property source; null once it is gone
        QList<DpIdentifier> m_keys; // data points still without a usable value, in request order
    };

    explicit AlarmExtendedPropertySourceBRISOL(const MsgLoggingProducer* parent);
    ~AlarmExtendedPropertySourceBRISOL() override;

    QVector<AlarmProp> getAllAlarmProperties() override;
    bool queryExtendedProperties(Constants::SourceMode mode, const AlarmMap& in, AlarmMap& ready) override;
    PropertiesSet getExtendedProperties(const SpecificOptions& options, const AlarmInstance& alarm) override;

    // The cached configuration of a data point (key: system and data point number only); null when none.
    const BrisolDeviceConfig* cachedDeviceConfig(const DpIdentifier& key) const;
    // The cache key of the data point of an element or alarm identifier.
    static DpIdentifier deviceKey(const DpIdentifier& id);

private:
    using DeviceConfigMap = QMap<DpIdentifier, BrisolDeviceConfig>;

    bool isExistingDpForDeviceConfig(const DpIdentifier& key, const AlarmIdent& ident, DeviceConfigMap& found);
    void addDpToQueryDeviceInfo(
        const DpIdentifier& key, const AlarmIdent& ident, QMap<QString, DeviceConfigMap>& toRead);
    void addDpToQueryDeviceInfo(const DpIdentifier& key, const AlarmIdent& ident, DeviceConfigMap& toRead);
    void callDpGet(const QMap<QString, DeviceConfigMap>& toRead);
    void parseCallbackData(const DpIdentifier& key, const QStringList& lines);
    void parseCallbackData(BrisolDeviceConfig& entry, const QStringList& lines);
    void processCallbackError(const DpIdentifier& key);
    QString dpeIdToName(const DpIdentifier& id) const;

    DeviceConfigMap m_deviceConfigs;
};
