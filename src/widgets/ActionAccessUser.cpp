/*
 * Forwards action calls to a table that several users may share, and builds menu entries from the
 * states in it. Because the table sits behind a shared pointer, a state set through one user shows
 * on the controls of the others that hold the same table. setActionAccess moves a user to another
 * table, while menu entries are built once and do not follow later changes.
 */
#include "ActionAccessUser.h"

#include "EwoActions.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QSet>

ActionAccessUser::ActionAccessUser(ActionAccess* access)
    : m_actionAccess(access)
{
}

// Copies the shared pointer and not the table, so changes made through either user reach both.
ActionAccessUser::ActionAccessUser(const ActionAccessUser* other)
    : m_actionAccess(other->m_actionAccess)
{
}

ActionAccessUser::~ActionAccessUser() = default;

ActionAccess::ActionState ActionAccessUser::getActionState(const QString& name)
{
    return m_actionAccess->getActionState(name);
}

void ActionAccessUser::setActionState(const QString& name, ActionAccess::ActionState state) const
{
    m_actionAccess->setActionState(name, state);
}

void ActionAccessUser::setFixedActionState(const QString& name, ActionAccess::ActionState state) const
{
    m_actionAccess->setFixedActionState(name, state);
}

void ActionAccessUser::resetFixedActionState(const QString& name) const
{
    m_actionAccess->resetFixedActionState(name);
}

void ActionAccessUser::setActionPossibility(const QString& name, bool possible) const
{
    m_actionAccess->setActionPossibility(name, possible);
}

void ActionAccessUser::registerActionControl(const QString& name, QObject* control) const
{
    m_actionAccess->registerActionControl(name, control);
}

QStringList ActionAccessUser::getAllActions() const
{
    QStringList names = EwoActions::getAllActions();
    // The set mirrors the list for quick lookup and also filters the repeats that
    // getAllActionNames returns for a name with several controls.
    QSet<QString> known(names.cbegin(), names.cend());
    for (const QString& name : m_actionAccess->getAllActionNames()) {
        if (!known.contains(name)) {
            known.insert(name);
            names.append(name);
        }
    }
    return names;
}

void ActionAccessUser::setActionAccess(const QSharedPointer<ActionAccess>& access)
{
    if (access.isNull())
        return;
    // The merge must come before the assignment, which may delete the old table if this was its
    // last holder. Passing the table already held changes nothing, as copyFromOther ignores
    // itself. Other users of the old table stay with it.
    if (m_actionAccess)
        access->copyFromOther(m_actionAccess.data());
    m_actionAccess = access;
}

QSharedPointer<ActionAccess> ActionAccessUser::getActionAccess() const
{
    return m_actionAccess;
}

QAction* ActionAccessUser::addMenuAction(
    QMenu* menu, const QString& name, const QString& text, const QString& iconPath) const
{
    // Through the virtual operation, so that a user with rules of its own decides.
    const ActionAccess::ActionState state = const_cast<ActionAccessUser*>(this)->getActionState(name);
    if (state == ActionAccess::Hidden)
        return nullptr;
    // The menu is the parent and deletes the action with itself; callers must not keep the pointer
    // longer than the menu.
    QAction* action = iconPath.isEmpty() ? new QAction(text, menu) : new QAction(QIcon(iconPath), text, menu);
    action->setEnabled(state == ActionAccess::Enabled);
    // Lets a handler of the menu's triggered signal tell which action was chosen.
    action->setData(QVariant(name));
    menu->addAction(action);
    return action;
}

void ActionAccessUser::addSubMenu(QMenu* menu, const QString& name, QMenu* subMenu) const
{
    // The virtual getActionState is not const, hence the cast in this const method.
    const ActionAccess::ActionState state = const_cast<ActionAccessUser*>(this)->getActionState(name);
    if (state == ActionAccess::Hidden)
        return;
    subMenu->setEnabled(state == ActionAccess::Enabled);
    // QMenu does not take ownership of an added sub-menu, so the caller's parent or delete still
    // decides its lifetime, as it does when a hidden one is left out.
    menu->addMenu(subMenu);
}
