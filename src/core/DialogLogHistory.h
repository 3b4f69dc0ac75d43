#pragma once

#include "AlarmModelsExport.h"

#include <QDialog>
#include <QSharedPointer>

class MsgLoggerModel;
class QAbstractButton;

// Non-modal "Log message history" dialog: the sortable, coloured table of a log buffer's messages, their count and a
// Reset button that empties the buffer. Deletes itself when closed. Runs in the user-interface thread only.
class ALARMMODELS_EXPORT DialogLogHistory : public QDialog
{
    Q_OBJECT

public:
    DialogLogHistory(const QSharedPointer<MsgLoggerModel>& buffer, QWidget* parent);
    ~DialogLogHistory() override;

private slots:
    void buttonClicked(QAbstractButton* source);
    void rowsInserted(const QModelIndex& parent, int first, int last);
    void rowsRemoved(const QModelIndex& parent, int first, int last);
    void modelReset();

private:
    struct Form;

    void updateCounter();

    Form* m_form; // owned
    // The table's proxy does not keep its source alive; this does, also when the label switches to another buffer.
    QSharedPointer<MsgLoggerModel> m_buffer;
};
