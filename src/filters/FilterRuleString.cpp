/*
 * Tests the text form of a value against one stored string, either as the whole text or as a part
 * of it, with the case rule fixed at construction.
 */
#include "FilterRuleString.h"

FilterRuleString::FilterRuleString(
    const MsgLoggingProducer* parent, const QString& subString, bool isSubString, bool caseSensitive)
    : FilterRule(parent)
    , m_subString(subString)
    , m_isSubString(isSubString)
    , m_caseSensitive(caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive)
{
}

QString FilterRuleString::toString() const
{
    return QStringLiteral("FilterRuleString: subString '%1' isSubString %2 caseSensitive %4")
        .arg(valueToString(m_subString), QString::number(m_isSubString ? 1 : 0),
            QString::number(m_caseSensitive == Qt::CaseSensitive ? 1 : 0));
}

bool FilterRuleString::match(const QVariant& value) const
{
    const QString text = value.toString();
    if (m_isSubString) {
        // An empty m_subString is found at index 0, so in this mode it matches every text.
        return text.indexOf(m_subString, 0, m_caseSensitive) >= 0;
    }
    return text.compare(m_subString, m_caseSensitive) == 0;
}
