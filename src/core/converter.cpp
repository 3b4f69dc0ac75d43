/*
 * Converts values between QVariant and the manager library's Variable classes, and resolves
 * element names to ids. Towards QVariant, anyVariableToVariant() picks the conversion by the
 * variable's own type; towards Variable, anyVariantToVariable() looks it up in a table by variant
 * type. Lists, mappings and argument records call anyVariantToVariable() again for each element,
 * so nested values follow the same path. Failures are logged through the producer and come back as
 * an invalid QVariant or a null pointer. Conversions to Variable return newly allocated objects,
 * and containers are held by a unique_ptr until they are complete.
 */
#include "converter.h"

#include <AnyTypeVar.h>
#include <LangTextVar.h>
#include <Manager.h>
#include <MappingVar.h>
#include <RecVar.h>
#include <TimeVar.h>

#include <QDateTime>
#include <QMap>
#include <QTextCodec>

#include <memory>

namespace converter {

namespace {

using VariantConverter = Variable* (*)(const MsgLoggingProducer* const, const QVariant&);

// The registered character set number of UTF-8, by which QTextCodec finds its codec.
constexpr int utf8Mib = 106;

// Seconds and milliseconds of a time the platform can hold: a time before the epoch (or none) becomes the epoch, never
// a second count wrapped into the far future nor a negative millisecond part.
struct TimeParts
{
    qint64 seconds = 0;
    short milliseconds = 0;
};

TimeParts timeParts(const QDateTime& time)
{
    TimeParts parts;
    const qint64 msecs = time.isValid() ? time.toMSecsSinceEpoch() : 0;
    if (msecs > 0) {
        // For example 1500 ms becomes 1 s and 500 ms. With -1500 the division would give -1 and
        // -500, which is why values below zero never get here.
        parts.seconds = msecs / 1000;
        parts.milliseconds = short(msecs % 1000);
    }
    return parts;
}

// Maps a variant type to the function that builds its Variable. The list and mapping entries lead
// back to this table through anyVariantToVariable(), so a type added here also becomes usable
// inside lists, mappings and argument records. A type without an entry cannot be converted.
const QMap<int, VariantConverter>& conversionTable()
{
    // Built on the first call and then shared; the language guarantees that concurrent first calls
    // initialize it once.
    static const QMap<int, VariantConverter> table {
        { QVariant::Invalid,
            [](const MsgLoggingProducer* const, const QVariant&) -> Variable* { return new AnyTypeVar(); } },
        { QVariant::Bool,
            [](const MsgLoggingProducer* const, const QVariant& value) -> Variable* {
                return new BitVar(value.toBool());
            } },
        { QVariant::Int,
            [](const MsgLoggingProducer* const, const QVariant& value) -> Variable* {
                return new IntegerVar(value.toInt());
            } },
        { QVariant::UInt,
            [](const MsgLoggingProducer* const, const QVariant& value) -> Variable* {
                return new UIntegerVar(value.toUInt());
            } },
        { QVariant::LongLong,
            [](const MsgLoggingProducer* const, const QVariant& value) -> Variable* {
                return new LongVar(value.toLongLong());
            } },
        { QVariant::ULongLong,
            [](const MsgLoggingProducer* const, const QVariant& value) -> Variable* {
                return new ULongVar(value.toULongLong());
            } },
        { QVariant::Double,
            [](const MsgLoggingProducer* const, const QVariant& value) -> Variable* {
                return new FloatVar(value.toDouble());
            } },
        { QVariant::Map, &variantToMapping },
        { QVariant::List, &variantToDynVar },
        { QVariant::String, &variantToTextVar },
        { QVariant::StringList, &variantToDynTextVar },
        { QVariant::DateTime, &variantToTimeVar },
    };
    return table;
}

// The function name comes from the caller, so that the message names the conversion that failed
// and not this helper. The producer is dereferenced unchecked and must not be null.
void logCritical(const MsgLoggingProducer* const producer, const char* function, const QString& text)
{
    if (producer->isLogged(MsgLoggerEnums::Critical)) {
        MsgLoggingMessage(producer, MsgLoggerEnums::Critical).getStream()
            << MsgLoggingMessage::functionPrefix(producer->getLogFunc(), function) << text;
    }
}

QString typeName(VariableType type)
{
    return QString::fromLatin1(Variable::getTypeName(type));
}

} // namespace

// The encoding of texts, mapping keys and element names on their way to the library. decodeText()
// relies on it for its fallback, so the two have to change together.
QByteArray encodeText(const QString& text)
{
    return text.toLatin1();
}

QString decodeText(const char* text)
{
    // qstrlen() returns 0 for a null pointer, so null takes the ASCII path and gives a null
    // QString.
    const int length = int(qstrlen(text));
    // Most texts are plain ASCII, which reads the same in UTF-8 and Latin-1: no decoder needed.
    bool ascii = true;
    for (int i = 0; i < length && ascii; ++i) {
        // Plain char may be signed: without the cast a byte such as 0xE9 would be negative, pass
        // as ASCII and skip the UTF-8 attempt.
        ascii = static_cast<unsigned char>(text[i]) < 0x80;
    }
    if (ascii) {
        return QString::fromLatin1(text, length);
    }
    QTextCodec::ConverterState state;
    static QTextCodec* const utf8 = QTextCodec::codecForMib(utf8Mib);
    const QString decoded = utf8->toUnicode(text, length, &state);
    // Both counts matter: invalidChars reports bad sequences, remainingChars a sequence cut off at
    // the end. The bytes C3 A9 decode cleanly to one letter, é; a lone E9 opens a sequence that
    // never ends, so it falls through and is read as the Latin-1 é.
    if (state.invalidChars == 0 && state.remainingChars == 0) {
        return decoded;
    }
    // Not UTF-8: Latin-1 as the library writes texts, so that what it wrote reads back unchanged.
    return QString::fromLatin1(text, length);
}

namespace detail {

void logNullPointer(const MsgLoggingProducer* const producer, const char* function)
{
    logCritical(producer, function, QStringLiteral("Parameter is a null pointer!"));
}

// The variable is asked for its real type, so callers have to rule out null first.
void logWrongType(
    const MsgLoggingProducer* const producer, const char* function, VariableType expected, const Variable* variable)
{
    logCritical(producer, function,
        QStringLiteral("Expected Variable type is ") + typeName(expected) + QStringLiteral(", but real type is ")
            + typeName(variable->isA()));
}

void logWrongItemType(
    const MsgLoggingProducer* const producer, const char* function, VariableType expected, const Variable* item)
{
    logCritical(producer, function,
        QStringLiteral("Expected Variable type of list item is ") + typeName(expected)
            + QStringLiteral(", but real type is ") + typeName(item->isA()));
}

} // namespace detail

// The type reported by isA() selects the conversion, so each helper receives the class it casts
// to. Lists and mappings have no case here, although the opposite direction can build them.
QVariant anyVariableToVariant(const MsgLoggingProducer* const producer, const Variable* variable)
{
    if (!variable) {
        detail::logNullPointer(producer, Q_FUNC_INFO);
        return QVariant();
    }
    switch (variable->isA()) {
    case TIME_VAR:
        return timeVariableToVariant(producer, variable);
    case BIT_VAR:
        return variableToVariant<BitVar, bool>(producer, variable);
    case INTEGER_VAR:
        return variableToVariant<IntegerVar, int>(producer, variable);
    case UINTEGER_VAR:
        return variableToVariant<UIntegerVar, unsigned int>(producer, variable);
    case FLOAT_VAR:
        return variableToVariant<FloatVar, double>(producer, variable);
    case TEXT_VAR:
        return variableToVariant<TextVar, const char*>(producer, variable);
    case CHAR_VAR:
        return variableToVariant<CharVar, unsigned char>(producer, variable);
    case ANYTYPE_VAR:
        // Unwraps the inner value, level by level if wrappers are nested. A wrapper whose getVar()
        // is null ends in the null branch above: logged, and returned as an invalid QVariant.
        return anyVariableToVariant(producer, static_cast<const AnyTypeVar*>(variable)->getVar());
    case LANGTEXT_VAR:
        return langTextVariableToVariant(producer, variable);
    case LONG_VAR:
        return variableToVariant<LongVar, qint64>(producer, variable);
    case ULONG_VAR:
        return variableToVariant<ULongVar, quint64>(producer, variable);
    default:
        MSG_CRITICAL(producer) << "No conversion available for PVSS AnyType Variable " << typeName(variable->isA());
        return QVariant();
    }
}

QVariant langTextVariableToVariant(const MsgLoggingProducer* const producer, const Variable* variable)
{
    if (!variable) {
        detail::logNullPointer(producer, Q_FUNC_INFO);
        return QVariant();
    }
    // static_cast checks nothing at run time, so the type has to be confirmed before the cast
    // below.
    if (variable->isA() != LANGTEXT_VAR) {
        detail::logWrongType(producer, Q_FUNC_INFO, LANGTEXT_VAR, variable);
        return QVariant();
    }
    return static_cast<const LangTextVar*>(variable)->getValue().getText().toQString();
}

QVariant timeVariableToVariant(const MsgLoggingProducer* const producer, const Variable* variable)
{
    if (!variable) {
        detail::logNullPointer(producer, Q_FUNC_INFO);
        return QVariant();
    }
    // As for language texts, the check has to come before the unchecked cast.
    if (variable->isA() != TIME_VAR) {
        detail::logWrongType(producer, Q_FUNC_INFO, TIME_VAR, variable);
        return QVariant();
    }
    const auto* time = static_cast<const TimeVar*>(variable);
    // The reverse of timeParts(): 1 s and 500 ms give 1500 ms since the epoch. The resulting
    // QDateTime is in local time.
    return QDateTime::fromMSecsSinceEpoch(time->getSeconds() * 1000 + time->getMilli());
}

Variable* variantToTextVar(const MsgLoggingProducer* const, const QVariant& value)
{
    return new TextVar(CharString(encodeText(value.toString())));
}

Variable* variantToTimeVar(const MsgLoggingProducer* const, const QVariant& value)
{
    QDateTime time;
    // A value that is no date-time leaves time invalid, which timeParts() turns into the epoch;
    // the caller still gets a TimeVar, not null.
    if (value.isValid() && value.canConvert<QDateTime>()) {
        time = value.toDateTime();
    }
    const TimeParts parts = timeParts(time);
    return new TimeVar(BC_CTime(parts.seconds), parts.milliseconds);
}

// Builds a single value wrapped in an AnyTypeVar, whereas anyVariantToVariable() returns the plain
// type. The caller has to handle null, which stands for a type that has no case here.
const Variable* variantToAnyVariable(const MsgLoggingProducer* const producer, const QVariant& value)
{
    Variable* inner = nullptr;
    switch (value.type()) {
    case QVariant::Bool:
        inner = new BitVar(value.toBool());
        break;
    case QVariant::Int:
        inner = new IntegerVar(value.toInt());
        break;
    case QVariant::UInt:
        inner = new UIntegerVar(value.toUInt());
        break;
    case QVariant::LongLong:
        inner = new LongVar(value.toLongLong());
        break;
    case QVariant::ULongLong:
        inner = new ULongVar(value.toULongLong());
        break;
    case QVariant::Double:
        inner = new FloatVar(value.toDouble());
        break;
    case QVariant::String:
        inner = new TextVar(CharString(encodeText(value.toString())));
        break;
    case QVariant::DateTime: {
        const TimeParts parts = timeParts(value.toDateTime());
        inner = new TimeVar(BC_CTime(parts.seconds), parts.milliseconds);
        break;
    }
    // Invalid values, lists and maps end here as well. anyVariantToVariable() differs: it accepts
    // them, and turns an invalid value into an empty AnyTypeVar.
    default:
        MSG_WARNING(producer) << "don't known how to convert Qvariant value " << value.toString() << " of type "
                              << value.typeName() << " to Variable";
        return nullptr;
    }
    return new AnyTypeVar(inner);
}

// All or nothing: on success ids holds one id per name in the same order, on the first unknown
// name it is empty and error names the element. Earlier contents of ids are dropped either way.
bool getDpIds(const MsgLoggingProducer* const, const QStringList& names, DpIdentList& ids, QString& error)
{
    ids.clear();
    for (const QString& name : names) {
        // The name is completed to the element's online value: "Pump.state" becomes
        // "Pump.state:_online.._value". Names are therefore passed without such a suffix.
        const QString element = QStringLiteral("%1:_online.._value").arg(name);
        DpIdentifier id;
        if (!Manager::getId(encodeText(element).constData(), id)) {
            error = QStringLiteral("Failed to find DpIdentifier for DPE '%1'").arg(element);
            // Ids found before the failure are dropped, so that a caller cannot go on with part of
            // its request.
            ids.clear();
            return false;
        }
        ids.append(id);
    }
    return true;
}

// Packs the arguments by position into one record. An empty list gives an empty record, so null
// always means that an argument could not be converted.
RecVar* nativeToCtrlArguments(const MsgLoggingProducer* const producer, const QList<QVariant>& arguments)
{
    std::unique_ptr<RecVar> record(new RecVar());
    for (int i = 0; i < arguments.size(); ++i) {
        Variable* argument = anyVariantToVariable(producer, arguments.at(i));
        if (!argument) {
            MSG_CRITICAL(producer) << "Failed to convert argument " << i << " to Variable, the value is "
                                   << arguments.at(i).toString();
            return nullptr;
        }
        record->append(argument);
    }
    // Ownership passes to the caller only here; on the early return above the unique_ptr frees the
    // unfinished record.
    return record.release();
}

Variable* anyVariantToVariable(const MsgLoggingProducer* const producer, const QVariant& value)
{
    // The lookup is by exact type, with no attempt at a related one: a QDate or a float has no
    // entry and fails, while a QDateTime or a double is converted.
    const auto entry = conversionTable().constFind(int(value.type()));
    if (entry == conversionTable().constEnd()) {
        MSG_CRITICAL(producer) << "Conversion to Variable is not implemented for variant type " << int(value.type())
                               << ", value " << value.toString();
        return nullptr;
    }
    // May itself return null, when an element inside a list or mapping fails.
    return entry.value()(producer, value);
}

Variable* variantToDynTextVar(const MsgLoggingProducer* const producer, const QVariant& value)
{
    std::unique_ptr<DynVar> list(new DynVar(TEXT_VAR));
    for (const QString& text : value.toStringList()) {
        std::unique_ptr<TextVar> item(new TextVar(CharString(encodeText(text))));
        // A result other than 1 means that the list did not take the item. The unique_ptr then
        // still owns it and frees it on return.
        if (list->append(item.get()) != 1) {
            MSG_CRITICAL(producer) << "Failed to add result of conversion for item " << text
                                   << " to DynVar of type Text";
            return nullptr;
        }
        // The list owns the item now; without the release it would be deleted twice.
        item.release();
    }
    return list.release();
}

// Each element is wrapped in an AnyTypeVar, because the list is declared with that element type;
// this is what lets it mix types. A list of 1 and "a" becomes a wrapped IntegerVar followed by a
// wrapped TextVar.
Variable* variantToDynVar(const MsgLoggingProducer* const producer, const QVariant& value)
{
    std::unique_ptr<DynVar> list(new DynVar(ANYTYPE_VAR));
    const QVariantList items = value.toList();
    for (int i = 0; i < items.size(); ++i) {
        Variable* converted = anyVariantToVariable(producer, items.at(i));
        // One failing element fails the whole list. In nested lists each level logs its own
        // message, the innermost first, so the log shows the way to the bad value.
        if (!converted) {
            MSG_CRITICAL(producer) << "Failed to convert list item " << i << " to Variable, the value is "
                                   << items.at(i).toString();
            return nullptr;
        }
        // The wrapper takes the converted value at once, so a failed append below has a single
        // object to free.
        std::unique_ptr<AnyTypeVar> wrapper(new AnyTypeVar(converted));
        if (list->append(wrapper.get()) != 1) {
            MSG_CRITICAL(producer) << "Failed to add result of conversion for item " << i << " to DynVar, the value is "
                                   << items.at(i).toString();
            return nullptr;
        }
        // Released after the append has succeeded, as for text lists.
        wrapper.release();
    }
    return list.release();
}

// Keys become TextVars, and values are stored as converted, without the AnyTypeVar wrapper that
// list elements get. Entries are added in the key order of QVariantMap, and one value that cannot
// be converted fails the whole mapping.
Variable* variantToMapping(const MsgLoggingProducer* const producer, const QVariant& value)
{
    std::unique_ptr<MappingVar> mapping(new MappingVar());
    const QVariantMap entries = value.toMap();
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        // Converted before the key is allocated, so the early return has no key to clean up.
        Variable* converted = anyVariantToVariable(producer, it.value());
        if (!converted) {
            MSG_CRITICAL(producer) << "Failed to convert mapping value " << it.value().toString() << " of key "
                                   << it.key();
            return nullptr;
        }
        mapping->setAt(new TextVar(CharString(encodeText(it.key()))), converted);
    }
    return mapping.release();
}

} // namespace converter
