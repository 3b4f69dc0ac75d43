/*
 * Keeps the states of named actions and pushes them to the widgets and QActions registered for
 * each name. The setters store a value first and then refresh the controls of that name through
 * setControlState, which drops destroyed controls on the way. What is shown results from three
 * maps: a fixed state beats the ordinary one, and an impossible action turns Enabled into
 * Disabled.
 */
#include "ActionAccess.h"

#include <QAction>
#include <QWidget>

ActionAccess::ActionState ActionAccess::getActionState(const QString& name) const
{
    if (name.isEmpty())
        return Enabled;
    ActionState candidate = Enabled;
    // A fixed state replaces the ordinary one entirely. With Hidden stored and Enabled fixed the
    // candidate is Enabled, which an action marked impossible still turns into Disabled below.
    const auto fixed = m_fixedActionStates.constFind(name);
    if (fixed != m_fixedActionStates.constEnd())
        candidate = fixed.value();
    else
        candidate = m_actionStates.value(name, Enabled);
    // An impossible action can still be hidden; it only cannot be enabled.
    if (candidate == Enabled && !getActionPossibility(name))
        return Disabled;
    return candidate;
}

bool ActionAccess::getActionPossibility(const QString& name) const
{
    return m_actionPossibilities.value(name, true);
}

void ActionAccess::setActionState(const QString& name, ActionState state)
{
    if (name.isEmpty())
        return;
    m_actionStates.insert(name, state);
    // The resulting state, so that a fixed state keeps winning on screen.
    setControlState(name, getActionState(name));
}

void ActionAccess::setFixedActionState(const QString& name, ActionState state)
{
    if (name.isEmpty())
        return;
    m_fixedActionStates.insert(name, state);
    // The raw state may be passed here because setControlState applies the possibility itself.
    setControlState(name, state);
}

void ActionAccess::resetFixedActionState(const QString& name)
{
    // When nothing was fixed, the resulting state has not changed and the controls need no
    // refresh. Otherwise they fall back to the ordinary state, which setActionState kept storing
    // while the fixed one ruled.
    if (name.isEmpty() || m_fixedActionStates.remove(name) == 0)
        return;
    setControlState(name, getActionState(name));
}

void ActionAccess::setActionPossibility(const QString& name, bool possible)
{
    if (name.isEmpty())
        return;
    m_actionPossibilities.insert(name, possible);
    setControlState(name, getActionState(name));
}

void ActionAccess::registerActionControl(const QString& name, QObject* control)
{
    if (name.isEmpty() || !control)
        return;
    // Entries with equal keys lie next to each other in a QMultiMap, so the walk ends at the first
    // other key.
    for (auto it = m_controls.constFind(name); it != m_controls.constEnd() && it.key() == name; ++it) {
        if (it.value() == control)
            return;
    }
    m_controls.insert(name, QPointer<QObject>(control));
    setControlState(control, getActionState(name));
}

QStringList ActionAccess::getAllActionNames()
{
    // A name whose controls have been destroyed stays in this list until the next setControlState
    // for that name removes them.
    return m_controls.keys();
}

void ActionAccess::copyFromOther(const ActionAccess* other)
{
    if (!other || other == this)
        return;
    // States and possibilities are merged before the controls, so that registerActionControl shows
    // each newly added control the merged result. For a name in both tables the value of the other
    // one wins.
    for (auto it = other->m_actionStates.constBegin(); it != other->m_actionStates.constEnd(); ++it)
        m_actionStates.insert(it.key(), it.value());
    for (auto it = other->m_actionPossibilities.constBegin(); it != other->m_actionPossibilities.constEnd(); ++it)
        m_actionPossibilities.insert(it.key(), it.value());
    for (auto it = other->m_controls.constBegin(); it != other->m_controls.constEnd(); ++it) {
        if (it.value())
            registerActionControl(it.key(), it.value());
    }
}

void ActionAccess::setControlState(const QString& name, ActionState state)
{
    auto it = m_controls.find(name);
    if (it == m_controls.end())
        return;
    // erase returns the next entry, so the iterator advances only when nothing was removed.
    while (it != m_controls.end() && it.key() == name) {
        if (it.value().isNull())
            it = m_controls.erase(it);
        else
            ++it;
    }
    if (state == Enabled && !getActionPossibility(name))
        state = Disabled;
    // Copied first: showing a widget may run code that registers further controls.
    const QList<QPointer<QObject>> controls = m_controls.values(name);
    // The copies are guarded pointers too: a control destroyed while an earlier one is updated
    // reads as null and is skipped.
    for (const QPointer<QObject>& control : controls)
        setControlState(control.data(), state);
}

void ActionAccess::setControlState(QObject* control, ActionState state) const
{
    if (!control)
        return;
    // An object that is neither a widget nor a QAction can be registered but is left unchanged.
    if (!setQWidgetState(control, state))
        setQActionState(control, state);
}

bool ActionAccess::setQWidgetState(QObject* control, ActionState state) const
{
    // This check is what makes the static_cast below valid.
    if (!control->isWidgetType())
        return false;
    QWidget* widget = static_cast<QWidget*>(control);
    switch (state) {
    case Enabled:
        widget->setEnabled(true);
        widget->show();
        break;
    case Disabled:
        widget->setEnabled(false);
        widget->show();
        break;
    case Hidden:
        // The enabled flag stays, so that showing it again restores what it was.
        widget->hide();
        break;
    }
    return true;
}

bool ActionAccess::setQActionState(QObject* control, ActionState state) const
{
    QAction* action = qobject_cast<QAction*>(control);
    if (!action)
        return false;
    switch (state) {
    case Enabled:
        action->setEnabled(true);
        action->setVisible(true);
        break;
    case Disabled:
        action->setEnabled(false);
        action->setVisible(true);
        break;
    case Hidden:
        action->setVisible(false);
        break;
    }
    return true;
}
