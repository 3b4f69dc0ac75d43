#pragma once

#include "OaStubExport.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>

class QWidget;

// Base of an Extended Widget Object as the panel runtime sees it. UI thread.
class OASTUB_EXPORT BaseExternWidget : public QObject
{
    Q_OBJECT
public:
    explicit BaseExternWidget(QObject* parent);
    ~BaseExternWidget() override;

    virtual QWidget* widget() const = 0;
    virtual QStringList signalList() const;
    virtual void signalInterface(const QString& name, QList<QVariant::Type>& args) const;
    virtual QStringList methodList() const;
    virtual void methodInterface(const QString& name, QVariant::Type& returnType, QList<QVariant::Type>& args) const;
    virtual QVariant invokeMethod(const QString& name, QList<QVariant>& values, QString& error);

    // true when `values` holds exactly `count` arguments; otherwise `error` gets the host's text.
    bool hasNumArgs(const QString& name, const QList<QVariant>& values, int count, QString& error);
};
