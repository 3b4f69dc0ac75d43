#pragma once

#include "AlarmModelsExport.h"
#include "SingleLineTextEdit.h"
#include "WFilter.h"

// Editor of a string-pattern filter in one line (a SingleLineTextEdit named "text_<property id>"); completions
// work on the ";"-separated part under the cursor. Reports its text to dependent completions when the edit loses
// the focus.
//
// The edit is its child. UI thread only.
class ALARMMODELS_EXPORT StringPatternEditor : public WFilter
{
    Q_OBJECT

public:
    StringPatternEditor(
        const WildcardConfig& config, const QString& propName, Constants::ValueSource source, QWidget* parent);
    ~StringPatternEditor() override;

    QSharedPointer<ValueFilter> getFilter(bool matchCase) override;
    bool setFilter(const QSharedPointer<ValueFilter>& filter, bool matchCase, QString& error) override;
    void setMatchCase(bool matchCase) override;
    void setCompletionStrings(const QStringList& completions) override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private slots:
    void filterDocChanged();

private:
    SingleLineTextEdit* m_edit;
};
