#pragma once

#include <QtCore/qglobal.h>

// The library's public classes are exported deliberately; the default visibility is hidden.
#if defined(ALARMMODELSMRN_BUILD)
#define ALARMMODELS_EXPORT Q_DECL_EXPORT
#else
#define ALARMMODELS_EXPORT Q_DECL_IMPORT
#endif
