#pragma once

#include "AlarmModelsExport.h"
#include "JsonParser.h"

#include <QMap>
#include <QString>
#include <QStringList>

// Options of the source-and-filter panel of an alarm screen: whether there is a panel at all (noSourceFiltersUi),
// which one (widgetBuilder: empty for the built-in panel, else the name of a panel plug-in) with named text options
// for it, the CTRL library and the two CTRL functions that supply value completions, and named fixed lists of
// completion texts (each sorted ignoring case).
//
// Threads: UI thread only; nothing is locked.
class ALARMMODELS_EXPORT FilterWidgetConfiguration : public JsonParser
{
public:
    explicit FilterWidgetConfiguration(const MsgLoggingProducer* producer);
    FilterWidgetConfiguration(const FilterWidgetConfiguration& other);
    FilterWidgetConfiguration(FilterWidgetConfiguration&& other);
    FilterWidgetConfiguration& operator=(const FilterWidgetConfiguration& other);
    FilterWidgetConfiguration& operator=(FilterWidgetConfiguration&& other);
    ~FilterWidgetConfiguration() override;

    // Stores the result in the valid flag.
    bool parse(const QStringList& path, const QJsonValue& value);
    void reset() override;

    QString getWidgetBuilder() const { return m_widgetBuilder; }
    QString getCompleterLib() const { return m_completerLib; }
    QString getMasterCompleterFunc() const { return m_masterCompleterFunc; }
    QString getSlaveCompleterFunc() const { return m_slaveCompleterFunc; }
    const QMap<QString, QStringList>& getCompletions() const { return m_completions; }
    const QMap<QString, QString>& getWidgetBuilderOptions() const { return m_widgetBuilderOptions; }
    bool isNoSourceFiltersUi() const { return m_noSourceFiltersUi; }

private:
    bool parseBuilderOptions(const QStringList& path, const QJsonValue& value);
    bool parseCompleterLib(const QStringList& path, const QJsonValue& value);
    bool parseCompletions(const QStringList& path, const QJsonValue& value);
    bool parseMasterCompleterFunc(const QStringList& path, const QJsonValue& value);
    bool parseNoSourceFiltersUi(const QStringList& path, const QJsonValue& value);
    bool parseSlaveCompleterFunc(const QStringList& path, const QJsonValue& value);
    bool parseWidgetBuilder(const QStringList& path, const QJsonValue& value);

    QString m_widgetBuilder;
    QString m_completerLib;
    QString m_masterCompleterFunc;
    QString m_slaveCompleterFunc;
    QMap<QString, QStringList> m_completions;
    QMap<QString, QString> m_widgetBuilderOptions;
    bool m_noSourceFiltersUi = false;
};
