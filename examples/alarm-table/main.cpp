// An alarm table over the shared alarm model of the live alarms, with the quick filter line above it.
// With --check it shows the window for a moment, prints what it shows and exits: 0 when the table has its model.
#include "AlarmsModel.h"
#include "AlarmsProxyModel.h"
#include "MsgLoggingOwner.h"
#include "ProxyModelConfiguration.h"
#include "QuickFilterEditor.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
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
    layout->addWidget(table);
    window.resize(800, 400);
    window.show();

    if (check) {
        QTimer::singleShot(200, &window, [&] {
            QTextStream(stdout) << "columns: " << proxy->columnCount() << ", rows: " << proxy->rowCount()
                                << ", alarms held: " << proxy->getAlarmsModel()->rowCount() << '\n';
            QCoreApplication::exit(proxy->columnCount() == 4 && table->model() == proxy ? 0 : 1);
        });
    }
    return app.exec();
}
