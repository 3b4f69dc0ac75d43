/*
 * Translates between a date filter and a form with a method list and two date-time editors. The
 * list index is used directly as the comparison method in both directions, so the order of the
 * form's items must match the values of ValueFilterDate. A change of method or date ends in
 * filterChanged(), and getFilter() builds a new filter from the widgets at each call.
 */
#include "WEditFilterRuleDate.h"

#include "ValueFilterDate.h"
#include "ui_WEditFilterRuleDate.h"

WEditFilterRuleDate::WEditFilterRuleDate(const WildcardConfig& wildcards, const QString& columnId,
    Constants::ValueSource source, const QString& displayFormat, QWidget* parent)
    : WFilter(wildcards, columnId, source, parent)
    , m_ui(new Ui::WEditFilterRuleDate)
{
    m_ui->setupUi(this);
    const QDateTime now = QDateTime::currentDateTime();
    m_ui->dtFirst->setDisplayFormat(displayFormat);
    m_ui->dtSecond->setDisplayFormat(displayFormat);
    m_ui->dtFirst->setDateTime(now);
    m_ui->dtSecond->setDateTime(now);
    // Connected after both editors got the current time, so that start value does not run the
    // slots.
    connect(m_ui->cbCompMethod, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &WEditFilterRuleDate::compMethodChanged);
    connect(m_ui->dtFirst, &QDateTimeEdit::dateTimeChanged, this, &WEditFilterRuleDate::dateTimeChanged);
    connect(m_ui->dtSecond, &QDateTimeEdit::dateTimeChanged, this, &WEditFilterRuleDate::dateTimeChanged);
}

WEditFilterRuleDate::~WEditFilterRuleDate()
{
    delete m_ui;
}

QSharedPointer<ValueFilter> WEditFilterRuleDate::getFilter(bool matchCase)
{
    const int method = m_ui->cbCompMethod->currentIndex();
    // The comparison also catches index -1, which a combo box reports when nothing is chosen.
    if (method <= ValueFilterDate::Undefined)
        return QSharedPointer<ValueFilter>();
    auto filter = QSharedPointer<ValueFilterDate>::create(m_wildcardConfig, m_columnId, m_source, matchCase);
    filter->setComparisonMethod(method);
    filter->setFirstDate(m_ui->dtFirst->dateTime());
    filter->setSecondDate(m_ui->dtSecond->dateTime());
    return filter;
}

bool WEditFilterRuleDate::setFilter(const QSharedPointer<ValueFilter>& filter, bool, QString& error)
{
    // Both checks come before the first widget is touched, so a refused filter leaves the editor
    // as it was.
    if (!isPropertyMatch(filter, error))
        return false;
    const QSharedPointer<ValueFilterDate> date = filter.dynamicCast<ValueFilterDate>();
    if (!date)
        return false;
    m_ui->dtFirst->setDateTime(date->getFirstDate());
    m_ui->dtSecond->setDateTime(date->getsSecondDate());
    m_ui->cbCompMethod->setCurrentIndex(int(date->getComparisonMethod()));
    return true;
}

void WEditFilterRuleDate::setMatchCase(bool) { }

void WEditFilterRuleDate::compMethodChanged(int index)
{
    m_ui->dtFirst->setEnabled(index != ValueFilterDate::Undefined);
    m_ui->dtSecond->setEnabled(index == ValueFilterDate::Between);
    emit filterChanged();
}

void WEditFilterRuleDate::dateTimeChanged(const QDateTime&)
{
    emit filterChanged();
}
