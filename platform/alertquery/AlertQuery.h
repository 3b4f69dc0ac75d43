#pragma once

#include "AlertAttribute.h"
#include "AlertCondition.h"
#include "OaStubExport.h"

#include <QString>
#include <QVector>

// A parsed alert query ("SELECT ALERT ... FROM ... REMOTE ... WHERE ... TIMERANGE(...) ORDER BY 0 FIRST n").
// A text that does not parse gives an invalid query whose error text names the position (0-based character
// offset). Copies share the immutable condition tree: safe to read on every thread.
class OASTUB_EXPORT AlertQuery
{
public:
    enum class Scope { OwnSystem, AllSystems, NamedSystem };

    static AlertQuery parse(const QString& text);

    bool isValid() const { return m_valid; }
    // "alert query syntax error at position <n>: <reason>"; empty for a valid query.
    const QString& errorText() const { return m_errorText; }
    int errorPosition() const { return m_errorPosition; }
    const QString& text() const { return m_text; }

    // Selected attributes in SELECT order.
    const QVector<AlertAttribute::Id>& attributes() const { return m_attributes; }
    // Unix wildcard over element names; "*" when the query has no FROM.
    const QString& fromPattern() const { return m_fromPattern; }
    Scope scope() const { return m_scope; }
    // System of REMOTE '<name>', without ":".
    const QString& remoteSystem() const { return m_remoteSystem; }
    // Null when the query has no WHERE.
    const AlertCondition::Ptr& condition() const { return m_condition; }
    bool hasTimeRange() const { return m_hasTimeRange; }
    qint64 rangeStartMs() const { return m_rangeStartMs; }
    qint64 rangeEndMs() const { return m_rangeEndMs; }
    bool isOrdered() const { return m_ordered; }
    bool hasFirst() const { return m_hasFirst; }
    quint32 first() const { return m_first; }

    // One line naming every part, for test tables and log messages.
    QString describe() const;

private:
    friend class AlertQueryParser;

    QString m_text;
    bool m_valid = false;
    QString m_errorText;
    int m_errorPosition = -1;
    QVector<AlertAttribute::Id> m_attributes;
    QString m_fromPattern = QStringLiteral("*");
    Scope m_scope = Scope::OwnSystem;
    QString m_remoteSystem;
    AlertCondition::Ptr m_condition;
    bool m_hasTimeRange = false;
    qint64 m_rangeStartMs = 0;
    qint64 m_rangeEndMs = 0;
    bool m_ordered = false;
    bool m_hasFirst = false;
    quint32 m_first = 0;
};
