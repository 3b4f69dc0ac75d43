/*
 * Provides an SQLite file with alarm rows and a query builder that reads them. SqliteArchive owns
 * the file and its named connection, and connection() tells a runner how to open the same file
 * itself. SqliteArchiveBuilder supplies the SQL and the binds, and can stop a runner right after
 * it has queued a batch. Table and query take their columns from the same list.
 */
#include "SqliteArchive.h"

#include "converterOracle.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// The order here is the column order of both the table and the SELECT.
const QStringList& columnAliases()
{
    static const QStringList aliases { "atime_ts", "atime_idx", "element_name", "dpt_name", "atime_dpe_id", "detail",
        "dpt_id", "ts_full", "value_type", "value_number", "value_string", "value_timestamp", "alarm_dest",
        "alarm_direction", "partner_time", "partner_idx", "abbr", "ack_state", "ack_time", "prio", "alarm_text",
        "alert_color", "alert_fore_color", "alert_font_style", "panel", "alarm_comment" };
    return aliases;
}

// Gives every archive its own connection name, since addDatabase() replaces a connection that has
// the same name.
int s_archives = 0;

} // namespace

SqliteArchive::SqliteArchive()
    : m_connection(QStringLiteral("SqliteArchive%1").arg(s_archives++))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(fileName());
    // m_valid stays false on this path and when the table cannot be created, so a test has to ask
    // isValid() first.
    if (!m_dir.isValid() || !db.open()) {
        return;
    }
    QStringList columns;
    for (const QString& alias : columnAliases()) {
        columns << alias + QStringLiteral(" TEXT");
    }
    QSqlQuery create(db);
    m_valid = create.exec(
        QStringLiteral("CREATE TABLE alerthistory (seq INTEGER PRIMARY KEY, %1)").arg(columns.join(", ")));
}

SqliteArchive::~SqliteArchive()
{
    // The false keeps database() from reopening the connection. The handle is a temporary that is
    // gone before removeDatabase(), which wants no handle left in use. The folder goes last, with
    // m_dir, once the file is closed.
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
}

QString SqliteArchive::fileName() const
{
    return m_dir.filePath(QStringLiteral("archive.sqlite"));
}

OracleQueryRunnable::ConnectionParams SqliteArchive::connection() const
{
    OracleQueryRunnable::ConnectionParams params;
    params.connectString = fileName();
    params.driverName = QStringLiteral("QSQLITE");
    return params;
}

bool SqliteArchive::addAlarms(int count)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    // One transaction writes the rows together at commit instead of one by one, and a failing row
    // leaves none of them in the table.
    db.transaction();
    const QDateTime base(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC);
    for (int i = 0; i < count; ++i) {
        // Numbering goes on from earlier rows, also those of addRow(). In a new archive the first
        // alarm is "System1:dp1." at 03:04:05.001 with value "v1".
        const int seq = m_rows + 1;
        const QString time = base.addMSecs(seq).toString(converterOracle::getQtTimeFmt());
        const bool added = addRow({ { "atime_ts", time }, { "atime_idx", "0" },
            { "element_name", QStringLiteral("System1:dp%1.").arg(seq) }, { "dpt_name", "Pump" },
            { "atime_dpe_id", "0" }, { "detail", "1" }, { "dpt_id", "1" }, { "ts_full", time },
            { "value_type", QString::number(0x80000) }, { "value_string", QStringLiteral("v%1").arg(seq) },
            { "alarm_direction", "1" }, { "prio", "60" }, { "ack_state", "0" } });
        if (!added) {
            db.rollback();
            return false;
        }
    }
    return db.commit();
}

bool SqliteArchive::addRow(const QVariantMap& columns)
{
    QSqlQuery insert(QSqlDatabase::database(m_connection));
    QStringList names = columns.keys();
    QStringList marks;
    for (int i = 0; i < names.size(); ++i) {
        marks << QStringLiteral("?");
    }
    insert.prepare(QStringLiteral("INSERT INTO alerthistory (%1) VALUES (%2)").arg(names.join(", "), marks.join(", ")));
    // Binding is by position, so the values have to follow the order of names used in the
    // statement. The names go into the SQL as they are, and an empty map gives a statement that
    // SQLite rejects.
    for (const QString& name : names) {
        insert.addBindValue(columns.value(name));
    }
    if (!insert.exec()) {
        return false;
    }
    ++m_rows;
    return true;
}

SqliteArchiveBuilder::SqliteArchiveBuilder(const AlarmSourceConfiguration& configuration)
    : QueryBuilderOracle(configuration, {})
{
}

QueryBuilder* SqliteArchiveBuilder::clone() const
{
    // The cast selects the constructor that takes a configuration instead of the copy constructor,
    // so the clone starts without this builder's query. A text from setQueryText() is therefore
    // not carried over, but one from setPreparedText() is. A new test setting needs its own line
    // here.
    auto* copy = new SqliteArchiveBuilder(static_cast<const AlarmSourceConfiguration&>(*this));
    copy->m_rowLimit = m_rowLimit;
    copy->m_preparedText = m_preparedText;
    copy->m_postFilterLimit = m_postFilterLimit;
    copy->m_requireDelayedPostFiltering = m_requireDelayedPostFiltering;
    copy->m_hold = m_hold;
    return copy;
}

void SqliteArchiveBuilder::addResultBatch(const AlarmBatch& batch)
{
    // Queued first, so that a test woken by handedOver can rely on the batch having been queued.
    QueryBuilderOracle::addResultBatch(batch);
    // Only the runner hands over rows; the source's empty batch only empties the queue.
    if (!m_hold || batch.isEmpty()) {
        return;
    }
    // The local copy keeps this batch's own number even when another runner counts on meanwhile.
    // With holdAt 2 the first batch passes and the second waits; holdAt 0 never matches, as
    // counting starts at 1.
    const int queued = ++m_hold->queued;
    // Released before the wait below, or a test waiting for the held batch would never wake to
    // release the runner.
    m_hold->handedOver.release();
    if (queued == m_hold->holdAt) {
        m_hold->release.acquire();
    }
}

bool SqliteArchiveBuilder::prepareQuery(const SourceAndFilter& filter, const QString& systemName, QStringList& warnings)
{
    resetQueryState(filter, systemName, warnings);
    prepare();
    return true;
}

void SqliteArchiveBuilder::prepare()
{
    m_items = baseQueryItems();
    // The columns are TEXT, so the bounds compare as text. That equals time order because the
    // format runs from year to millisecond in fixed width. The end is exclusive.
    m_queryText = QStringLiteral("SELECT %1 FROM alerthistory WHERE ts_full >= :tStart AND ts_full < :tEnd "
                                 "ORDER BY ts_full LIMIT :rowLimit")
                      .arg(columnList());
    m_bindValues.insert(QStringLiteral(":tStart"), QStringLiteral("2000.01.01 00:00:00.000"));
    m_bindValues.insert(QStringLiteral(":tEnd"), QStringLiteral("2100.01.01 00:00:00.000"));
    m_bindValues.insert(QStringLiteral(":rowLimit"), m_rowLimit);
    // Comes last so that it wins over the query built above; the binds stay set.
    if (!m_preparedText.isEmpty()) {
        m_queryText = m_preparedText;
    }
}

QString SqliteArchiveBuilder::columnList()
{
    return columnAliases().join(QStringLiteral(", "));
}
