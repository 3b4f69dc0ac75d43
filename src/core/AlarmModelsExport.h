#pragma once

#include <QtCore/qglobal.h>

// The library's public classes are exported deliberately; the default visibility is hidden.
#if defined(ALARMMODELSMRN_BUILD)
#define ALARMMODELS_EXPORT Q_DECL_EXPORT
#else
#define ALARMMODELS_EXPORT Q_DECL_IMPORT
#endif

// Classes of internal/ that the tests and benchmarks use directly: exported only by a build that makes them
// (ALARMMODELSMRN_INTERNAL_EXPORTS); the library of a build without them keeps these classes to itself.
#if defined(ALARMMODELSMRN_INTERNAL_EXPORTS)
#define ALARMMODELS_INTERNAL_EXPORT ALARMMODELS_EXPORT
#else
#define ALARMMODELS_INTERNAL_EXPORT
#endif
