#include "QuickFilterOptions.h"

#include "QuickCellFilter.h"

#include "ui_QuickFilterOptions.h"

QuickFilterOptions::QuickFilterOptions(const MsgLoggingProducer* producer, QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint)
    , MsgLoggingProducer(producer)
    , m_ui(new Ui::QuickFilterOptions)
{
    m_ui->setupUi(this);
    connect(m_ui->checkBoxMatchCase, &QCheckBox::stateChanged, this, &QuickFilterOptions::matchCaseChanged);
    connect(m_ui->checkBoxMatchFullColumn, &QCheckBox::stateChanged, this, &QuickFilterOptions::matchFullColumnChanged);
    connect(m_ui->radioButtonWildCard, &QRadioButton::toggled, this, &QuickFilterOptions::modeToggeled);
    connect(m_ui->radioButtonRegExp, &QRadioButton::toggled, this, &QuickFilterOptions::modeToggeled);
    connect(m_ui->radioButtonString, &QRadioButton::toggled, this, &QuickFilterOptions::modeToggeled);
}

QuickFilterOptions::~QuickFilterOptions()
{
    delete m_ui;
}

void QuickFilterOptions::setFilterOptions(const QuickCellFilter& filter)
{
    m_ui->checkBoxMatchCase->setChecked(filter.isMatchCase());
    m_ui->checkBoxMatchFullColumn->setChecked(filter.isMatchFullColumn());
    // Stored first, so that the radio buttons' toggling finds no change to report.
    m_mode = filter.getMode();
    switch (m_mode) {
    case QuickCellFilter::FixedString:
        m_ui->radioButtonString->setChecked(true);
        break;
    case QuickCellFilter::RegularExpression:
        m_ui->radioButtonRegExp->setChecked(true);
        break;
    default:
        m_ui->radioButtonWildCard->setChecked(true);
        break;
    }
}

void QuickFilterOptions::modeToggeled(bool)
{
    int mode = QuickCellFilter::Wildcard;
    if (m_ui->radioButtonRegExp->isChecked())
        mode = QuickCellFilter::RegularExpression;
    else if (m_ui->radioButtonString->isChecked())
        mode = QuickCellFilter::FixedString;
    if (mode == m_mode)
        return;
    m_mode = mode;
    emit modeChanged(mode);
}
