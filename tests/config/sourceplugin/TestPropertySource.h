#pragma once

#include "AlarmExtendedPropertySource.h"

#include <QString>

// Property source of a test plug-in with tag T:
// - properties: "T.prop"; the built-in Text property without its attribute (replacing it); an old Text property;
// - at once: "T.prop" = the entry's option "value", "shared.prop" = T (display role);
// - online alarms are complete at once; alarms of the archive sources get "T.late" = T later, in one
//   extendedPropertiesReady for the whole batch; never while ALARMSCREEN_TEST_HOLD_LATE_PROPERTIES is set.
// UI thread only.
class TestPropertySource : public AlarmExtendedPropertySource
{
    Q_OBJECT

public:
    TestPropertySource(const MsgLoggingProducer* parent, const QString& tag);

    QVector<AlarmProp> getAllAlarmProperties() override;
    bool queryExtendedProperties(Constants::SourceMode mode, const AlarmMap& in, AlarmMap& ready) override;
    PropertiesSet getExtendedProperties(const SpecificOptions& options, const AlarmInstance& alarm) override;

private:
    QString m_tag;
};
