#pragma once

#include "AlarmModelConfiguration.h"
#include "AlarmModelsExport.h"
#include "AlarmsModelColumn.h"
#include "JsonParser.h"

#include <QList>
#include <QSharedPointer>
#include <QString>

// What the per-view proxy model of an alarm table needs: the alarm model configuration that selects the source and
// the shared model, the columns the screen may show in their order, and the header format of old-value columns.
// After the keys are read every column is looked up in the property catalogue of the source configuration (plug-in
// properties included) and learns in which archive modes its property is missing. Copies share the column objects.
//
// Threads: UI thread only; nothing is locked.
class ALARMMODELS_EXPORT ProxyModelConfiguration : public JsonParser
{
public:
    explicit ProxyModelConfiguration(const MsgLoggingProducer* producer);
    ProxyModelConfiguration(const ProxyModelConfiguration& other);
    ProxyModelConfiguration& operator=(const ProxyModelConfiguration& other);
    ~ProxyModelConfiguration() override;

    // Stores the result in the valid flag.
    bool parse(const QStringList& path, const QJsonValue& value);
    // Everything back to a new object's state, the error state included.
    void reset() override;

    const AlarmModelConfiguration& getAlarmModelConfiguration() const { return m_alarmModelConfiguration; }
    const QList<QSharedPointer<AlarmsModelColumn>>& getColumns() const { return m_columns; }
    QString getOldColumnHeaderFormat() const { return m_oldColumnHeaderFormat; }

    // The own valid flag and a valid alarm model configuration.
    bool isValid() const;

    // Both invalid: equal. Both valid: the same column objects in the same order and equal alarm model
    // configurations; the old-column header format takes no part.
    bool operator==(const ProxyModelConfiguration& other) const;
    bool operator!=(const ProxyModelConfiguration& other) const { return !(*this == other); }

protected:
    bool validateAfterParsing(const QStringList& path) override;

private:
    bool parseAlarmModelConfig(const QStringList& path, const QJsonValue& value);
    bool parseColumns(const QStringList& path, const QJsonValue& value);
    bool parseOldColumnHeaderFormat(const QStringList& path, const QJsonValue& value);

    AlarmModelConfiguration m_alarmModelConfiguration;
    QList<QSharedPointer<AlarmsModelColumn>> m_columns; // owned, shared with copies
    QString m_oldColumnHeaderFormat;
};
