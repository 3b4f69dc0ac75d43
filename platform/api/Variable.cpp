/*
 * Formats values through printf-like patterns and computes with type codes. parseFormat splits a
 * format into literal text, flags and conversion; formatNumber, formatInteger and formatText then
 * check that the conversion suits their value, and printOne builds a fresh pattern whose length
 * modifier matches the argument. A false result tells the caller to try another form, ending with
 * toText(). The type helpers treat "dyn" and "dyn of dyn" as flag bits on top of a scalar code.
 */
#include "Variable.h"

#include <QHash>
#include <cstdio>
#include <vector>

namespace {

// One parsed format. "%%: %-8.2f V" gives the prefix "%: ", the flags "-8.2", the conversion 'f'
// and the suffix " V".
struct FormatParts
{
    QByteArray prefix; // text before the conversion, "%%" already reduced
    QByteArray flags; // flags, width and precision
    char conversion = 0;
    QByteArray suffix;
};

// Literal text around the conversion: "%%" becomes "%"; false when a lone "%" is left.
bool literalText(const QByteArray& text, QByteArray& out)
{
    out.clear();
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == '%') {
            if (i + 1 >= text.size() || text.at(i + 1) != '%')
                return false;
            // Skips the first of the pair, so the line below copies the second one.
            ++i;
        }
        out += text.at(i);
    }
    return true;
}

// Splits a format with exactly one conversion; length modifiers are dropped (the caller supplies its own).
bool parseFormat(const QByteArray& format, FormatParts& spec)
{
    // Finds the first '%' that does not open a "%%" pair; that is where the conversion starts.
    int start = -1;
    for (int i = 0; i < format.size(); ++i) {
        if (format.at(i) != '%')
            continue;
        if (i + 1 < format.size() && format.at(i + 1) == '%') {
            ++i;
            continue;
        }
        start = i;
        break;
    }
    if (start < 0)
        return false;
    int pos = start + 1;
    // The order is fixed as in printf: flag characters, width digits, then a dot with precision
    // digits. A '*' is not accepted in any of them, since it would make printf read an argument
    // that is not passed.
    while (pos < format.size() && QByteArray("-+ #0").contains(format.at(pos)))
        spec.flags += format.at(pos++);
    while (pos < format.size() && format.at(pos) >= '0' && format.at(pos) <= '9')
        spec.flags += format.at(pos++);
    if (pos < format.size() && format.at(pos) == '.') {
        spec.flags += format.at(pos++);
        while (pos < format.size() && format.at(pos) >= '0' && format.at(pos) <= '9')
            spec.flags += format.at(pos++);
    }
    // A caller's "%ld" and "%d" thus end up the same; printOne receives the length that fits the
    // real argument type.
    while (pos < format.size() && QByteArray("hlLqjzt").contains(format.at(pos)))
        ++pos;
    // The format ended before a conversion character, as in "%5".
    if (pos >= format.size())
        return false;
    spec.conversion = format.at(pos);
    // The list admits only conversions that take one number or one string. Others, such as 'n',
    // 'p' or 'c', would not match the arguments passed below.
    if (!QByteArray("diouxXeEfFgGaAs").contains(spec.conversion))
        return false;
    // Width and precision beyond a sane size would only be a way to exhaust memory.
    if (spec.flags.size() > 8)
        return false;
    // A second conversion leaves a lone '%' in the suffix, so "%d of %d" is refused here.
    return literalText(format.left(start), spec.prefix) && literalText(format.mid(pos + 1), spec.suffix);
}

// Prints one value between the literal texts. T must match the length and conversion, because
// snprintf cannot check its variable arguments; the callers ensure this by testing the conversion
// first.
template <typename T> CharString printOne(const FormatParts& spec, const QByteArray& length, T value)
{
    const QByteArray conversion = "%" + spec.flags + length + spec.conversion;
    // The first call writes nothing and only measures, so wide output such as "%200d" needs no
    // guessed buffer size.
    const int size = std::snprintf(nullptr, 0, conversion.constData(), value);
    if (size < 0)
        return CharString();
    // One extra byte for the terminating zero, which snprintf writes but does not count.
    std::vector<char> buffer(size_t(size) + 1);
    std::snprintf(buffer.data(), buffer.size(), conversion.constData(), value);
    return CharString(spec.prefix + QByteArray(buffer.data(), size) + spec.suffix);
}

bool isIntegerConversion(char conversion)
{
    return QByteArray("diouxX").contains(conversion);
}

bool isFloatConversion(char conversion)
{
    return QByteArray("eEfFgGaA").contains(conversion);
}

} // namespace

Variable::~Variable() = default;

// Default for types without a numeric form: a "%s" conversion is applied to the text form, other
// formats are ignored.
CharString Variable::formatValue(const CharString& format) const
{
    CharString out;
    if (formatText(format, toText(), out))
        return out;
    return toText();
}

bool Variable::formatNumber(const CharString& format, double value, CharString& out)
{
    FormatParts spec;
    if (!parseFormat(format.toByteArray(), spec))
        return false;
    // Float conversions take a double without a length modifier, hence the empty length.
    if (isFloatConversion(spec.conversion))
        out = printOne(spec, QByteArray(), value);
    else if (isIntegerConversion(spec.conversion))
        out = printOne(spec, "ll", static_cast<long long>(qRound64(value)));
    else
        return false;
    return true;
}

// Counterpart of formatNumber for whole numbers. They are printed exactly with integer conversions
// and as double with float ones, so 5 with "%.2f" gives "5.00".
bool Variable::formatInteger(const CharString& format, qint64 value, CharString& out)
{
    FormatParts spec;
    if (!parseFormat(format.toByteArray(), spec))
        return false;
    if (isIntegerConversion(spec.conversion))
        out = printOne(spec, "ll", static_cast<long long>(value));
    else if (isFloatConversion(spec.conversion))
        out = printOne(spec, QByteArray(), double(value));
    else
        return false;
    return true;
}

bool Variable::formatText(const CharString& format, const CharString& value, CharString& out)
{
    FormatParts spec;
    if (!parseFormat(format.toByteArray(), spec) || spec.conversion != 's')
        return false;
    // Width and precision work as in printf: "%.3s" on "alarm" gives "ala". The value is passed as
    // a C string, so output stops at a zero byte.
    out = printOne(spec, QByteArray(), value.c_str());
    return true;
}

const char* Variable::getTypeName(VariableType type)
{
    // Built once; only read afterwards, so any thread may use it.
    static const QHash<quint32, const char*> names = {
        { NOTYPE_VAR, "NoTypeVar" },
        { TIME_VAR, "TimeVar" },
        { BIT_VAR, "BitVar" },
        { INTEGER_VAR, "IntegerVar" },
        { UINTEGER_VAR, "UIntegerVar" },
        { FLOAT_VAR, "FloatVar" },
        { TEXT_VAR, "TextVar" },
        { CHAR_VAR, "CharVar" },
        { LANGTEXT_VAR, "LangTextVar" },
        { ANYTYPE_VAR, "AnyTypeVar" },
        { MIXED_VAR, "MixedVar" },
        { MAPPING_VAR, "MappingVar" },
        { RECORD_VAR, "RecVar" },
        { EXTTIME_VAR, "ExtTimeVar" },
        { LONG_VAR, "LongVar" },
        { ULONG_VAR, "ULongVar" },
        { DYN_VAR, "DynVar" },
        { DYNTIME_VAR, "DynTimeVar" },
        { DYNBIT_VAR, "DynBitVar" },
        { DYNINTEGER_VAR, "DynIntegerVar" },
        { DYNUINTEGER_VAR, "DynUIntegerVar" },
        { DYNFLOAT_VAR, "DynFloatVar" },
        { DYNTEXT_VAR, "DynTextVar" },
        { DYNCHAR_VAR, "DynCharVar" },
        { DYNLANGTEXT_VAR, "DynLangTextVar" },
        { DYNANYTYPE_VAR, "DynAnyTypeVar" },
        { DYNMIXED_VAR, "DynMixedVar" },
        { DYNMAPPING_VAR, "DynMappingVar" },
        { DYNLONG_VAR, "DynLongVar" },
        { DYNULONG_VAR, "DynULongVar" },
        { DYNDYNTEXT_VAR, "DynDynTextVar" },
        { DYNDYNANYTYPE_VAR, "DynDynAnyTypeVar" },
    };
    const auto found = names.constFind(type);
    if (found != names.constEnd())
        return found.value();
    // Dyn types without an entry above get a generic name: a dyn of RECORD_VAR is "DynVar", a dyn
    // of a dyn of INTEGER_VAR is "DynDynVar".
    if (type & DYNDYN_FLAG)
        return "DynDynVar";
    if (type & DYN_VAR)
        return "DynVar";
    return "UnknownVar";
}

bool Variable::isDynType(VariableType type)
{
    return (type & (DYN_VAR | DYNDYN_FLAG)) != 0;
}

VariableType Variable::dynTypeOf(VariableType itemType)
{
    // Nesting ends at two levels, so a dyn of a dyn cannot be an item type.
    if (itemType == NOTYPE_VAR || (itemType & DYNDYN_FLAG))
        return NOTYPE_VAR;
    // The flag is replaced, not added: DYNTEXT_VAR 0x1080000 becomes DYNDYNTEXT_VAR 0x2080000.
    if (itemType & DYN_VAR)
        return VariableType((itemType & ~DYN_VAR) | DYNDYN_FLAG);
    return VariableType(itemType | DYN_VAR);
}

VariableType Variable::itemTypeOf(VariableType dynType)
{
    // Undoes one level of dynTypeOf: 0x2080000 goes back to 0x1080000, whose own item type is
    // 0x80000.
    if (dynType & DYNDYN_FLAG)
        return VariableType((dynType & ~DYNDYN_FLAG) | DYN_VAR);
    // The generic dyn does not say what it holds.
    if (dynType == DYN_VAR)
        return NOTYPE_VAR;
    if (dynType & DYN_VAR)
        return VariableType(dynType & ~DYN_VAR);
    return NOTYPE_VAR;
}
