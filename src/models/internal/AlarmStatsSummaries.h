#pragma once

#include "AlarmStatsTable.h"

#include <QObject>
#include <QSharedPointer>

#include <vector>

class AlarmInstance;
class AlarmsModel;

// The summaries of the rows the shared model is announcing, made once for every statistics over the model.
//
// The statistics cells of a screen hear the same row signals one after another, and each would read the same
// properties of the same alarms to summarise them. This object is connected to the model's row signals before any
// statistics over it (Qt calls slots in the order they were connected), so every announcement reaches it first and
// it lets go of the summaries of the one before (and of all at the end of a batch). The first statistics asking for a
// row's summary makes it; the others
// get the same entry. A summary is handed out only for the alarm it was made of, at the row it was announced at;
// any other question gets a summary made afresh.
//
// Threads: UI thread only, as the statistics.
class AlarmStatsSummaries : public QObject
{
public:
    // The one of model, made and connected when the first statistics over model asks; it goes with its last holder.
    static QSharedPointer<AlarmStatsSummaries> of(AlarmsModel* model);
    ~AlarmStatsSummaries() override;

    // The summary of alarm, found at row while the rows are announced; row -1 (outside an announcement): made afresh.
    AlarmStatsTable::EntryRef summaryAt(int row, const QSharedPointer<AlarmInstance>& alarm);
    // AlarmStatsTable::hashOf() of alarm's identity, found at row while the rows are announced.
    uint hashAt(int row, const QSharedPointer<AlarmInstance>& alarm);

private:
    struct Row
    {
        QSharedPointer<AlarmInstance> alarm; // held, so that no other alarm takes its address meanwhile
        AlarmStatsTable::EntryRef summary;
        uint hash = 0;
        bool hashed = false;
    };

    explicit AlarmStatsSummaries(AlarmsModel* model);
    void announced(int first, int last);
    // The row's memo when row is announced and holds alarm (or nothing yet); otherwise null.
    Row* rowAt(int row, const QSharedPointer<AlarmInstance>& alarm);

    AlarmsModel* m_model;
    int m_first = 0;
    std::vector<Row> m_rows; // of the rows announced last
};
