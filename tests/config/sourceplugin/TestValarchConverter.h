#pragma once

#include "ValarchValueFilter.h"

#include <QString>

// Valarch converter of a test plug-in with tag T: notes T in the warnings whenever it is asked, and converts filters
// on "T.prop" into "(T = 1)". UI thread only.
class TestValarchConverter : public ValarchValueFilter
{
public:
    TestValarchConverter(const ValarchCriteriaData* data, const QString& tag);

protected:
    ConversionResult processValueFilter(
        const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings) override;

private:
    QString m_tag;
};
