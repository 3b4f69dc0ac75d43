/*
 * Keeps the checked state of a button and the include flag of a shared predefined filter equal in
 * both directions. A click writes the flag and emits filterChanged; setFilter copies the flag of a
 * matching filter into the shared one and then into the button. Property and side are answered
 * from the filter itself.
 */
#include "WFixedFilterToggleButton.h"

#include "ui_WFilterToggleButton.h"

WFixedFilterToggleButton::WFixedFilterToggleButton(
    const WildcardConfig& wildcards, const QSharedPointer<ValueFilterFixed>& filter, QWidget* parent)
    : WFilter(wildcards, filter->getValueId(), filter->getSource(), parent)
    , m_filter(filter)
    , m_ui(new Ui::WFilterToggleButton)
{
    m_ui->setupUi(this);
    // setChecked does not emit clicked, so showing a state here or in setFilter does not run
    // buttonClicked.
    m_ui->button->setChecked(m_filter->isInclude());
    connect(m_ui->button, &QToolButton::clicked, this, qOverload<bool>(&WFixedFilterToggleButton::buttonClicked));
}

WFixedFilterToggleButton::~WFixedFilterToggleButton()
{
    delete m_ui;
}

QSharedPointer<ValueFilter> WFixedFilterToggleButton::getFilter(bool matchCase)
{
    m_filter->setMatchCase(matchCase);
    // The copy is made after the case flag is set, so it carries the flag, and later clicks change
    // only the shared filter.
    return QSharedPointer<ValueFilterFixed>::create(*m_filter);
}

bool WFixedFilterToggleButton::setFilter(const QSharedPointer<ValueFilter>& filter, bool matchCase, QString& error)
{
    const QSharedPointer<ValueFilterFixed> fixed = filter.dynamicCast<ValueFilterFixed>();
    // A null filter or another filter class gives a null cast and is refused with error untouched,
    // as is a different kind.
    if (!fixed || !isPropertyMatch(filter, error) || fixed->getKind() != m_filter->getKind())
        return false;
    m_filter->setMatchCase(matchCase);
    if (fixed->isInclude() != m_filter->isInclude()) {
        m_filter->setInclude(fixed->isInclude());
        m_ui->button->setChecked(fixed->isInclude());
    }
    return true;
}

void WFixedFilterToggleButton::setMatchCase(bool matchCase)
{
    m_filter->setMatchCase(matchCase);
}

QString WFixedFilterToggleButton::getColumnId() const
{
    return m_filter->getValueId();
}

Constants::ValueSource WFixedFilterToggleButton::getSource()
{
    return m_filter->getSource();
}

void WFixedFilterToggleButton::setText(const QString& text)
{
    m_ui->button->setText(text);
}

void WFixedFilterToggleButton::setToolTip(const QString& text)
{
    m_ui->button->setToolTip(text);
}

void WFixedFilterToggleButton::setTextColor(const QColor& color)
{
    QPalette palette = m_ui->button->palette();
    palette.setBrush(QPalette::All, QPalette::ButtonText, QBrush(color, Qt::SolidPattern));
    m_ui->button->setPalette(palette);
}

void WFixedFilterToggleButton::buttonClicked(bool)
{
    buttonClicked();
}

void WFixedFilterToggleButton::buttonClicked()
{
    const bool checked = m_ui->button->isChecked();
    // Equal states mean nothing changed, so no signal.
    if (checked == m_filter->isInclude())
        return;
    m_filter->setInclude(checked);
    emit filterChanged();
}
