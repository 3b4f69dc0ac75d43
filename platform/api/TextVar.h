/*
 * Declares the text member of the value family, which keeps its content in one CharString and
 * hands it out as a C string or by reference.
 */
#pragma once

#include "OaStubExport.h"
#include "Variable.h"

// A text value: bytes as given (Latin-1 from the library, UTF-8 for decoding).
class OASTUB_EXPORT TextVar : public Variable
{
public:
    TextVar(const char* text = "");
    TextVar(const CharString& text);
    ~TextVar() override;

    // Use the pointer only while this object lives and its text is unchanged.
    const char* getValue() const { return m_text.c_str(); }
    const CharString& getString() const { return m_text; }
    void setValue(const CharString& text) { m_text = text; }

    VariableType isA() const override { return TEXT_VAR; }
    Variable* clone() const override;
    // Tests the length, not the meaning: "0" and "FALSE" are both true.
    bool isTrue() const override { return !m_text.isEmpty(); }
    CharString toText() const override { return m_text; }
    CharString formatValue(const CharString& format) const override;
    bool isEqual(const Variable& other) const override;

private:
    CharString m_text;
};
