#pragma once

#include "AlarmModelsExport.h"
#include "AlarmProp.h"
#include "AlarmsGroupRule.h"
#include "JsonWriterParser.h"

#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QVector>

class AlarmLookup;

// The grouping of the alarm table rows into a tree: header text and width of the group column and the grouping
// levels, outermost first. Read from and written to "GroupingConfiguration" of the user settings. Copies share the
// rule objects.
//
// Threads: UI thread only; nothing is locked.
class ALARMMODELS_EXPORT GroupingConfiguration : public JsonWriterParser
{
public:
    static constexpr int DefaultColumnWidth = 50;

    GroupingConfiguration(const MsgLoggingProducer* parent, const QString& groupHeader);
    GroupingConfiguration(const GroupingConfiguration& other);
    GroupingConfiguration(GroupingConfiguration&& other);
    GroupingConfiguration& operator=(const GroupingConfiguration& other);
    GroupingConfiguration& operator=(GroupingConfiguration&& other);
    ~GroupingConfiguration() override;

    // Empty header, default width, no rules.
    void reset() override;
    QJsonValue toJson(const QStringList& path) override;
    // Stores the result in the valid flag.
    bool parse(const QStringList& path, const QJsonValue& value);

    QString getGroupHeader() const { return m_groupHeader; }
    int getColumnWidth() const { return m_columnWidth; }
    void setColumnWidth(int width) { m_columnWidth = width; }
    const QList<QSharedPointer<AlarmsGroupRule>>& getRules() const { return m_rules; }
    bool isEmpty() const { return m_rules.isEmpty(); }

    // Every rule names a property of the model's columns; on failure error says which rule failed.
    bool validate(const AlarmLookup* model, QString& error) const;
    bool validate(const QVector<AlarmProp>& properties, QString& error) const;

    // The same header and the same rule objects (not equal copies) in the same order; the width takes no part.
    bool operator==(const GroupingConfiguration& other) const;
    bool operator!=(const GroupingConfiguration& other) const { return !(*this == other); }

private:
    static const MethodTable<GroupingConfiguration>& getAllJsonMethods();
    static bool isKnownAlarmPropId(const QString& id, const QVector<AlarmProp>& properties);

    bool parseColumnWidth(const QStringList& path, const QJsonValue& value);
    bool writeColumnWidth(const QStringList& path, const QString& key, QJsonObject& target);
    bool parseGroupHeader(const QStringList& path, const QJsonValue& value);
    bool writeGroupHeader(const QStringList& path, const QString& key, QJsonObject& target);
    bool parseGroupingRules(const QStringList& path, const QJsonValue& value);
    bool writeGroupingRules(const QStringList& path, const QString& key, QJsonObject& target);

    QString m_groupHeader;
    int m_columnWidth = DefaultColumnWidth;
    QList<QSharedPointer<AlarmsGroupRule>> m_rules;
};
