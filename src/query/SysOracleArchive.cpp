/*
 * Keeps a record of number, name and connection key for each system and answers which systems are
 * reached through which key. Names arrive from SysConnectMonitor, keys from the list value of one
 * data point element, and both paths meet in the addSystemInfo() overloads. init() has to succeed
 * before getConnectionInfo() returns entries, while getSystems() also works with the names alone.
 * contentChanged() is emitted when a name is added.
 */
#include "SysOracleArchive.h"

#include "HotLinkAnswer.h"

#include "SysConnectMonitor.h"
#include "converter.h"

#include <DpHLGroup.h>
#include <DpIdentList.h>
#include <DpMsgAnswer.h>
#include <Manager.h>

#include <QRegularExpression>

#include <algorithm>

namespace {

const char* const SchemaElement = "_RDBArchive.schema";

// The SQL builder writes the key into the query as the qualifier of every table, and a name cannot be bound: only a
// plain (unquoted) schema name, optionally joined by "@" to a database link whose name may have a domain, is taken.
bool isConnectionKey(const QString& key)
{
    static const QRegularExpression plain(QRegularExpression::anchoredPattern(
        QStringLiteral("[A-Za-z][A-Za-z0-9_$#]*(@[A-Za-z][A-Za-z0-9_$#]*(\\.[A-Za-z][A-Za-z0-9_$#]*)*)?")));
    return key.isEmpty() || plain.match(key).hasMatch();
}

} // namespace

SysOracleArchive::SysOracleArchive()
    : QObject(nullptr)
{
}

SysOracleArchive::~SysOracleArchive() = default;

SysOracleArchive* SysOracleArchive::getInstance()
{
    // Built on the first call and destroyed at program exit, so callers must not delete it.
    static SysOracleArchive instance;
    return &instance;
}

void SysOracleArchive::init(const MsgLoggingProducer* logDonor)
{
    SysOracleArchive* const archive = getInstance();
    // After a success further calls do nothing; after a failure init() may be called again.
    if (archive->m_connected) {
        return;
    }
    // Set before onlineSystemListChanged() runs, which hands the archive to the monitor as a log
    // producer.
    archive->setLogBuffer(logDonor->getLogBuffer());
    // Unique: a retried init must not deliver the monitor's signal twice.
    connect(SysConnectMonitor::getInstance(logDonor), &SysConnectMonitor::systemListChanged, archive,
        &SysOracleArchive::onlineSystemListChanged, Qt::UniqueConnection);
    // The monitor may have filled its record before the signal was connected, so the systems known
    // by now are fetched directly.
    archive->onlineSystemListChanged();
    DpIdentList ids;
    QString error;
    if (!converter::getDpIds(archive, { QLatin1String(SchemaElement) }, ids, error)) {
        return;
    }
    if (Manager::dpConnect(ids, Manager::eventId, archive, false) == 1) {
        archive->m_connected = true;
    } else {
        MSG_WARNING(logDonor) << "Connection failed for DPE " << SchemaElement;
    }
}

QStringList SysOracleArchive::getSystems()
{
    return getInstance()->m_systemNames;
}

const QMap<QString, QStringList> SysOracleArchive::getConnectionInfo(const MsgLoggingProducer* logger)
{
    return getInstance()->connectionInfo(logger);
}

QMap<QString, QStringList> SysOracleArchive::connectionInfo(const MsgLoggingProducer* logger) const
{
    QMap<QString, QStringList> info;
    if (!m_connected) {
        MSG_WARNING(logger) << "Not connected to DPE " << SchemaElement;
        return info;
    }
    for (const SystemRecord& record : m_records) {
        if (record.name.isEmpty() || record.keyRefused) {
            continue;
        }
        // Creates the list at the first system of a key. Records System1 with key A, System2 with
        // A and System3 with B give A: System1, System2 and B: System3.
        QStringList& names = info[record.key];
        if (!names.contains(record.name)) {
            names.append(record.name);
        }
    }
    return info;
}

// The name identifies a record: a known one gets the new number and key. The result is true only
// for a new name, so a changed key alone gives false.
bool SysOracleArchive::addSystemInfo(unsigned int id, const QString& name, const QString& key)
{
    for (SystemRecord& record : m_records) {
        if (record.name == name) {
            record.id = id;
            record.key = key;
            return false;
        }
    }
    m_systemNames.append(name);
    m_records.append(SystemRecord { name, key, id });
    return true;
}

// Leaves a known record untouched, so a change in the monitor's system list cannot erase a key
// that came from the data point.
bool SysOracleArchive::addSystemInfo(unsigned int id, const QString& name)
{
    for (const SystemRecord& record : m_records) {
        if (record.name == name) {
            return false;
        }
    }
    m_systemNames.append(name);
    m_records.append(SystemRecord { name, QString(), id });
    return true;
}

void SysOracleArchive::clearSchemaInfo()
{
    // The records themselves stay. A system missing from the next value thereby loses its old key
    // and is listed under the empty one.
    for (SystemRecord& record : m_records) {
        record.key.clear();
        record.keyRefused = false;
    }
}

void SysOracleArchive::refuseKey(const QString& name)
{
    // Marks only a name that is already recorded, so addSystemInfo() must run first. The mark
    // lasts until the next clearSchemaInfo(), even if a later item gives the same name a plain
    // key.
    for (SystemRecord& record : m_records) {
        if (record.name == name) {
            record.keyRefused = true;
        }
    }
}

void SysOracleArchive::onlineSystemListChanged()
{
    bool added = false;
    const QMap<uint, SystemInfo>& systems = SysConnectMonitor::getInstance(this)->getSystems();
    for (auto system = systems.constBegin(); system != systems.constEnd(); ++system) {
        // The call stands left of "||" so that it runs for every system; the other way round, the
        // first new name would keep the rest from being added.
        added = addSystemInfo(system.key(), system.value().getName()) || added;
    }
    if (added) {
        std::sort(m_systemNames.begin(), m_systemNames.end());
        emit contentChanged();
    }
}

void SysOracleArchive::hotLinkCallBack(DpHLGroup& group)
{
    HotLinkAnswer::unpack(this, QStringLiteral("SysOracleArchive"), group,
        [this](const HotLinkAnswer::Values& values) { parseVarList(values); });
}

void SysOracleArchive::hotLinkCallBack(DpMsgAnswer& answer)
{
    HotLinkAnswer::unpack(this, QStringLiteral("SysOracleArchive"), answer,
        [this](const HotLinkAnswer::Values& values) { parseVarList(values); });
}

void SysOracleArchive::parseVarList(const QList<Variable*>& values)
{
    if (values.size() != 1) {
        MSG_CRITICAL(this) << "[SysOracleArchive]: list of variables contains " << values.size()
                           << ", while 1 item is expected";
        return;
    }
    const QVariant value = converter::dynVariableToVariant<TextVar, QStringList, QString>(this, values.first());
    // An unreadable value returns before clearSchemaInfo(), so the keys of the last good value
    // stay in use.
    if (!value.isValid()) {
        return;
    }
    const QStringList items = value.toStringList();
    clearSchemaInfo();
    bool listChanged = false;
    for (const QString& item : items) {
        // An item is number, name and key: "2:System2:ARCH" gives system 2 the key "ARCH".
        // "2:System2:" still has three parts, as split() keeps empty ones, and gives the empty
        // key.
        const QStringList parts = item.split(QLatin1Char(':'));
        if (parts.size() != 3) {
            MSG_WARNING(this) << "unexpected syntax of value in: not 3 parts separated by : " << item;
            continue;
        }
        bool isNumber = false;
        const unsigned int id = parts.at(0).toUInt(&isNumber);
        if (!isNumber) {
            MSG_WARNING(this) << "unexpected syntax of value in: first part is not uint " << item;
            continue;
        }
        if (!isConnectionKey(parts.at(2))) {
            MSG_WARNING(this) << "unexpected syntax of value in: the key is not a schema name with an optional "
                                 "database link "
                              << item;
            // Known, but archived nowhere: under the empty key it would be read from the connecting user's schema.
            listChanged = addSystemInfo(id, parts.at(1), QString()) || listChanged;
            refuseKey(parts.at(1));
            continue;
        }
        listChanged = addSystemInfo(id, parts.at(1), parts.at(2)) || listChanged;
    }
    if (listChanged) {
        // Only the name list is sorted; m_records keeps the order in which the systems were added.
        std::sort(m_systemNames.begin(), m_systemNames.end());
        emit contentChanged();
    }
    MSG_DEBUG(this) << "[SysOracleArchive]: got " << m_records.size() << " source(s) from " << items.size()
                    << " DPE value, listChanged: " << int(listChanged);
}
