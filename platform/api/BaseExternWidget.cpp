/*
 * Supplies the defaults for a widget object that offers no signals and no methods. A derived class
 * overrides the lists together with the matching interface calls and invokeMethod, where
 * hasNumArgs can check the arguments first.
 */
#include "BaseExternWidget.h"

BaseExternWidget::BaseExternWidget(QObject* parent)
    : QObject(parent)
{
}

BaseExternWidget::~BaseExternWidget() = default;

QStringList BaseExternWidget::signalList() const
{
    return QStringList();
}

void BaseExternWidget::signalInterface(const QString&, QList<QVariant::Type>& args) const
{
    // Cleared so that a list the caller reuses keeps no old entries.
    args.clear();
}

QStringList BaseExternWidget::methodList() const
{
    return QStringList();
}

void BaseExternWidget::methodInterface(const QString&, QVariant::Type& returnType, QList<QVariant::Type>& args) const
{
    returnType = QVariant::Invalid;
    args.clear();
}

QVariant BaseExternWidget::invokeMethod(const QString& name, QList<QVariant>&, QString& error)
{
    // Reached for a name no override handles; the invalid QVariant goes with the error text.
    error = QStringLiteral("method %1 is not implemented").arg(name);
    return QVariant();
}

bool BaseExternWidget::hasNumArgs(const QString& name, const QList<QVariant>& values, int count, QString& error)
{
    // On a match `error` is left untouched.
    if (values.size() == count)
        return true;
    error = QStringLiteral("method %1: wrong number of arguments, expected %2, got %3")
                .arg(name)
                .arg(count)
                .arg(values.size());
    return false;
}
