#include "DialogSystemConnections.h"

#include "AlarmsProxyModel.h"
#include "SysConnectModel.h"

#include "ui_DialogSystemConnections.h"

#include <QStyle>

DialogSystemConnections::DialogSystemConnections(AlarmsProxyModel* proxy, QWidget* parent)
    : QDialog(parent)
    , MsgLoggingProducer(proxy)
    , m_ui(new Ui::DialogSystemConnections)
    , m_model(nullptr)
{
    m_ui->setupUi(this);

    m_model = new SysConnectModel(proxy, this);
    m_model->setNoConnectIcon(style()->standardIcon(QStyle::SP_BrowserStop));
    m_ui->tableView->setModel(m_model);
    connect(m_model, &SysConnectModel::columnWidhtCanChange, m_ui->tableView, &QTableView::resizeColumnsToContents);
    // The model's first fill came before the view listened.
    m_ui->tableView->resizeColumnsToContents();

    setAttribute(Qt::WA_DeleteOnClose);
    // The dialog may be left open longer than the view lives.
    connect(proxy, &QObject::destroyed, this, &QWidget::close);
}

DialogSystemConnections::~DialogSystemConnections()
{
    delete m_ui;
}
