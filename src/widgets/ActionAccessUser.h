#pragma once

#include "ActionAccess.h"
#include "AlarmModelsExport.h"

#include <QSharedPointer>
#include <QString>
#include <QStringList>

class QAction;
class QMenu;

// Mix-in of the widgets whose controls follow named actions: holds a shared ActionAccess table and forwards to it.
// A widget starts with a table of its own; setActionAccess hands it the screen's shared table, into which its
// controls and the states set so far move.
//
// The table is shared by every user that holds it and deleted with its last holder. UI thread only.
class ALARMMODELS_EXPORT ActionAccessUser
{
public:
    // Shares the table of `other`, which must not be null.
    explicit ActionAccessUser(const ActionAccessUser* other);
    ActionAccessUser(const ActionAccessUser& other) = default;
    ActionAccessUser& operator=(const ActionAccessUser& other) = default;
    virtual ~ActionAccessUser();

    virtual ActionAccess::ActionState getActionState(const QString& name);
    virtual void setActionState(const QString& name, ActionAccess::ActionState state) const;
    virtual void setFixedActionState(const QString& name, ActionAccess::ActionState state) const;
    virtual void resetFixedActionState(const QString& name) const;
    virtual void setActionPossibility(const QString& name, bool possible) const;
    virtual void registerActionControl(const QString& name, QObject* control) const;

    // The names of EwoActions in their order, then the other names of registered controls, ascending, each once.
    QStringList getAllActions() const;
    // Merges the held table into `access`, then holds `access`. A null `access` is ignored: the merge would have
    // no target and the user would be left without a table.
    void setActionAccess(const QSharedPointer<ActionAccess>& access);

protected:
    // Takes ownership of `access`.
    explicit ActionAccessUser(ActionAccess* access);

    QSharedPointer<ActionAccess> getActionAccess() const;

    // A menu entry showing the action's state of this moment (not registered as a control); its data is the action
    // name. Null, and no entry, for a hidden action.
    QAction* addMenuAction(QMenu* menu, const QString& name, const QString& text, const QString& iconPath) const;
    // Leaves a hidden action's sub-menu out; otherwise adds it, enabled only for an enabled action.
    void addSubMenu(QMenu* menu, const QString& name, QMenu* subMenu) const;

private:
    QSharedPointer<ActionAccess> m_actionAccess;
};
