/*
 * Tells alarm occurrences apart and names them in two forms: by a platform identifier, or by
 * stored names when that identifier is null. The look-ups branch on m_dpId.isNull(): the named
 * form answers from m_elementName and m_typeName where it can, the other asks the platform and
 * gives an empty string when that fails. Equality and ordering keep the two forms apart. The
 * milliseconds and the type number are worked out on request and kept in mutable members. An
 * identity made from time, count and detail is not valid until setDpIdentifier or setNames
 * completes it.
 */
#include "AlarmIdent.h"

#include "AlarmProp.h"
#include "DateTimeText.h"

#include <CharString.h>
#include <DpIdentification.h>
#include <ExtTimeVar.h>
#include <LangText.h>
#include <Manager.h>

namespace {

// One week, 604,800,000 ms. create() leaves times up to and including this limit unknown, so
// getTimeMSecs asks Qt for them.
constexpr qint64 minKnownMSecs = 7 * 24 * 3600 * 1000LL;

QVariant forRole(Qt::ItemDataRole role, const QVariant& value)
{
    return (role == Qt::DisplayRole || role == Qt::EditRole) ? value : QVariant();
}

// The element part of a full element text: from the first "." after the system separator up to the config part.
QString elementPart(const QString& text)
{
    // For "Sys:Pump.on:_alert_hdl.1." the colon is at 3, the dot at 8 and the next colon at 11, so
    // mid(8, 3) gives ".on": the leading dot stays, the colon does not. If one of the three
    // separators is missing, the result is empty.
    const int systemEnd = text.indexOf(QLatin1Char(':'));
    if (systemEnd < 0) {
        return QString();
    }
    // Searching from the system separator keeps a dot in front of it from being taken for the
    // start of the element.
    const int elementStart = text.indexOf(QLatin1Char('.'), systemEnd);
    if (elementStart < 0) {
        return QString();
    }
    const int configStart = text.indexOf(QLatin1Char(':'), elementStart + 1);
    if (configStart < 0) {
        return QString();
    }
    return text.mid(elementStart, configStart - elementStart);
}

QString identifierText(const DpIdentifier& dpId)
{
    CharString text;
    // This call reports success as 1, unlike the DpIdentOK and 0 that the other platform calls
    // here are compared with.
    if (dpId.convertToString(text) != 1) {
        return QString();
    }
    return text.toQString();
}

} // namespace

AlarmIdent::AlarmIdent()
    : m_msecs(unknownMSecs)
    , m_detail(0)
    , m_count(0)
    , m_typeLookedUp(false)
{
}

AlarmIdent::AlarmIdent(const DpIdentifier& dpId, const QDateTime& time, int count)
    : m_dpId(dpId)
    , m_time(time)
    , m_msecs(unknownMSecs)
    , m_detail(0)
    , m_count(count)
    , m_typeLookedUp(false)
{
}

// With neither identifier nor names, isValid() stays false even for a valid time, and this is what
// lets AlarmInstance still fill in the rest.
AlarmIdent::AlarmIdent(const QDateTime& time, int count, int detail)
    : m_time(time)
    , m_msecs(unknownMSecs)
    , m_detail(detail)
    , m_count(count)
    , m_typeLookedUp(false)
{
}

AlarmIdent AlarmIdent::create(const AlarmIdent& ident, const QDateTime& time, int count)
{
    // Only the identifier is taken over, not names or detail. A named ident therefore gives an
    // identity that is not valid.
    return AlarmIdent(ident.m_dpId, time, count);
}

AlarmIdent AlarmIdent::create(const ExtTimeVar& alertTime)
{
    // Widening to 64 bits before the multiplication keeps the product from overflowing. The
    // nanoseconds are cut, not rounded: 5 s and 123,999,999 ns give 5123 ms.
    const qint64 msecs = qint64(alertTime.getSeconds()) * 1000 + qint64(alertTime.getNanoSeconds()) / 1000000;
    AlarmIdent ident(
        alertTime.getDpIdentifier(), QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime), int(alertTime.getCount()));
    // Within the first days after the epoch Qt converts local times with the standard offset, so ask it there.
    if (msecs > minKnownMSecs) {
        ident.m_msecs = msecs;
    }
    return ident;
}

qint64 AlarmIdent::getTimeMSecs() const
{
    // The smallest qint64 marks "not asked yet", so 0 and negative times remain ordinary values
    // that can be kept.
    if (m_msecs == unknownMSecs) {
        m_msecs = m_time.toMSecsSinceEpoch();
    }
    return m_msecs;
}

void AlarmIdent::setDpIdentifier(const DpIdentifier& dpId)
{
    m_dpId = dpId;
}

void AlarmIdent::setNames(const QString& elementName, const QString& typeName)
{
    m_elementName = elementName;
    m_typeName = typeName;
}

void AlarmIdent::reset()
{
    m_dpId.invalidateAll();
    m_time = QDateTime();
    // Has to go back to unknown together with the time, or getTimeMSecs would go on answering with
    // the old one.
    m_msecs = unknownMSecs;
    m_elementName.clear();
    m_typeName.clear();
    m_detail = 0;
    m_count = 0;
}

bool AlarmIdent::isValid() const
{
    // A time alone is not enough, nor is an identifier or a name without a time.
    return m_time.isValid() && (!m_dpId.isNull() || !m_elementName.isEmpty());
}

bool AlarmIdent::operator==(const AlarmIdent& other) const
{
    // A named identity never equals one without a name, even at the same time and count.
    if (isNamed() != other.isNamed()) {
        return false;
    }
    if (m_time != other.m_time || m_count != other.m_count) {
        return false;
    }
    // The type name does not take part: two named identities that differ only in it are equal.
    if (isNamed()) {
        return m_elementName == other.m_elementName && m_detail == other.m_detail;
    }
    return m_dpId == other.m_dpId;
}

bool AlarmIdent::operator<(const AlarmIdent& other) const
{
    // The form decides before the time does: a named identity of 12:00 sorts before an unnamed one
    // of 11:00. Time order holds only within one form.
    if (isNamed() != other.isNamed()) {
        return isNamed();
    }
    if (m_time != other.m_time) {
        return m_time < other.m_time;
    }
    // Compares the same fields as operator==, so two named identities of which neither is less are
    // also equal. A map keyed by identities relies on this.
    if (isNamed()) {
        if (m_elementName != other.m_elementName) {
            return m_elementName < other.m_elementName;
        }
        if (m_detail != other.m_detail) {
            return m_detail < other.m_detail;
        }
        return m_count < other.m_count;
    }
    // Asking in both directions needs only operator< of the identifier. When neither is less, the
    // count decides.
    if (m_dpId < other.m_dpId) {
        return true;
    }
    if (other.m_dpId < m_dpId) {
        return false;
    }
    return m_count < other.m_count;
}

QString AlarmIdent::toString() const
{
    // One arg() call: an element name may hold "%" followed by a digit.
    return QStringLiteral("%1 (%2): %3 [%4]")
        .arg(DateTimeText::format(m_time), QString::number(m_count), getFullAlarmDpeName(Qt::DisplayRole).toString(),
            m_dpId.isNull() ? QStringLiteral("DPE") : QStringLiteral("ID"));
}

QVariant AlarmIdent::getTime(Qt::ItemDataRole role) const
{
    // Display gives formatted text, while EditRole below gives the QDateTime itself, which can be
    // compared.
    if (role == Qt::DisplayRole) {
        return DateTimeText::format(m_time);
    }
    return forRole(role, m_time);
}

QVariant AlarmIdent::getIndex(Qt::ItemDataRole role) const
{
    return forRole(role, m_count);
}

QVariant AlarmIdent::getSystemName(Qt::ItemDataRole role) const
{
    if (role != Qt::DisplayRole && role != Qt::EditRole) {
        return QVariant();
    }
    // The named form takes the text before the first colon, "Sys" from "Sys:Pump.on". Without a
    // colon, or with nothing before it, the answer is empty.
    if (m_dpId.isNull()) {
        const int systemEnd = m_elementName.indexOf(QLatin1Char(':'));
        return systemEnd > 0 ? m_elementName.left(systemEnd) : QString();
    }
    CharString name;
    if (Manager::dpIdentificationPtr()->getSystemName(m_dpId.getSystem(), name) != DpIdentOK) {
        return QString();
    }
    return name.toQString();
}

QVariant AlarmIdent::getDataPointName(Qt::ItemDataRole role) const
{
    if (role != Qt::DisplayRole && role != Qt::EditRole) {
        return QVariant();
    }
    // For "Sys:Pump.on" start is 4 and end is 8, which gives "Pump". Without a colon the name is
    // read from its beginning, and without a dot up to its end.
    if (m_dpId.isNull()) {
        const int systemEnd = m_elementName.indexOf(QLatin1Char(':'));
        const int start = systemEnd > 0 ? systemEnd + 1 : 0;
        const int end = m_elementName.indexOf(QLatin1Char('.'), start);
        return end < 0 ? m_elementName.mid(start) : m_elementName.mid(start, end - start);
    }
    CharString name;
    if (Manager::dpIdentificationPtr()->getDpName(m_dpId.getDp(), name, m_dpId.getSystem()) != DpIdentOK) {
        return QString();
    }
    return name.toQString();
}

QVariant AlarmIdent::getElementName(Qt::ItemDataRole role) const
{
    if (role != Qt::DisplayRole && role != Qt::EditRole) {
        return QVariant();
    }
    return elementPart(m_dpId.isNull() ? m_elementName : identifierText(m_dpId));
}

QVariant AlarmIdent::getFullName(Qt::ItemDataRole role) const
{
    if (role != Qt::DisplayRole && role != Qt::EditRole) {
        return QVariant();
    }
    if (m_dpId.isNull()) {
        return m_elementName;
    }
    // Copying system, data point and element alone leaves the alert config out of the text.
    // getFullAlarmDpeName is the variant that keeps it.
    DpIdentifier element;
    element.setSystem(m_dpId.getSystem());
    element.setDp(m_dpId.getDp());
    element.setEl(m_dpId.getEl());
    return identifierText(element);
}

QVariant AlarmIdent::getFullAlarmDpeName(Qt::ItemDataRole role) const
{
    if (role != Qt::DisplayRole && role != Qt::EditRole) {
        return QVariant();
    }
    return fullDpeText();
}

QString AlarmIdent::fullDpeText() const
{
    if (!m_dpId.isNull()) {
        return identifierText(m_dpId);
    }
    // A detail below 1 leaves its place empty: "Sys:Pump.on" becomes "Sys:Pump.on:_alert_hdl..",
    // and with detail 3 "Sys:Pump.on:_alert_hdl.3.".
    if (m_detail < 1) {
        return QStringLiteral("%1:_alert_hdl..").arg(m_elementName);
    }
    return QStringLiteral("%1:_alert_hdl.%2.").arg(m_elementName, QString::number(m_detail));
}

QVariant AlarmIdent::isDeleted(Qt::ItemDataRole role) const
{
    // A name together with a valid time makes the alarm count as deleted. Display shows "x" or
    // nothing, EditRole gives the bool.
    const bool deleted = m_time.isValid() && !m_elementName.isEmpty();
    if (role == Qt::DisplayRole) {
        return deleted ? QVariant(QStringLiteral("x")) : QVariant();
    }
    return forRole(role, deleted);
}

QString AlarmIdent::aliasOf(int element) const
{
    if (m_dpId.isNull()) {
        return QString();
    }
    // The alias is asked for an identifier without the config part, and for the element the caller
    // names, which need not be the alarm's own.
    DpIdentifier target;
    target.setSystem(m_dpId.getSystem());
    target.setDp(m_dpId.getDp());
    target.setEl(element);
    CharString alias;
    if (Manager::dpIdentificationPtr()->getDpAlias(target, alias, 0) != DpIdentOK) {
        return QString();
    }
    return alias.toQString();
}

QString AlarmIdent::getAlias() const
{
    return aliasOf(m_dpId.getEl());
}

QString AlarmIdent::getDpAlias() const
{
    // Asks for element number 1 of the alarm's data point, whatever element the alarm itself is
    // on.
    return aliasOf(1);
}

QString AlarmIdent::getComment() const
{
    if (m_dpId.isNull()) {
        return QString();
    }
    LangText comment;
    if (Manager::dpGetComment(m_dpId, comment, -2) != 0) {
        return QString();
    }
    return comment.getText().toQString();
}

QString AlarmIdent::getDpTypeName() const
{
    if (m_dpId.isNull()) {
        return m_typeName;
    }
    DpIdentification* identification = Manager::dpIdentificationPtr();
    // The flag is set before the attempt and the result of the call is not looked at; the type
    // number read afterwards tells whether it worked. After a failure later calls skip the look-up
    // and return an empty string.
    if (m_dpId.getDpType() == 0 && !m_typeLookedUp) {
        m_typeLookedUp = true;
        identification->fillInTypeId(m_dpId);
    }
    if (m_dpId.getDpType() == 0) {
        return QString();
    }
    CharString name;
    if (identification->getTypeName(m_dpId.getDpType(), name, DpIdentification::defaultSystem, 0) != DpIdentOK) {
        return QString();
    }
    return name.toQString();
}
