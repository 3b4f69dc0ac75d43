/*
 * Creates the test property source and converters with the tag the plug-in was built with, or
 * returns null from all three functions for the tag "bare".
 */
#include "TestSourcePluginFactory.h"

#include "TestOracleConverter.h"
#include "TestPropertySource.h"
#include "TestValarchConverter.h"

// The comparison is by content; comparing the two literals directly would compare their addresses.
// TEST_PLUGIN_TAG must be a string literal, as QStringLiteral below requires one.
bool TestSourcePluginFactory::isBare()
{
    return QLatin1String(TEST_PLUGIN_TAG) == QLatin1String("bare");
}

AlarmExtendedPropertySource* TestSourcePluginFactory::createAlarmExtendedPropertySource(
    const MsgLoggingProducer* parent)
{
    return isBare() ? nullptr : new TestPropertySource(parent, QStringLiteral(TEST_PLUGIN_TAG));
}

OracleValueFilter* TestSourcePluginFactory::createOracleCriteriaBuilder(const OracleCriteriaData* data)
{
    return isBare() ? nullptr : new TestOracleConverter(data, QStringLiteral(TEST_PLUGIN_TAG));
}

ValarchValueFilter* TestSourcePluginFactory::createValarchCriteriaBuilder(const ValarchCriteriaData* data)
{
    return isBare() ? nullptr : new TestValarchConverter(data, QStringLiteral(TEST_PLUGIN_TAG));
}
