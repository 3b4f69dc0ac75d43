/*
 * Converts nothing: type lookup gives NOTYPE_VAR, names come back empty, and both value builders
 * set the error text and return a null pointer.
 */
#include "SimValueCodec.h"

VariableType SimValueCodec::typeByName(const QString&)
{
    return NOTYPE_VAR;
}
QString SimValueCodec::typeName(VariableType)
{
    return QString();
}
QStringList SimValueCodec::typeNames()
{
    return QStringList();
}
Variable* SimValueCodec::fromVariant(VariableType, const QVariant&, QString& error)
{
    error = QStringLiteral("not yet");
    return nullptr;
}
Variable* SimValueCodec::fromJson(const QJsonValue&, QString& error)
{
    error = QStringLiteral("not yet");
    return nullptr;
}
