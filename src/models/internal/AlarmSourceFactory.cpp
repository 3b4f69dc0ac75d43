/*
 * Holds the source-creating function in one function-local static that current() reads and
 * replace() swaps, so the default is in place from the first call.
 */
#include "AlarmSourceFactory.h"

#include "AbstractAlarmSource.h"

AlarmSourceFactory::Function& AlarmSourceFactory::installed()
{
    static Function function = &AbstractAlarmSource::getInstance;
    return function;
}

AlarmSourceFactory::Function AlarmSourceFactory::current()
{
    return installed();
}

AlarmSourceFactory::Function AlarmSourceFactory::replace(Function function)
{
    const Function previous = installed();
    installed() = function ? function : &AbstractAlarmSource::getInstance;
    return previous;
}
