#include "TestJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtGlobal>

namespace TestJson {

QJsonValue fromText(const QString& text)
{
    // Wrapped in an array, since a document holds only objects and arrays.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QStringLiteral("[%1]").arg(text).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        qFatal("bad JSON in test: %s", qPrintable(text));
    }
    return document.array().at(0);
}

QString toText(const QJsonValue& value)
{
    const QString array = QString::fromUtf8(QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact));
    return array.mid(1).chopped(1);
}

} // namespace TestJson
