#pragma once

#include "AlarmModelsExport.h"
#include "MsgLoggingProducer.h"
#include "WildcardConfig.h"

#include <QCompleter>
#include <QTextCursor>
#include <QTextEdit>

class StringPatternHighlighter;

// A one-line text edit for ";"-separated patterns: Return moves the focus on instead of breaking the line, pasted
// line breaks become separators, and completions work on the part between the separators around the cursor.
//
// Owns its completer (null while there are no completion strings) and its highlighter. Logs into the buffer of the
// wildcard configuration given. UI thread only.
class ALARMMODELS_EXPORT SingleLineTextEdit : public QTextEdit, public MsgLoggingProducer
{
    Q_OBJECT

public:
    SingleLineTextEdit(const WildcardConfig& config, QWidget* parent);
    ~SingleLineTextEdit() override;

    // Replaces the text without opening the completer.
    void setText(const QString& text);
    // An empty list removes the completer.
    void setCompletionStrings(const QStringList& completions);
    void setMatchCase(bool matchCase);
    bool isMatchCase() const { return m_matchCase; }
    void hidePopup();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void lostFocus();

protected:
    // Selects the part under the cursor, separators excluded.
    QTextCursor getPartSelection() const;
    QString getTextUnderCursor() const;
    void displayCompleter();
    // True (and the event ignored) for the keys that the visible completer popup handles itself.
    bool isKeyFromCompleter(QKeyEvent* event);

    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    QSize viewportSizeHint() const override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private slots:
    void insertCompletion(const QString& completion);
    void cursorMoved();

private:
    const QString m_separator = QStringLiteral(";");
    QCompleter* m_completer = nullptr;
    StringPatternHighlighter* m_highlighter;
    bool m_matchCase = false;
    bool m_settingText = false;
};
