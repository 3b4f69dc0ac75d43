#pragma once

#include "AlarmModelsExport.h"
#include "JsonParser.h"

#include <HotLinkWaitForAnswer.h>

#include <QList>
#include <QObject>
#include <QString>

class DpHLGroup;
class DpMsgAnswer;
class Variable;

// The process-wide settings of the Oracle alarm-archive access: connect string, user, password, the alarms limit of
// a query and how the query worker hands rows over. They are one JSON text in "_MrnPellAdmin.ArchiveAccess", followed
// through a data point connection once init has run. The password arrives encoded: the library asks the host for
// the clear text (passwordDecodeRequested) and takes it through setPassWord; an unchanged "pass" keeps the password
// without asking again.
//
// Neither the settings text nor the encoded or the decoded password is ever logged or put into an error text.
//
// Threads: the UI thread only: the getters, the manager's callbacks during its dispatch and setPassWord. Nothing is
// locked. The instance is made by the first getInstance or init and never deleted by the library; it logs into the
// buffer of the producer given then.
class ALARMMODELS_EXPORT OracleRdbSettings : public QObject, public HotLinkWaitForAnswer, public JsonParser
{
    Q_OBJECT

public:
    // logDonor must not be null on the first call, which makes the instance.
    static OracleRdbSettings* getInstance(const MsgLoggingProducer* logDonor);
    // Makes the instance if needed and connects it to the data point; retries a connection refused before.
    static void init(const MsgLoggingProducer* logDonor);

    ~OracleRdbSettings() override;

    QString getConnect() const { return m_connect; }
    QString getUserName() const { return m_userName; }
    // The decoded password.
    QString getPassWord() const { return m_password; }
    unsigned int getAlarmsLimit() const { return m_alarmsLimit; }
    unsigned int getBatchSize() const { return m_batchSize; }
    unsigned int getMaxBatches() const { return m_maxBatches; }

    // Connect string, user name and decoded password are all set.
    bool isFilled() const;
    // What the first missing item of isFilled is; empty when none is missing.
    QString getMissingDescr() const;

    // The host's answer to passwordDecodeRequested; emits changed().
    void setPassWord(const QString& decoded);
    // The same, tied to the request: taken only while encoded is the "pass" text now in force, so that a late
    // answer to an earlier request cannot stand for the current one.
    void setPassWord(const QString& decoded, const QString& encoded);

signals:
    // After every settings text that was read (also a failed one or an empty text) and after setPassWord.
    void changed();
    // While a text is read whose "pass" is new, or whose password is not known any more.
    void passwordDecodeRequested(QString encodedPassword);

protected:
    void reset() override;
    bool validateAfterParsing(const QStringList& path) override;

private:
    OracleRdbSettings(const MsgLoggingProducer* logDonor, QObject* parent);

    void connectToDpe();
    void hotLinkCallBack(DpHLGroup& group) override;
    void hotLinkCallBack(DpMsgAnswer& answer) override;
    void parseVarList(const QList<Variable*>& values);

    bool parseConnect(const QStringList& path, const QJsonValue& value);
    bool parseUser(const QStringList& path, const QJsonValue& value);
    bool parsePass(const QStringList& path, const QJsonValue& value);
    bool parseMaxAlarms(const QStringList& path, const QJsonValue& value);
    bool parseBatchSize(const QStringList& path, const QJsonValue& value);
    bool parseMaxBatches(const QStringList& path, const QJsonValue& value);
    bool parseSizeValue(const QStringList& path, const QJsonValue& value, unsigned int& out);

    static OracleRdbSettings* s_instance; // owns itself; see the class comment

    QString m_connect;
    QString m_userName;
    QString m_password;
    QString m_encodedPassword;
    // The decoded password as it was when the current parse began.
    QString m_passwordCache;
    unsigned int m_alarmsLimit = 50000;
    unsigned int m_batchSize = 500;
    unsigned int m_maxBatches = 20;
    bool m_connected = false;
};
