/*
 * Gives a number class its storage, comparison, cloning and text forms, so that a derived class
 * adds little more than its constructors. The type code Code identifies the class at run time and
 * guards the downcast in isEqual. formatValue tries a numeric conversion first, then "%s" on the
 * default text, and ends with the plain text.
 */
#pragma once

#include "Variable.h"

#include <QByteArray>
#include <limits>
#include <type_traits>

// Shared body of the number classes (BitVar, CharVar, IntegerVar, ...): one value of type T, type code Code.
template <typename Derived, typename T, VariableType Code> class ScalarVar : public Variable
{
public:
    using ValueType = T;

    T getValue() const { return m_value; }
    void setValue(T value) { m_value = value; }

    VariableType isA() const override { return Code; }
    // Derived must be constructible from a bare T.
    Variable* clone() const override { return new Derived(m_value); }
    bool isTrue() const override { return m_value != T(0); }
    bool isEqual(const Variable& other) const override
    {
        // The type code is compared first; the cast is valid only after it matches.
        return other.isA() == Code && static_cast<const Derived&>(other).m_value == m_value;
    }
    CharString toText() const override
    {
        if constexpr (std::is_floating_point_v<T>)
            return CharString(QByteArray::number(m_value, 'g', 15));
        else if constexpr (std::is_same_v<T, bool>)
            return CharString(m_value ? "TRUE" : "FALSE");
        else
            return CharString(QByteArray::number(m_value));
    }
    CharString formatValue(const CharString& format) const override
    {
        CharString out;
        if constexpr (std::is_floating_point_v<T>) {
            if (formatNumber(format, m_value, out))
                return out;
        } else if constexpr (std::is_same_v<T, quint64>) {
            // Values above the qint64 maximum would turn negative in the cast, so they skip
            // numeric formatting.
            if (m_value <= quint64(std::numeric_limits<qint64>::max()) && formatInteger(format, qint64(m_value), out))
                return out;
        } else {
            if (formatInteger(format, qint64(m_value), out))
                return out;
        }
        // Reached for "%s", which the numeric helpers refuse.
        if (formatText(format, toText(), out))
            return out;
        return toText();
    }

protected:
    explicit ScalarVar(T value)
        : m_value(value)
    {
    }

private:
    T m_value;
};
