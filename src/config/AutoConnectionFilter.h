#pragma once

#include "AlarmModelsExport.h"

#include <QList>
#include <QRegExp>
#include <QString>

// Which WinCC OA systems are connected automatically: those whose whole name matches an include pattern and no
// exclude pattern. The patterns are case-insensitive shell wildcards as the configuration reads them.
//
// Threads: UI thread only (QRegExp keeps match state).
struct ALARMMODELS_EXPORT AutoConnectionFilter
{
    AutoConnectionFilter();
    AutoConnectionFilter(const AutoConnectionFilter& other);
    AutoConnectionFilter(AutoConnectionFilter&& other);
    AutoConnectionFilter& operator=(const AutoConnectionFilter& other);
    AutoConnectionFilter& operator=(AutoConnectionFilter&& other);
    ~AutoConnectionFilter();

    void clear();
    // Pattern, case sensitivity and syntax of every pattern, in order.
    bool operator==(const AutoConnectionFilter& other) const;
    bool operator!=(const AutoConnectionFilter& other) const { return !(*this == other); }

    // No include pattern connects no system; an exclude pattern wins over an include pattern.
    bool isSystemToBeAutoConnected(const QString& systemName) const;

    QList<QRegExp> m_includes;
    QList<QRegExp> m_excludes;
};
