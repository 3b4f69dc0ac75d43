#pragma once

#include "AlarmModelsExport.h"
#include "JsonParser.h"

#include <QString>

// One CTRL function named by library and function name, called by the alarm-screen EWO for a named event
// ("EwoEventsProcessing" of the alarm-screen configuration). Both names are given or neither.
//
// Threads: UI thread only; nothing is locked.
class ALARMMODELS_EXPORT CtrlFunctionSpec : public JsonParser
{
public:
    explicit CtrlFunctionSpec(const MsgLoggingProducer* producer);
    CtrlFunctionSpec(const CtrlFunctionSpec& other);
    CtrlFunctionSpec(CtrlFunctionSpec&& other);
    CtrlFunctionSpec& operator=(const CtrlFunctionSpec& other);
    CtrlFunctionSpec& operator=(CtrlFunctionSpec&& other);
    ~CtrlFunctionSpec() override;

    // Stores the result in the valid flag; one name without the other fails.
    bool parse(const QStringList& path, const QJsonValue& value);
    void reset() override;

    QString getCtrlLib() const { return m_ctrlLib; }
    QString getCtrlFunc() const { return m_ctrlFunc; }

private:
    bool parseCtrlFunc(const QStringList& path, const QJsonValue& value);
    bool parseCtrlLib(const QStringList& path, const QJsonValue& value);

    QString m_ctrlLib;
    QString m_ctrlFunc;
};
