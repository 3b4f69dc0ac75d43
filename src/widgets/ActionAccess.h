#pragma once

#include "AlarmModelsExport.h"

#include <QMap>
#include <QMultiMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

// The state table of the named actions of one screen (names in EwoActions): per name a state, an optional fixed
// state that overrides it and an optional possibility; and the controls (widgets or QActions) that show the
// resulting state. A change of the table is applied to the controls of that name at once.
//
// A value type; copies share the maps implicitly. Controls are held by guarded pointers and never owned: a destroyed
// control reads as null and is dropped at the next change of its action. UI thread only; nothing is locked.
class ALARMMODELS_EXPORT ActionAccess
{
public:
    enum ActionState : int { Enabled = 0, Disabled = 1, Hidden = 2 };

    ActionAccess() = default;
    ActionAccess(const ActionAccess& other) = default;
    ActionAccess(ActionAccess&& other) = default;
    ActionAccess& operator=(const ActionAccess& other) = default;
    ActionAccess& operator=(ActionAccess&& other) = default;

    // The state that the action's controls show: the fixed state, else the state, else Enabled; an action that is
    // not possible shows Disabled instead of Enabled. An empty name is Enabled.
    ActionState getActionState(const QString& name) const;
    // True when no possibility is stored.
    bool getActionPossibility(const QString& name) const;

    // Each ignores an empty name and brings the action's controls up to date.
    void setActionState(const QString& name, ActionState state);
    void setFixedActionState(const QString& name, ActionState state);
    void resetFixedActionState(const QString& name);
    void setActionPossibility(const QString& name, bool possible);

    // Adds a control and shows the action's state on it at once; an empty name, a null control or one already
    // registered under the name is ignored. One control may follow several names: the last change wins.
    void registerActionControl(const QString& name, QObject* control);
    // Names of the registered controls in ascending order, one entry per control.
    QStringList getAllActionNames();

    // Takes over the states, possibilities and living controls of `other` (its fixed states stay its own); the
    // controls then show this table's states. A null `other` does nothing.
    void copyFromOther(const ActionAccess* other);

private:
    void setControlState(const QString& name, ActionState state);
    void setControlState(QObject* control, ActionState state) const;
    bool setQWidgetState(QObject* control, ActionState state) const;
    bool setQActionState(QObject* control, ActionState state) const;

    QMap<QString, ActionState> m_actionStates;
    QMap<QString, ActionState> m_fixedActionStates;
    QMap<QString, bool> m_actionPossibilities;
    QMultiMap<QString, QPointer<QObject>> m_controls;
};
