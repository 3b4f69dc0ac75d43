#pragma once

#include "AlarmModelsExport.h"
#include "MsgLoggingProducer.h"
#include "WildcardConfig.h"

#include <QRegExp>
#include <QSharedPointer>
#include <QString>

class RegExpMatcher;
class WildcardMatcher;

// The quick filter of the alarm table: one text matched as a fixed string, a wildcard pattern (written with the
// configured wildcard characters) or a regular expression, with or without case, against the whole cell text or any
// part of it. The compiled expression is kept, since matches() runs once per visible cell of every filtered row.
// An invalid expression is no error of the filter: isValid() reports it and matches() finds nothing. A regular
// expression is matched within a bound of steps and memory for each cell, so that no cell holds the UI thread for
// long; one that exceeds it is taken for invalid from then on, and a Warning says once which bound it exceeded. In
// that mode getRegExp() holds an empty expression: QRegExp compiles in its constructor, and a short pattern can make
// it exhaust the memory. A text longer than a stored pattern may be
// (ValueFilterStringPattern::MaxFilterTextLength) is kept but not prepared: the filter is invalid, and a Warning says
// why.
//
// Threads: UI thread only; passed by value in the signals that carry a new quick filter.
class ALARMMODELS_EXPORT QuickCellFilter : public MsgLoggingProducer
{
public:
    enum Mode { FixedString = 0, Wildcard = 1, RegularExpression = 2 };

    explicit QuickCellFilter(const MsgLoggingProducer* producer);
    // Shares the other filter's log buffer and takes the compiled expression over without rebuilding it.
    QuickCellFilter(const QuickCellFilter& other);
    // Keeps the own log buffer, takes the settings and the wildcard configuration and rebuilds the expression.
    QuickCellFilter& operator=(const QuickCellFilter& other);
    ~QuickCellFilter() override;

    // Equal settings and configuration; the texts compare with the filter's own case sensitivity.
    bool operator==(const QuickCellFilter& other) const;
    bool operator!=(const QuickCellFilter& other) const { return !(*this == other); }

    const QString& getString() const { return m_string; }
    Mode getMode() const { return m_mode; }
    bool isMatchCase() const { return m_matchCase; }
    bool isMatchFullColumn() const { return m_matchFullColumn; }
    const QRegExp& getRegExp() const { return m_regExp; }
    const WildcardConfig& getWildcardConfig() const { return m_wildcardConfig; }

    void setString(const QString& string);
    void setMode(Mode mode);
    void setMatchCase(bool matchCase);
    void setMatchFullColumn(bool matchFullColumn);
    // Also makes the configuration's log buffer the filter's own.
    void setWildCardConfig(const WildcardConfig& config);

    bool isEmpty() const { return m_string.isEmpty(); }
    bool isValid() const;
    bool matches(const QString& text) const;

private:
    void prepare();

    WildcardConfig m_wildcardConfig;
    QString m_string;
    QRegExp m_regExp;
    // Matches in the fixed-string and wildcard modes, in time linear in the text and without QRegExp's search;
    // null in regular-expression mode and for a refused text. Immutable, so copies share it.
    QSharedPointer<const WildcardMatcher> m_matcher;
    // Matches in regular-expression mode, with the step limit; null in the other modes and for a refused text.
    // Immutable, so copies share it.
    QSharedPointer<const RegExpMatcher> m_regExpMatcher;
    // The expression reached the step limit on some text; set in matches(), cleared when the expression is rebuilt.
    mutable bool m_tooComplex = false;
    Mode m_mode = Wildcard;
    bool m_matchFullColumn = false;
    bool m_matchCase = false;
    bool m_tooLong = false;
};
