#pragma once

#include "AlarmModelsExport.h"
#include "ValueFilterStringPattern.h"

#include <QCompleter>
#include <QStringList>
#include <QTextEdit>

class StringPatternHighlighter;

// A multi-line text edit that is itself the string-pattern filter it edits; completions work on the word under the
// cursor (Ctrl+E asks for them). With "alwaysShowNonEmpty" an emptied text turns back into the zero-or-more wildcard.
// The filter part never checks the property: its owner does.
//
// Owns its completer and its highlighter. UI thread only.
class ALARMMODELS_EXPORT StringPatternTextEdit : public QTextEdit, public ValueFilterStringPattern
{
    Q_OBJECT

public:
    StringPatternTextEdit(
        const WildcardConfig& config, const QString& propName, Constants::ValueSource source, QWidget* parent);
    ~StringPatternTextEdit() override;

    // A copy of the filter for the current text, or null when it is empty.
    QSharedPointer<ValueFilter> getFilter(bool matchCase);
    bool setFilter(const QSharedPointer<ValueFilter>& filter, bool matchCase, QString& error);
    // `list` must already be sorted with this filter's case sensitivity.
    void setCompletionStrings(const QStringList& list);
    void setCompleterMatchCase(bool matchCase);
    void setCompleter(QCompleter* completer);
    QCompleter* getCompleter() const { return m_completer; }

signals:
    void gotFocus();
    void lostFocus();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private slots:
    void insertCompletion(const QString& completion);
    void keepDocumentNonEmpty();

private:
    QString textUnderCursor() const;

    QStringList m_completionStrings;
    QCompleter* m_completer = nullptr;
    StringPatternHighlighter* m_highlighter;
};
