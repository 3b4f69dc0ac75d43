#pragma once

#include "AlarmModelsExport.h"
#include "Constants.h"

#include <QString>
#include <QVariant>
#include <QVector>

class MsgLoggingProducer;
class Variable;

// Descriptor of one alarm property: its id, the alert attribute it is read from and the converter of the attribute's
// value, whether it is derived from the alarm's identity, whether it is the old-metadata form of a plug-in property,
// and for which sources it exists. getAll is the built-in catalogue, built once under the thread-safe start of a local
// static and read-only afterwards; fromVariable keeps no state. Both run on the parsing pool threads too.
class ALARMMODELS_EXPORT AlarmProp
{
public:
    using Converter = QVariant (*)(const MsgLoggingProducer* const producer, const Variable* value);

    AlarmProp();
    AlarmProp(const QString& id, bool alarmIdProperty, const QString& attrName, Converter converter,
        bool hideForOracleRdb, bool hideForValarch);
    // The form of the plug-ins' properties: no attribute, no converter, visible for every source.
    AlarmProp(const QString& id, bool old);
    AlarmProp(const AlarmProp& other) = default;
    AlarmProp& operator=(const AlarmProp& other) = default;
    virtual ~AlarmProp();

    const QString& getPropertyId() const { return m_id; }
    const QString& getAttrName() const { return m_attrName; }
    bool isAlarmIdProperty() const { return m_alarmIdProperty; }
    bool isOld() const { return m_old; }
    bool isHideForOracleRdb() const { return m_hideForOracleRdb; }
    bool isHideForValarch() const { return m_hideForValarch; }
    bool isAvailableForMode(Constants::SourceMode mode) const;

    QVariant fromVariable(const MsgLoggingProducer* const producer, const Variable* value) const;
    // What fromVariable calls; null for a property without attribute.
    Converter getConverter() const { return m_converter; }

    QString toString() const;

    // The format of every alarm time text.
    static QString getDateTimeFormat();
    // The built-in catalogue in column order.
    static const QVector<AlarmProp>& getAll();

private:
    QString m_id;
    QString m_attrName;
    bool m_alarmIdProperty;
    bool m_old;
    bool m_hideForOracleRdb;
    bool m_hideForValarch;
    Converter m_converter;
};
