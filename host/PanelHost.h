#pragma once

#include "MsgLoggingOwner.h"

#include <QLibrary>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QWidget>

class AlarmsProxyModel;
class BaseExternWidget;
class FilterStatisticsView;
class QLabel;
class QTableView;
class QTimer;

// The window of the panel host: a panel holding the statistics EWO, loaded from its library as the panel runtime
// loads it, and beside it the alarm table of the proxy model whose shared model the EWO's view counts, so that the
// counts can be checked by eye. What went wrong while the host runs on (applyConfig, the model) is shown in a
// status line and logged at Critical, which the log buffer writes to the console.
//
// Threads: UI thread only; a timer runs the platform's dispatch. Owns the EWO object, the proxy model and the
// library handle; the panel owns the EWO's view (Qt children).
class PanelHost : public QWidget, public MsgLoggingOwner
{
    Q_OBJECT

public:
    struct Options
    {
        QString projectFile;
        QString ewoFile;
        QString setDp; // empty: "applyConfig" with the first view set of the project
        Qt::Orientation orientation = Qt::Vertical;
        bool useSpoiler = false;
    };

    explicit PanelHost(QWidget* parent = nullptr);
    ~PanelHost() override;

    // Loads the project, the EWO and the model; false with the reason in `error` when the host cannot run.
    bool start(const Options& options, QString& error);
    // Every cell's content map, keyed by filter data point name, as indented JSON.
    QByteArray dumpStatistics() const;
    // Texts of what failed but let the host run on (applyConfig, the model); empty when all went well.
    QStringList problems() const { return m_problems; }

private:
    bool loadProject(const QString& file, QString& error);
    bool loadEwo(const QString& file, QString& error);
    void configureView(const Options& options);
    void attachModel();
    void addProblem(const QString& text);

    QLibrary m_library;
    BaseExternWidget* m_ewo = nullptr; // owned
    QPointer<FilterStatisticsView> m_view; // owned by m_panel
    QWidget* m_panel; // child
    QTableView* m_table; // child
    QLabel* m_status; // child
    QTimer* m_dispatchTimer; // child
    AlarmsProxyModel* m_proxy = nullptr; // child
    QStringList m_problems;
};
