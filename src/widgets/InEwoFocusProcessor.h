#pragma once

#include "AlarmModelsExport.h"
#include "MsgLoggingProducer.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class QFocusEvent;

// Tab and Backtab order among the widgets inside one EWO widget. Inside a panel the host owns focus traversal and
// the whole EWO is one stop of the panel's tab chain; this processor watches every key press of the application and,
// while focus is inside the EWO, moves it to the next or previous focusable widget in reading order (top to bottom,
// then left to right). Registered tab groups (containers) are units whose members are visited together. When there
// is no next widget inside, the key is left to the host and focus leaves the EWO. When the EWO itself gets focus,
// processEwoFocusIn passes it on to the first, the last or the last used widget inside.
//
// The order is computed afresh for every key press, so moved, hidden or disabled widgets count at once. Only the tab
// group registrations and the last focus widget are kept between presses. Group widgets may be deleted while
// registered (a replaced panel part is deleted later): their records are dropped when the widget goes.
//
// Owned by the EWO widget (its QObject parent); owns its tab-group records. The EWO widget and the group widgets
// are not owned. UI thread only; nothing is locked.
class ALARMMODELS_EXPORT InEwoFocusProcessor : public QObject, public MsgLoggingProducer
{
    Q_OBJECT

public:
    // Logs into producer's buffer; filters the application's events from now on.
    InEwoFocusProcessor(const MsgLoggingProducer* const producer, QWidget* ewoWidget);
    ~InEwoFocusProcessor() override;

    // A container inside the EWO whose focusable descendants are visited together; groups may nest.
    void addTabGroup(QWidget* group);
    void removeTabGroup(QWidget* group);

    // For the EWO's own focus-in events; true when focus was moved inside.
    bool processEwoFocusIn(QFocusEvent* event);
    // One step forward (next) or backward; true when focus moved.
    bool focusNextPrevEwoWidget(bool next);
    // Focuses the first or the last focusable widget; false when there is none.
    bool setFocusToFirstLast(bool first);

    // The end of widget's focus proxy chain is a visible, enabled, focus-taking descendant of ewoWidget that is
    // no sub-window or popup.
    static bool widgetCanAcceptFocus(const QWidget* widget, const QWidget* ewoWidget);

    bool eventFilter(QObject* watched, QEvent* event) override;

    struct WidgetRect;
    class WidgetRectCollection;

private slots:
    void focusChanged(QWidget* oldWidget, QWidget* newWidget);
    void tabGroupDestroyed(QObject* group);

private:
    QWidget* findNextWidget(const WidgetRectCollection& top, const QWidget* current, bool next) const;
    bool isReferenced(WidgetRect* record) const;
    // Takes the records out of both lists and out of every children list, and deletes them.
    void dropRecords(const QList<WidgetRect*>& records);

    QWidget* m_ewoWidget; // not owned; our parent
    QPointer<QWidget> m_lastFocusWidget;
    QList<WidgetRect*> m_tabGroups; // owned, in registration order
    // Removed groups that registered groups still list among their children (they still count as nested
    // groups there); owned.
    QList<WidgetRect*> m_forgottenGroups;
};

// One focusable widget or one tab group, with its rectangle in the coordinates of the EWO widget.
struct InEwoFocusProcessor::WidgetRect
{
    WidgetRect(QWidget* widget, const QWidget* ewoWidget, bool isGroup);

    void updateRect(const QWidget* ewoWidget);
    // Only a group that is an ancestor of the other group takes it.
    void addChild(WidgetRect* other);
    // A group contains the widgets below its own widget that no child group holds.
    bool contains(const QWidget* widget) const;
    QString description() const;

    QPointer<QWidget> widget; // not owned; null once deleted
    QRect rect;
    WidgetRect* owner = nullptr; // the group of a widget record; not owned
    QList<WidgetRect*> children; // the groups registered inside a group; not owned
    bool isGroup = false;
};

// The records of one traversal step in reading order; built for one key press and thrown away.
class InEwoFocusProcessor::WidgetRectCollection : public MsgLoggingProducer
{
public:
    // The focusable widgets, each given the innermost of tabGroups that contains it (group rects are updated).
    // Owns its records.
    WidgetRectCollection(
        const MsgLoggingProducer* const producer, const QWidget* ewoWidget, QList<WidgetRect*>& tabGroups);
    // The units of a step in reading order: the groups of tabGroups still inside the EWO and the widgets of top
    // outside every group, these in top's order. Owns nothing.
    WidgetRectCollection(const WidgetRectCollection* top, const QList<WidgetRect*>& tabGroups);
    // The focusable widgets without groups. Owns its records.
    WidgetRectCollection(const MsgLoggingProducer* const producer, const QWidget* ewoWidget);
    ~WidgetRectCollection() override;

    WidgetRectCollection(const WidgetRectCollection&) = delete;
    WidgetRectCollection& operator=(const WidgetRectCollection&) = delete;

    const QList<WidgetRect*>& records() const { return m_records; }
    QString dump() const;

    // a comes before b in reading order. Not a strict weak order for every geometry (a widget at most one pixel
    // wide comes before itself; vertically overlapping widgets that share no row may compare both ways).
    static bool comesBefore(const WidgetRect* a, const WidgetRect* b);
    // Insertion sort: stays within the list and ends whatever the comparison answers; equal records keep their
    // order.
    static void sortInReadingOrder(QList<WidgetRect*>& records);

private:
    void buildAllFocusable();

    QList<WidgetRect*> m_records;
    const QWidget* m_ewoWidget; // not owned; null in a unit collection
    bool m_ownsRecords;
};
