#pragma once

#include "LangText.h"
#include "OaStubExport.h"
#include "SimElementAlertConfig.h"
#include "Variable.h"

#include <QString>
#include <memory>
#include <optional>

// State of one element of a simulated data point. Copies are deep.
class OASTUB_EXPORT SimElement
{
public:
    SimElement() = default;
    SimElement(const SimElement& other);
    SimElement& operator=(const SimElement& other);
    ~SimElement();

    // Current value, null when the element has none (nodes, or never set).
    const Variable* value() const { return m_value.get(); }
    // Takes `value` over.
    void setValue(Variable* value, qint64 timeMs);
    qint64 valueTimeMs() const { return m_valueTimeMs; }

    LangText comment;
    QString alias;
    LangText format; // printf-like, e.g. "%6.2f"
    LangText unit;
    std::optional<SimElementAlertConfig> alert;

private:
    std::unique_ptr<Variable> m_value; // owned
    qint64 m_valueTimeMs = 0;
};
