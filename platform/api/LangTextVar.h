/*
 * Wraps a LangText as a Variable. Truth and text follow the active language at the time of the
 * call, so both can change without a change to the value.
 */
#pragma once

#include "LangText.h"
#include "OaStubExport.h"
#include "Variable.h"

// A multi-language text value.
class OASTUB_EXPORT LangTextVar : public Variable
{
public:
    LangTextVar() = default;
    // Implicit, so a LangText can be passed where a LangTextVar is expected.
    LangTextVar(const LangText& text);
    ~LangTextVar() override;

    const LangText& getValue() const { return m_text; }
    void setValue(const LangText& text) { m_text = text; }

    VariableType isA() const override { return LANGTEXT_VAR; }
    Variable* clone() const override;
    // False when the active language has no text, even if another language has one.
    bool isTrue() const override { return !m_text.getText().isEmpty(); }
    // The active language's text.
    CharString toText() const override { return m_text.getText(); }
    CharString formatValue(const CharString& format) const override;
    bool isEqual(const Variable& other) const override;

private:
    LangText m_text;
};
