#pragma once

#include "MsgLoggingOwner.h"

#include <QHash>
#include <QJsonObject>
#include <QLibrary>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class AlarmsProxyModel;
class BaseExternWidget;
class FilterStatisticsView;
class QTreeView;

// The statistics page of the host: the statistics EWO, loaded from its library as the panel runtime loads it, and
// beside it the alarm table of the proxy model whose shared model the EWO's view counts, newest first, so that the
// counts can be checked by eye.
//
// UI thread only. Owns the EWO object, the proxy model and the library handle; the page owns the EWO's view.
class StatisticsPage : public QWidget, public MsgLoggingOwner
{
    Q_OBJECT

public:
    struct Options
    {
        QString ewoFile;
        QString setDp; // empty: "applyConfig" with the first view set of the project
        Qt::Orientation orientation = Qt::Vertical;
        bool useSpoiler = false;
    };

    explicit StatisticsPage(QWidget* parent = nullptr);
    ~StatisticsPage() override;

    // False with the reason in `error` when the EWO cannot be loaded; what fails later goes to problems().
    bool start(const Options& options, QString& error);
    // Every cell's template values with the text and tooltip it shows, keyed by filter data point name; the number
    // of table rows.
    QJsonObject dump() const;
    // Also a cell whose filter data point holds a filter the cell cannot read: the cell counts nothing.
    QStringList problems() const;

private:
    bool loadEwo(const QString& file, QString& error);
    void configureView(const Options& options);
    void attachModel();
    void addProblem(const QString& text);
    // Why the filter of the cell of `filterDp` is refused, empty when it is not; the last answer is kept for the
    // text it was given, which may be large.
    QString filterProblem(const QString& filterDp) const;

    QLibrary m_library;
    BaseExternWidget* m_ewo = nullptr; // owned
    QPointer<FilterStatisticsView> m_view; // owned by m_panel
    QWidget* m_panel; // child
    QTreeView* m_table; // child
    AlarmsProxyModel* m_proxy = nullptr; // child
    QStringList m_problems;
    struct FilterCheck
    {
        QString json;
        QString problem;
    };
    mutable QHash<QString, FilterCheck> m_filterChecks; // by filter data point
};
