#pragma once

#include "AlarmModelsExport.h"
#include "StringPatternTextEdit.h"
#include "WFilter.h"

// Editor of a string-pattern filter in a small text edit that opens a larger popup window on the same document as
// soon as the text needs more height than the edit has. Completions work on the word under the cursor.
//
// The inline edit, the popup window and the popup's edit are its children. UI thread only.
class ALARMMODELS_EXPORT ExpandingStringPatternEdit : public WFilter
{
    Q_OBJECT

public:
    ExpandingStringPatternEdit(
        const WildcardConfig& config, const QString& propName, Constants::ValueSource source, QWidget* parent);
    ~ExpandingStringPatternEdit() override;

    QSharedPointer<ValueFilter> getFilter(bool matchCase) override;
    // Shows the text without opening the popup.
    bool setFilter(const QSharedPointer<ValueFilter>& filter, bool matchCase, QString& error) override;
    void setMatchCase(bool matchCase) override;
    void setCompletionStrings(const QStringList& completions) override;

    void setMaximumExpandedSize(const QSize& size);
    StringPatternTextEdit* getPatternTextEdit() const { return m_edit; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void showPopupIfNotVisible();
    void filterDocChanged();

private:
    StringPatternTextEdit* m_edit;
    QWidget* m_popup;
    StringPatternTextEdit* m_popupEdit;
    bool m_matchCase = false;
    // Set by setFilter: the document change that follows is no reason to open the popup.
    bool m_ignore = false;
};
