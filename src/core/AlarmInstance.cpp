/*
 * Holds one alarm: its identity, the identity of its CAME or WENT partner and its stored
 * properties. A property read turns the id into a number, answers identity properties from
 * AlarmIdent through a table of getters and takes the others from the property set. Reads aimed at
 * the partner go through the model, which finds the partner alarm by its identity. Once the parsed
 * properties are stored, postProcess derives further ones from them, so it has to run after they
 * are in. Pending values are owned through a raw pointer, which copying and assignment never
 * share.
 */
#include "AlarmInstance.h"

#include "AlarmLookup.h"
#include "AlarmMap.h"
#include "AlarmProp.h"
#include "PropertyId.h"

#include <CharString.h>

#include <QPair>
#include <QVector>

namespace {

// Alarms travel between threads in queued signals.
void registerAlarmMap()
{
    qRegisterMetaType<AlarmMap>("AlarmMap");
}
// Runs the registration when the library is loaded, so the type is known before a queued
// connection has to copy an AlarmMap.
Q_CONSTRUCTOR_FUNCTION(registerAlarmMap)

QString dpIdentifierText(const DpIdentifier& dpId)
{
    CharString text;
    // The result is ignored because the text only goes into log messages.
    dpId.convertToString(text);
    return text.toQString();
}

} // namespace

// Row -1 and a null model mean that the alarm is in no model yet; until it has one,
// getPartnerProperty logs an error and answers nothing.
AlarmInstance::AlarmInstance(const MsgLoggingProducer* parent, const AlarmIdent& ident, Constants::SourceMode mode)
    : PropertiesSet(parent, mode)
    , m_ident(ident)
    , m_model(nullptr)
    , m_pendingValues(nullptr)
    , m_modelRow(-1)
    , m_keepPartnerData(false)
    , m_partnerFetched(false)
    , m_matchesFilter(false)
{
}

// Starts with an identity that is not valid, the state in which setDpId and setNames accept a
// call.
AlarmInstance::AlarmInstance(const MsgLoggingProducer* parent, Constants::SourceMode mode)
    : AlarmInstance(parent, AlarmIdent(), mode)
{
}

// The copy takes properties, identities, model and row, but starts without pending values, cached
// partner or filter match. The live value's time is not taken either, so
// needRefreshLiveValue(false, ...) answers true for a fresh copy.
AlarmInstance::AlarmInstance(const AlarmInstance& other)
    : PropertiesSet(other)
    , m_ident(other.m_ident)
    , m_partnerId(other.m_partnerId)
    , m_model(other.m_model)
    , m_pendingValues(nullptr)
    , m_modelRow(other.m_modelRow)
    , m_keepPartnerData(false)
    , m_partnerFetched(false)
    , m_matchesFilter(false)
{
}

AlarmInstance& AlarmInstance::operator=(const AlarmInstance& other)
{
    // Without this check, assigning an alarm to itself would delete its own pending values further
    // down.
    if (this == &other) {
        return *this;
    }
    PropertiesSet::operator=(other);
    m_ident = other.m_ident;
    m_partnerId = other.m_partnerId;
    m_liveValueTime = other.m_liveValueTime;
    m_model = other.m_model;
    // The target's pending values belong to the alarm being replaced, so they go. Those of other
    // stay with other: taking its pointer would make both destructors delete the same map.
    clearPendingValues();
    m_cachedPartner = other.m_cachedPartner;
    m_modelRow = other.m_modelRow;
    m_keepPartnerData = other.m_keepPartnerData;
    m_partnerFetched = other.m_partnerFetched;
    m_matchesFilter = other.m_matchesFilter;
    return *this;
}

AlarmInstance::~AlarmInstance()
{
    delete m_pendingValues;
}

bool AlarmInstance::operator==(const AlarmInstance& other) const
{
    // Partner, model, row, pending values and filter match do not count, so the same alarm held in
    // two places compares equal.
    return m_ident == other.m_ident && static_cast<const PropertyMap&>(*this) == static_cast<const PropertyMap&>(other);
}

// The table is built once, on the first call, and maps an id number to the function that reads
// this property from an identity. Null means that it is no identity property and the caller has to
// look in the property set.
AlarmInstance::IdentGetter AlarmInstance::identGetter(int idNumber)
{
    // By id number: a look-up per property read, so an array rather than a map of texts.
    static const QVector<IdentGetter> getters = [] {
        const QVector<QPair<QString, IdentGetter>> byId {
            { PropertyId::NonExistent, &AlarmInstance::getNonExistent },
            { PropertyId::SystemName, &AlarmInstance::getSystemName },
            { PropertyId::DataPointName, &AlarmInstance::getDataPointName },
            { PropertyId::ElementName, &AlarmInstance::getElementName },
            { PropertyId::FullAlarmDpe, &AlarmInstance::getFullAlarmDpe },
            { PropertyId::DpElement, &AlarmInstance::getDpElement },
            { PropertyId::AlarmTime, &AlarmInstance::getAlarmTime },
            { PropertyId::Index, &AlarmInstance::getIndex },
        };
        QVector<IdentGetter> table;
        for (const auto& entry : byId) {
            // Making a key gives the id its number. The table grows to the highest number met and
            // its gaps stay null: with numbers 2 and 5 it has six slots, four of them null.
            const int number = PropertyKey(entry.first, Qt::DisplayRole, false).getIdNumber();
            if (number >= table.size()) {
                table.resize(number + 1);
            }
            table[number] = entry.second;
        }
        return table;
    }();
    // The lower bound matters, since callers pass negative numbers, such as the -1 in idNumberOf.
    return idNumber >= 0 && idNumber < getters.size() ? getters.at(idNumber) : nullptr;
}

int AlarmInstance::idNumberOf(const QString& id)
{
    // Called for its side effect; the null it returns is dropped. Without it, a first request for
    // an identity property could come before its id has a number.
    identGetter(-1); // interns the identity properties' ids first
    return PropertyKey::findIdNumber(id);
}

// The unnamed bool is the "old" flag of the common getter signature. An identity has no old value,
// so this getter and those below answer the same with or without it.
QVariant AlarmInstance::getNonExistent(const AlarmIdent& ident, Qt::ItemDataRole role, bool)
{
    return ident.isDeleted(role);
}

QVariant AlarmInstance::getSystemName(const AlarmIdent& ident, Qt::ItemDataRole role, bool)
{
    return ident.getSystemName(role);
}

QVariant AlarmInstance::getDataPointName(const AlarmIdent& ident, Qt::ItemDataRole role, bool)
{
    return ident.getDataPointName(role);
}

QVariant AlarmInstance::getElementName(const AlarmIdent& ident, Qt::ItemDataRole role, bool)
{
    return ident.getElementName(role);
}

QVariant AlarmInstance::getFullAlarmDpe(const AlarmIdent& ident, Qt::ItemDataRole role, bool)
{
    return ident.getFullAlarmDpeName(role);
}

QVariant AlarmInstance::getDpElement(const AlarmIdent& ident, Qt::ItemDataRole role, bool)
{
    return ident.getFullName(role);
}

QVariant AlarmInstance::getAlarmTime(const AlarmIdent& ident, Qt::ItemDataRole role, bool)
{
    return ident.getTime(role);
}

QVariant AlarmInstance::getIndex(const AlarmIdent& ident, Qt::ItemDataRole role, bool)
{
    return ident.getIndex(role);
}

QVariant AlarmInstance::getProperty(const AlarmProp& prop, Qt::ItemDataRole role) const
{
    return getProperty(prop.getPropertyId(), role, prop.isOld());
}

QVariant AlarmInstance::getProperty(const QString& id, Qt::ItemDataRole role, bool old) const
{
    return getPropertyByNumber(idNumberOf(id), role, old);
}

QVariant AlarmInstance::getPropertyByNumber(int idNumber, Qt::ItemDataRole role, bool old) const
{
    // The identity comes first, so a value stored in the set under one of these ids is not what
    // this read returns.
    if (const IdentGetter getter = identGetter(idNumber)) {
        return getter(m_ident, role, old);
    }
    return getNumberedProperty(idNumber, role, old);
}

QString AlarmInstance::getPropertyTextByNumber(int idNumber, Qt::ItemDataRole role, bool old) const
{
    // Old values, negative numbers and identity properties take the general way. A current stored
    // value is read in place below, without copying a QVariant first; a missing one gives an empty
    // string.
    if (old || idNumber < 0 || identGetter(idNumber)) {
        return getPropertyByNumber(idNumber, role, old).toString();
    }
    const QVariant* stored = findValue(PropertyKey(idNumber, role, false));
    return stored ? stored->toString() : QString();
}

QVariant AlarmInstance::getPropertyOfAlert(const QString& id, Qt::ItemDataRole role, bool old) const
{
    // The qualified call reads the property set directly and passes over the identity getters.
    // getPartnerProperty uses it on the partner, after getProperty has dealt with identity
    // properties.
    return PropertiesSet::getProperty(id, role, old);
}

QVariant AlarmInstance::getProperty(int source, const QString& id, Qt::ItemDataRole role, bool old) const
{
    bool fromPartner = false;
    // Came and Went name a half of the pair, This and Partner a side. Direction true means CAME,
    // so asking a WENT alarm for Came reads the partner, and asking a CAME alarm for Came reads
    // the alarm itself.
    switch (source) {
    case Constants::This:
        break;
    case Constants::Partner:
        fromPartner = true;
        break;
    case Constants::Came:
        fromPartner = !getDirection();
        break;
    case Constants::Went:
        fromPartner = getDirection();
        break;
    default:
        MSG_WARNING(this) << "request for alarm property of unknown source " << source;
        return QVariant();
    }

    const int number = idNumberOf(id);
    // The partner's identity properties come from m_partnerId alone, so they need neither the
    // model nor the partner alarm.
    if (const IdentGetter getter = identGetter(number)) {
        return getter(fromPartner ? m_partnerId : m_ident, role, old);
    }
    if (!fromPartner) {
        return getNumberedProperty(number, role, old);
    }
    return getPartnerProperty(id, role, old);
}

QVariant AlarmInstance::getPartnerProperty(const QString& id, Qt::ItemDataRole role, bool old) const
{
    // A missing model is logged as an error, while a missing partner is an ordinary case and
    // quietly gives an invalid value.
    if (!m_model) {
        MSG_CRITICAL(this) << "request for partner's property '" << id << "' without model";
        return QVariant();
    }
    if (!m_partnerId.isValid()) {
        return QVariant();
    }
    QSharedPointer<AlarmInstance> partner;
    if (m_keepPartnerData) {
        // The separate flag also remembers a failed look-up: a null m_cachedPartner with the flag
        // set means "asked, not found" and is not asked again. Without m_keepPartnerData, each
        // read asks the model afresh.
        if (!m_partnerFetched) {
            m_cachedPartner = m_model->getAlarmByIdent(m_partnerId);
            m_partnerFetched = true;
        }
        partner = m_cachedPartner;
    } else {
        partner = m_model->getAlarmByIdent(m_partnerId);
    }
    return partner ? partner->getPropertyOfAlert(id, role, old) : QVariant();
}

QVariant AlarmInstance::getStored(const QString& id, Qt::ItemDataRole role) const
{
    // Reads the current value of this alarm from the set. The typed getters below convert it, so a
    // missing property becomes 0 or false.
    return PropertiesSet::getProperty(id, role, false);
}

int AlarmInstance::getAckType() const
{
    return getStored(PropertyId::AckType, Qt::DisplayRole).toInt();
}

int AlarmInstance::getDestination() const
{
    return getStored(PropertyId::Destination, Qt::DisplayRole).toInt();
}

bool AlarmInstance::getDirection() const
{
    // An alarm without a stored direction counts as WENT.
    return getStored(PropertyId::Direction, Qt::EditRole).toBool();
}

bool AlarmInstance::getObsolete() const
{
    return getStored(PropertyId::Obsolete, Qt::DisplayRole).toBool();
}

bool AlarmInstance::getSum() const
{
    return getStored(PropertyId::Sum, Qt::DisplayRole).toBool();
}

bool AlarmInstance::isAcked() const
{
    // States 1 and 2 both count as acknowledged; a missing state reads as 0 and does not.
    return getStored(PropertyId::AckState, Qt::EditRole).toInt() > 0;
}

bool AlarmInstance::isAckNotNeeded() const
{
    // True for two different reasons: the alarm is already acknowledged, or it cannot be
    // acknowledged at all.
    return isAcked() || !getStored(PropertyId::Ackable, Qt::DisplayRole).toBool();
}

bool AlarmInstance::isSuitableForAcknowledgement() const
{
    // Does not look at the acknowledgement state, so an alarm that is already acknowledged can
    // pass. A missing type reads as 0 and passes too.
    return getAckType() != 1 && getStored(PropertyId::Ackable, Qt::DisplayRole).toBool();
}

bool AlarmInstance::isHiddenPartOfPair() const
{
    // Only the CAME half can be hidden, and only when its partner is known; a CAME alarm without a
    // partner stays visible.
    return getDirection() && m_partnerId.isValid();
}

bool AlarmInstance::setDpId(const DpIdentifier& dpId)
{
    if (dpId.isNull()) {
        MSG_CRITICAL(this) << "Attempt to set NULL dpId " << dpIdentifierText(dpId);
        return false;
    }
    // A valid identity may already be the key in an AlarmMap, where changing it would break the
    // order of the map. So it can be completed but not replaced.
    if (m_ident.isValid()) {
        MSG_CRITICAL(this) << "Attempt to set dpId " << dpIdentifierText(dpId) << " for already valid AlarmId "
                           << m_ident.toString();
        return false;
    }
    m_ident.setDpIdentifier(dpId);
    return true;
}

bool AlarmInstance::setNames(const QString& elementName, const QString& typeName)
{
    if (m_ident.isValid()) {
        MSG_CRITICAL(this) << "Attempt to set names " << elementName << " & " << typeName
                           << " for already valid AlarmId " << m_ident.toString();
        return false;
    }
    // isNamed() goes by the element name, so an empty one would leave the identity unnamed. On
    // each refusal the identity stays as it was.
    if (elementName.isEmpty()) {
        MSG_CRITICAL(this) << "Attempt to set empty DPE name";
        return false;
    }
    if (typeName.isEmpty()) {
        MSG_CRITICAL(this) << "Attempt to set empty DPT name for " << elementName;
        return false;
    }
    m_ident.setNames(elementName, typeName);
    return true;
}

void AlarmInstance::addPendingValue(int index, const QVariant& value)
{
    // The map is made on first use, so an alarm without pending values carries just a null
    // pointer. A second value for the same index replaces the first.
    if (!m_pendingValues) {
        m_pendingValues = new QMap<int, QVariant>();
    }
    m_pendingValues->insert(index, value);
}

void AlarmInstance::clearPendingValues()
{
    delete m_pendingValues;
    // Has to be null again: addPendingValue would otherwise write into the deleted map, and the
    // destructor would delete it twice.
    m_pendingValues = nullptr;
}

void AlarmInstance::postProcess(Constants::SourceMode mode)
{
    // The summary is derived for online alarms only; the other two steps run in every mode. All
    // three add properties, so squeeze comes after them.
    if (mode == Constants::Online) {
        addAckStateSummary();
    }
    addCommentsCount();
    addAlarmDetailsSign();
    // The set is complete for most alarms now; the room left by growing it would be held for the alarm's life.
    squeeze();
}

void AlarmInstance::addAckStateSummary()
{
    int code = 0;
    QString text;
    QString background = QStringLiteral("_3DFace");
    QString foreground = QStringLiteral("_3DText");
    const int ackState = getStored(PropertyId::AckState, Qt::EditRole).toInt();
    const bool ackable = getStored(PropertyId::Ackable, Qt::DisplayRole).toBool();
    // The first matching branch wins, so an acknowledged state hides whether the alarm is ackable.
    // State 0, ackable and not the oldest gives code 4 and "  !  ". If nothing matches, code 0, an
    // empty text and the default colours remain.
    if (ackState == 2) {
        code = 1;
        text = QStringLiteral("  x  ");
    } else if (ackState == 1) {
        code = 2;
        text = QStringLiteral(" xxx ");
    } else if (ackable && getStored(PropertyId::OldestAck, Qt::DisplayRole).toBool()) {
        // The only case that changes the background as well as the text colour.
        code = 3;
        text = QStringLiteral(" !!! ");
        background = QStringLiteral("_Window");
        foreground = QStringLiteral("[80,0,0]");
    } else if (ackable) {
        code = 4;
        text = QStringLiteral("  !  ");
        foreground = QStringLiteral("[80,0,0]");
    } else if (getStored(PropertyId::AckOblig, Qt::DisplayRole).toBool()) {
        code = 5;
        text = QStringLiteral(" --- ");
    }
    // All four roles are written in every case, so running this again leaves nothing of an earlier
    // summary.
    setProperty(PropertyId::AckStateSummary, code, Qt::EditRole, false);
    setProperty(PropertyId::AckStateSummary, text, Qt::DisplayRole, false);
    setProperty(PropertyId::AckStateSummary, background, Qt::BackgroundRole, false);
    setProperty(PropertyId::AckStateSummary, foreground, Qt::ForegroundRole, false);
}

void AlarmInstance::addCommentsCount()
{
    const QVariant stored = getStored(PropertyId::Comment, Qt::DisplayRole);
    if (!stored.isValid()) {
        return;
    }
    const QString comment = stored.toString();
    // Comments are joined with "<>"; a section sign separates too, and empty parts do not count. One pass, with no
    // copy of the text, since this runs for every parsed alarm.
    const QChar section(0x00A7);
    // Points into the characters of comment, which must stay alive and unchanged during the loop.
    const QChar* text = comment.constData();
    const int length = comment.size();
    int count = 0;
    int partLength = 0;
    for (int i = 0; i < length; ++i) {
        // The length check keeps the look-ahead inside the text; a lone "<", also at the very end,
        // is ordinary text.
        const bool joint = text[i] == QLatin1Char('<') && i + 1 < length && text[i + 1] == QLatin1Char('>');
        if (joint || text[i] == section) {
            // A separator closes a part, which counts only if it holds a character. In "a<><>b"
            // the first joint counts "a", the second finds length 0 and adds nothing, and "b" is
            // counted after the loop: 2.
            count += partLength > 0 ? 1 : 0;
            partLength = 0;
            // Steps over the ">" of the joint, which would otherwise count as a part of its own.
            i += joint ? 1 : 0;
        } else {
            ++partLength;
        }
    }
    // The last part has no separator behind it, so it is counted here.
    count += partLength > 0 ? 1 : 0;
    // A comment made up only of separators stores no count, so the property is not set to 0.
    if (count > 0) {
        setProperty(PropertyId::CommentsCount, count, Qt::EditRole, false);
        setProperty(PropertyId::CommentsCount, count, Qt::DisplayRole, false);
    }
}

void AlarmInstance::addAlarmDetailsSign()
{
    // The same text for each alarm, stored for display only.
    setProperty(PropertyId::AlarmDetails, QStringLiteral("..."), Qt::DisplayRole, false);
}

bool AlarmInstance::setLiveDpeValue(const QVariant& raw, const QString& text, const QDateTime& time)
{
    // The time is noted even if the value has not changed; otherwise needRefreshLiveValue would go
    // on reporting an unchanged value as outdated.
    m_liveValueTime = time;
    // Only the raw value decides: a new text for the same raw value is not stored. The return
    // value tells the caller whether anything changed.
    if (raw == getStored(PropertyId::LiveDpeValue, Qt::EditRole)) {
        return false;
    }
    setProperty(PropertyId::LiveDpeValue, raw, Qt::EditRole, false);
    setProperty(PropertyId::LiveDpeValue, text, Qt::DisplayRole, false);
    return true;
}

bool AlarmInstance::needRefreshLiveValue(bool onlyMatching, const QDateTime& limit) const
{
    if (onlyMatching && !m_matchesFilter) {
        return false;
    }
    // A value that was never fetched needs a refresh, as does one older than limit; one taken
    // exactly at limit is still fresh.
    return !m_liveValueTime.isValid() || m_liveValueTime < limit;
}

bool AlarmInstance::setKeepPartnerData(bool keep) const
{
    // The previous setting is returned so that a caller can put it back afterwards. Each call
    // drops the cached partner, even if the setting stays the same, so the next partner read asks
    // the model again.
    const bool previous = m_keepPartnerData;
    m_keepPartnerData = keep;
    m_partnerFetched = false;
    m_cachedPartner.clear();
    return previous;
}

QString AlarmInstance::toString() const
{
    auto flag = [this](const QString& id, Qt::ItemDataRole role) {
        return getStored(id, role).toBool() ? QStringLiteral("1") : QStringLiteral("0");
    };
    // All texts go into one arg() call, so a "%" with a digit inside an identity text is not taken
    // for a placeholder.
    return QStringLiteral("%1 partner %2: sum %3 dir %4 obsolete %5 ackable %6 "
                          "ack_state %7 ack_type %8 dest %9")
        .arg(m_ident.toString(), m_partnerId.toString(), flag(PropertyId::Sum, Qt::DisplayRole),
            flag(PropertyId::Direction, Qt::EditRole), flag(PropertyId::Obsolete, Qt::DisplayRole),
            flag(PropertyId::Ackable, Qt::DisplayRole),
            QString::number(getStored(PropertyId::AckState, Qt::EditRole).toInt()), QString::number(getAckType()),
            QString::number(getDestination()));
}
