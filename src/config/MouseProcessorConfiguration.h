#pragma once

#include "AlarmModelsExport.h"
#include "JsonParser.h"

#include <QString>

// How the mouse event processor of the alarm table hands on mouse events: as a signal of the EWO (processByEwo) or
// to the CTRL function ctrlFunc of the library ctrlLib. A new object hands them to the EWO; a read document that does
// not say "processByEwo": true hands them to the CTRL function. Whether both CTRL names are given is not checked.
//
// Threads: UI thread only; nothing is locked.
class ALARMMODELS_EXPORT MouseProcessorConfiguration : public JsonParser
{
public:
    explicit MouseProcessorConfiguration(const MsgLoggingProducer* producer);
    MouseProcessorConfiguration(const MouseProcessorConfiguration& other);
    MouseProcessorConfiguration(MouseProcessorConfiguration&& other);
    MouseProcessorConfiguration& operator=(const MouseProcessorConfiguration& other);
    MouseProcessorConfiguration& operator=(MouseProcessorConfiguration&& other);
    ~MouseProcessorConfiguration() override;

    // Stores the result in the valid flag.
    bool parse(const QStringList& path, const QJsonValue& value);
    // processByEwo false (the document's default), both names empty.
    void reset() override;

    bool isProcessByEwo() const { return m_processByEwo; }
    QString getCtrlLib() const { return m_ctrlLib; }
    QString getCtrlFunc() const { return m_ctrlFunc; }

private:
    bool parseCtrlFunc(const QStringList& path, const QJsonValue& value);
    bool parseCtrlLib(const QStringList& path, const QJsonValue& value);
    bool parseProcessByEwo(const QStringList& path, const QJsonValue& value);

    bool m_processByEwo = true;
    QString m_ctrlLib;
    QString m_ctrlFunc;
};
