#pragma once

#include <QVector>

// Told by the shared alarm model what a batch is about to announce, so that a view over it can take the whole batch
// at once instead of paying for every announced range. The model's own signals and their order do not change.
//
// Called in the UI thread while the model turns a batch into rows: with a blocking time the model holds its buffer's
// lock then, without one (the default) no lock is taken. Either way an observer must not feed the model.
class AlarmsModelRowObserver
{
public:
    virtual ~AlarmsModelRowObserver() = default;
    // The rows (ascending, each once) whose removal the model announces next, in ranges from the highest down.
    virtual void rowsAboutToBeRemovedTogether(const QVector<int>& rows) = 0;
    // The repaints of a batch follow; updateBatchCompleted() ends them.
    virtual void batchRepaintsBegin() = 0;
};
