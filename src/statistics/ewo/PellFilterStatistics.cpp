/*
 * Exposes the filter statistics view to a panel host as a loadable widget. The host creates the
 * object through an exported C function and then calls it by method name: invokeMethod looks the
 * name up in a static table of member function pointers and runs the match. Failures travel back
 * as text in the error argument.
 */
#include "PellFilterStatistics.h"

#include "FilterStatisticsView.h"

#include <QWidget>

// A new method needs an entry here and its signature in methodList; invokeMethod finds only what
// this table holds.
const QMap<QString, PellFilterStatistics::ProcessMethod> PellFilterStatistics::m_processMethods {
    { QStringLiteral("applyConfig"), &PellFilterStatistics::invokeApplyConfig },
};

PellFilterStatistics::PellFilterStatistics(QWidget* parent)
    : BaseExternWidget(parent)
    , MsgLoggingOwner()
    , m_view(nullptr)
    , m_wildcardConfig(this)
{
    // Made in the body because m_view is declared, and so initialized, before m_wildcardConfig,
    // which the view's constructor takes.
    m_view = new FilterStatisticsView(m_wildcardConfig, parent);
}

PellFilterStatistics::~PellFilterStatistics() = default;

QWidget* PellFilterStatistics::widget() const
{
    return m_view;
}

QStringList PellFilterStatistics::signalList() const
{
    return QStringList();
}

QStringList PellFilterStatistics::methodList() const
{
    return { QStringLiteral(
        "string applyConfig(const string &setName, const string &basicConfigDp, const string &setJson)") };
}

QVariant PellFilterStatistics::invokeMethod(const QString& name, QList<QVariant>& values, QString& error)
{
    const auto method = m_processMethods.constFind(name);
    if (method != m_processMethods.constEnd())
        return (this->*method.value())(name, values, error);
    error = tr("Unknown method %1 for PellFilterStatistics EWO").arg(name);
    return QVariant(false);
}

QVariant PellFilterStatistics::invokeApplyConfig(const QString& name, QList<QVariant>& values, QString& error)
{
    if (!hasNumArgs(name, values, 3, error))
        return QVariant();
    const QString setName = values.at(0).toString();
    const QString basicConfigDp = values.at(1).toString();
    const QString setJson = values.at(2).toString();
    // The view's text goes into both error and the return value, which methodList declares as a
    // string.
    error = m_view->newDpData(setName, basicConfigDp, setJson);
    return QVariant(error);
}

// The two entry points the panel runtime looks up by name.
extern "C" {

Q_DECL_EXPORT BaseExternWidget* createExternWidget(QWidget* parent)
{
    return new PellFilterStatistics(parent);
}

Q_DECL_EXPORT const char* getVersionString()
{
    return "4";
}
}
