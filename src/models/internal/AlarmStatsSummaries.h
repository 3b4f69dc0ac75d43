#pragma once

#include "AlarmStatsTable.h"

#include <QObject>
#include <QSharedPointer>

#include <vector>

class AlarmInstance;
class AlarmsModel;

// The summaries of the shared model's rows, made once for every statistics over the model.
//
// The statistics cells of a screen hear the same row signals one after another, and each would read the same
// properties of the same alarms to summarise them. The model makes this object in its constructor, before anything
// else connects to it, so every announcement reaches it before any statistics and before any receiver that may open
// one in its slot: it lets go of the summaries of the one before (and of all at the end of a batch). The
// first statistics asking for a row's summary makes it; the others get the same entry. A summary is handed out only for
// the alarm it was made of, at the row it was announced at; any other question gets a summary made afresh.
//
// Statistics opened together (a grid of cells given the model one after another) each count every row: the first
// one's summaries of the rows are kept for the others until the model announces anything or the event loop runs
// again, so the later ones only evaluate their filters.
//
// Threads: UI thread only, as the statistics. Owned by the model.
class AlarmStatsSummaries : public QObject
{
public:
    explicit AlarmStatsSummaries(AlarmsModel* model);
    ~AlarmStatsSummaries() override;

    // The one of model, made with it.
    static AlarmStatsSummaries* of(AlarmsModel& model);

    // The summary of alarm, found at row while the rows are announced; row -1 (outside an announcement): made afresh.
    AlarmStatsTable::EntryRef summaryAt(int row, const QSharedPointer<AlarmInstance>& alarm);
    // AlarmStatsTable::hashOf() of alarm's identity, found at row while the rows are announced.
    uint hashAt(int row, const QSharedPointer<AlarmInstance>& alarm);
    // The summary of alarm at row of rows (the model's row count) for a statistics counting every row afresh, outside
    // any announcement.
    AlarmStatsTable::EntryRef recountSummaryAt(int row, int rows, const QSharedPointer<AlarmInstance>& alarm);

private:
    struct Row
    {
        QSharedPointer<AlarmInstance> alarm; // held, so that no other alarm takes its address meanwhile
        AlarmStatsTable::EntryRef summary;
        uint hash = 0;
        bool hashed = false;
    };
    struct Recounted
    {
        const AlarmInstance* alarm = nullptr; // shown at the row: no other can take its address before a removal
        AlarmStatsTable::EntryRef summary;
    };

    void announced(int first, int last);
    // The row's memo when row is announced and holds alarm (or nothing yet); otherwise null.
    Row* rowAt(int row, const QSharedPointer<AlarmInstance>& alarm);
    void dropRecounted();

    int m_first = 0;
    int m_count = 0; // rows announced last
    // Made at the first question, so that a model without statistics pays nothing per announcement.
    std::vector<Row> m_rows;
    std::vector<Recounted> m_recounted; // by row; empty when nothing is kept
    bool m_dropPosted = false;
};
