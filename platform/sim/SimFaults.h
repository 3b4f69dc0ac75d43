#pragma once

#include "OaStubExport.h"
#include "SimAnswerFault.h"
#include "SimCall.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <QVector>

// Fault injection of the simulated runtime: refused calls and spoiled answers per call kind, and spoiled CTRL
// results. Reached through SimRuntime::faults(). Thread-safe: identifier look-ups of pool threads consume
// refusals too; a mutex guards the rules.
class OASTUB_EXPORT SimFaults
{
public:
    enum class CtrlResult { AsReturned, Nothing, WrongType };

    // Refuses the next `count` calls (-1: all) of the kind; with a pattern only calls about a matching name:
    // element text without config ("Sys1:pump1.state"), system name, type name, DP name pattern, or CTRL library
    // (CheckIn) / function (StartFunc) name.
    void refuse(SimCall call, const QString& pattern = QString(), int count = -1);
    void shapeAnswers(SimCall call, const SimAnswerFault& fault);
    // CTRL functions matching `functionPattern` deliver no value or a value of a wrong type (an IntegerVar, or a
    // TextVar in place of an integer).
    void setCtrlResult(const QString& functionPattern, CtrlResult result, int count = -1);
    void clear();

    // Used by the runtime: consumes one refusal when the call is refused. `names` are the names the call is about.
    bool takeRefusal(SimCall call, const QStringList& names = QStringList());
    // The fault for the next answer of the kind (consumes one use); false when answers stay whole.
    bool takeAnswerFault(SimCall call, SimAnswerFault& fault);
    CtrlResult takeCtrlResult(const QString& function);

private:
    struct Refusal
    {
        QString pattern;
        int remaining = -1;
    };
    struct CtrlOverride
    {
        QString pattern;
        CtrlResult result = CtrlResult::AsReturned;
        int remaining = -1;
    };

    mutable QMutex m_mutex;
    QHash<int, QVector<Refusal>> m_refusals; // guarded by m_mutex
    QHash<int, SimAnswerFault> m_answerFaults; // guarded by m_mutex
    QVector<CtrlOverride> m_ctrlOverrides; // guarded by m_mutex
};
