#pragma once

#include "AlarmSourceConfiguration.h"
#include "TestLog.h"
#include "TestValueFilter.h"
#include "WildcardConfig.h"

#include <QObject>
#include <QSharedPointer>
#include <QString>

class ValueFilter;

// The base of the tests of criteria converters: a log, the wildcard characters and a source configuration logging
// into it, and filters read from their JSON (TestValueFilter).
class ConverterTest : public QObject
{
protected:
    QSharedPointer<ValueFilter> read(const QString& definition) const
    {
        return TestValueFilter::read(m_wildcards, definition);
    }

    TestLog m_log;
    WildcardConfig m_wildcards { &m_log };
    AlarmSourceConfiguration m_config { &m_log };
};
