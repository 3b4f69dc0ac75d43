/*
 * Looks up the colours of a cell each time it is painted and keeps none of them. initStyleOption
 * asks activeColor for the background and the foreground role and changes the style option only
 * where a valid colour comes back. When the colour engine signals a change, the whole viewport is
 * scheduled for repainting, and the same path then picks up the new colour.
 */
#include "AlarmColorDelegate.h"

#include "Color.h"
#include "ColorEngine.h"

#include <QAbstractItemView>
#include <QBrush>

AlarmColorDelegate::AlarmColorDelegate(const MsgLoggingProducer* producer, QAbstractItemView* view)
    : QStyledItemDelegate(view)
    , MsgLoggingProducer(producer)
    , m_view(view)
{
    // The engine signals only the blinking colours that the models count as in use.
    connect(ColorEngine::getInstance(this).data(), &ColorEngine::colorChanged, this, [this] {
        if (m_view)
            m_view->viewport()->update();
    });
}

QColor AlarmColorDelegate::activeColor(const QModelIndex& index, int role) const
{
    const QVariant value = index.data(role);
    switch (value.userType()) {
    case QMetaType::QColor:
        return value.value<QColor>();
    case QMetaType::QBrush:
        return value.value<QBrush>().color();
    case QMetaType::QString: {
        // A name the colour database does not resolve would come out black: the palette's colour stays readable.
        const QString name = value.toString();
        const QSharedPointer<ColorEngine> engine = ColorEngine::getInstance(this);
        return name.isEmpty() || !engine->resolves(name) ? QColor() : engine->getColor(name)->getActiveColor();
    }
    default:
        return QColor();
    }
}

void AlarmColorDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    // The base goes first: it fills the option from the model's roles and could overwrite colours
    // set before it.
    QStyledItemDelegate::initStyleOption(option, index);
    const QColor background = activeColor(index, Qt::BackgroundRole);
    if (background.isValid())
        option->backgroundBrush = QBrush(background);
    const QColor foreground = activeColor(index, Qt::ForegroundRole);
    if (foreground.isValid()) {
        option->palette.setColor(QPalette::Text, foreground);
        option->palette.setColor(QPalette::WindowText, foreground);
    }
}
