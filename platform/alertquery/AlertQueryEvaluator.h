#pragma once

#include "AlertQuery.h"
#include "AlertRecordView.h"
#include "OaStubExport.h"

#include <QHash>
#include <QRegExp>
#include <QVector>

// Decides which alerts a parsed query selects, and in which order. Comparisons are numeric when both sides read as
// numbers, else exact text comparisons; LIKE and FROM are whole-value Unix wildcards (case-sensitive). The
// evaluator holds compiled patterns: use one evaluator per thread.
class OASTUB_EXPORT AlertQueryEvaluator
{
public:
    explicit AlertQueryEvaluator(const AlertQuery& query);

    const AlertQuery& query() const { return m_query; }

    // FROM pattern over the element name without system (with system when the pattern holds ":").
    bool matchesFrom(const AlertRecordView& record) const;
    // WHERE condition; true without one.
    bool matchesCondition(const AlertRecordView& record) const;
    // TIMERANGE, bounds included, at millisecond resolution; true without one.
    bool matchesTimeRange(const AlertRecordView& record) const;
    bool matches(const AlertRecordView& record) const;

    // The selected records: matching ones in the given order, or by ORDER BY 0, then cut to FIRST n.
    QVector<const AlertRecordView*> select(const QVector<const AlertRecordView*>& records) const;

private:
    bool evaluate(const AlertCondition& node, const AlertRecordView& record) const;
    bool evaluateCompare(const AlertCondition& node, const AlertRecordView& record) const;
    bool evaluateLike(const AlertCondition& node, const AlertRecordView& record) const;
    bool evaluateIn(const AlertCondition& node, const AlertRecordView& record) const;
    void compilePatterns(const AlertCondition& node);

    AlertQuery m_query;
    QRegExp m_fromPattern;
    bool m_fromWithSystem = false;
    bool m_fromMatchesAll = false;
    QHash<const AlertCondition*, QRegExp> m_likePatterns;
};
