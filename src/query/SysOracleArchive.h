#pragma once

#include "AlarmModelsExport.h"
#include "MsgLoggingProducer.h"

#include <HotLinkWaitForAnswer.h>

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class DpHLGroup;
class DpMsgAnswer;
class Variable;

// The process-wide map from the systems of the distributed project to the Oracle archive connections that hold
// their alarms. The assignment is the list of texts "<id>:<system name>:<key>" in "_RDBArchive.schema", followed
// through a data point connection once init has run; the key is an Oracle schema, optionally joined by "@" to a
// database link. The key becomes part of the SQL, so any other key is refused with a Warning and its system is
// served by no archive. Every system the system monitor knows is listed too, under the empty key unless the element
// names one. Systems are only ever added; one dropped from the element keeps its record with an empty key.
//
// Threads: the UI thread only: init, the manager's callbacks during its dispatch, the monitor's signal and the SQL
// builder's getConnectionInfo. Nothing is locked. The instance is a function-local static made on the first use of
// any static operation and destroyed at process end.
class ALARMMODELS_EXPORT SysOracleArchive : public QObject, public HotLinkWaitForAnswer, public MsgLoggingProducer
{
    Q_OBJECT

public:
    ~SysOracleArchive() override;

    static SysOracleArchive* getInstance();
    // Takes the log buffer of logDonor, follows the system monitor and connects to the element; a refused
    // connection is retried by the next init.
    static void init(const MsgLoggingProducer* logDonor);
    // The names of all known systems, sorted.
    static QStringList getSystems();
    // Connection key -> names of the systems archived there, in order of first appearance; an empty map with a
    // Warning through logger before init has connected.
    static const QMap<QString, QStringList> getConnectionInfo(const MsgLoggingProducer* logger);

signals:
    // The list of system names has grown.
    void contentChanged();

protected:
    SysOracleArchive();

    // A known name takes the new id and key (false); an unknown one adds a record (true).
    bool addSystemInfo(unsigned int id, const QString& name, const QString& key);
    // Adds a record with an empty key for an unknown name (true); never changes a known one (false).
    bool addSystemInfo(unsigned int id, const QString& name);
    // Empties every connection key.
    void clearSchemaInfo();
    void parseVarList(const QList<Variable*>& values);
    // The map getConnectionInfo answers for this instance.
    QMap<QString, QStringList> connectionInfo(const MsgLoggingProducer* logger) const;

    void hotLinkCallBack(DpHLGroup& group) override;
    void hotLinkCallBack(DpMsgAnswer& answer) override;

    // Set once the element's connection was accepted; there is no disconnection.
    bool m_connected = false;

private slots:
    void onlineSystemListChanged();

private:
    struct SystemRecord
    {
        QString name;
        QString key;
        unsigned int id = 0;
        bool keyRefused = false; // the element names a key that is no connection: served by no archive
    };

    // The system keeps no archive until the element names a usable key for it again.
    void refuseKey(const QString& name);

    QList<SystemRecord> m_records; // in order of first appearance; a name occurs once
    QStringList m_systemNames; // sorted
};
