#pragma once

#include "BaseExternWidget.h"
#include "MsgLoggingOwner.h"
#include "WildcardConfig.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

class FilterStatisticsView;
class QWidget;

// The filter statistics EWO as the panel runtime sees it: creates the statistics view in the host's parent widget
// and forwards the CTRL method "applyConfig" to it. The view's Qt properties are the EWO's properties.
//
// Threads: the host's UI thread only. The view is a Qt child of the host's parent widget, not of this object, and
// is never deleted here; it and everything in it log into this object's log buffer, which they share by reference.
class PellFilterStatistics : public BaseExternWidget, public MsgLoggingOwner
{
    Q_OBJECT

public:
    using ProcessMethod
        = QVariant (PellFilterStatistics::*)(const QString& name, QList<QVariant>& values, QString& error);

    explicit PellFilterStatistics(QWidget* parent);
    ~PellFilterStatistics() override;

    QWidget* widget() const override;
    QStringList signalList() const override;
    QStringList methodList() const override;

public slots:
    QVariant invokeMethod(const QString& name, QList<QVariant>& values, QString& error) override;

private:
    QVariant invokeApplyConfig(const QString& name, QList<QVariant>& values, QString& error);

    static const QMap<QString, ProcessMethod> m_processMethods;

    FilterStatisticsView* m_view; // not owned: a child of the host's parent widget
    WildcardConfig m_wildcardConfig;
};
