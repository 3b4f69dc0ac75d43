#pragma once

#include "AlarmExtendedPropertySource.h"

#include <QMap>
#include <QString>

class AlarmIdent;

// Property source of the ZARN plug-in: adds to every alarm at once the data point's alias, a device description
// (the element comment, or per option "descriptionWhenEmpty" the data point's name or alias), the alarm value
// formatted with the element's format and unit, the time of the came event, the device type of the alarm's data
// point type and the scope that its priority stands for. Never delivers properties later.
//
// Made by the factory for one plug-in entry of a source configuration, logs into that entry's buffer and keeps its
// own copy of the factory's device-type map; owned by the library. Threads: UI thread only; the platform's metadata
// reads answer directly; nothing is locked.
class AlarmExtendedPropertySourceZARN : public AlarmExtendedPropertySource
{
    Q_OBJECT

public:
    AlarmExtendedPropertySourceZARN(const MsgLoggingProducer* parent, const QMap<QString, QString>& deviceTypes);
    ~AlarmExtendedPropertySourceZARN() override;

    QVector<AlarmProp> getAllAlarmProperties() override;
    // Nothing arrives later: false, ready untouched.
    bool queryExtendedProperties(Constants::SourceMode mode, const AlarmMap& in, AlarmMap& ready) override;
    PropertiesSet getExtendedProperties(const SpecificOptions& options, const AlarmInstance& alarm) override;

    // "Local", "Global", "Local-Global", or empty when the priority stands for no scope.
    static QString getScope(int priority);

protected:
    QString getDescription(const AlarmIdent& ident);
    QString replaceEmptyDescription(const AlarmIdent& ident, const SpecificOptions& options, const QString& alias);
    QString getFormattedValue(const AlarmInstance& alarm);
    QDateTime getCameTime(const AlarmInstance& alarm);

private:
    const QMap<QString, QString> m_deviceTypes; // data point type name -> device type name
};
