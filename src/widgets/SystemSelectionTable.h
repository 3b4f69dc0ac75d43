#pragma once

#include "AlarmModelsExport.h"
#include "MsgLoggingProducer.h"
#include "PopupFrame.h"

#include <QString>
#include <QStringList>

class SystemSelectionModel;

namespace Ui {
class SystemSelectionTable;
}

// Popup choosing the systems of a history query: the archive map's systems as a grid of check boxes
// (SystemSelectionModel), a wildcard filter line that highlights matching systems and counts them, buttons that
// select or unselect all matching systems, and the count of selected systems.
//
// UI thread only. Owns its form; the model is a child object; owned by its Qt parent.
class ALARMMODELS_EXPORT SystemSelectionTable : public PopupFrame, public MsgLoggingProducer
{
    Q_OBJECT

public:
    // Logs into producer's buffer.
    SystemSelectionTable(const MsgLoggingProducer* producer, QWidget* parent);
    ~SystemSelectionTable() override;

    QStringList getSelectedSystems() const;
    int getTotalSystemCount() const;
    void setInitial(const QStringList& systems);
    // An error text for an unknown system; empty on success.
    QString setSelectedSystems(const QStringList& systems);

signals:
    void selectionChanged(int nSelected, int nTotal);

private slots:
    void filterTextChanged(QString text);
    void buttonClicked();
    void sysSelectionChanged(int nSelected, int nTotal);

private:
    Ui::SystemSelectionTable* m_ui;
    SystemSelectionModel* m_model; // child object
};
