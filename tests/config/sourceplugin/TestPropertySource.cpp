/*
 * Supplies properties named after the plug-in's tag, so tests can tell which source delivered
 * them; online batches are completed at once, others through a signal sent later from the event
 * loop.
 */
#include "TestPropertySource.h"

#include "AlarmInstance.h"
#include "PropertyId.h"
#include "SpecificOptions.h"

#include <QMetaObject>

TestPropertySource::TestPropertySource(const MsgLoggingProducer* parent, const QString& tag)
    : AlarmExtendedPropertySource(parent)
    , m_tag(tag)
{
}

QVector<AlarmProp> TestPropertySource::getAllAlarmProperties()
{
    return { AlarmProp(m_tag + QStringLiteral(".prop"), false), AlarmProp(PropertyId::Text, false),
        AlarmProp(PropertyId::Text, true) };
}

bool TestPropertySource::queryExtendedProperties(Constants::SourceMode mode, const AlarmMap& in, AlarmMap& ready)
{
    if (mode == Constants::Online) {
        for (auto alarm = in.constBegin(); alarm != in.constEnd(); ++alarm) {
            ready.insert(alarm.key(), alarm.value());
        }
        // False tells the caller that nothing is outstanding; the true below announces a later
        // signal.
        return false;
    }
    // Lets a test deliver the late answer itself, or never.
    if (qEnvironmentVariableIsSet("ALARMSCREEN_TEST_HOLD_LATE_PROPERTIES")) {
        return true;
    }
    // The ids are copied now because the map is only a reference and may be gone when the queued
    // call runs.
    const QList<AlarmIdent> ids = in.keys();
    // Queuing makes the signal come after this function has returned. With "this" as context, Qt
    // drops the call if the source is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this, ids, mode]() {
            PropertiesSet late(this, mode);
            late.setProperty(m_tag + QStringLiteral(".late"), m_tag, Qt::DisplayRole, false);
            emit extendedPropertiesReady(ids, late);
        },
        Qt::QueuedConnection);
    return true;
}

PropertiesSet TestPropertySource::getExtendedProperties(const SpecificOptions& options, const AlarmInstance& alarm)
{
    PropertiesSet properties(this, alarm.getSourceMode());
    properties.setProperty(
        m_tag + QStringLiteral(".prop"), options.getOption(QStringLiteral("value")), Qt::DisplayRole, false);
    properties.setProperty(QStringLiteral("shared.prop"), m_tag, Qt::DisplayRole, false);
    return properties;
}
