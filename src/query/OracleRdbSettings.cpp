/*
 * Keeps the archive access settings in step with one data point element that holds them as JSON.
 * connectToDpe subscribes to the element; both callbacks lead to parseVarList, which checks the
 * text and passes its members to the parse methods through a table of keys. The password takes a
 * second path: parsePass emits a request with the encoded text, and setPassWord later stores the
 * clear text. Between the two, the settings can be valid as a text and still not be filled.
 * Listeners follow both paths through changed().
 */
#include "OracleRdbSettings.h"

#include "HotLinkAnswer.h"

#include "converter.h"

#include <DpHLGroup.h>
#include <DpIdentList.h>
#include <DpMsgAnswer.h>
#include <Manager.h>

namespace {

const char* const SettingsElement = "_MrnPellAdmin.ArchiveAccess";
// reset puts these three back, while the member initialisers in the header hold the same numbers
// until the first parse; change both together.
const unsigned int DefaultAlarmsLimit = 50000;
const unsigned int DefaultBatchSize = 500;
const unsigned int DefaultMaxBatches = 20;

// Shared by getMissingDescr and validateAfterParsing, so both name a missing item in the same
// words.
const char* const MissingConnect = "Missing connect string for connection to ORACLE archive";
const char* const MissingUser = "Missing user name for connection to ORACLE archive";
const char* const MissingPassword = "Missing password for connection to ORACLE archive";

} // namespace

OracleRdbSettings* OracleRdbSettings::s_instance = nullptr;

OracleRdbSettings::OracleRdbSettings(const MsgLoggingProducer* logDonor, QObject* parent)
    : QObject(parent)
    , JsonParser(logDonor)
{
}

// Clears the static pointer, so that a later getInstance makes a new object instead of returning a
// deleted one.
OracleRdbSettings::~OracleRdbSettings()
{
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

OracleRdbSettings* OracleRdbSettings::getInstance(const MsgLoggingProducer* logDonor)
{
    if (s_instance == nullptr) {
        s_instance = new OracleRdbSettings(logDonor, nullptr);
    }
    return s_instance;
}

void OracleRdbSettings::init(const MsgLoggingProducer* logDonor)
{
    getInstance(logDonor)->connectToDpe();
}

bool OracleRdbSettings::isFilled() const
{
    // Looks at the decoded password, so the result is false while the answer to a decode request
    // is still outstanding.
    return !m_connect.isEmpty() && !m_userName.isEmpty() && !m_password.isEmpty();
}

QString OracleRdbSettings::getMissingDescr() const
{
    if (m_connect.isEmpty()) {
        return QLatin1String(MissingConnect);
    }
    if (m_userName.isEmpty()) {
        return QLatin1String(MissingUser);
    }
    if (m_password.isEmpty()) {
        return QLatin1String(MissingPassword);
    }
    return QString();
}

void OracleRdbSettings::setPassWord(const QString& decoded)
{
    m_password = decoded;
    emit changed();
}

void OracleRdbSettings::setPassWord(const QString& decoded, const QString& encoded)
{
    // Suppose "pass" changes from A to B while the answer for A is under way: m_encodedPassword is
    // then B, so the answer tagged A is dropped and the current password stays as it is. The
    // message names neither text.
    if (encoded != m_encodedPassword) {
        MSG_INFO(this) << "[OracleRdbSettings] dropped a decoded password that answers an earlier request";
        return;
    }
    setPassWord(decoded);
}

void OracleRdbSettings::connectToDpe()
{
    // Makes repeated init calls harmless: a second subscription would deliver every change twice.
    // The flag is set after a successful connect alone, which leaves the way open for another try.
    if (m_connected) {
        return;
    }
    DpIdentList ids;
    QString error;
    if (!converter::getDpIds(this, { QLatin1String(SettingsElement) }, ids, error)) {
        return;
    }
    if (Manager::dpConnect(ids, Manager::eventId, this, false) == 1) {
        m_connected = true;
    } else {
        MSG_WARNING(this) << "Connection failed for DPE " << SettingsElement;
    }
}

// Both overloads end in parseVarList, so a hotlink group and an answer message are read by the
// same rules.
void OracleRdbSettings::hotLinkCallBack(DpHLGroup& group)
{
    HotLinkAnswer::unpack(this, QStringLiteral("OracleRdbSettings"), group,
        [this](const HotLinkAnswer::Values& values) { parseVarList(values); });
}

void OracleRdbSettings::hotLinkCallBack(DpMsgAnswer& answer)
{
    HotLinkAnswer::unpack(this, QStringLiteral("OracleRdbSettings"), answer,
        [this](const HotLinkAnswer::Values& values) { parseVarList(values); });
}

// The checks run from cheap to costly: number of values, empty text, length, JSON syntax, type of
// the root. A text stopped by one of them reaches no parse method, so the connect string, user and
// limits keep their values.
void OracleRdbSettings::parseVarList(const QList<Variable*>& values)
{
    if (values.size() != 1) {
        MSG_CRITICAL(this) << "[OracleRdbSettings]: list of variables contains " << values.size()
                           << ", while 1 item is expected";
        return;
    }
    const QString text = converter::anyVariableToVariant(this, values.first()).toString();
    // An empty element leaves the stored settings alone, but listeners still hear that it was
    // read.
    if (text.isEmpty()) {
        emit changed();
        return;
    }
    // Measured before the conversion and the JSON parser, so an oversized text costs no parsing.
    const QString tooLong = documentTextLengthError(text.size());
    if (!tooLong.isEmpty()) {
        setError(tooLong);
        MSG_WARNING(this) << "error parsing ORACLE archive settings string: " << getError();
        return;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text.toLatin1(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        // The parser's message names the fault and its offset, never the text.
        setError(parseError.errorString());
        MSG_WARNING(this) << "error parsing ORACLE archive settings string: " << getError();
        return;
    }
    if (!document.isObject()) {
        setError(QStringLiteral("the root of the ORACLE archive settings is not a JSON object"));
        MSG_WARNING(this) << "error parsing ORACLE archive settings string: " << getError();
        return;
    }
    // Maps a key to the method that reads it, built once per process. A new setting needs an entry
    // here, or its key is reported as unexpected, and a default in reset, or the value of an
    // earlier text would survive.
    static const ParseMethods<OracleRdbSettings> methods {
        { QStringLiteral("connect"), &OracleRdbSettings::parseConnect },
        { QStringLiteral("user"), &OracleRdbSettings::parseUser },
        { QStringLiteral("pass"), &OracleRdbSettings::parsePass },
        { QStringLiteral("maxAlarms"), &OracleRdbSettings::parseMaxAlarms },
        { QStringLiteral("batchSize"), &OracleRdbSettings::parseBatchSize },
        { QStringLiteral("maxBatches"), &OracleRdbSettings::parseMaxBatches },
    };
    const QStringList root { QStringLiteral("<root>") };
    const QJsonObject object = document.object();
    if (!parseJsonObject<OracleRdbSettings>(this, root, object, methods)) {
        // The text holds the password, and a password with an unescaped quote turns part of it into a key: an
        // unknown key is named by its place among the keys (read in sorted order), never by its name.
        int number = 0;
        // Finds the first key without a parser and counts from 1: with connect, foo, pass and
        // user, foo is number 2.
        for (auto member = object.constBegin(); member != object.constEnd(); ++member) {
            ++number;
            if (methods.contains(member.key()))
                continue;
            // Rebuilds the message that the unknown key would have caused and compares. If the
            // parse failed for another reason, such as a negative "maxAlarms", that message is
            // kept.
            if (getError() == unexpectedKeyError(member.key(), root)) {
                setError(QStringLiteral("Unexpected key number %1 (keys in sorted order) in %2, no parser for such "
                                        "value found")
                             .arg(number)
                             .arg(jsonHierarchyToString(root)));
            }
            break;
        }
        MSG_WARNING(this) << "error parsing ORACLE archive settings JSON: " << getError();
    }
    emit changed();
}

void OracleRdbSettings::reset()
{
    // Must come before m_password is cleared, since parsePass restores the password from this
    // copy. m_encodedPassword is left out of the reset on purpose of that comparison: it tells
    // whether the next "pass" is the same text. m_connected also stays, because the subscription
    // does not depend on the text.
    m_passwordCache = m_password;
    m_connect.clear();
    m_userName.clear();
    m_password.clear();
    m_alarmsLimit = DefaultAlarmsLimit;
    m_batchSize = DefaultBatchSize;
    m_maxBatches = DefaultMaxBatches;
    JsonParser::reset();
}

bool OracleRdbSettings::validateAfterParsing(const QStringList&)
{
    // Cleared first, so that a failure of an earlier text does not stick to this one.
    setValidationFailed(false);
    if (m_connect.isEmpty()) {
        return setValidationError(QLatin1String(MissingConnect));
    }
    if (m_userName.isEmpty()) {
        return setValidationError(QLatin1String(MissingUser));
    }
    // Tests the encoded text and not the decoded one, whose answer may arrive long after this
    // parse.
    if (m_encodedPassword.isEmpty()) {
        return setValidationError(QLatin1String(MissingPassword));
    }
    return true;
}

bool OracleRdbSettings::parseConnect(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_connect);
}

bool OracleRdbSettings::parseUser(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_userName);
}

bool OracleRdbSettings::parsePass(const QStringList& path, const QJsonValue& value)
{
    // Read into a local first: a value of the wrong type then leaves the remembered encoded text
    // untouched.
    QString encoded;
    if (!jsonValueToNative(path, value, encoded)) {
        return false;
    }
    // Both conditions are needed. The same text with an empty cache means that no clear text is at
    // hand, for example because the first request was not answered yet, and so the request is
    // repeated.
    if (encoded == m_encodedPassword && !m_passwordCache.isEmpty()) {
        m_password = m_passwordCache;
        return true;
    }
    // A new text, or one whose clear text was lost (a text without "pass" or a failed read came in between):
    // without asking again the archive would stay refused until "pass" changes.
    m_encodedPassword = encoded;
    m_passwordCache.clear();
    // Emitted after m_encodedPassword is stored: a host connected directly may call setPassWord
    // inside this emit, and its answer would be dropped if the member still held the former text.
    emit passwordDecodeRequested(encoded);
    return true;
}

// This and the next two methods share parseSizeValue and differ in the member they fill; a key
// absent from the text leaves the default set by reset.
bool OracleRdbSettings::parseMaxAlarms(const QStringList& path, const QJsonValue& value)
{
    return parseSizeValue(path, value, m_alarmsLimit);
}

bool OracleRdbSettings::parseBatchSize(const QStringList& path, const QJsonValue& value)
{
    return parseSizeValue(path, value, m_batchSize);
}

bool OracleRdbSettings::parseMaxBatches(const QStringList& path, const QJsonValue& value)
{
    return parseSizeValue(path, value, m_maxBatches);
}

bool OracleRdbSettings::parseSizeValue(const QStringList& path, const QJsonValue& value, unsigned int& out)
{
    // Read as a signed number so that a negative one can be recognised: -1 stored straight into an
    // unsigned int would become 4294967295. Accepted values run from 1 to 2147483647, so a later
    // cast back to int keeps them unchanged.
    int number = 0;
    if (!jsonValueToNative(path, value, number)) {
        return false;
    }
    if (number <= 0) {
        setError(QStringLiteral("The value must be positive at %1").arg(jsonHierarchyToString(path)));
        return false;
    }
    // Reached by valid numbers alone; after a refusal the target keeps what it held.
    out = unsigned(number);
    return true;
}
