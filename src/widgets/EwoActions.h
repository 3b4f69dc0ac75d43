#pragma once

#include "AlarmModelsExport.h"

#include <QString>
#include <QStringList>

// The names of the user operations of an alarm screen that the screen's EWO can enable, disable or hide (see
// ActionAccess). The names are case-sensitive; several have no user inside the library and exist for the EWO.
// Constants only; any thread once static initialisation is over.
class ALARMMODELS_EXPORT EwoActions
{
public:
    static const QString BasicConfigApplied;
    static const QString MouseEvent;
    static const QString SwitchSourceMode;
    static const QString OraclePassRequest;
    static const QString Settings;
    static const QString AdminSettings;
    static const QString AdminAccessControl;
    static const QString AdminPopupMenu;
    static const QString AdminOracleRdbSettings;
    static const QString AdminHelpFileTypes;
    static const QString SourceControl;
    static const QString SaveFilter;
    static const QString LoadFilter;
    static const QString EditFilterSet;
    static const QString UserSettings;
    static const QString EditUserSettings;
    static const QString LoadUserSettings;
    static const QString SaveUserSettings;
    static const QString DefaultUserSettings;
    static const QString AckMultiple;
    static const QString AckSelected;
    static const QString AckGone;
    static const QString AckAll;
    static const QString ExpandAllNodes;
    static const QString CollapseAllNodes;

    // All 25 names, from BasicConfigApplied to CollapseAllNodes; built on first use.
    static QStringList getAllActions();

    EwoActions() = delete;
};
