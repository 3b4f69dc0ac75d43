/*
 * Reads the system clock as whole seconds, independent of time zone.
 */
#include "BC_CTime.h"

#include <QDateTime>

BC_CTime BC_CTime::now()
{
    return BC_CTime(QDateTime::currentSecsSinceEpoch());
}
