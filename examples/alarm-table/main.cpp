// An alarm table over the shared alarm model of the live alarms, with the quick filter line above it and, while the
// table is empty, a line that says where its alarms come from.
// With --check it shows the window for a moment, prints what it shows and exits: 0 when the table has its model.
#include <AlarmModelsMrn/AlarmsModel.h>
#include <AlarmModelsMrn/AlarmsProxyModel.h>
#include <AlarmModelsMrn/MsgLoggingOwner.h>
#include <AlarmModelsMrn/ProxyModelConfiguration.h>
#include <AlarmModelsMrn/QuickFilterEditor.h>

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTableView>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace {

const QByteArray Columns = R"({"columns": [
    {"id": "AlarmTime", "title": "Time"},
    {"id": "dpElement", "title": "Element", "backColor": {"id": "AlertColor"}},
    {"id": "Text", "title": "Message"},
    {"id": "Priority", "title": "Prio"}]})";

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const bool check = app.arguments().contains(QStringLiteral("--check"));
    QTextStream err(stderr);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Alarms"));

    // The root of the library's log: the configuration and everything made from it log into its buffer.
    MsgLoggingOwner log;
    // Every proxy of an equal configuration shares one AlarmsModel and its source.
    ProxyModelConfiguration config(&log);
    if (!config.parse({ QStringLiteral("<example>") }, QJsonDocument::fromJson(Columns).object())) {
        err << "columns refused: " << config.getError() << '\n';
        return 1;
    }
    auto* proxy = new AlarmsProxyModel(config, &window);
    if (!proxy->getAlarmsModel()) {
        err << "no alarm model: the online source could not be made\n";
        return 1;
    }

    // Without alarms the table alone would not say why it is empty.
    auto* emptyNote = new QLabel(QStringLiteral("No alarms: this table shows the live alarms of the WinCC OA project "
                                                "that this program is connected to, and none is active there. "
                                                "(alarmscreen-host shows the demo project with its alarms.)"),
        &window);
    emptyNote->setWordWrap(true);
    const QSharedPointer<AlarmsModel> alarms = proxy->getAlarmsModel();
    const auto showEmptyNote = [emptyNote, alarms] { emptyNote->setVisible(alarms->rowCount() == 0); };
    QObject::connect(alarms.data(), &QAbstractItemModel::rowsInserted, emptyNote, showEmptyNote);
    QObject::connect(alarms.data(), &QAbstractItemModel::rowsRemoved, emptyNote, showEmptyNote);
    QObject::connect(alarms.data(), &QAbstractItemModel::modelReset, emptyNote, showEmptyNote);
    showEmptyNote();

    auto* filterLine = new QuickFilterEditor(&window);
    auto* table = new QTableView(&window);
    table->setModel(proxy);
    table->setSortingEnabled(true);
    QObject::connect(
        filterLine, &QuickFilterEditor::filterModified, proxy, [proxy, filterLine](const QuickCellFilter& filter) {
            proxy->setQuickFilter(filter);
            filterLine->setAppliedFilter(filter);
        });

    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(filterLine);
    layout->addWidget(emptyNote);
    layout->addWidget(table);
    window.resize(800, 400);
    window.show();

    if (check) {
        QTimer::singleShot(200, &window, [&] {
            QTextStream(stdout) << "columns: " << proxy->columnCount() << ", rows: " << proxy->rowCount()
                                << ", alarms held: " << proxy->getAlarmsModel()->rowCount() << '\n';
            if (emptyNote->isVisible())
                QTextStream(stdout) << emptyNote->text() << '\n';
            QCoreApplication::exit(proxy->columnCount() == 4 && table->model() == proxy ? 0 : 1);
        });
    }
    return app.exec();
}
