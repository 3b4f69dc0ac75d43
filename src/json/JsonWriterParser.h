#pragma once

#include "AlarmModelsExport.h"
#include "JsonParser.h"

// A JsonParser that also writes itself back to JSON, key by key. Each key maps to a parse and a write member
// (getAllJsonMethods() of the class); either may be null. Reading takes every key in the sorted order of the JSON
// object (no ordered keys); a key without a parser is an error. Writing walks the table in key order; a key without
// a writer is left out with a Warning.
//
// Threads: as JsonParser (the owning thread, no locks).
class ALARMMODELS_EXPORT JsonWriterParser : public JsonParser
{
public:
    template <class T>
    using WriteMethod = bool (T::*)(const QStringList& path, const QString& key, QJsonObject& target);

    template <typename P, typename W> struct ProcessingMethods
    {
        P parse = nullptr;
        W write = nullptr;
    };
    // The usual table entry: a parse and a write member of T.
    template <class T> using Methods = ProcessingMethods<ParseMethod<T>, WriteMethod<T>>;
    template <class T> using MethodTable = QMap<QString, Methods<T>>;

    explicit JsonWriterParser(const MsgLoggingProducer* parent);
    JsonWriterParser(const JsonWriterParser& other);
    JsonWriterParser& operator=(const JsonWriterParser& other);
    ~JsonWriterParser() override;

    // The object as JSON, or a Null value when writing failed (the error text says why).
    virtual QJsonValue toJson(const QStringList& path) = 0;

protected:
    QJsonValue nativeToJson(const QStringList& path, const QDateTime& value);
    // An object of one member named after the type ("bool", "int", "double", "QString"), as jsonValueToNative reads
    // it back; any other type sets the error text and gives a Null value.
    QJsonValue nativeToJson(const QStringList& path, const QVariant& value);

    using JsonParser::findParsingMethod;
    using JsonParser::parseJsonObject;

    template <typename P, typename W>
    P findParsingMethod(
        const QStringList& path, const QString& key, const QMap<QString, ProcessingMethods<P, W>>& methods);
    template <class T, typename P, typename W>
    bool parseJsonObject(T* object, const QStringList& path, const QJsonValue& value,
        const QMap<QString, ProcessingMethods<P, W>>& methods);
    // Builds the object key by key into out; on a failing writer returns false and leaves out untouched.
    template <class T, typename P, typename W>
    bool writeToJsonValue(
        T* object, const QStringList& path, QJsonValue& out, const QMap<QString, ProcessingMethods<P, W>>& methods);
    // toJson of the writable classes: the written object, or Null on failure.
    template <class T, typename P, typename W>
    QJsonValue writeToJson(T* object, const QStringList& path, const QMap<QString, ProcessingMethods<P, W>>& methods);
};

template <typename P, typename W>
P JsonWriterParser::findParsingMethod(
    const QStringList& path, const QString& key, const QMap<QString, ProcessingMethods<P, W>>& methods)
{
    const QString place = path.isEmpty() ? QStringLiteral("<root>") : jsonHierarchyToString(path);
    const auto it = methods.constFind(key);
    if (it == methods.constEnd()) {
        setError(QStringLiteral("Unexpected key %1 in %2, no writer/parser for such value found").arg(key, place));
        return nullptr;
    }
    if (it.value().parse == nullptr) {
        setError(QStringLiteral("NULL parser for key %1 in %2").arg(key, place));
        return nullptr;
    }
    return it.value().parse;
}

template <class T, typename P, typename W>
bool JsonWriterParser::parseJsonObject(
    T* object, const QStringList& path, const QJsonValue& value, const QMap<QString, ProcessingMethods<P, W>>& methods)
{
    JsonWriterParser* const base = object;
    base->reset();
    QJsonObject json;
    if (!base->jsonValueToObject(path, value, json)) {
        return false;
    }
    for (auto member = json.constBegin(); member != json.constEnd(); ++member) {
        const P method = base->findParsingMethod(path, member.key(), methods);
        if (method == nullptr || !(object->*method)(path + QStringList(member.key()), member.value())) {
            return false;
        }
    }
    return base->validateAfterParsing(path);
}

template <class T, typename P, typename W>
bool JsonWriterParser::writeToJsonValue(
    T* object, const QStringList& path, QJsonValue& out, const QMap<QString, ProcessingMethods<P, W>>& methods)
{
    const JsonWriterParser* const base = object;
    QJsonObject json;
    for (auto it = methods.constBegin(); it != methods.constEnd(); ++it) {
        if (it.value().write == nullptr) {
            MSG_WARNING(base) << "no JSON writer for key " << it.key() << " in " << jsonHierarchyToString(path);
            continue;
        }
        if (!(object->*(it.value().write))(path + QStringList(it.key()), it.key(), json)) {
            return false;
        }
    }
    out = json;
    return true;
}

template <class T, typename P, typename W>
QJsonValue JsonWriterParser::writeToJson(
    T* object, const QStringList& path, const QMap<QString, ProcessingMethods<P, W>>& methods)
{
    QJsonValue out;
    if (!writeToJsonValue(object, path, out, methods)) {
        return QJsonValue(QJsonValue::Null);
    }
    return out;
}
