/*
 * Defines the action names and collects them in one list. Each value is its constant's name with a
 * lower-case first letter. The list is written out by hand from the same constants, so the
 * definitions and the list have to be kept in step.
 */
#include "EwoActions.h"

const QString EwoActions::BasicConfigApplied = QStringLiteral("basicConfigApplied");
const QString EwoActions::MouseEvent = QStringLiteral("mouseEvent");
const QString EwoActions::SwitchSourceMode = QStringLiteral("switchSourceMode");
const QString EwoActions::OraclePassRequest = QStringLiteral("oraclePassRequest");
const QString EwoActions::Settings = QStringLiteral("settings");
const QString EwoActions::AdminSettings = QStringLiteral("adminSettings");
const QString EwoActions::AdminAccessControl = QStringLiteral("adminAccessControl");
const QString EwoActions::AdminPopupMenu = QStringLiteral("adminPopupMenu");
const QString EwoActions::AdminOracleRdbSettings = QStringLiteral("adminOracleRdbSettings");
const QString EwoActions::AdminHelpFileTypes = QStringLiteral("adminHelpFileTypes");
const QString EwoActions::SourceControl = QStringLiteral("sourceControl");
const QString EwoActions::SaveFilter = QStringLiteral("saveFilter");
const QString EwoActions::LoadFilter = QStringLiteral("loadFilter");
const QString EwoActions::EditFilterSet = QStringLiteral("editFilterSet");
const QString EwoActions::UserSettings = QStringLiteral("userSettings");
const QString EwoActions::EditUserSettings = QStringLiteral("editUserSettings");
const QString EwoActions::LoadUserSettings = QStringLiteral("loadUserSettings");
const QString EwoActions::SaveUserSettings = QStringLiteral("saveUserSettings");
const QString EwoActions::DefaultUserSettings = QStringLiteral("defaultUserSettings");
const QString EwoActions::AckMultiple = QStringLiteral("ackMultiple");
const QString EwoActions::AckSelected = QStringLiteral("ackSelected");
const QString EwoActions::AckGone = QStringLiteral("ackGone");
const QString EwoActions::AckAll = QStringLiteral("ackAll");
const QString EwoActions::ExpandAllNodes = QStringLiteral("expandAllNodes");
const QString EwoActions::CollapseAllNodes = QStringLiteral("collapseAllNodes");

// The first call copies the constants into the list, so it must not come from a static initialiser
// that may run before the ones above. A constant added to the class shows up here only when it is
// also entered in the list.
QStringList EwoActions::getAllActions()
{
    // Initialised once even when several threads make the first call together, as the language
    // guarantees for local statics.
    static const QStringList all { BasicConfigApplied, MouseEvent, SwitchSourceMode, OraclePassRequest, Settings,
        AdminSettings, AdminAccessControl, AdminPopupMenu, AdminOracleRdbSettings, AdminHelpFileTypes, SourceControl,
        SaveFilter, LoadFilter, EditFilterSet, UserSettings, EditUserSettings, LoadUserSettings, SaveUserSettings,
        DefaultUserSettings, AckMultiple, AckSelected, AckGone, AckAll, ExpandAllNodes, CollapseAllNodes };
    // The returned list shares its data with the static one; a caller that changes its copy
    // detaches it and leaves this one as it was.
    return all;
}
