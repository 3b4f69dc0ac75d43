#pragma once

#include "AlarmModelsExport.h"

#include <QString>
#include <QStringList>

// Fills the placeholders of a configured query template ("%1" to "%99", also "%L1") with parameters the way
// successive QString::arg calls number them: the lowest placeholder number present takes the first parameter, the
// next lowest the second, and so on; placeholders without a parameter stay as they are. Unlike successive arg calls
// it fills in one pass, so a parameter that holds "%1" is never filled again.
//
// Threads: no state; any thread.
class ALARMMODELS_EXPORT QueryTemplate
{
public:
    static QString fill(const QString& queryTemplate, const QStringList& parameters);
};
