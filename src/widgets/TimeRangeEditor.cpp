/*
 * Ties the widgets of the form to a private copy of a time range. User input lands in a slot,
 * which writes it to m_range and reports the range with changed(); after a new type or count,
 * displayTimeRange() also carries the range back into the widgets. That refresh sets child widgets
 * whose signals call the same slots, so it runs with the editor's own signals blocked.
 */
#include "TimeRangeEditor.h"

#include "ui_TimeRangeEditor.h"

#include <QMetaEnum>

TimeRangeEditor::TimeRangeEditor(const TimeRange& range, QWidget* parent)
    : PopupFrame(parent)
    , m_ui(new Ui::TimeRangeEditor)
    , m_range(range)
{
    m_ui->setupUi(this);

    // The item text is the enum key itself, because typeSelected() turns the text back into a
    // value with keyToValue(); a translated label would fail there.
    const QMetaEnum types = QMetaEnum::fromType<TimeRange::RangeType>();
    for (int i = 0; i < types.keyCount(); ++i) {
        m_ui->comboBoxRangeType->addItem(QString::fromLatin1(types.key(i)), types.value(i));
        if (types.value(i) == m_range.getType())
            m_ui->comboBoxRangeType->setCurrentIndex(i);
    }
    connect(m_ui->comboBoxRangeType, &QComboBox::textActivated, this, &TimeRangeEditor::typeSelected);

    m_ui->dateTimeEditFrom->setDisplayFormat(TimeRange::getDateTimeFormat());
    m_ui->dateTimeEditTo->setDisplayFormat(TimeRange::getDateTimeFormat());
    // This first fill comes before the spin box and date connections below, so it cannot write
    // widget values back into m_range.
    setTimeSpec(m_range.getTimeSpec());

    connect(
        m_ui->spinBoxRangeValue, QOverload<int>::of(&QSpinBox::valueChanged), this, &TimeRangeEditor::spinValueChanged);
    connect(m_ui->dateTimeEditFrom, &QDateTimeEdit::dateTimeChanged, this, &TimeRangeEditor::startTimeChanged);
    connect(m_ui->dateTimeEditTo, &QDateTimeEdit::dateTimeChanged, this, &TimeRangeEditor::endTimeChanged);
    connect(m_ui->buttonFromNow, &QToolButton::clicked, this, &TimeRangeEditor::nowButtonClicked);
    connect(m_ui->buttonToNow, &QToolButton::clicked, this, &TimeRangeEditor::nowButtonClicked);
}

TimeRangeEditor::~TimeRangeEditor()
{
    delete m_ui;
}

void TimeRangeEditor::setTimeSpec(Qt::TimeSpec spec)
{
    m_ui->dateTimeEditFrom->setTimeSpec(spec);
    m_ui->dateTimeEditTo->setTimeSpec(spec);
    m_ui->textTimeZone->setText(QString::fromLatin1(QMetaEnum::fromType<Qt::TimeSpec>().valueToKey(spec)));
    if (m_range.getTimeSpec() != spec)
        m_range.setTimeSpec(spec);
    displayTimeRange(true);
}

void TimeRangeEditor::showEvent(QShowEvent* event)
{
    PopupFrame::showEvent(event);
    displayTimeRange(true);
}

void TimeRangeEditor::displayTimeRange(bool forced)
{
    // A hidden popup can skip the refresh, since showEvent() forces one at the next opening.
    if (!forced && !isVisible())
        return;
    // The editor's own changed() stays quiet; the child widgets' signals still reach the slots below.
    const bool wasBlocked = blockSignals(true);

    const QString label = m_range.getValueLabel();
    // An empty label marks a type without a count; the spin box is hidden and keeps its old value.
    if (label.isEmpty()) {
        m_ui->spinBoxRangeValue->hide();
    } else {
        m_ui->spinBoxRangeValue->setSuffix(label);
        m_ui->spinBoxRangeValue->setValue(m_range.getValueCount());
        m_ui->spinBoxRangeValue->show();
    }
    m_ui->dateTimeEditFrom->setDateTime(m_range.getStartTime());
    m_ui->dateTimeEditTo->setDateTime(m_range.getEndTime());

    const bool arbitrary = m_range.getType() == TimeRange::Arbitrary;
    m_ui->dateTimeEditFrom->setEnabled(arbitrary);
    m_ui->dateTimeEditTo->setEnabled(arbitrary);
    m_ui->buttonFromNow->setEnabled(arbitrary);
    m_ui->buttonToNow->setEnabled(arbitrary);

    // Restores the earlier state instead of plain false: setValue() above can re-enter through
    // spinValueChanged(), and the inner call must leave the outer block in place.
    blockSignals(wasBlocked);
}

void TimeRangeEditor::typeSelected(QString text)
{
    MSG_DEBUG(&m_range) << "type selected " << text;
    bool ok = false;
    const int value = QMetaEnum::fromType<TimeRange::RangeType>().keyToValue(text.toLatin1().constData(), &ok);
    // An unknown key leaves the range as it was and emits nothing.
    if (!ok) {
        MSG_CRITICAL(&m_range) << "conversion to enum value (RangeType) failed for string: " << text;
        return;
    }
    m_range.setType(static_cast<TimeRange::RangeType>(value));
    displayTimeRange(false);
    emit changed(m_range);
}

void TimeRangeEditor::spinValueChanged(int value)
{
    m_range.setValueCount(value);
    displayTimeRange(false);
    emit changed(m_range);
}

void TimeRangeEditor::startTimeChanged(QDateTime dateTime)
{
    m_range.setStartTime(dateTime);
    emit changed(m_range);
}

void TimeRangeEditor::endTimeChanged(QDateTime dateTime)
{
    m_range.setEndTime(dateTime);
    emit changed(m_range);
}

void TimeRangeEditor::nowButtonClicked()
{
    // currentDateTime() gives local time; toUTC() keeps the instant and changes only its form, so
    // 14:00 two hours ahead of UTC becomes 12:00 UTC.
    QDateTime now = QDateTime::currentDateTime();
    if (m_range.getTimeSpec() == Qt::UTC)
        now = now.toUTC();
    const QObject* source = sender();
    if (source == m_ui->buttonFromNow) {
        // A differing value already reaches startTimeChanged() from here; the two lines after it
        // also report the click when the editor's value stays the same.
        m_ui->dateTimeEditFrom->setDateTime(now);
        m_range.setStartTime(now);
        emit changed(m_range);
    } else if (source == m_ui->buttonToNow) {
        m_ui->dateTimeEditTo->setDateTime(now);
        m_range.setEndTime(now);
        emit changed(m_range);
    } else {
        MSG_WARNING(&m_range) << "nowButtonClicked() from unexpected source: "
                              << (source != nullptr ? source->objectName() : QStringLiteral("NULL"));
    }
}
