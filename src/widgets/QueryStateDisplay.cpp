#include "QueryStateDisplay.h"

#include "SourceStateColor.h"
#include "ui_QueryStateDisplay.h"

#include <QStyle>

QueryStateDisplay::QueryStateDisplay(QWidget* parent)
    : PopupFrame(parent)
    , m_ui(new Ui::QueryStateDisplay)
{
    m_ui->setupUi(this);
    m_ui->buttonAbortQuery->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
    connect(m_ui->buttonAbortQuery, &QToolButton::clicked, this, &QueryStateDisplay::abortQuery);
    connect(&m_timer, &QTimer::timeout, this, &QueryStateDisplay::timerTick);
    m_timer.start(1000);
}

QueryStateDisplay::~QueryStateDisplay()
{
    delete m_ui;
}

void QueryStateDisplay::displaySourceState(Constants::SourceState state)
{
    if (state == m_state)
        return;
    setElementsVisibility(state);
    m_state = state;
    m_ui->textSourceState->setText(Constants::getSourceStateVisibleName(state));

    if (isStateToMeasureTime()) {
        if (!m_startTime.isValid())
            m_startTime = QDateTime::currentDateTimeUtc();
    } else {
        m_startTime = QDateTime();
    }

    const QColor color = findStateColor(state);
    if (!color.isValid()) {
        m_ui->textSourceState->setAutoFillBackground(false);
        return;
    }
    QPalette palette = m_ui->textSourceState->palette();
    palette.setColor(backgroundRole(), color);
    m_ui->textSourceState->setPalette(palette);
    m_ui->textSourceState->setAutoFillBackground(true);
}

void QueryStateDisplay::displaySourceCounts(unsigned int total, unsigned int matching)
{
    if (m_state != Constants::QueryResult)
        return;
    m_ui->textTotalCount->setText(QString::number(total));
    m_ui->textMatchingCount->setText(QString::number(matching));
}

QString QueryStateDisplay::formatTimeSpent(qint64 seconds)
{
    const QLatin1Char zero('0');
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, zero)
        .arg((seconds / 60) % 60, 2, 10, zero)
        .arg(seconds % 60, 2, 10, zero);
}

QColor QueryStateDisplay::findStateColor(Constants::SourceState state)
{
    return SourceStateColor::of(state);
}

void QueryStateDisplay::timerTick()
{
    if (!m_startTime.isValid() || !isStateToMeasureTime() || !isVisible())
        return;
    m_ui->textTimeSpent->setText(formatTimeSpent(m_startTime.secsTo(QDateTime::currentDateTimeUtc())));
}

void QueryStateDisplay::setElementsVisibility(Constants::SourceState state)
{
    bool busy = false;
    bool emptyFields = false;
    switch (state) {
    case Constants::Prepare:
        busy = true;
        emptyFields = true;
        break;
    case Constants::Query:
    case Constants::QueryResult:
        busy = true;
        break;
    case Constants::QueryFinished:
    case Constants::QueryFailed:
    case Constants::QueryAborted:
        break;
    case Constants::Invalid:
    case Constants::Idle:
    case Constants::Connect:
    case Constants::Connected:
        emptyFields = true;
        break;
    default:
        return;
    }
    m_ui->progressBar->setVisible(busy);
    m_ui->buttonAbortQuery->setVisible(busy);
    if (emptyFields) {
        m_ui->textTimeSpent->clear();
        m_ui->textTotalCount->clear();
        m_ui->textMatchingCount->clear();
    }
}

bool QueryStateDisplay::isStateToMeasureTime() const
{
    return m_state == Constants::Prepare || m_state == Constants::Query || m_state == Constants::QueryResult;
}
