/*
 * Reports that no fault is pending: no call is refused, no answer reshaped, and CTRL results stay
 * AsReturned. The setters store nothing.
 */
#include "SimFaults.h"

void SimFaults::refuse(SimCall, const QString&, int) { }
void SimFaults::shapeAnswers(SimCall, const SimAnswerFault&) { }
void SimFaults::setCtrlResult(const QString&, CtrlResult, int) { }
void SimFaults::clear() { }
bool SimFaults::takeRefusal(SimCall, const QStringList&)
{
    return false;
}
const SimAnswerFault* SimFaults::takeAnswerFault(SimCall)
{
    return nullptr;
}
SimFaults::CtrlResult SimFaults::takeCtrlResult(const QString&)
{
    return CtrlResult::AsReturned;
}
