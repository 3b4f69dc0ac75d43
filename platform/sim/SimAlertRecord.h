#pragma once

#include "AlertAttribute.h"
#include "DpIdentifier.h"
#include "LangText.h"
#include "OaStubExport.h"
#include "Variable.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

// One alert of the simulated project: a CAME or a WENT row with every attribute an alert query can select. A plain
// value (the element's value is shared immutably between copies), so copies may travel to any thread; the alert
// simulation keeps them per system.
struct OASTUB_EXPORT SimAlertRecord
{
    // The identity of an alert row: alert identifier (element, config 23, detail = range), time and count.
    struct Key
    {
        DpIdentifier id;
        qint64 seconds = 0;
        quint32 nanoseconds = 0;
        quint16 count = 0;

        bool operator==(const Key& other) const
        {
            return id == other.id && seconds == other.seconds && nanoseconds == other.nanoseconds
                && count == other.count;
        }
        bool operator!=(const Key& other) const { return !(*this == other); }
    };

    Key key;
    // Names of the element, fixed when the alert was made (data points are not renamed in the simulation).
    QString systemName;
    QString dpName;
    QString elementName; // "dp.a", root "dp."
    QString typeName;

    bool direction = true; // true: CAME
    qint64 partnerSeconds = 0; // 0: no partner
    quint32 partnerNanoseconds = 0;
    int partnerIndex = 0;

    LangText abbr;
    LangText text;
    int ackType = 0;
    int ackState = 0; // 0 not acknowledged, 1 acknowledged while active, 2 acknowledged after it went
    qint64 ackTimeMs = 0;
    bool ackable = false;
    bool ackOblig = false;
    bool oldestAck = false;
    QString alertColor;
    QString alertForeColor;
    QString fontStyle;
    QString alertId;
    QStringList comments;
    int dest = 0;
    bool filtered = false;
    bool forceFiltered = false;
    bool multiInstance = false;
    bool obsolete = false;
    uint prior = 0;
    bool sum = false;
    bool visible = true;
    QString panel;
    QStringList panelParams;
    std::shared_ptr<const Variable> value; // owned, shared by copies; null when the element had none

    // "Sys1:pump1.state:_alert_hdl.2." (detail written when above 0).
    QString alertText() const;
    qint64 timeMs() const { return key.seconds * 1000 + key.nanoseconds / 1000000; }
    bool hasPartner() const { return partnerSeconds != 0 || partnerNanoseconds != 0; }
    // Still waiting for an acknowledgement.
    bool needsAck() const { return ackable && ackState == 0; }

    // The attribute as the platform answers it: a new value of the attribute's type (the caller owns it).
    Variable* attributeVariable(AlertAttribute::Id id) const;
    // The attribute as the query evaluator compares it (language texts in the active language).
    QVariant attributeValue(AlertAttribute::Id id) const;

    // Element values as plain values; used for _value comparisons.
    static QVariant variableToVariant(const Variable* value);
};
