#pragma once

#include "AlarmModelsExport.h"

#include <QObject>

class MsgLoggerModel;
class MsgLoggingMultiProducer;

// Relays settingsChanged() of the buffers a multi-producer follows to its calculateLogSettings(); the multi-producer
// itself is no QObject. Lives in the thread of its multi-producer, so buffers that change their settings in other
// threads reach it queued.
class ALARMMODELS_EXPORT MsgLoggingSettingListener : public QObject
{
    Q_OBJECT

public:
    explicit MsgLoggingSettingListener(MsgLoggingMultiProducer* owner);

    // Connecting one buffer twice makes two connections; removeModel drops all of that buffer.
    void addModel(MsgLoggerModel* buffer);
    void removeModel(MsgLoggerModel* buffer);

private slots:
    void modelSettingsChanged();

private:
    MsgLoggingMultiProducer* m_owner; // not owned: the owner holds this listener by value
};
