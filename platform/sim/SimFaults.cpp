/*
 * Keeps rules for faults to inject and hands them out one use at a time. Setting and taking rules
 * lock the same mutex, so a use is matched, counted down and removed in one step. Refusals and
 * CTRL overrides are tried in the order they were added, and only the first match is used up; a
 * call kind has one answer fault, which a later one replaces.
 */
#include "SimFaults.h"

#include "SimProject.h"

void SimFaults::refuse(SimCall call, const QString& pattern, int count)
{
    // A stored count of 0 would never be counted down and so would act like -1, without end.
    if (count == 0)
        return;
    QMutexLocker lock(&m_mutex);
    m_refusals[int(call)].append(Refusal { pattern, count });
}

void SimFaults::shapeAnswers(SimCall call, const SimAnswerFault& fault)
{
    QMutexLocker lock(&m_mutex);
    m_answerFaults[int(call)] = fault;
}

void SimFaults::setCtrlResult(const QString& functionPattern, CtrlResult result, int count)
{
    if (count == 0)
        return;
    QMutexLocker lock(&m_mutex);
    m_ctrlOverrides.append(CtrlOverride { functionPattern, result, count });
}

void SimFaults::clear()
{
    QMutexLocker lock(&m_mutex);
    m_refusals.clear();
    m_answerFaults.clear();
    m_ctrlOverrides.clear();
}

bool SimFaults::takeRefusal(SimCall call, const QStringList& names)
{
    QMutexLocker lock(&m_mutex);
    auto found = m_refusals.find(int(call));
    if (found == m_refusals.end())
        return false;
    QVector<Refusal>& rules = found.value();
    for (int i = 0; i < rules.size(); ++i) {
        Refusal& rule = rules[i];
        // An empty pattern applies even to a call without names; otherwise one matching name is
        // enough.
        bool applies = rule.pattern.isEmpty();
        for (const QString& name : names)
            applies = applies || SimProject::wildcardMatch(rule.pattern, name);
        if (!applies)
            continue;
        // With a count of 2 the first call leaves 1, the second reaches 0 and removes the rule,
        // and the third finds it gone.
        if (rule.remaining > 0 && --rule.remaining == 0)
            rules.remove(i);
        return true;
    }
    return false;
}

bool SimFaults::takeAnswerFault(SimCall call, SimAnswerFault& fault)
{
    QMutexLocker lock(&m_mutex);
    auto found = m_answerFaults.find(int(call));
    if (found == m_answerFaults.end())
        return false;
    fault = found.value();
    if (found.value().remaining > 0 && --found.value().remaining == 0)
        m_answerFaults.erase(found);
    return true;
}

SimFaults::CtrlResult SimFaults::takeCtrlResult(const QString& function)
{
    QMutexLocker lock(&m_mutex);
    for (int i = 0; i < m_ctrlOverrides.size(); ++i) {
        CtrlOverride& rule = m_ctrlOverrides[i];
        if (!rule.pattern.isEmpty() && !SimProject::wildcardMatch(rule.pattern, function))
            continue;
        // Read before the removal below, which invalidates `rule`.
        const CtrlResult result = rule.result;
        if (rule.remaining > 0 && --rule.remaining == 0)
            m_ctrlOverrides.remove(i);
        return result;
    }
    return CtrlResult::AsReturned;
}
