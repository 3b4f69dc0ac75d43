#pragma once

#include "MsgLoggingProducer.h"

#include <QPointer>
#include <QStyledItemDelegate>

class QAbstractItemView;

// Paints the cells of an alarm table in their alarm colours. The alarm models answer the background and foreground
// roles with colour names of the colour database ("AlarmCameUnack"), which a plain view cannot paint: the delegate
// resolves them through the colour engine at paint time, so a blinking colour shows its current phase, and repaints
// the view when the engine switches a blinking colour that is on screen. A role that already holds a brush or a
// colour is painted as it is; a name the database does not resolve is painted in the palette's colour (the engine
// remembers it, and the host reports it).
//
// UI thread only. The view is not owned.
class AlarmColorDelegate : public QStyledItemDelegate, public MsgLoggingProducer
{
    Q_OBJECT

public:
    AlarmColorDelegate(const MsgLoggingProducer* producer, QAbstractItemView* view);

    // The colour a role of the index shows now; invalid when the role holds no colour.
    QColor activeColor(const QModelIndex& index, int role) const;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    QPointer<QAbstractItemView> m_view;
};
