/*
 * Moves the keyboard focus among the focusable descendants of one EWO widget in reading order,
 * keeping the members of a tab group together. An application-wide event filter catches Tab and
 * Shift+Tab, collects the widgets with their current positions, picks the neighbour and focuses
 * it; with no neighbour the key goes on to Qt. Focus arriving at the EWO itself is passed to its
 * first, last or most recently left child. Widget records live for one step, while group records
 * persist and point to each other, so they may be deleted only when no other record still refers
 * to them.
 */
#include "InEwoFocusProcessor.h"

#include "SingleLineTextEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QSet>

namespace {

QString nameOf(const QObject* object)
{
    return object ? object->objectName() : QStringLiteral("NULL");
}

template <typename Widget> Widget* focusProxyEnd(Widget* widget)
{
    // Qt gives the focus to the end of a proxy chain, so that is the widget to compare and to
    // record.
    while (widget && widget->focusProxy())
        widget = widget->focusProxy();
    return widget;
}

} // namespace

// ---- WidgetRect ----

InEwoFocusProcessor::WidgetRect::WidgetRect(QWidget* widget, const QWidget* ewoWidget, bool isGroup)
    : widget(widget)
    , isGroup(isGroup)
{
    updateRect(ewoWidget);
}

// The rect is kept in EWO coordinates, so that widgets with different parents can be compared by
// position.
void InEwoFocusProcessor::WidgetRect::updateRect(const QWidget* ewoWidget)
{
    // mapTo needs the EWO among the ancestors; a group taken out of the EWO keeps its last rect.
    if (widget && ewoWidget->isAncestorOf(widget))
        rect = QRect(widget->mapTo(ewoWidget, widget->rect().topLeft()), widget->size());
}

// Takes only a group lying inside this one, at any depth: with A around B around C, A lists both B
// and C. The caller can therefore offer two groups to each other without knowing which is the
// outer one.
void InEwoFocusProcessor::WidgetRect::addChild(WidgetRect* other)
{
    if (isGroup && other->isGroup && widget && other->widget && widget != other->widget
        && widget->isAncestorOf(other->widget) && !children.contains(other))
        children.append(other);
}

// A widget inside a nested group belongs to that group and not to the ones around it. This makes
// the owner independent of the order in which the groups were added.
bool InEwoFocusProcessor::WidgetRect::contains(const QWidget* candidate) const
{
    if (!isGroup || !widget || !candidate || !widget->isAncestorOf(candidate))
        return false;
    for (const WidgetRect* child : children) {
        if (child->widget && child->widget->isAncestorOf(candidate))
            return false;
    }
    return true;
}

QString InEwoFocusProcessor::WidgetRect::description() const
{
    return QStringLiteral("%1 (%2) @ (%3 %4) %5 x %6 group %7")
        .arg(isGroup ? QStringLiteral("GROUP") : QStringLiteral("widget"), widget ? widget->objectName() : QString(),
            QString::number(rect.left()), QString::number(rect.top()), QString::number(rect.width()),
            QString::number(rect.height()), owner ? nameOf(owner->widget) : QStringLiteral("NULL"));
}

// ---- WidgetRectCollection ----

InEwoFocusProcessor::WidgetRectCollection::WidgetRectCollection(
    const MsgLoggingProducer* const producer, const QWidget* ewoWidget, QList<WidgetRect*>& tabGroups)
    : MsgLoggingProducer(producer)
    , m_ewoWidget(ewoWidget)
    , m_ownsRecords(true)
{
    buildAllFocusable();
    for (WidgetRect* group : tabGroups) {
        // Group rects date from addTabGroup or the last step; widgets may have moved since, and
        // the merge of groups and widgets compares these rects.
        group->updateRect(m_ewoWidget);
        for (WidgetRect* record : qAsConst(m_records)) {
            if (!record->owner && !record->isGroup && group->contains(record->widget))
                record->owner = group;
        }
    }
    MSG_DEBUG(this) << "After group processing:\n" << dump();
}

InEwoFocusProcessor::WidgetRectCollection::WidgetRectCollection(
    const WidgetRectCollection* top, const QList<WidgetRect*>& tabGroups)
    : MsgLoggingProducer(top)
    , m_ewoWidget(nullptr)
    , m_ownsRecords(false)
{
    // A group taken out of the EWO (on its way to deletion, say) is no unit of it.
    QList<WidgetRect*> groups;
    for (WidgetRect* group : tabGroups) {
        if (group->widget && top->m_ewoWidget->isAncestorOf(group->widget))
            groups.append(group);
    }
    sortInReadingOrder(groups);
    // The widgets keep the order of the top collection: sorted again, widgets that compare both ways could change
    // places, and a step would then leave from another place than the one it found. The groups are merged in,
    // each before the first widget that does not come before it.
    int next = 0;
    for (WidgetRect* record : top->records()) {
        // Members of a group are represented by the group, so only widgets without an owner become
        // units.
        if (record->owner || record->isGroup)
            continue;
        // With W1 above group G and W2 below it, W1 comes before G and goes in first; W2 does not,
        // so G is put in ahead of it: W1, G, W2.
        while (next < groups.size() && !comesBefore(record, groups.at(next)))
            m_records.append(groups.at(next++));
        m_records.append(record);
    }
    // What is left comes after the last single widget, or there was no such widget.
    while (next < groups.size())
        m_records.append(groups.at(next++));
    MSG_DEBUG(this) << "After rect sort:\n" << dump();
}

InEwoFocusProcessor::WidgetRectCollection::WidgetRectCollection(
    const MsgLoggingProducer* const producer, const QWidget* ewoWidget)
    : MsgLoggingProducer(producer)
    , m_ewoWidget(ewoWidget)
    , m_ownsRecords(true)
{
    buildAllFocusable();
}

InEwoFocusProcessor::WidgetRectCollection::~WidgetRectCollection()
{
    // A collection of units only borrows: its widgets belong to the top collection and its groups
    // to the processor. It must not outlive either.
    if (m_ownsRecords)
        qDeleteAll(m_records);
}

void InEwoFocusProcessor::WidgetRectCollection::buildAllFocusable()
{
    const QList<QWidget*> descendants = m_ewoWidget->findChildren<QWidget*>();
    QSet<const QWidget*> kept;
    for (QWidget* descendant : descendants) {
        // Several descendants can lead to the same proxy end, such as a composite widget and its
        // inner editor. Recorded twice, it would be a stop that leads back to itself.
        QWidget* widget = focusProxyEnd(descendant);
        if (kept.contains(widget) || !InEwoFocusProcessor::widgetCanAcceptFocus(widget, m_ewoWidget))
            continue;
        kept.insert(widget);
        m_records.append(new WidgetRect(widget, m_ewoWidget, false));
    }
    MSG_DEBUG(this) << "Total children " << descendants.size() << ", for focus " << m_records.size();
    MSG_DEBUG(this) << "Before rect sort:\n" << dump();
    sortInReadingOrder(m_records);
    MSG_DEBUG(this) << "After rect sort:\n" << dump();
}

QString InEwoFocusProcessor::WidgetRectCollection::dump() const
{
    QString text = QString::number(m_records.size()) + QStringLiteral(" item(s)");
    if (m_ownsRecords)
        text += QStringLiteral(", OWNER");
    text += QLatin1Char('\n');
    for (int i = 0; i < m_records.size(); ++i)
        text += QString::number(i) + QStringLiteral(": ") + m_records.at(i)->description() + QLatin1Char('\n');
    return text;
}

// True when a lies above b, or when they overlap in height and a lies to the left. A 50 x 20
// widget at (0, 0) comes before one at (60, 5): the tops differ, but they share a row. Widgets
// that overlap in both directions normally have no order, and the sort leaves them as they are.
bool InEwoFocusProcessor::WidgetRectCollection::comesBefore(const WidgetRect* a, const WidgetRect* b)
{
    if (a->rect.top() >= b->rect.bottom())
        return false;
    return b->rect.top() >= a->rect.bottom() || b->rect.left() >= a->rect.right();
}

// Insertion sort: each record moves up until it meets one it does not come before. It ends even
// when the order runs in a circle, as with 40 x 20 widgets at A (100, 0), B (50, 15) and C (0,
// 30): B comes before A, C before B, but A before C. Starting from A, B, C the result is B, A, C.
void InEwoFocusProcessor::WidgetRectCollection::sortInReadingOrder(QList<WidgetRect*>& records)
{
    // std::sort needs a strict weak order and may run past the list's ends without one.
    for (int i = 1; i < records.size(); ++i) {
        const WidgetRect* record = records.at(i);
        int to = i;
        while (to > 0 && comesBefore(record, records.at(to - 1)))
            --to;
        if (to != i)
            records.move(i, to);
    }
}

// ---- InEwoFocusProcessor ----

InEwoFocusProcessor::InEwoFocusProcessor(const MsgLoggingProducer* const producer, QWidget* ewoWidget)
    : QObject(ewoWidget)
    , MsgLoggingProducer(producer)
    , m_ewoWidget(ewoWidget)
{
    // Installed on the application, the filter sees key presses for every object before the
    // receiver does. Processors of other EWOs see them too; each acts only when the focus is
    // inside its own EWO.
    QCoreApplication::instance()->installEventFilter(this);
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
        connect(application, &QApplication::focusChanged, this, &InEwoFocusProcessor::focusChanged);
}

InEwoFocusProcessor::~InEwoFocusProcessor()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
    qDeleteAll(m_tabGroups);
    qDeleteAll(m_forgottenGroups);
}

void InEwoFocusProcessor::addTabGroup(QWidget* group)
{
    if (!m_ewoWidget->isAncestorOf(group)) {
        MSG_WARNING(this) << "attempt to addTabGroup() where widget is not descendant of m_ewoWidget";
        return;
    }
    for (const WidgetRect* record : qAsConst(m_tabGroups)) {
        if (record->widget == group)
            return;
    }
    // The new record takes over from a forgotten one of the same widget wherever that still counts as nested.
    QList<WidgetRect*> replaced;
    // Collected first and dropped afterwards, because dropRecords changes the list walked here.
    for (WidgetRect* record : qAsConst(m_forgottenGroups)) {
        if (record->widget == group)
            replaced.append(record);
    }
    dropRecords(replaced);

    auto* added = new WidgetRect(group, m_ewoWidget, true);
    // Offered in both directions, since the new group may lie inside an existing one or around it.
    for (WidgetRect* record : qAsConst(m_tabGroups)) {
        record->addChild(added);
        added->addChild(record);
    }
    m_tabGroups.append(added);
    // removeTabGroup leaves this connection in place, so a group added again would otherwise be
    // connected twice.
    connect(group, &QObject::destroyed, this, &InEwoFocusProcessor::tabGroupDestroyed, Qt::UniqueConnection);
}

void InEwoFocusProcessor::removeTabGroup(QWidget* group)
{
    for (int i = m_tabGroups.size() - 1; i >= 0; --i) {
        if (m_tabGroups.at(i)->widget != group)
            continue;
        WidgetRect* removed = m_tabGroups.takeAt(i);
        // Groups around or inside it keep it as a nested group, so it may only go when none refers to it.
        if (isReferenced(removed))
            m_forgottenGroups.append(removed);
        else
            delete removed;
        return;
    }
}

bool InEwoFocusProcessor::isReferenced(WidgetRect* record) const
{
    // Forgotten groups are searched as well: they keep their own lists of nested groups, which
    // dropRecords also walks.
    for (const QList<WidgetRect*>* list : { &m_tabGroups, &m_forgottenGroups }) {
        for (const WidgetRect* other : *list) {
            if (other->children.contains(record))
                return true;
        }
    }
    return false;
}

void InEwoFocusProcessor::dropRecords(const QList<WidgetRect*>& records)
{
    if (records.isEmpty())
        return;
    // The order matters: the records leave both lists, then every remaining record drops its
    // pointers to them, and only then are they deleted. No list is left with a dangling pointer.
    for (WidgetRect* record : records) {
        m_tabGroups.removeAll(record);
        m_forgottenGroups.removeAll(record);
    }
    for (QList<WidgetRect*>* list : { &m_tabGroups, &m_forgottenGroups }) {
        for (WidgetRect* other : qAsConst(*list)) {
            for (WidgetRect* record : records)
                other->children.removeAll(record);
        }
    }
    qDeleteAll(records);
}

void InEwoFocusProcessor::tabGroupDestroyed(QObject* group)
{
    QList<WidgetRect*> dead;
    for (const QList<WidgetRect*>* list : { &m_tabGroups, &m_forgottenGroups }) {
        for (WidgetRect* record : *list) {
            // The guarded pointer may already be cleared when the signal arrives, so a record
            // without a widget counts as dead too. The address is only compared, as the object is
            // being destroyed.
            if (!record->widget || record->widget.data() == group)
                dead.append(record);
        }
    }
    dropRecords(dead);
}

// Returns true when a child took the focus. Tab enters at the first child and Backtab at the last;
// window activation, a closing popup or a focus set by code returns to the child left last, if it
// can still take the focus. Other reasons, such as a mouse click, change nothing.
bool InEwoFocusProcessor::processEwoFocusIn(QFocusEvent* event)
{
    MSG_DEBUG(this) << "InEwoFocusProcessor::processEwoFocusIn(), reason " << int(event->reason());
    switch (event->reason()) {
    case Qt::TabFocusReason:
        return setFocusToFirstLast(true);
    case Qt::BacktabFocusReason:
        return setFocusToFirstLast(false);
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
    case Qt::OtherFocusReason:
        if (m_lastFocusWidget) {
            MSG_DEBUG(this) << "lastFocusWidget: " << m_lastFocusWidget->objectName();
            if (widgetCanAcceptFocus(m_lastFocusWidget, m_ewoWidget)) {
                m_lastFocusWidget->setFocus(event->reason());
                return true;
            }
        }
        return setFocusToFirstLast(true);
    default:
        return false;
    }
}

// Returns false without moving the focus when the focus is not on a descendant of the EWO or no
// neighbour exists. At the last widget this lets Tab leave the EWO by Qt's own handling.
bool InEwoFocusProcessor::focusNextPrevEwoWidget(bool next)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus) {
        MSG_DEBUG(this) << "InEwoFocusProcessor::focusNextPrevEwoWidget(): No widget with focus";
        return false;
    }
    if (focus == m_ewoWidget || !m_ewoWidget->isAncestorOf(focus)) {
        MSG_DEBUG(this) << "InEwoFocusProcessor::focusNextPrevEwoWidget(): Focus widget is not descendant of EWO";
        return false;
    }
    // Built anew for each step, so widgets moved, hidden, disabled or deleted since the last one
    // are taken into account.
    const WidgetRectCollection top(this, m_ewoWidget, m_tabGroups);
    QWidget* nextWidget = findNextWidget(top, focus, next);
    if (!nextWidget) {
        MSG_DEBUG(this) << "InEwoFocusProcessor::focusNextPrevEwoWidget(): No next widget for direction "
                        << (next ? 1 : 0);
        return false;
    }
    MSG_DEBUG(this) << "focusNextPrevEwoWidget(" << (next ? 1 : 0) << "): next is " << nextWidget->objectName();
    // An open completion popup would keep the keyboard after the focus has moved on.
    if (auto* edit = qobject_cast<SingleLineTextEdit*>(focus)) {
        MSG_DEBUG(this) << "InEwoFocusProcessor::focusChanged(), hiding popup for " << edit->objectName();
        edit->hidePopup();
    }
    MSG_DEBUG(this) << "InEwoFocusProcessor::focusNextPrevEwoWidget(): Setting focus to " << nextWidget->objectName();
    nextWidget->setFocus(Qt::OtherFocusReason);
    return true;
}

// With w1, a group of g1 and g2, and w2 in reading order, Tab goes w1, g1, g2, w2, and Shift+Tab
// from w2 enters the group at g2. There is no wrap-around: past either end the result is null.
QWidget* InEwoFocusProcessor::findNextWidget(const WidgetRectCollection& top, const QWidget* current, bool next) const
{
    const QList<WidgetRect*>& records = top.records();
    int index = -1;
    for (int i = 0; i < records.size() && index < 0; ++i) {
        if (records.at(i)->widget == current)
            index = i;
    }
    if (index < 0)
        return nullptr;

    // Within the own group first.
    WidgetRect* group = records.at(index)->owner;
    if (group) {
        const int step = next ? 1 : -1;
        // Members need not be adjacent in reading order; widgets of other owners in between are
        // skipped until the group is used up.
        for (int i = index + step; i >= 0 && i < records.size(); i += step) {
            if (records.at(i)->owner == group)
                return records.at(i)->widget;
        }
    }

    // Then the unit after or before the own one: a widget, or a group entered at its first or last member.
    const WidgetRectCollection units(&top, m_tabGroups);
    // A group is left as a whole, so the step starts from its place among the units and not from
    // that of the member with the focus.
    WidgetRect* ownUnit = group ? group : records.at(index);
    const int unitIndex = units.records().indexOf(ownUnit);
    const int target = next ? unitIndex + 1 : unitIndex - 1;
    if (unitIndex < 0 || target < 0 || target >= units.records().size())
        return nullptr;
    const WidgetRect* unit = units.records().at(target);
    if (!unit->isGroup)
        return unit->widget;
    QWidget* found = nullptr;
    for (const WidgetRect* record : records) {
        if (record->owner != unit)
            continue;
        // Going forward the first member found is taken; going back the loop runs on, so the last
        // member remains.
        found = record->widget;
        if (next)
            break;
    }
    return found;
}

bool InEwoFocusProcessor::setFocusToFirstLast(bool first)
{
    // Groups play no part here: the first or last widget is taken purely by position.
    const WidgetRectCollection all(this, m_ewoWidget);
    QWidget* child = nullptr;
    if (!all.records().isEmpty())
        child = (first ? all.records().first() : all.records().last())->widget;
    MSG_DEBUG(this) << "InEwoFocusProcessor::setFocusToFirstLast(), focusChild "
                    << (child ? child->objectName() : QString());
    if (!child)
        return false;
    child->setFocus(Qt::OtherFocusReason);
    return true;
}

bool InEwoFocusProcessor::widgetCanAcceptFocus(const QWidget* widget, const QWidget* ewoWidget)
{
    if (!widget || !ewoWidget || widget == ewoWidget)
        return false;
    // The checks apply to the widget that would really receive the focus. A proxy may lead out of
    // the EWO or back to it, hence the second test of the ancestry.
    widget = focusProxyEnd(widget);
    if (widget == ewoWidget || !ewoWidget->isAncestorOf(widget))
        return false;
    const Qt::WindowType type = widget->windowType();
    // isVisibleTo ignores whether the EWO itself is shown at the moment, while isEnabled also
    // takes disabled parents into account.
    return widget->focusPolicy() != Qt::NoFocus && widget->isVisibleTo(ewoWidget) && widget->isEnabled()
        && type != Qt::SubWindow && type != Qt::Popup;
}

bool InEwoFocusProcessor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    MSG_DEBUG(this) << "InEwoFocusProcessor::eventFilter(): KeyPress of " << nameOf(watched);
    const auto* key = static_cast<const QKeyEvent*>(event);
    bool next = true;
    // Shift+Tab can arrive as Key_Backtab or as Key_Tab with the Shift modifier; both mean
    // backwards.
    if (key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier)))
        next = false;
    else if (key->key() != Qt::Key_Tab)
        return QObject::eventFilter(watched, event);
    // Returning true keeps the key from the focus widget and from Qt's own tab handling, which
    // would move the focus a second time.
    if (focusNextPrevEwoWidget(next)) {
        event->accept();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void InEwoFocusProcessor::focusChanged(QWidget* oldWidget, QWidget* newWidget)
{
    MSG_DEBUG(this) << "focusChanged(): old " << nameOf(oldWidget) << ", new " << nameOf(newWidget);
    // Remembers the child that loses the focus, on steps within the EWO too. Going from a to b and
    // then outside stores a, then b, so a return leads to b. Widgets outside the EWO fail the
    // check and do not overwrite it.
    if (oldWidget && widgetCanAcceptFocus(oldWidget, m_ewoWidget)) {
        m_lastFocusWidget = oldWidget;
        MSG_DEBUG(this) << "last focus widget set to " << oldWidget->objectName();
    }
}
