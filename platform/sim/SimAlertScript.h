#pragma once

#include "SimSectionReader.h"

#include <QString>
#include <QVariant>
#include <QVector>

class SimAlerts;

// The "alarmScript" section of a JSON project file: alert operations at given times or rates, so that a loaded
// project is live. An array of steps, each with one operation and one timing:
//
//     { "came": "Sys1:pump1.state", "range": 2, "value": 3, "at": 2000 }
//     { "went": "pump1.state", "every": 20000, "start": 9000, "times": 10 }
//     { "ack": "pump1.state", "at": 12000 }
//     { "comment": "pump1.state", "text": "checked", "at": 13000 }
//     { "obsolete": "pump1.state", "value": true, "at": 14000 }
//     { "setValue": "pump1.speed", "value": 12.5, "every": 1000 }
//     { "came": "pump1.state", "range": 1, "ago": 7200000 }
//
// Times are milliseconds after the project was installed ("at"), or a period ("every") with an optional first
// time ("start", default the period) and number of runs ("times", default without end). "ago" makes history: the
// step runs at once, before every other step, with its alert times that many milliseconds before now; such steps
// run oldest first. A new project stops the steps of the previous one. UI thread.
class SimAlertScript : public SimSectionReader
{
public:
    explicit SimAlertScript(SimAlerts& alerts);

    bool read(const QJsonValue& value, const QString& place, const SimProject& project, QString& error) override;
    void apply() override;
    void discard() override;
    // Steps already scheduled do nothing any more.
    void stop();

private:
    enum class Action { Came, Went, Ack, Comment, Obsolete, SetValue };
    struct Step
    {
        Action action = Action::Came;
        QString element;
        int range = 0;
        QVariant value;
        QString text;
        qint64 startMs = 0;
        qint64 periodMs = 0; // 0: once
        int times = -1; // runs of a periodic step; -1: without end
        qint64 agoMs = -1; // history: ms before now; -1 for a timed step
    };

    bool readStep(
        const QJsonValue& value, const QString& place, const SimProject& project, Step& step, QString& error) const;
    void schedule(const Step& step, qint64 delayMs, int remaining);
    void run(const Step& step);
    void runHistory(QVector<Step> steps);

    SimAlerts& m_alerts; // not owned
    QVector<Step> m_read;
    quint64 m_generation = 0;
};
