#pragma once

#include "AlertAttribute.h"
#include "OaStubExport.h"

#include <QString>
#include <QVariant>

#include <tuple>

// What the alert query evaluator reads of one alert: its attributes and the fields of its element. Attribute values
// come as bool (bit), int, uint (char), QString (text, active-language text), QDateTime (time), QStringList
// (dyn_string) or the element's own value type. Read in the thread that evaluates the query.
class OASTUB_EXPORT AlertRecordView
{
public:
    // ORDER BY 0: alert time, then the alert's identifier, then its count.
    struct OrderKey
    {
        qint64 seconds = 0;
        qint32 nanoseconds = 0;
        quint32 system = 0;
        quint32 dp = 0;
        quint32 element = 0;
        quint32 detail = 0;
        quint32 count = 0;

        bool operator<(const OrderKey& other) const
        {
            return std::tie(seconds, nanoseconds, system, dp, element, detail, count) < std::tie(other.seconds,
                       other.nanoseconds, other.system, other.dp, other.element, other.detail, other.count);
        }
    };

    virtual ~AlertRecordView();

    virtual QVariant attributeValue(AlertAttribute::Id id) const = 0;
    // Plain data point name: "pump1".
    virtual QString dpName() const = 0;
    // Element without system: "pump1.state", root element "pump1.".
    virtual QString elementName() const = 0;
    // System name without ":".
    virtual QString systemName() const = 0;
    virtual QString typeName() const = 0;
    // Element comment in the active language.
    virtual QString comment() const = 0;
    virtual QString alias() const = 0;
    virtual OrderKey orderKey() const = 0;
};
