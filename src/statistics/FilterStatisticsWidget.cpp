/*
 * Turns a filter's statistics into the text, tooltip and colours of a label. The overridden
 * setters first let the consumer base take the new value, then bring the label up to date. A
 * change in the statistics only raises m_statsPending; the model's batch end or a queued call,
 * whichever comes first, uses the flag up in refresh. That method fills the templates, recolours
 * the label and emits the signals last. Colour blinks bypass it: they redo the colours, and the
 * text only when it holds a colour key, and emit no signal.
 */
#include "FilterStatisticsWidget.h"

#include "AlarmsModel.h"
#include "ColorEngine.h"
#include "FilterStatisticsValue.h"
#include "WildcardConfig.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>

namespace {

constexpr int StripWidth = 2;
constexpr int LabelMarginX = 6;
constexpr int LabelMarginY = 3;

// The numbers are what mousePressed hands to its listeners; a button other than these three is
// reported as 0.
int buttonNumber(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return 1;
    case Qt::MiddleButton:
        return 2;
    case Qt::RightButton:
        return 3;
    default:
        return 0;
    }
}

} // namespace

FilterStatisticsWidget::FilterStatisticsWidget(
    MsgLoggingProducer* const producer, QWidget* parent, Qt::WindowFlags flags)
    : QFrame(parent, flags)
    , FilterStatisticsValueConsumer(WildcardConfig(producer))
{
    auto* layout = new QGridLayout;
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    struct Place
    {
        int row, column, columnSpan;
        bool horizontal;
    };
    // Positions in a 3 by 3 grid whose centre (1, 1) is left for the label. The top and bottom
    // strips span all three columns and so fill the corners; the left and right ones take only the
    // middle row.
    const Place places[] = { { 0, 0, 3, true }, { 1, 0, 1, false }, { 2, 0, 3, true }, { 1, 2, 1, false } };
    for (const Place& place : places) {
        auto* strip = new QWidget(this);
        if (place.horizontal) {
            strip->setMinimumHeight(StripWidth);
            strip->setMaximumHeight(StripWidth);
        } else {
            strip->setMinimumWidth(StripWidth);
            strip->setMaximumWidth(StripWidth);
        }
        // The strips and the label lie over the frame and receive the mouse events themselves, so
        // the frame watches them through eventFilter.
        strip->installEventFilter(this);
        layout->addWidget(strip, place.row, place.column, 1, place.columnSpan);
        m_strips.append(strip);
    }
    m_label = new QLabel(this);
    // Room between the text and the cell's edge, inside the cell's colour.
    m_label->setContentsMargins(LabelMarginX, LabelMarginY, LabelMarginX, LabelMarginY);
    m_label->installEventFilter(this);
    layout->addWidget(m_label, 1, 1, 1, 1);
    setLayout(layout);

    buildStatProcessors();
    m_label->setText(currentText);
    setNewToolTip(currentToolTip);

    const QSharedPointer<ColorEngine> engine = ColorEngine::getInstance(this);
    QObject::connect(engine.data(), &ColorEngine::colorChanged, this, &FilterStatisticsWidget::blinkHandler);
}

FilterStatisticsWidget::~FilterStatisticsWidget()
{
    // The consumer part deletes the statistics after this part is gone; nothing may reach these slots meanwhile.
    if (statistics)
        QObject::disconnect(statistics, nullptr, this, nullptr);
    QObject::disconnect(m_batchEnd);
}

QString FilterStatisticsWidget::text() const
{
    return m_label->text();
}

// Until the cell is connected, the base's tooltip is written directly, without a refresh and so
// without the change signals.
void FilterStatisticsWidget::setFilterDpName(const QString& name)
{
    FilterStatisticsValueConsumer::setFilterDpName(name);
    if (!m_connected)
        setNewToolTip(currentToolTip);
}

// The base call has to come first: the connect below works on the statistics object that the base
// leaves in place, which must not be null here.
void FilterStatisticsWidget::setFilter(const QString& name, const SourceAndFilter& filter)
{
    FilterStatisticsValueConsumer::setFilter(name, filter);
    QObject::connect(statistics, &FilterStatistics::changed, this, &FilterStatisticsWidget::statsSourceChanged);
    followModelBatches();
    refresh();
}

void FilterStatisticsWidget::setModel(const QSharedPointer<AlarmsModel>& newModel)
{
    FilterStatisticsValueConsumer::setModel(newModel);
    followModelBatches();
    if (statistics)
        refresh();
}

// Qt runs the slots of a signal in the order they were connected. Dropping the old connection and
// making a new one moves this cell's slot behind those already connected to the model, and also
// keeps it from running twice per batch. Without a model the handle stays empty.
void FilterStatisticsWidget::followModelBatches()
{
    QObject::disconnect(m_batchEnd);
    m_batchEnd = QMetaObject::Connection();
    if (model)
        m_batchEnd = QObject::connect(
            model.data(), &AlarmsModel::updateBatchCompleted, this, &FilterStatisticsWidget::modelBatchCompleted);
}

// Passing false tells applyNewColor that the text was not rewritten, so colour keys in it are
// resolved again too.
void FilterStatisticsWidget::setBackColorSource(StatsColorSource source)
{
    FilterStatisticsValueConsumer::setBackColorSource(source);
    applyNewColor(false);
}

void FilterStatisticsWidget::setForeColorSource(StatsColorSource source)
{
    FilterStatisticsValueConsumer::setForeColorSource(source);
    applyNewColor(false);
}

void FilterStatisticsWidget::setTextTemplate(const QString& text)
{
    FilterStatisticsValueConsumer::setTextTemplate(text);
    refresh();
}

void FilterStatisticsWidget::setTooTipTemplate(const QString& text)
{
    FilterStatisticsValueConsumer::setTooTipTemplate(text);
    refresh();
}

// Signals from a statistics object the cell no longer uses are ignored. Example: three changes in
// one batch set the pending flag three times but queue a single call; the batch end refreshes and
// clears the flag, and the queued call then finds nothing left to do.
void FilterStatisticsWidget::statsSourceChanged(const FilterStatistics* stats)
{
    if (stats != statistics)
        return;
    m_statsPending = true;
    if (m_refreshQueued)
        return;
    // Changes outside a model batch (a system dropped, late properties, a recount) have no batch end to wait for.
    m_refreshQueued = true;
    QMetaObject::invokeMethod(this, &FilterStatisticsWidget::pendingRefresh, Qt::QueuedConnection);
}

void FilterStatisticsWidget::modelBatchCompleted()
{
    if (m_statsPending)
        refresh();
}

void FilterStatisticsWidget::pendingRefresh()
{
    // Cleared before refreshing, so that a change reported while refresh runs can queue a new
    // call.
    m_refreshQueued = false;
    if (m_statsPending)
        refresh();
}

void FilterStatisticsWidget::refresh()
{
    // Cleared first: a change that arrives during the work below, for instance from a listener of
    // the emitted signals, stays pending and is not lost.
    m_statsPending = false;
    const FilterStatistics* const stats = statistics;
    for (FilterStatisticsValue* processor : qAsConst(processors))
        processor->isChanged(stats);
    // Starts from the templates each time, because the previous result no longer contains the
    // keys.
    currentText = textTemplate;
    currentToolTip = toolTipTemplate;
    for (auto it = processors.constBegin(); it != processors.constEnd(); ++it) {
        const QString replacement = getReplacementString(it.value(), stats, it.key());
        currentText.replace(it.key(), replacement);
        currentToolTip.replace(it.key(), replacement);
    }
    // Only what differs is written: each write costs the label a layout, a repaint or an event.
    if (m_label->text() != currentText)
        m_label->setText(currentText);
    if (m_label->toolTip() != currentToolTip)
        setNewToolTip(currentToolTip);
    // The text above already holds the current colour names, so true keeps applyNewColor from
    // building it a second time. The signals follow last, so listeners that call text() get the
    // new content.
    applyNewColor(true);
    emit statsChanged(stats);
    emit statsContentChanged(filterDpName, getStatisticsAsMap());
}

// For a colour value the string is a name known to the colour engine, not yet usable in rich text.
// It is resolved to the colour active at this moment and returned in hex form: pure red gives
// "#ff0000". An empty name is returned as it is; a name without a valid colour is logged and
// replaced by nothing.
QString FilterStatisticsWidget::getReplacementString(
    const FilterStatisticsValue* value, const FilterStatistics* stats, const QString& key) const
{
    const QString text = value->getString(stats);
    if (text.isEmpty() || !value->isColor())
        return text;
    const QColor color = ColorEngine::getInstance(this)->getColor(text)->getActiveColor();
    if (!color.isValid()) {
        MSG_WARNING(this) << "invalid color " << text << " for placeHolder " << key;
        return QString();
    }
    return color.name();
}

QString FilterStatisticsWidget::replaceKeys(const QString& text, const FilterStatistics* stats) const
{
    QString result = text;
    for (auto it = processors.constBegin(); it != processors.constEnd(); ++it)
        result.replace(it.key(), getReplacementString(it.value(), stats, it.key()));
    return result;
}

// An invalid QColor stands for "no colour chosen"; applyNewColor tests for it before touching the
// palette.
QColor FilterStatisticsWidget::activeColor(const FilterStatisticsValue* processor) const
{
    if (!processor || processor->getColorName().isEmpty())
        return QColor();
    return ColorEngine::getInstance(this)->getColor(processor->getColorName())->getActiveColor();
}

void FilterStatisticsWidget::applyNewColor(bool textJustWritten)
{
    const QColor back = activeColor(backColorSourceProcessor);
    const QColor fore = activeColor(foreColorSourceProcessor);
    QPalette palette = m_label->palette();
    bool paletteChanged = false;
    auto setBrush = [&palette, &paletteChanged](QPalette::ColorRole role, const QColor& color) {
        const QBrush brush(color);
        for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
            // A brush that is merely inherited counts as different even when its colour matches,
            // since it would change with the parent's palette. One differing group is enough to
            // stop the loop, because setBrush with QPalette::All covers all three.
            if (!palette.isBrushSet(group, role) || palette.brush(group, role) != brush) {
                palette.setBrush(QPalette::All, role, brush);
                paletteChanged = true;
                return;
            }
        }
    };
    if (back.isValid())
        setBrush(backgroundRole(), back);
    if (fore.isValid())
        setBrush(foregroundRole(), fore);
    if (paletteChanged)
        m_label->setPalette(palette);
    // Without a back colour the fill is switched off, so a brush left in the palette from earlier
    // is not painted.
    m_label->setAutoFillBackground(back.isValid());
    // A blink changes the hex names written into the text, so the text is rebuilt from its
    // template. The tooltip is left alone until the next refresh.
    if (textHasColorKey && !textJustWritten) {
        currentText = replaceKeys(textTemplate, statistics);
        m_label->setText(currentText);
    }
}

// The label and strips cover the whole cell and the frame has no tooltip of its own, so each of
// them needs the text.
void FilterStatisticsWidget::setNewToolTip(const QString& toolTip)
{
    m_label->setToolTip(toolTip);
    for (QWidget* strip : qAsConst(m_strips))
        strip->setToolTip(toolTip);
}

// The colour passed along is not used: applyNewColor asks the engine for the active one. Blinks of
// colours this cell does not use end here, which matters with many cells on one engine.
void FilterStatisticsWidget::blinkHandler(QString colorName, QColor)
{
    if (isColorUsed(colorName))
        applyNewColor(false);
}

void FilterStatisticsWidget::matchCurrentFilterChanged()
{
    if (matchCurrentFilter) {
        QPalette palette = m_strips.first()->palette();
        palette.setBrush(QPalette::All, backgroundRole(), QBrush(QColor(255, 255, 0, 255)));
        for (QWidget* strip : qAsConst(m_strips)) {
            strip->setPalette(palette);
            strip->setAutoFillBackground(true);
        }
    } else {
        // The yellow brush may stay in the palette; it does not show once the fill is off.
        for (QWidget* strip : qAsConst(m_strips))
            strip->setAutoFillBackground(false);
    }
}

// Only observes: the event goes on to the base filter afterwards. Positions are global because
// label and strips each have their own local coordinates. Qt sends a separate double-click event
// in place of the second press, so a double click yields one mousePressed but two mouseClicked.
bool FilterStatisticsWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        if (auto* mouse = dynamic_cast<QMouseEvent*>(event)) {
            const QPoint global = mouse->globalPos();
            emit mousePressed(this, buttonNumber(mouse->button()), global.x(), global.y());
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
        if (dynamic_cast<QMouseEvent*>(event))
            emit mouseClicked(this);
    }
    return QFrame::eventFilter(watched, event);
}

QVariantMap FilterStatisticsWidget::getStatisticsAsMap() const
{
    QVariantMap map;
    // Without statistics the map holds the single key "error"; m_connected decides which of the
    // two causes is named. Otherwise the map's keys are the template placeholders plus the two
    // templates themselves.
    if (!statistics) {
        const QString text = m_connected
            ? QStringLiteral("filter statistics is not initialized for '%1' (wrong JSON format?)")
            : QStringLiteral("filter is not connected to configuration DP '%1' (missing DP?)");
        map.insert(QStringLiteral("error"), text.arg(filterDpName));
        return map;
    }
    for (auto it = processors.constBegin(); it != processors.constEnd(); ++it)
        map.insert(it.key(), it.value()->getAsVariant(statistics));
    map.insert(QStringLiteral("itemTextFormat"), textTemplate);
    map.insert(QStringLiteral("itemToolTipTextFormat"), toolTipTemplate);
    return map;
}
