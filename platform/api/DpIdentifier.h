#pragma once

#include "CharString.h"
#include "OaStubExport.h"

#include <QMetaType>
#include <QtGlobal>

using SystemNumType = int;
using DpIdType = quint32;
using DpElementId = short;
using DpConfigNrType = short;
using DpDetailNrType = short;
using DpAttributeNrType = qint32;
using DpTypeId = int;

// Identifier of one element config: system, data point, element, config, detail, attribute and data point type.
// Equality and order ignore the type number: it is filled in later into identities that already key maps.
// System 0 means the own (default) system. Element 1 is the root element of a data point.
// convertToString reads the simulated project's name tables under their read lock: safe on any thread.
class OASTUB_EXPORT DpIdentifier
{
public:
    // Config and attribute numbers the library uses.
    static constexpr DpConfigNrType ConfigAlertHdl = 23; // "_alert_hdl"
    static constexpr DpConfigNrType ConfigOnline = 29; // "_online"
    static constexpr DpAttributeNrType AttrValue = 131173; // "_value" (0x20065)
    static constexpr DpElementId RootElement = 1;

    DpIdentifier() = default;
    explicit DpIdentifier(SystemNumType system, DpIdType dp, DpElementId element = 0, DpConfigNrType config = 0,
        DpDetailNrType detail = 0, DpAttributeNrType attr = 0, DpTypeId dpType = 0);

    SystemNumType getSystem() const { return m_system; }
    DpIdType getDp() const { return m_dp; }
    DpElementId getEl() const { return m_element; }
    DpConfigNrType getConfig() const { return m_config; }
    DpDetailNrType getDetail() const { return m_detail; }
    DpAttributeNrType getAttr() const { return m_attr; }
    DpTypeId getDpType() const { return m_dpType; }

    void setSystem(SystemNumType system) { m_system = system; }
    void setDp(DpIdType dp) { m_dp = dp; }
    void setEl(DpElementId element) { m_element = element; }
    void setConfig(DpConfigNrType config) { m_config = config; }
    void setDetail(DpDetailNrType detail) { m_detail = detail; }
    void setAttr(DpAttributeNrType attr) { m_attr = attr; }
    void setDpType(DpTypeId dpType) { m_dpType = dpType; }

    // All parts zero (the type number included).
    bool isNull() const;
    void invalidateAll();

    // Text form "Sys:dp" (element 0), "Sys:dp." (root), "Sys:dp.a.b", then ":_config.detail.attr" when a config is
    // set (detail written only when > 0, attribute by name). Own system written without "Sys:" when the number is 0.
    // 1 when the identifier names an existing element (text set), else 0 and an empty text.
    int convertToString(CharString& text) const;

    friend OASTUB_EXPORT bool operator==(const DpIdentifier& a, const DpIdentifier& b);
    friend bool operator!=(const DpIdentifier& a, const DpIdentifier& b) { return !(a == b); }
    friend OASTUB_EXPORT bool operator<(const DpIdentifier& a, const DpIdentifier& b);

private:
    SystemNumType m_system = 0;
    DpIdType m_dp = 0;
    DpElementId m_element = 0;
    DpConfigNrType m_config = 0;
    DpDetailNrType m_detail = 0;
    DpAttributeNrType m_attr = 0;
    DpTypeId m_dpType = 0;
};

Q_DECLARE_METATYPE(DpIdentifier)
