#pragma once

#include "MsgLoggingOwner.h"

#include <QByteArray>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class AlarmScreenPage;
class ColorEngine;
class DispatchScheduler;
class QLabel;
class QTabWidget;
class StatisticsPage;

// The window of the panel host over a simulated project: the alarm screen page and the statistics page as tabs, and
// a status line with what went wrong while the host runs on. Each problem also goes to standard error once, within a
// second of showing in the status line, unless the caller lists them itself (Options::echoProblems).
//
// UI thread only; the dispatch scheduler delivers the platform's answers. Owns its pages (Qt children).
class PanelHost : public QWidget, public MsgLoggingOwner
{
    Q_OBJECT

public:
    enum class Page { Screen, Statistics };

    struct Options
    {
        QString projectFile;
        QString ewoFile;
        QString setDp; // empty: "applyConfig" with the first view set of the project
        QString screenConfigDp;
        Qt::Orientation orientation = Qt::Vertical;
        bool useSpoiler = false;
        Page page = Page::Screen;
        // False for a run that lists the problems when it ends, after a dump or screenshot.
        bool echoProblems = true;
    };

    explicit PanelHost(QWidget* parent = nullptr);
    ~PanelHost() override;

    // Loads the project and builds both pages; false with the reason in `error` when the host cannot run.
    bool start(const Options& options, QString& error);
    void showPage(Page page);
    Page currentPage() const;
    static QString pageName(Page page);
    // Both pages as indented JSON: the cells of the statistics page with their texts, the visible rows of the alarm
    // screen with their colours, and the problems.
    QByteArray dump() const;
    // What failed but let the host run on; empty when all went well.
    QStringList problems() const;

private:
    bool loadProject(const QString& file, QString& error);
    void checkColorDatabase();
    void addProblem(const QString& text);
    void showStatus();

    QTabWidget* m_tabs; // child
    AlarmScreenPage* m_screen; // child
    StatisticsPage* m_statistics; // child
    QLabel* m_status; // child
    DispatchScheduler* m_scheduler; // child
    QSharedPointer<ColorEngine> m_colors; // the process-wide engine, null until start
    QString m_projectName;
    QStringList m_problems;
    bool m_echoProblems = true;
    QSet<QString> m_echoed; // the problems written to standard error
};
