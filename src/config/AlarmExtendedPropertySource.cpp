/*
 * Constructs the base without a QObject parent, leaving deletion to its holder.
 */
#include "AlarmExtendedPropertySource.h"

AlarmExtendedPropertySource::AlarmExtendedPropertySource(const MsgLoggingProducer* const parent)
    : QObject(nullptr)
    , MsgLoggingProducer(parent)
{
}

AlarmExtendedPropertySource::~AlarmExtendedPropertySource() = default;
