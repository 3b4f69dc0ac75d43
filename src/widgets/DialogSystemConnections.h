#pragma once

#include "AlarmModelsExport.h"
#include "MsgLoggingProducer.h"

#include <QDialog>

class AlarmsProxyModel;
class SysConnectModel;

namespace Ui {
class DialogSystemConnections;
}

// Small non-modal dialog "System Connections": the systems of one alarm view in a table of checkable cells
// (SysConnectModel), each marked when unreachable, ticked to connect the system for the view. Deletes itself when
// closed, and closes when the view's proxy is destroyed, so that it never shows systems of a view that is gone.
//
// UI thread only. Owns its form and its model (a child object); logs into the proxy's buffer; the proxy is not owned.
class ALARMMODELS_EXPORT DialogSystemConnections : public QDialog, public MsgLoggingProducer
{
    Q_OBJECT

public:
    // proxy must not be null.
    DialogSystemConnections(AlarmsProxyModel* proxy, QWidget* parent);
    ~DialogSystemConnections() override;

private:
    Ui::DialogSystemConnections* m_ui; // owned
    SysConnectModel* m_model; // child object
};
