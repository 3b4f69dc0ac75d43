/*
 * Exports marked classes while OASTUB_BUILD is defined and imports them otherwise.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(OASTUB_BUILD)
#define OASTUB_EXPORT Q_DECL_EXPORT
#else
#define OASTUB_EXPORT Q_DECL_IMPORT
#endif
