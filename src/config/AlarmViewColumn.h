#pragma once

#include "AlarmModelsExport.h"
#include "Constants.h"
#include "JsonWriterParser.h"

#include <QString>

// One column of the alarm table as a user wants it: its title (which names it), its width and its visibility rule.
// Read from and written to an element of "visibleColumns" of the user settings; the proxy model matches it to a table
// column by title.
//
// parse leaves the valid flag as reset set it: the caller judges the object by the result of parse.
// Threads: UI thread only; nothing is locked.
class ALARMMODELS_EXPORT AlarmViewColumn : public JsonWriterParser
{
public:
    explicit AlarmViewColumn(const MsgLoggingProducer* parent);
    AlarmViewColumn(
        const MsgLoggingProducer* parent, const QString& title, int width, Constants::ColumnVisibility visibility);
    AlarmViewColumn(const AlarmViewColumn& other);
    AlarmViewColumn(AlarmViewColumn&& other);
    AlarmViewColumn& operator=(const AlarmViewColumn& other);
    AlarmViewColumn& operator=(AlarmViewColumn&& other);
    ~AlarmViewColumn() override;

    void reset() override;
    QJsonValue toJson(const QStringList& path) override;
    virtual bool parse(const QStringList& path, const QJsonValue& value);

    QString getTitle() const { return m_title; }
    int getWidth() const { return m_width; }
    Constants::ColumnVisibility getVisibility() const { return m_visibility; }

private:
    static const MethodTable<AlarmViewColumn>& getAllJsonMethods();

    bool parseTitle(const QStringList& path, const QJsonValue& value);
    bool writeTitle(const QStringList& path, const QString& key, QJsonObject& target);
    bool parseVisibility(const QStringList& path, const QJsonValue& value);
    bool writeVisibility(const QStringList& path, const QString& key, QJsonObject& target);
    bool parseWidth(const QStringList& path, const QJsonValue& value);
    bool writeWidth(const QStringList& path, const QString& key, QJsonObject& target);

    QString m_title;
    int m_width = 0;
    Constants::ColumnVisibility m_visibility = Constants::VisibleAlways;
};
