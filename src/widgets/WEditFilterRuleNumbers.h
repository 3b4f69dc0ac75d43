#pragma once

#include "AlarmModelsExport.h"
#include "ValueFilterNumbers.h"
#include "WFilter.h"

#include <QColor>

namespace Ui {
class WEditFilterRuleNumbers;
}

// Editor of a number filter: one line of comma-separated rules ("5", "<10", "!3", "1-5"). The editor is itself the
// number filter it edits; its tool tip lists the rules it understood and the parts it could not parse. The number
// filter part is made with the editor's wildcard configuration, column id and side, and never matches case. A line
// with parts that do not parse turns red: the filter leaves them out, and the panel refuses to apply it.
//
// Owns its form. UI thread only.
class ALARMMODELS_EXPORT WEditFilterRuleNumbers : public WFilter, public ValueFilterNumbers
{
    Q_OBJECT

public:
    static const QString toolTipBlank;

    WEditFilterRuleNumbers(
        const WildcardConfig& wildcards, const QString& columnId, Constants::ValueSource source, QWidget* parent);
    ~WEditFilterRuleNumbers() override;

    QSharedPointer<ValueFilter> getFilter(bool matchCase) override;
    bool setFilter(const QSharedPointer<ValueFilter>& filter, bool matchCase, QString& error) override;
    void setMatchCase(bool matchCase) override;
    Constants::ValueSource getSource() override;
    // "Failed to parse: " and the parts that do not parse; empty when every part is a rule.
    QString getInputError() const override;
    // The filter's const form stays callable; both give the same source.
    using ValueFilterNumbers::getSource;

public slots:
    // Parses what the user typed and shows the result as a tool tip at once.
    void parseInput(const QString& text);

private:
    void parseFilterString(const QString& text, bool showFeedback);
    void setFeedback(bool show);

    Ui::WEditFilterRuleNumbers* m_ui;
    const QColor m_invalidColor { 255, 160, 160 }; // as the quick filter line's
};
