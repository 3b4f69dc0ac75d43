#pragma once

#include "AlarmModelsExport.h"
#include "MsgLoggingProducer.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QRegExp>
#include <QString>
#include <QStringList>
#include <QVariant>

// Base of every object read from JSON. A class declares once a table from JSON key to the member that reads the
// value of that key; parseJsonObject walks a JSON object through that table, names the place of a fault by its key
// path ("<root>.a.0.b") and keeps the error state: the last error text, the valid flag and the validation-failed flag
// (well-formed JSON of the right types that failed a semantic check; carried up to the parents).
//
// A parse resets the object, reads the keys of m_orderedJsonKeys in list order where present and then calls
// orderedJsonKeysReady (only when the list is not empty), then every other key in the sorted order of the object.
// An unknown key is an error, the first failing key stops the parse, and validateAfterParsing runs last, only when
// every key was read. The engine never changes the valid flag; entry points that read whole documents decide.
//
// Threads: parsing runs in the thread that owns the object (the UI thread); nothing is locked. Key tables are
// function-local statics of the classes' parse operations, initialised once.
class ALARMMODELS_EXPORT JsonParser : public MsgLoggingProducer
{
public:
    template <class T> using ParseMethod = bool (T::*)(const QStringList& path, const QJsonValue& value);
    template <class T> using ParseMethods = QMap<QString, ParseMethod<T>>;
    // Lets the engine take the key table's class from the table alone, so a derived object may use a base's table.
    template <class T> struct NonDeduced
    {
        using type = T;
    };

    // The one format of date-times in all JSON documents.
    static const QString DateTimeFormat;

    explicit JsonParser(const MsgLoggingProducer* parent);
    JsonParser(const JsonParser& other);
    JsonParser& operator=(const JsonParser& other);
    ~JsonParser() override;

    // Valid, no error text, not validation-failed; overrides also restore their own defaults.
    virtual void reset();

    const QString& getError() const { return m_error; }
    bool isValid() const { return m_valid; }
    bool isValidationFailed() const { return m_validationFailed; }

    // Texts read as whole documents (configuration texts of data point elements) are refused above this length,
    // far above any real one: a huge text would hold the UI thread and its memory for seconds.
    static constexpr int MaxDocumentTextLength = 8 * 1024 * 1024;

    // Reads a JSON document from a text as it arrives from a data point element, already decoded to a QString. On
    // failure (a syntax error, or a text longer than MaxDocumentTextLength) `error` says why and the result is false;
    // on success `error` is left as it was.
    static bool jsonDocumentFromText(const QString& text, QJsonDocument& document, QString& error);
    // The error for a document text of this length: empty unless it is longer than MaxDocumentTextLength.
    static QString documentTextLengthError(int length);
    static QString jsonHierarchyToString(const QStringList& path);

protected:
    // Runs after the ordered keys were read, before the other keys; only when m_orderedJsonKeys is not empty.
    virtual bool orderedJsonKeysReady(const QStringList& path);
    virtual bool jsonValueToArray(const QStringList& path, const QJsonValue& value, QJsonArray& out);
    // Runs last, only when every key was read.
    virtual bool validateAfterParsing(const QStringList& path);

    void setError(const QString& error) { m_error = error; }
    void setValid(bool valid) { m_valid = valid; }
    void setValidationFailed(bool failed) { m_validationFailed = failed; }
    // Sets the error text and the validation-failed flag; returns false so that a check can end with it.
    bool setValidationError(const QString& error);

    // Takes over the child's error text and validation-failed flag unchanged; returns false.
    bool propagateChildErrors(const JsonParser& child);
    // Wraps a failed child in a text of the caller's wording: parseErrorText when the child failed to parse,
    // validationErrorText (and the validation-failed flag) when it failed its check. Returns false.
    bool wrapChildErrors(const JsonParser& child, const QString& parseErrorText, const QString& validationErrorText);
    // "Unexpected key %1 in %2, no parser for such value found": the error of a key that the table lacks.
    static QString unexpectedKeyError(const QString& key, const QStringList& path);
    // "value for %1 is not %2"; returns false.
    bool setWrongVariantTypeError(const QStringList& path, const QString& typeName);

    // Parses a whole document text; a syntax error sets the error text (after the prefix) and returns false.
    bool jsonTextToDocument(const QString& text, QJsonDocument& document, const QString& errorPrefix = QString());

    // Typed readers: true and the target set when the value has the right form; otherwise the error text is set,
    // the target stays unchanged and the result is false.
    bool jsonValueToObject(const QStringList& path, const QJsonValue& value, QJsonObject& out);
    bool jsonValueToNative(const QStringList& path, const QJsonValue& value, QString& out);
    bool jsonValueToNative(const QStringList& path, const QJsonValue& value, bool& out);
    // A number that is no whole number in the range of int reads as 0.
    bool jsonValueToNative(const QStringList& path, const QJsonValue& value, int& out);
    // Local time in DateTimeFormat.
    bool jsonValueToNative(const QStringList& path, const QJsonValue& value, QDateTime& out);
    // Case-insensitive Unix wildcards, appended to out (not cleared first; patterns before a failing item stay).
    bool jsonValueToNative(const QStringList& path, const QJsonValue& value, QList<QRegExp>& out);
    // An object of one member named after the type: "bool", "int", "double" or "QString".
    bool jsonValueToNative(const QStringList& path, const QJsonValue& value, QVariant& out);

    // The engine. The object is the one being parsed (normally `this`); its type only selects the key table.
    template <class T>
    ParseMethod<T> findParsingMethod(const QStringList& path, const QString& key, const ParseMethods<T>& methods);
    template <class T>
    bool parseOrderedKeys(typename NonDeduced<T>::type* object, const QStringList& path, const QJsonObject& json,
        const ParseMethods<T>& methods);
    template <class T>
    bool parseJsonObject(typename NonDeduced<T>::type* object, const QStringList& path, const QJsonValue& value,
        const ParseMethods<T>& methods);

    // Keys read before all others, in this order; only the read-only engine honours them. Filled in constructors.
    QStringList m_orderedJsonKeys;

private:
    QString m_error;
    bool m_valid = true;
    bool m_validationFailed = false;
};

template <class T>
JsonParser::ParseMethod<T> JsonParser::findParsingMethod(
    const QStringList& path, const QString& key, const ParseMethods<T>& methods)
{
    const auto it = methods.constFind(key);
    if (it == methods.constEnd() || it.value() == nullptr) {
        m_error = unexpectedKeyError(key, path);
        return nullptr;
    }
    return it.value();
}

template <class T>
bool JsonParser::parseOrderedKeys(typename NonDeduced<T>::type* object, const QStringList& path,
    const QJsonObject& json, const ParseMethods<T>& methods)
{
    JsonParser* const base = object;
    if (base->m_orderedJsonKeys.isEmpty()) {
        return true;
    }
    const QStringList orderedKeys = base->m_orderedJsonKeys;
    for (const QString& key : orderedKeys) {
        const auto member = json.constFind(key);
        if (member == json.constEnd()) {
            continue;
        }
        const ParseMethod<T> method = base->findParsingMethod<T>(path, key, methods);
        if (method == nullptr || !(object->*method)(path + QStringList(key), member.value())) {
            return false;
        }
    }
    return base->orderedJsonKeysReady(path);
}

template <class T>
bool JsonParser::parseJsonObject(typename NonDeduced<T>::type* object, const QStringList& path, const QJsonValue& value,
    const ParseMethods<T>& methods)
{
    JsonParser* const base = object;
    base->reset();
    QJsonObject json;
    if (!base->jsonValueToObject(path, value, json) || !base->parseOrderedKeys<T>(object, path, json, methods)) {
        return false;
    }
    for (auto member = json.constBegin(); member != json.constEnd(); ++member) {
        const QString key = member.key();
        if (base->m_orderedJsonKeys.contains(key)) {
            continue;
        }
        const ParseMethod<T> method = base->findParsingMethod<T>(path, key, methods);
        if (method == nullptr || !(object->*method)(path + QStringList(key), member.value())) {
            return false;
        }
    }
    return base->validateAfterParsing(path);
}
