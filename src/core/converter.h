#pragma once

#include "AlarmModelsExport.h"
#include "MsgLoggingProducer.h"

#include <BitVar.h>
#include <CharVar.h>
#include <DpIdentList.h>
#include <DynVar.h>
#include <FloatVar.h>
#include <IntegerVar.h>
#include <LongVar.h>
#include <TextVar.h>
#include <UIntegerVar.h>
#include <ULongVar.h>
#include <Variable.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class RecVar;

// Conversion between the platform's Variable classes and QVariant, element names to identifiers, and argument lists to
// the record handed to a CTRL function. Every Variable returned is new and belongs to the caller; a failed conversion
// returns null (or an invalid QVariant) and is logged through the producer. No state of its own beyond a constant table
// built once: safe on any thread (the parsing pool threads run the catalogue's converters).
namespace converter {

// Texts go to the platform as Latin-1 and come back decoded as UTF-8; bytes that are no UTF-8 are taken as Latin-1,
// so a text that the library wrote reads back unchanged.
ALARMMODELS_EXPORT QByteArray encodeText(const QString& text);
ALARMMODELS_EXPORT QString decodeText(const char* text);

ALARMMODELS_EXPORT QVariant anyVariableToVariant(const MsgLoggingProducer* const producer, const Variable* variable);
ALARMMODELS_EXPORT QVariant langTextVariableToVariant(
    const MsgLoggingProducer* const producer, const Variable* variable);
ALARMMODELS_EXPORT QVariant timeVariableToVariant(const MsgLoggingProducer* const producer, const Variable* variable);

ALARMMODELS_EXPORT Variable* variantToTextVar(const MsgLoggingProducer* const producer, const QVariant& value);
ALARMMODELS_EXPORT Variable* variantToTimeVar(const MsgLoggingProducer* const producer, const QVariant& value);
ALARMMODELS_EXPORT const Variable* variantToAnyVariable(
    const MsgLoggingProducer* const producer, const QVariant& value);

// Resolves the online value of each element; at the first name that does not resolve, ids is emptied and error set.
// Logs nothing.
ALARMMODELS_EXPORT bool getDpIds(
    const MsgLoggingProducer* const producer, const QStringList& names, DpIdentList& ids, QString& error);

ALARMMODELS_EXPORT RecVar* nativeToCtrlArguments(
    const MsgLoggingProducer* const producer, const QList<QVariant>& arguments);

// Not exported: the conversion table and the containers it builds.
Variable* anyVariantToVariable(const MsgLoggingProducer* const producer, const QVariant& value);
Variable* variantToDynTextVar(const MsgLoggingProducer* const producer, const QVariant& value);
Variable* variantToDynVar(const MsgLoggingProducer* const producer, const QVariant& value);
Variable* variantToMapping(const MsgLoggingProducer* const producer, const QVariant& value);

namespace detail {

// The type code of each value class, for the type names in messages.
template <class VarClass> struct TypeOf;
template <> struct TypeOf<BitVar>
{
    static constexpr VariableType value = BIT_VAR;
};
template <> struct TypeOf<CharVar>
{
    static constexpr VariableType value = CHAR_VAR;
};
template <> struct TypeOf<IntegerVar>
{
    static constexpr VariableType value = INTEGER_VAR;
};
template <> struct TypeOf<UIntegerVar>
{
    static constexpr VariableType value = UINTEGER_VAR;
};
template <> struct TypeOf<LongVar>
{
    static constexpr VariableType value = LONG_VAR;
};
template <> struct TypeOf<ULongVar>
{
    static constexpr VariableType value = ULONG_VAR;
};
template <> struct TypeOf<FloatVar>
{
    static constexpr VariableType value = FLOAT_VAR;
};
template <> struct TypeOf<TextVar>
{
    static constexpr VariableType value = TEXT_VAR;
};

// The value of a variable as the QVariant the value type asks for.
template <class ValueType, class VarClass> QVariant valueOf(const VarClass& variable)
{
    if constexpr (std::is_same_v<VarClass, TextVar>) {
        return decodeText(variable.getValue());
    } else if constexpr (std::is_same_v<ValueType, unsigned char>) {
        return int(variable.getValue());
    } else {
        return QVariant::fromValue(static_cast<ValueType>(variable.getValue()));
    }
}

ALARMMODELS_EXPORT void logNullPointer(const MsgLoggingProducer* const producer, const char* function);
ALARMMODELS_EXPORT void logWrongType(
    const MsgLoggingProducer* const producer, const char* function, VariableType expected, const Variable* variable);
ALARMMODELS_EXPORT void logWrongItemType(
    const MsgLoggingProducer* const producer, const char* function, VariableType expected, const Variable* item);

} // namespace detail

// A variable of class VarClass as a QVariant of ValueType (unsigned char as int, texts decoded).
template <class VarClass, class ValueType>
QVariant variableToVariant(const MsgLoggingProducer* const producer, const Variable* variable)
{
    if (!variable) {
        detail::logNullPointer(producer, Q_FUNC_INFO);
        return QVariant();
    }
    if (variable->isA() != detail::TypeOf<VarClass>::value) {
        detail::logWrongType(producer, Q_FUNC_INFO, detail::TypeOf<VarClass>::value, variable);
        return QVariant();
    }
    return detail::valueOf<ValueType>(static_cast<const VarClass&>(*variable));
}

// A DynVar of ItemClass items as a QVariant holding a ListType; an item of another class fails the whole list.
template <class ItemClass, class ListType, class ItemType>
QVariant dynVariableToVariant(const MsgLoggingProducer* const producer, const Variable* variable)
{
    if (!variable) {
        detail::logNullPointer(producer, Q_FUNC_INFO);
        return QVariant();
    }
    if (!variable->isDynVar()) {
        detail::logWrongType(producer, Q_FUNC_INFO, DYN_VAR, variable);
        return QVariant();
    }
    const auto* list = static_cast<const DynVar*>(variable);
    ListType result;
    for (const Variable* item = list->getFirstVar(); item; item = list->getNextVar()) {
        if (item->isA() != detail::TypeOf<ItemClass>::value) {
            detail::logWrongItemType(producer, Q_FUNC_INFO, detail::TypeOf<ItemClass>::value, item);
            return QVariant();
        }
        result.append(detail::valueOf<ItemType>(static_cast<const ItemClass&>(*item)).template value<ItemType>());
    }
    return QVariant::fromValue(result);
}

} // namespace converter
