#pragma once

#include "AlarmMap.h"
#include "AlarmModelsExport.h"
#include "AlarmProp.h"
#include "AlarmSourceConfiguration.h"
#include "Constants.h"
#include "JsonParser.h"
#include "SourceAndFilter.h"

#include <QSharedPointer>
#include <QString>
#include <QVector>

class AlarmInstance;
class QObject;

// Everything that makes one shared alarm model what it is: the configuration of its alarm source, the filter embedded
// in the model, how it treats alarms the filter rejects and their partners, how long it buffers incoming batches, and
// how it reads live values of alarm elements. Read from the "AlarmModelConfiguration" object of a proxy model
// configuration and held as a copy by every alarm model. A model is shared only with a fully equal configuration
// (operator==); a source only between configurations that may share one (canShareSourceWith), whose source
// configurations the caller compares itself. Copies share the embedded filter.
//
// Threads: UI thread only; nothing is locked.
class ALARMMODELS_EXPORT AlarmModelConfiguration : public JsonParser
{
public:
    enum LiveValuesTrigger { LiveValuesNone = 0, LiveValuesFiltered = 1, LiveValuesAll = 2 };

    explicit AlarmModelConfiguration(const MsgLoggingProducer* parent);
    AlarmModelConfiguration(const AlarmModelConfiguration& other);
    AlarmModelConfiguration& operator=(const AlarmModelConfiguration& other);
    ~AlarmModelConfiguration() override;

    // Reads the object and sets the valid flag to the result.
    bool parse(const QStringList& path, const QJsonValue& value);
    // Keeps the live-value options.
    void reset() override;

    // This object's valid flag and the source configuration's.
    bool isValid() const;

    // Validity, source configurations (which loads this side's plug-ins), blocking time, embedded filters,
    // keepUnmatched and notifyPartner; the live-value options take no part.
    bool operator==(const AlarmModelConfiguration& other) const;
    bool operator!=(const AlarmModelConfiguration& other) const { return !(*this == other); }
    // Both valid, the same keepUnmatched and equal embedded filters.
    bool canShareSourceWith(const AlarmModelConfiguration& other) const;
    // The first difference that makes operator== false, in one line; "no difference" when there is none.
    QString differenceToString(const AlarmModelConfiguration& other) const;

    // True when no filter is embedded.
    bool embeddedFiltersMatch(const QSharedPointer<AlarmInstance>& alarm) const;

    const AlarmSourceConfiguration& getSourceConfiguration() const { return m_sourceConfig; }
    // The filter container is null when no filter is embedded.
    const SourceAndFilter& getEmbeddedFilters() const { return m_embeddedFilters; }
    int getLiveValuesTriggerType() const { return m_liveValuesTriggerType; }
    int getLiveDpeRefreshPeriod() const { return m_liveDpeRefreshPeriod; }
    unsigned short getMaxDpesInDpGetRequest() const { return m_maxDpesInDpGetRequest; }
    unsigned short getMaxDpGetRequests() const { return m_maxDpGetRequests; }
    unsigned short getBlockingTime() const { return m_blockingTime; }
    bool isKeepUnmatched() const { return m_keepUnmatched; }
    bool isNotifyPartner() const { return m_notifyPartner; }

    // Forwarded to the source configuration.
    void connectPluginSignals(const QObject* receiver, const char* slot);
    bool queryExtendedProperties(Constants::SourceMode mode, const AlarmMap& alarms, AlarmMap& ready) const;
    const QVector<AlarmProp> getAllAlarmProps();
    const QVector<AlarmProp> getAllAlarmAttributes();
    const AlarmProp* findAlarmProperty(const QString& id);

private:
    bool parseSourceConfiguration(const QStringList& path, const QJsonValue& value);
    bool parseEmbeddedFilters(const QStringList& path, const QJsonValue& value);
    bool parseKeepUnmatched(const QStringList& path, const QJsonValue& value);
    bool parseNotifyPartner(const QStringList& path, const QJsonValue& value);
    bool parseBlockingTime(const QStringList& path, const QJsonValue& value);
    bool parseLiveValuesTriggerType(const QStringList& path, const QJsonValue& value);
    bool parseLiveDpeRefreshPeriod(const QStringList& path, const QJsonValue& value);
    bool parseMaxDpesInDpGetRequest(const QStringList& path, const QJsonValue& value);
    bool parseMaxDpGetRequests(const QStringList& path, const QJsonValue& value);

    // A JSON number as an int (0 when it is not a whole int); false with the error text when it is no number.
    bool readNumber(const QStringList& path, const QJsonValue& value, int& out);
    // A number that is not negative: a time in milliseconds.
    bool readMilliseconds(const QStringList& path, const QJsonValue& value, int& out);
    // A number above 0, kept in 16 bits (larger values become the largest 16-bit value).
    bool readPositiveShort(const QStringList& path, const QJsonValue& value, unsigned short& out);

    AlarmSourceConfiguration m_sourceConfig;
    SourceAndFilter m_embeddedFilters;
    int m_liveValuesTriggerType = LiveValuesNone;
    int m_liveDpeRefreshPeriod = 5000; // milliseconds
    unsigned short m_maxDpesInDpGetRequest = 128;
    unsigned short m_maxDpGetRequests = 16;
    unsigned short m_blockingTime = 0; // milliseconds
    bool m_keepUnmatched = false;
    bool m_notifyPartner = false;
};
