/*
 * Appends its tag to the warnings on each call, also for filters it then declines, and turns
 * "beta.prop" into "(beta = 1)" without regard to the filter's pattern or the include flag.
 */
#include "TestValarchConverter.h"

#include "ValueFilter.h"

TestValarchConverter::TestValarchConverter(const ValarchCriteriaData* data, const QString& tag)
    : ValarchValueFilter(data)
    , m_tag(tag)
{
}

QueryCriteriaData::ConversionResult TestValarchConverter::processValueFilter(
    const QSharedPointer<ValueFilter>& filter, bool, QStringList& warnings)
{
    warnings.append(m_tag);
    if (filter->getValueId() != m_tag + QStringLiteral(".prop")) {
        return NotHandled;
    }
    m_includeCriteria.append(QStringLiteral("(%1 = 1)").arg(m_tag));
    return Converted;
}
