#pragma once

#include "CharString.h"
#include "OaStubExport.h"

// Type codes of the platform's values. The scalar codes equal the value-type codes of the alarm archive.
// A dyn of T is T | DYN_VAR, a dyn of a dyn of T is T | DYNDYN_FLAG.
enum VariableType : quint32 {
    NOTYPE_VAR = 0,
    TIME_VAR = 0x30000,
    BIT_VAR = 0x40000,
    INTEGER_VAR = 0x50000,
    UINTEGER_VAR = 0x60000,
    FLOAT_VAR = 0x70000,
    TEXT_VAR = 0x80000,
    CHAR_VAR = 0x200000,
    LANGTEXT_VAR = 0x210000,
    ANYTYPE_VAR = 0x220000,
    MIXED_VAR = 0x230000,
    MAPPING_VAR = 0x240000,
    RECORD_VAR = 0x250000,
    EXTTIME_VAR = 0x260000,
    LONG_VAR = 0x460000,
    ULONG_VAR = 0x490000,

    DYN_VAR = 0x1000000, // generic "a dyn"; also the flag of a dyn type
    DYNTIME_VAR = DYN_VAR | TIME_VAR,
    DYNBIT_VAR = DYN_VAR | BIT_VAR,
    DYNINTEGER_VAR = DYN_VAR | INTEGER_VAR,
    DYNUINTEGER_VAR = DYN_VAR | UINTEGER_VAR,
    DYNFLOAT_VAR = DYN_VAR | FLOAT_VAR,
    DYNTEXT_VAR = DYN_VAR | TEXT_VAR,
    DYNCHAR_VAR = DYN_VAR | CHAR_VAR,
    DYNLANGTEXT_VAR = DYN_VAR | LANGTEXT_VAR,
    DYNANYTYPE_VAR = DYN_VAR | ANYTYPE_VAR,
    DYNMIXED_VAR = DYN_VAR | MIXED_VAR,
    DYNMAPPING_VAR = DYN_VAR | MAPPING_VAR,
    DYNLONG_VAR = DYN_VAR | LONG_VAR,
    DYNULONG_VAR = DYN_VAR | ULONG_VAR,

    DYNDYN_FLAG = 0x2000000,
    DYNDYNTEXT_VAR = DYNDYN_FLAG | TEXT_VAR,
    DYNDYNANYTYPE_VAR = DYNDYN_FLAG | ANYTYPE_VAR,
};

// Base of the platform's value classes. Values own what they hold; copies (clone) are independent, so a value may
// be handed to another thread whole. getTypeName reads a constant table: safe on any thread.
class OASTUB_EXPORT Variable
{
public:
    virtual ~Variable();

    virtual VariableType isA() const = 0;
    virtual Variable* clone() const = 0;
    // Text: non-empty; numbers: non-zero; containers: non-empty.
    virtual bool isTrue() const = 0;
    // Default text form (numbers in C locale, texts as they are, dyns as "a | b").
    virtual CharString toText() const = 0;
    // printf-like formatting ("%6.2f", "%d", "%s"); an empty or unusable format gives toText().
    virtual CharString formatValue(const CharString& format) const;
    // Same type and same content.
    virtual bool isEqual(const Variable& other) const = 0;

    bool isDynVar() const { return isDynType(isA()); }

    static const char* getTypeName(VariableType type);
    static bool isDynType(VariableType type);
    // Type of a dyn of items of that type (DYNDYN for dyn items); NOTYPE_VAR when there is none.
    static VariableType dynTypeOf(VariableType itemType);
    // Item type of a dyn type; NOTYPE_VAR for other types.
    static VariableType itemTypeOf(VariableType dynType);

protected:
    // printf-like formatting of one number or text; false when the format does not hold exactly one conversion
    // that suits the value.
    static bool formatNumber(const CharString& format, double value, CharString& out);
    static bool formatInteger(const CharString& format, qint64 value, CharString& out);
    static bool formatText(const CharString& format, const CharString& value, CharString& out);

    Variable() = default;
    Variable(const Variable&) = default;
    Variable& operator=(const Variable&) = default;
};
