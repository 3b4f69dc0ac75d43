/*
 * Has its owner merge the settings again when a connected buffer reports a change; the owner's use
 * counts keep it at one connection per buffer.
 */
#include "MsgLoggingSettingListener.h"

#include "MsgLoggerModel.h"
#include "MsgLoggingMultiProducer.h"

MsgLoggingSettingListener::MsgLoggingSettingListener(MsgLoggingMultiProducer* owner)
    : m_owner(owner)
{
}

void MsgLoggingSettingListener::addModel(MsgLoggerModel* buffer)
{
    connect(buffer, &MsgLoggerModel::settingsChanged, this, &MsgLoggingSettingListener::modelSettingsChanged);
}

void MsgLoggingSettingListener::removeModel(MsgLoggerModel* buffer)
{
    disconnect(buffer, &MsgLoggerModel::settingsChanged, this, &MsgLoggingSettingListener::modelSettingsChanged);
}

void MsgLoggingSettingListener::modelSettingsChanged()
{
    // The sender is not passed on, because the owner merges all its buffers afresh.
    m_owner->calculateLogSettings();
}
