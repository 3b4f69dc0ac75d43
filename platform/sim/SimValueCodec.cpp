/*
 * Turns loosely typed Qt values into newly allocated platform variables that the caller owns.
 * fromVariant is led by a wanted type and refuses what does not fit it, while fromJson picks the
 * type from the JSON value itself. Both build lists item by item through themselves and put the
 * item's position before its error, so a nested failure reads as a path. Failure is a null result
 * with the error text set, and the text is left untouched otherwise. No state is shared apart from
 * a constant table of type names.
 */
#include "SimValueCodec.h"

#include "AnyTypeVar.h"
#include "BitVar.h"
#include "CharVar.h"
#include "DynVar.h"
#include "FloatVar.h"
#include "IntegerVar.h"
#include "LangTextVar.h"
#include "LongVar.h"
#include "MappingVar.h"
#include "TextVar.h"
#include "TimeVar.h"
#include "UIntegerVar.h"
#include "ULongVar.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QVector>
#include <cmath>
#include <limits>
#include <memory>

namespace {

struct TypeName
{
    VariableType type;
    const char* name;
};

// Serves both look-up directions and sets the order of typeNames(). It does not limit fromVariant,
// which also builds lists that have no name here, such as a list of INTEGER_VAR.
const QVector<TypeName>& typeTable()
{
    static const QVector<TypeName> table = {
        { TEXT_VAR, "text" },
        { INTEGER_VAR, "int" },
        { UINTEGER_VAR, "uint" },
        { FLOAT_VAR, "float" },
        { BIT_VAR, "bool" },
        { CHAR_VAR, "char" },
        { TIME_VAR, "time" },
        { LONG_VAR, "long" },
        { ULONG_VAR, "ulong" },
        { LANGTEXT_VAR, "langString" },
        { DYNTEXT_VAR, "dyn_string" },
        { DYNUINTEGER_VAR, "dyn_uint" },
    };
    return table;
}

bool isWholeNumber(const QVariant& value, double& number)
{
    bool ok = false;
    number = value.toDouble(&ok);
    return ok && std::isfinite(number) && std::floor(number) == number;
}

// What a value that is not the expected kind is, for the error: its text alone says nothing for a list.
QString describe(const QVariant& value)
{
    switch (int(value.type())) {
    case QVariant::List:
    case QVariant::StringList:
        return QStringLiteral("a list");
    case QVariant::Map:
        return QStringLiteral("an object");
    case QVariant::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QVariant::Invalid:
        return QStringLiteral("nothing");
    default:
        // A typed but null variant, such as one holding a null QString, would otherwise show as a
        // pair of empty quotes.
        if (value.isNull())
            return QStringLiteral("null");
        return QStringLiteral("\"%1\"").arg(value.toString());
    }
}

// A number within [low, high], from a number or a numeric text.
bool integerIn(const QVariant& value, double low, double high, double& number, QString& error)
{
    const int type = int(value.type());
    const bool numeric = type == QVariant::Int || type == QVariant::UInt || type == QVariant::LongLong
        || type == QVariant::ULongLong || type == QVariant::Double || type == QMetaType::Float;
    if (!numeric || !isWholeNumber(value, number)) {
        error = QStringLiteral("expected a whole number, got %1").arg(describe(value));
        return false;
    }
    if (number < low || number > high) {
        error = QStringLiteral("%1 is out of range").arg(value.toString());
        return false;
    }
    return true;
}

// Takes a text, a QDateTime or a whole number of milliseconds since the epoch. A text carries no
// zone and is read as local time, so the same text gives another instant on a machine in another
// zone.
Variable* timeFrom(const QVariant& value, QString& error)
{
    qint64 ms = 0;
    if (value.type() == QVariant::String) {
        const QString text = value.toString();
        QDateTime time = QDateTime::fromString(text, QStringLiteral("yyyy.MM.dd HH:mm:ss.zzz"));
        if (!time.isValid())
            time = QDateTime::fromString(text, QStringLiteral("yyyy.MM.dd HH:mm:ss"));
        if (!time.isValid()) {
            error = QStringLiteral("expected a time \"yyyy.MM.dd HH:mm:ss.zzz\", got \"%1\"").arg(text);
            return nullptr;
        }
        ms = time.toMSecsSinceEpoch();
    } else if (value.type() == QVariant::DateTime) {
        ms = value.toDateTime().toMSecsSinceEpoch();
    } else {
        double number = 0;
        // The upper limit lies just below 2^53, so every whole millisecond up to it is exact in a
        // double. Negative numbers already fail here; the check further down catches early texts
        // and QDateTimes.
        if (!integerIn(value, 0, 9.0e15, number, error))
            return nullptr;
        ms = qint64(number);
    }
    if (ms < 0) {
        error = QStringLiteral("times before the epoch are not supported");
        return nullptr;
    }
    // 1500 ms becomes 1 second and 500 ms. For a negative time the remainder would be negative
    // too, hence the check before.
    return new TimeVar(BC_CTime(ms / 1000), short(ms % 1000));
}

// A plain text goes in without a language number. A map needs decimal language numbers as keys, so
// "0" is accepted and "en" is refused, and one bad entry fails the whole map.
Variable* langTextFrom(const QVariant& value, QString& error)
{
    LangText text;
    if (value.type() == QVariant::String) {
        text.setText(CharString(value.toString().toLatin1()));
    } else if (value.type() == QVariant::Map) {
        const QVariantMap map = value.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            bool ok = false;
            const int language = it.key().toInt(&ok);
            if (!ok || language < 0 || language > 64 || it.value().type() != QVariant::String) {
                error = QStringLiteral("expected language numbers mapped to texts");
                return nullptr;
            }
            text.setText(language, CharString(it.value().toString().toLatin1()));
        }
    } else {
        error = QStringLiteral("expected a text or a map of language texts");
        return nullptr;
    }
    return new LangTextVar(text);
}

// An empty list gives an empty DynVar. For unsigned items, [1, -2] fails with "item 1: -2 is out
// of range", counting from 0, and the smart pointer frees the list begun so far.
Variable* dynFrom(VariableType itemType, const QVariant& value, QString& error)
{
    if (value.type() != QVariant::List && value.type() != QVariant::StringList) {
        error = QStringLiteral("expected a list");
        return nullptr;
    }
    std::unique_ptr<DynVar> dyn(new DynVar(itemType));
    const QVariantList items = value.toList();
    for (int i = 0; i < items.size(); ++i) {
        QString itemError;
        Variable* item = SimValueCodec::fromVariant(itemType, items.at(i), itemError);
        if (!item) {
            error = QStringLiteral("item %1: %2").arg(i).arg(itemError);
            return nullptr;
        }
        dyn->append(item);
    }
    return dyn.release();
}

} // namespace

// The match is case-sensitive, and an unknown name gives NOTYPE_VAR.
VariableType SimValueCodec::typeByName(const QString& name)
{
    for (const TypeName& entry : typeTable()) {
        if (name == QLatin1String(entry.name))
            return entry.type;
    }
    return NOTYPE_VAR;
}

// Empty for a type the table does not hold.
QString SimValueCodec::typeName(VariableType type)
{
    for (const TypeName& entry : typeTable()) {
        if (entry.type == type)
            return QLatin1String(entry.name);
    }
    return QString();
}

QStringList SimValueCodec::typeNames()
{
    QStringList names;
    for (const TypeName& entry : typeTable())
        names.append(QLatin1String(entry.name));
    return names;
}

// Conversion is strict by kind: 1 is not taken for true, nor a number for a text.
Variable* SimValueCodec::fromVariant(VariableType type, const QVariant& value, QString& error)
{
    double number = 0;
    switch (type) {
    case TEXT_VAR:
        if (value.type() != QVariant::String) {
            error = QStringLiteral("expected a text");
            return nullptr;
        }
        return new TextVar(CharString(value.toString().toLatin1()));
    case BIT_VAR:
        if (value.type() != QVariant::Bool) {
            error = QStringLiteral("expected true or false");
            return nullptr;
        }
        return new BitVar(value.toBool());
    case INTEGER_VAR:
        return integerIn(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), number, error)
            ? new IntegerVar(int(number))
            : nullptr;
    case UINTEGER_VAR:
        return integerIn(value, 0, std::numeric_limits<unsigned>::max(), number, error)
            ? new UIntegerVar(unsigned(number))
            : nullptr;
    case CHAR_VAR:
        return integerIn(value, 0, 255, number, error) ? new CharVar((unsigned char)number) : nullptr;
    case LONG_VAR:
        // Taken directly, since a double would lose digits above 2^53: 9007199254740993 would turn
        // into 9007199254740992.
        if (value.type() == QVariant::LongLong)
            return new LongVar(value.toLongLong());
        // The largest qint64 rounds up to 2^63 as a double, which no longer fits; the rounder
        // limits keep the cast in range.
        return integerIn(value, -9.0e18, 9.0e18, number, error) ? new LongVar(qint64(number)) : nullptr;
    case ULONG_VAR:
        if (value.type() == QVariant::ULongLong)
            return new ULongVar(value.toULongLong());
        return integerIn(value, 0, 1.8e19, number, error) ? new ULongVar(quint64(number)) : nullptr;
    case FLOAT_VAR: {
        bool ok = false;
        const double result = value.toDouble(&ok);
        if (!ok || value.type() == QVariant::String || value.type() == QVariant::Bool) {
            error = QStringLiteral("expected a number");
            return nullptr;
        }
        return new FloatVar(result);
    }
    case TIME_VAR:
        return timeFrom(value, error);
    case LANGTEXT_VAR:
        return langTextFrom(value, error);
    default:
        // Lists of lists are excluded, so the recursion goes one level deep.
        if (Variable::isDynType(type) && !(type & DYNDYN_FLAG))
            return dynFrom(Variable::itemTypeOf(type), value, error);
        error = QStringLiteral("values of type %1 cannot be given").arg(QLatin1String(Variable::getTypeName(type)));
        return nullptr;
    }
}

// JSON null also returns null but leaves the error alone, so pass in an empty error to tell it
// from a failure.
Variable* SimValueCodec::fromJson(const QJsonValue& value, QString& error)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return nullptr;
    case QJsonValue::Bool:
        return new BitVar(value.toBool());
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // JSON does not tell 5 from 5.0, so both become an IntegerVar. 2.5 and 3000000000, which
        // exceeds int, become a FloatVar.
        if (std::floor(number) == number && number >= std::numeric_limits<int>::min()
            && number <= std::numeric_limits<int>::max())
            return new IntegerVar(int(number));
        return new FloatVar(number);
    }
    case QJsonValue::String:
        return new TextVar(CharString(value.toString().toLatin1()));
    case QJsonValue::Array: {
        const QJsonArray array = value.toArray();
        // An empty list counts as mixed. ["a", "b"] gives a text list, ["a", 1] a list of
        // AnyTypeVar.
        bool allText = !array.isEmpty();
        for (const QJsonValue& item : array)
            allText = allText && item.isString();
        std::unique_ptr<DynVar> dyn(new DynVar(allText ? TEXT_VAR : ANYTYPE_VAR));
        for (int i = 0; i < array.size(); ++i) {
            QString itemError;
            Variable* item = fromJson(array.at(i), itemError);
            // Null without an error is a JSON null, kept as an AnyTypeVar around a null pointer.
            // It cannot reach a text list, since null is not a string.
            if (!item && !itemError.isEmpty()) {
                error = QStringLiteral("[%1]: %2").arg(i).arg(itemError);
                return nullptr;
            }
            dyn->append(allText ? item : new AnyTypeVar(item));
        }
        return dyn.release();
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        std::unique_ptr<MappingVar> mapping(new MappingVar);
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            QString itemError;
            Variable* item = fromJson(it.value(), itemError);
            // Unlike a list, an object refuses null values: [1, {"a": null}] fails with "[1]: a:
            // null".
            if (!item) {
                error
                    = QStringLiteral("%1: %2").arg(it.key(), itemError.isEmpty() ? QStringLiteral("null") : itemError);
                return nullptr;
            }
            mapping->setAt(new TextVar(CharString(it.key().toLatin1())), item);
        }
        return mapping.release();
    }
    default:
        error = QStringLiteral("unsupported value");
        return nullptr;
    }
}
