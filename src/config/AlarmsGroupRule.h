#pragma once

#include "AlarmModelsExport.h"
#include "JsonWriterParser.h"

#include <QString>

// One grouping level of the alarm table: the alarm property whose value forms the groups, whether its display text
// or its raw value is compared, a text format and the sort direction of the level. Read from and written to an
// element of "groupingRules" of a grouping configuration.
//
// Threads: UI thread only; nothing is locked.
class ALARMMODELS_EXPORT AlarmsGroupRule : public JsonWriterParser
{
public:
    explicit AlarmsGroupRule(const MsgLoggingProducer* parent);
    AlarmsGroupRule(const AlarmsGroupRule& other);
    AlarmsGroupRule(AlarmsGroupRule&& other);
    AlarmsGroupRule& operator=(const AlarmsGroupRule& other);
    AlarmsGroupRule& operator=(AlarmsGroupRule&& other);
    ~AlarmsGroupRule() override;

    void reset() override;
    QJsonValue toJson(const QStringList& path) override;
    // Stores the result in the valid flag.
    bool parse(const QStringList& path, const QJsonValue& value);

    QString getAlarmPropId() const { return m_alarmPropId; }
    // Qt::DisplayRole or Qt::EditRole.
    Qt::ItemDataRole getGroupingRole() const { return m_groupingRole; }
    QString getTextFormat() const { return m_textFormat; }
    bool isAscendingSorting() const { return m_sortAscending; }

    // Compares the values only, not the parse state.
    bool operator==(const AlarmsGroupRule& other) const;
    bool operator!=(const AlarmsGroupRule& other) const { return !(*this == other); }

protected:
    bool validateAfterParsing(const QStringList& path) override;

private:
    static const MethodTable<AlarmsGroupRule>& getAllJsonMethods();

    bool parseAlarmPropId(const QStringList& path, const QJsonValue& value);
    bool writeAlarmPropId(const QStringList& path, const QString& key, QJsonObject& target);
    bool parseGroupingRole(const QStringList& path, const QJsonValue& value);
    bool writeGroupingRole(const QStringList& path, const QString& key, QJsonObject& target);
    bool parseSortAscending(const QStringList& path, const QJsonValue& value);
    bool writeSortAscending(const QStringList& path, const QString& key, QJsonObject& target);
    bool parseTextFormat(const QStringList& path, const QJsonValue& value);
    bool writeTextFormat(const QStringList& path, const QString& key, QJsonObject& target);

    QString m_alarmPropId;
    Qt::ItemDataRole m_groupingRole = Qt::DisplayRole;
    QString m_textFormat;
    bool m_sortAscending = true;
};
