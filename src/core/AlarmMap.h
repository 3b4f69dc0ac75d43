#pragma once

#include "AlarmIdent.h"
#include "AlarmInstance.h"

#include <QMap>
#include <QMetaType>
#include <QSharedPointer>

// The unit in which alarms travel from the sources to the models, also from the parsing pool threads to the UI thread
// through queued signals. Registered with the meta-type system as "AlarmMap" when the library is loaded.
using AlarmMap = QMap<AlarmIdent, QSharedPointer<AlarmInstance>>;

Q_DECLARE_METATYPE(AlarmMap)
