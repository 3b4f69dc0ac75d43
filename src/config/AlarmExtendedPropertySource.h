#pragma once

#include "AlarmIdent.h"
#include "AlarmMap.h"
#include "AlarmModelsExport.h"
#include "AlarmProp.h"
#include "Constants.h"
#include "MsgLoggingProducer.h"
#include "PropertiesSet.h"

#include <QList>
#include <QObject>
#include <QVector>

class AlarmInstance;
class SpecificOptions;

// Base of the object through which an alarm-source plug-in delivers its alarm properties: the descriptors merged
// into the property catalogue, the properties it computes at once for one alarm, and properties that arrive later
// (extendedPropertiesReady). Made by the plug-in's factory once per configured plug-in entry, held and deleted by
// the library through a shared pointer. Logs into the buffer of the producer it is made with.
//
// Threads: every call comes from the UI thread; emit extendedPropertiesReady there too, so that the receivers
// (connected automatically) get the properties at once.
class ALARMMODELS_EXPORT AlarmExtendedPropertySource : public QObject, public MsgLoggingProducer
{
    Q_OBJECT

public:
    explicit AlarmExtendedPropertySource(const MsgLoggingProducer* const parent);
    ~AlarmExtendedPropertySource() override;

    // The plug-in's properties, in its order.
    virtual QVector<AlarmProp> getAllAlarmProperties() = 0;
    // Puts into ready the alarms of in whose properties are complete now; true when some alarm of in waits for
    // properties that follow through extendedPropertiesReady.
    virtual bool queryExtendedProperties(Constants::SourceMode mode, const AlarmMap& in, AlarmMap& ready) = 0;
    // The properties computed at once for one alarm, with the options of the plug-in's configuration entry.
    virtual PropertiesSet getExtendedProperties(const SpecificOptions& options, const AlarmInstance& alarm) = 0;

signals:
    // Late properties: the same values for every listed alarm.
    void extendedPropertiesReady(const QList<AlarmIdent>& alarmIds, const PropertiesSet& alarmValues);
};
