/*
 * Builds the log history window and keeps its message count current. The table shows the buffer
 * through a sorting and colouring proxy, and the proxy's row and reset signals all lead to
 * updateCounter(), which asks the proxy for its row count. Reset empties the shared buffer itself
 * rather than the view, so the removal comes back through those same signals. Close takes a
 * separate path, through the button box's rejected signal.
 */
#include "DialogLogHistory.h"

#include "MsgLoggerColoredModel.h"
#include "MsgLoggerModel.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTableView>
#include <QVBoxLayout>

// Plain holder of widget pointers; they stay null until setupUi() has run, so the constructor
// calls that first.
struct DialogLogHistory::Form
{
    void setupUi(QDialog* dialog);

    QVBoxLayout* verticalLayout = nullptr; // not owned: all belong to the dialog
    QTableView* tableView = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* labelCount = nullptr;
    QDialogButtonBox* buttonBox = nullptr;
};

void DialogLogHistory::Form::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty()) {
        dialog->setObjectName(QStringLiteral("DialogLogHistory"));
    }
    dialog->resize(617, 309);
    dialog->setWindowTitle(QCoreApplication::translate("DialogLogHistory", "Log message history"));

    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(4);
    verticalLayout->setContentsMargins(2, 2, 2, 2);

    tableView = new QTableView(dialog);
    tableView->setObjectName(QStringLiteral("tableView"));
    tableView->setAlternatingRowColors(true);
    tableView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    tableView->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    tableView->setSortingEnabled(true);
    tableView->verticalHeader()->setVisible(true);
    verticalLayout->addWidget(tableView);

    // Created without a parent; verticalLayout takes ownership in addLayout() below.
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    // -1 keeps the style's default for top and bottom.
    horizontalLayout->setContentsMargins(9, -1, 9, -1);

    labelCount = new QLabel(dialog);
    labelCount->setObjectName(QStringLiteral("labelCount"));
    labelCount->setMargin(6);
    // Placeholder only: the constructor ends with updateCounter(), which replaces it.
    labelCount->setText(QCoreApplication::translate("DialogLogHistory", "counter"));
    horizontalLayout->addWidget(labelCount);

    // The expanding spacer takes the spare width and so keeps the buttons at the right edge.
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    buttonBox = new QDialogButtonBox(dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    // Close has the reject role and ends the dialog through rejected. Reset emits neither accepted
    // nor rejected, so buttonClicked() has to handle it.
    buttonBox->setStandardButtons(QDialogButtonBox::Close | QDialogButtonBox::Reset);
    buttonBox->setCenterButtons(false);
    horizontalLayout->addWidget(buttonBox);

    verticalLayout->addLayout(horizontalLayout);

    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
}

DialogLogHistory::DialogLogHistory(const QSharedPointer<MsgLoggerModel>& buffer, QWidget* parent)
    : QDialog(parent)
    , m_form(new Form)
    , m_buffer(buffer)
{
    m_form->setupUi(this);

    auto* proxy = new MsgLoggerColoredModel(this);
    proxy->setSourceModel(buffer.data());
    m_form->tableView->setModel(proxy);

    // Closing destroys the dialog instead of hiding it, so whoever keeps a pointer to it must
    // listen to destroyed().
    setAttribute(Qt::WA_DeleteOnClose);

    // Column settings must follow setModel(): before that the header has no sections to apply them
    // to.
    m_form->tableView->setColumnWidth(0, 170);
    m_form->tableView->setColumnWidth(1, 72);
    m_form->tableView->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);

    connect(m_form->buttonBox, &QDialogButtonBox::clicked, this, &DialogLogHistory::buttonClicked);
    connect(proxy, &QAbstractItemModel::rowsInserted, this, &DialogLogHistory::rowsInserted);
    connect(proxy, &QAbstractItemModel::rowsRemoved, this, &DialogLogHistory::rowsRemoved);
    connect(proxy, &QAbstractItemModel::modelReset, this, &DialogLogHistory::modelReset);

    updateCounter();
}

DialogLogHistory::~DialogLogHistory()
{
    // Frees only the struct of pointers; the widgets are children of the dialog and go with it.
    delete m_form;
}

void DialogLogHistory::buttonClicked(QAbstractButton* source)
{
    // The clicked signal arrives for Close as well, which needs nothing more here.
    if (m_form->buttonBox->standardButton(source) != QDialogButtonBox::Reset) {
        return;
    }
    auto* proxy = qobject_cast<MsgLoggerColoredModel*>(m_form->tableView->model());
    if (!proxy) {
        return;
    }
    // Without a source model the cast gives null and Reset does nothing.
    if (auto* logBuffer = qobject_cast<MsgLoggerModel*>(proxy->sourceModel())) {
        logBuffer->clear();
    }
}

void DialogLogHistory::rowsInserted(const QModelIndex& parent, int first, int last)
{
    Q_UNUSED(parent)
    Q_UNUSED(first)
    Q_UNUSED(last)
    updateCounter();
}

void DialogLogHistory::rowsRemoved(const QModelIndex& parent, int first, int last)
{
    Q_UNUSED(parent)
    Q_UNUSED(first)
    Q_UNUSED(last)
    updateCounter();
}

void DialogLogHistory::modelReset()
{
    updateCounter();
}

void DialogLogHistory::updateCounter()
{
    m_form->labelCount->setText(tr("Total: %1").arg(m_form->tableView->model()->rowCount()));
}
