/*
 * Parses a line of number rules and shows the outcome on the input field. Typed text and a filter
 * set from outside meet in parseFilterString(), which hands the text to the inherited number
 * filter, then shows its rule descriptions and errors, then emits filterChanged(). The parsed
 * state lives in the editor itself, so getFilter() only has to copy it.
 */
#include "WEditFilterRuleNumbers.h"

#include "ui_WEditFilterRuleNumbers.h"

#include <QApplication>
#include <QToolTip>

const QString WEditFilterRuleNumbers::toolTipBlank = QStringLiteral("No rules set");

WEditFilterRuleNumbers::WEditFilterRuleNumbers(
    const WildcardConfig& wildcards, const QString& columnId, Constants::ValueSource source, QWidget* parent)
    : WFilter(wildcards, columnId, source, parent)
    , ValueFilterNumbers(wildcards, columnId, source, false)
    , m_ui(new Ui::WEditFilterRuleNumbers)
{
    m_ui->setupUi(this);
    // textEdited comes only from user input, not from setText(); setFilter() therefore has to
    // parse for itself and can do so without a tool tip popping up.
    connect(m_ui->txtInput, &QLineEdit::textEdited, this, &WEditFilterRuleNumbers::parseInput);
    m_ui->txtInput->setToolTip(toolTipBlank);
    if (WFilter::m_wildcardConfig.isAlwaysShowNonEmpty())
        m_ui->txtInput->setPlaceholderText(QString(WFilter::m_wildcardConfig.getMatchZeroOrMoreChars()));
}

WEditFilterRuleNumbers::~WEditFilterRuleNumbers()
{
    delete m_ui;
}

QSharedPointer<ValueFilter> WEditFilterRuleNumbers::getFilter(bool)
{
    if (isEmpty())
        return QSharedPointer<ValueFilter>();
    // The cast picks out the number filter part for copying, so later typing does not alter a
    // filter already handed out.
    return QSharedPointer<ValueFilterNumbers>::create(static_cast<const ValueFilterNumbers&>(*this));
}

bool WEditFilterRuleNumbers::setFilter(const QSharedPointer<ValueFilter>& filter, bool, QString& error)
{
    if (!isPropertyMatch(filter, error))
        return false;
    const QSharedPointer<ValueFilterNumbers> numbers = filter.dynamicCast<ValueFilterNumbers>();
    if (!numbers)
        return false;
    m_ui->txtInput->setText(numbers->getFilterText());
    parseFilterString(numbers->getFilterText(), false);
    return true;
}

void WEditFilterRuleNumbers::setMatchCase(bool) { }

QString WEditFilterRuleNumbers::getInputError() const
{
    if (m_ruleErrors.isEmpty())
        return QString();
    return QStringLiteral("Failed to parse: ") + m_ruleErrors.join(QStringLiteral("; "));
}

Constants::ValueSource WEditFilterRuleNumbers::getSource()
{
    // The qualifier is needed: a plain getSource() in this non-const method would call itself
    // without end.
    return WFilter::getSource();
}

void WEditFilterRuleNumbers::parseInput(const QString& text)
{
    parseFilterString(text, true);
}

void WEditFilterRuleNumbers::parseFilterString(const QString& text, bool showFeedback)
{
    // Parsing has to come first, as setFeedback() reads the descriptions and errors of the filter
    // part.
    setFilterText(text);
    setFeedback(showFeedback);
    emit filterChanged();
}

void WEditFilterRuleNumbers::setFeedback(bool show)
{
    QString tip;
    if (m_ruleDescriptions.isEmpty() && m_ruleErrors.isEmpty()) {
        tip = toolTipBlank;
    } else {
        if (!m_ruleDescriptions.isEmpty())
            tip = QStringLiteral("Filtering rules:\n  ") + m_ruleDescriptions.join(QStringLiteral("\n  "));
        if (!m_ruleErrors.isEmpty()) {
            // The blank line is added only when rules stand above the warning; with errors alone
            // the tip starts with the warning.
            if (!tip.isEmpty())
                tip += QStringLiteral("\n\n");
            tip += QStringLiteral("Warning! Failed to parse:\n  ") + m_ruleErrors.join(QStringLiteral("\n  "));
        }
    }
    m_ui->txtInput->setToolTip(tip);
    // Starts from the application's palette each time, so the error colour goes away once the line
    // parses again.
    QPalette palette = QApplication::palette(m_ui->txtInput);
    if (!m_ruleErrors.isEmpty())
        palette.setColor(m_ui->txtInput->backgroundRole(), m_invalidColor);
    m_ui->txtInput->setPalette(palette);
    if (show)
        QToolTip::showText(m_ui->txtInput->mapToGlobal(QPoint(0, 6)), tip, m_ui->txtInput);
}
