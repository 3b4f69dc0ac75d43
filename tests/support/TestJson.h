#pragma once

#include <QJsonValue>
#include <QString>

// JSON helpers shared by the tests: documents and values written as text.
namespace TestJson {

// A JSON value from its text; scalars are written as they stand ("\"text\"", "true"). A bad text ends the test.
QJsonValue fromText(const QString& text);
// The compact text of a value; members of objects come in sorted order, as the filters write them.
QString toText(const QJsonValue& value);

} // namespace TestJson
