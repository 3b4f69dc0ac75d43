#pragma once

#include "DpIdentifier.h"
#include "OaStubExport.h"
#include "Variable.h"

#include <memory>

// One value of an answer: the identifier exactly as requested, the value (may be null) and one 32-bit item flag;
// readers pass over items whose flag is non-zero. Copies are deep.
class OASTUB_EXPORT AnswerItem
{
public:
    AnswerItem() = default;
    // Takes `value` over (may be null).
    AnswerItem(const DpIdentifier& id, Variable* value, quint32 flags = 0);
    AnswerItem(const AnswerItem& other);
    AnswerItem& operator=(const AnswerItem& other);
    ~AnswerItem();

    const DpIdentifier& getDpIdentifier() const { return m_id; }
    // Owned by the item; null when the item carries no value.
    Variable* getValuePtr() const { return m_value.get(); }
    // Takes `value` over; the previous value is deleted.
    void setValuePtr(Variable* value);
    quint32 getFlags() const { return m_flags; }
    void setFlags(quint32 flags) { m_flags = flags; }

private:
    DpIdentifier m_id;
    std::unique_ptr<Variable> m_value; // owned
    quint32 m_flags = 0;
};
