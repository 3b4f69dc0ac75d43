#pragma once

#include "CharString.h"
#include "OaStubExport.h"
#include "ResourcePathTable.h"

#include <QStringList>

// Project resources: path levels, their bin and colour database directories, version lines.
// addVersionInfo may run from a static initialiser (it uses function-local statics only) and on any thread
// (a mutex guards the lines); the rest runs in the UI thread.
class OASTUB_EXPORT Resources
{
public:
    static ResourcePathTable pathes_;

    static int getNumberOfProjPaths();
    // "<project level>/bin/" for levels 1..N; empty out of range.
    static CharString getProjBinDir(int level);
    // "<level>/colorDB/" for levels 1..N, the product installation's for N + 1; empty out of range.
    static CharString getColorDbDir(int level);

    // Records one version line ("%s %s platform %s linked at %s").
    static void addVersionInfo(const char* line);
    static QStringList getVersionInfo();
};
