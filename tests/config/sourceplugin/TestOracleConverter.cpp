/*
 * Adds its tag to the warnings before looking at the id, so a test sees that it was asked even
 * when it declines; "alpha.prop" yields "(alpha = 1)", for include and exclude alike.
 */
#include "TestOracleConverter.h"

#include "ValueFilter.h"

TestOracleConverter::TestOracleConverter(const OracleCriteriaData* data, const QString& tag)
    : OracleValueFilter(data)
    , m_tag(tag)
{
}

QueryCriteriaData::ConversionResult TestOracleConverter::processValueFilter(
    const QSharedPointer<ValueFilter>& filter, bool, QStringList& warnings)
{
    warnings.append(m_tag);
    if (filter->getValueId() != m_tag + QStringLiteral(".prop")) {
        return NotHandled;
    }
    m_includeCriteria.append(QStringLiteral("(%1 = 1)").arg(m_tag));
    return Converted;
}
