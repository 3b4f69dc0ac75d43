#pragma once

#include "AlarmInstance.h"
#include "AlarmMap.h"

#include <QMap>
#include <QSharedPointer>
#include <QString>

class MsgLoggingProducer;

// Alarms written as short tokens, for the tests of the models over the stand-in project that installProject builds
// (elements a..h on system Sys1, x..z on Sys2, data point type "Pump" with element "state").
//
// A token is "<letter>[number]<c|w>[#count][/flags][=back,fore][:priority]": the letter picks the element, the
// optional number makes further alarms of it (each number another time), c CAME or w WENT. Flags: p partner
// identity set, n needs acknowledgement (Ackable), k acknowledged, 0 ack type 0 (else 1), o obsolete, s sum, d _dest
// 1, v text "valve" (else "pump"), + text with " v2" added, m one comment, i invalid alarm time. "#count" gives this
// alarm's alert count (the "Index" property; default 0 for CAME, 1 for WENT; a partner keeps the default). Without "="
// the colours are "red" and "black"; without ":" the priority is 0. The alarm's name (the token before any "#", "/",
// "=" or ":") is remembered.
//
// UI thread only.
class AlarmTokens
{
public:
    explicit AlarmTokens(const MsgLoggingProducer* log);

    // Builds and installs the stand-in project; false with the reason in error.
    static bool installProject(QString* error);
    static QString systemOf(QChar letter);

    QSharedPointer<AlarmInstance> alarm(const QString& token);
    // Tokens separated by blanks.
    AlarmMap batch(const QString& tokens);
    // "?" for an alarm not made here.
    QString name(const AlarmIdent& ident) const { return m_names.value(ident, QStringLiteral("?")); }
    QString name(const QSharedPointer<AlarmInstance>& alarm) const;

private:
    const MsgLoggingProducer* m_log;
    QMap<AlarmIdent, QString> m_names;
};
