#pragma once

#include "OaStubExport.h"
#include "Variable.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QVariant>

// Turns plain values (QVariant, JSON) into platform values. Element values follow the element's value type;
// untyped values (CTRL results) follow the JSON type. Any thread.
class OASTUB_EXPORT SimValueCodec
{
public:
    // Value type names of the project file: "text", "int", "uint", "float", "bool", "char", "time", "long",
    // "ulong", "langString", "dyn_string", "dyn_uint"; NOTYPE_VAR when unknown.
    static VariableType typeByName(const QString& name);
    static QString typeName(VariableType type);
    static QStringList typeNames();

    // New value of `type`, or null with `error` set. Times: "yyyy.MM.dd HH:mm:ss[.zzz]" (local) or milliseconds
    // since the epoch; langString: a text (active language) or a map language index -> text.
    static Variable* fromVariant(VariableType type, const QVariant& value, QString& error);
    // Untyped: text -> TextVar, integral number -> IntegerVar, other number -> FloatVar, bool -> BitVar,
    // array of texts -> dyn of text, other array -> dyn of anytype, object -> mapping with text keys; null -> null.
    static Variable* fromJson(const QJsonValue& value, QString& error);
};
