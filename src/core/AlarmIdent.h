#pragma once

#include "AlarmModelsExport.h"

#include <DpIdentifier.h>

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <limits>

class ExtTimeVar;

// Key of one alarm occurrence. An identifier identity carries the DpIdentifier of the alert config; a named identity
// (an archived alarm whose element no longer resolves) carries the element name, type name and detail instead. Both
// carry the alarm time and the alert count. Strictly ordered, time first, so that it keys an AlarmMap.
//
// A value type without locks: built on one thread, then handed over whole. The platform look-ups (names, alias,
// comment, type) may run on any thread; getDpTypeName fills the type number into the identity although it is const,
// which leaves equality and ordering untouched because DpIdentifier ignores the type number in both.
class ALARMMODELS_EXPORT AlarmIdent
{
public:
    AlarmIdent();
    AlarmIdent(const DpIdentifier& dpId, const QDateTime& time, int count);
    // The start of an archive row's identity: it gets either an identifier or names later.
    AlarmIdent(const QDateTime& time, int count, int detail);

    // The identifier of ident with another time and count: how a CAME/WENT partner's identity is made.
    static AlarmIdent create(const AlarmIdent& ident, const QDateTime& time, int count);
    static AlarmIdent create(const ExtTimeVar& alertTime);

    DpIdentifier getDpIdentifier() const { return m_dpId; }
    void setDpIdentifier(const DpIdentifier& dpId);
    int getDetail() const { return m_detail; }
    void setNames(const QString& elementName, const QString& typeName);
    void reset();

    bool isValid() const;
    bool operator==(const AlarmIdent& other) const;
    bool operator!=(const AlarmIdent& other) const { return !(*this == other); }
    bool operator<(const AlarmIdent& other) const;

    QString toString() const;

    // The alarm time as milliseconds since the epoch, as getTime(Qt::EditRole) would give them, kept with the identity:
    // asking a local-time QDateTime converts through the C library, which sorting and counting cannot afford per
    // comparison. Filled in by the first call when the identity was not made from milliseconds.
    qint64 getTimeMSecs() const;

    // Answer DisplayRole and EditRole only; any other role gives an invalid QVariant.
    QVariant getTime(Qt::ItemDataRole role) const;
    QVariant getIndex(Qt::ItemDataRole role) const;
    QVariant getSystemName(Qt::ItemDataRole role) const;
    QVariant getDataPointName(Qt::ItemDataRole role) const;
    QVariant getElementName(Qt::ItemDataRole role) const;
    QVariant getFullName(Qt::ItemDataRole role) const;
    QVariant getFullAlarmDpeName(Qt::ItemDataRole role) const;
    QVariant isDeleted(Qt::ItemDataRole role) const;

    QString getAlias() const;
    QString getDpAlias() const;
    QString getComment() const;
    QString getDpTypeName() const;

private:
    static constexpr qint64 unknownMSecs = std::numeric_limits<qint64>::min();

    bool isNamed() const { return !m_elementName.isEmpty(); }
    QString fullDpeText() const;
    QString aliasOf(int element) const;

    mutable DpIdentifier m_dpId; // the type number is filled in by getDpTypeName
    QDateTime m_time;
    mutable qint64 m_msecs; // m_time as milliseconds since the epoch; unknownMSecs until asked
    QString m_elementName;
    QString m_typeName;
    int m_detail;
    int m_count;
    mutable bool m_typeLookedUp; // a failed fill-in is not tried again
};

// Identities travel in queued signals (lists of alarms whose late properties arrived).
Q_DECLARE_METATYPE(AlarmIdent)
