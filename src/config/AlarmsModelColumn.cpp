/*
 * Prepares a table column in steps: parse reads its definition, configure notes the archive modes
 * that lack the property, and applyUserSettings sets width and visibility. The order matters,
 * because applyUserSettings consults what configure noted, and reset discards it. A colour source
 * is itself a column, so parsing and comparison recurse into it.
 */
#include "AlarmsModelColumn.h"

#include "AlarmProp.h"
#include "AlarmViewColumn.h"

AlarmsModelColumn::AlarmsModelColumn(const MsgLoggingProducer* producer, bool colorSource)
    : JsonParser(producer)
    , m_colorSource(colorSource)
{
}

AlarmsModelColumn::AlarmsModelColumn(const AlarmsModelColumn& other, bool old)
    : AlarmsModelColumn(other)
{
    // Set in the body because a delegating constructor cannot also initialise members. operator==
    // ignores this flag, so the copy still equals its original.
    m_old = old;
}

AlarmsModelColumn::AlarmsModelColumn(const AlarmsModelColumn& other) = default;
AlarmsModelColumn::AlarmsModelColumn(AlarmsModelColumn&& other) = default;
AlarmsModelColumn& AlarmsModelColumn::operator=(const AlarmsModelColumn& other) = default;
AlarmsModelColumn& AlarmsModelColumn::operator=(AlarmsModelColumn&& other) = default;
AlarmsModelColumn::~AlarmsModelColumn() = default;

bool AlarmsModelColumn::parse(const QStringList& path, const QJsonValue& value)
{
    static const ParseMethods<AlarmsModelColumn> methods {
        { QStringLiteral("backColor"), &AlarmsModelColumn::parseBackColor },
        { QStringLiteral("foreColor"), &AlarmsModelColumn::parseForeColor },
        { QStringLiteral("hideable"), &AlarmsModelColumn::parseHideable },
        { QStringLiteral("id"), &AlarmsModelColumn::parseId },
        { QStringLiteral("source"), &AlarmsModelColumn::parseSource },
        { QStringLiteral("title"), &AlarmsModelColumn::parseTitle },
    };
    const bool ok = parseJsonObject(this, path, value, methods);
    setValid(ok);
    return ok;
}

void AlarmsModelColumn::reset()
{
    JsonParser::reset();
    m_backColorSource.reset();
    m_foreColorSource.reset();
    m_source = Constants::This;
    m_id.clear();
    m_title.clear();
    // Learnt for the id read before; the new id is configured anew.
    m_modeAvailability.clear();
    // Back to the default width and hidden, until applyUserSettings or setVisibility shows the
    // column.
    m_width = DefaultWidth;
    m_visibility = Constants::VisibleNever;
    m_hideable = true;
    setValid(false);
}

QSharedPointer<const AlarmsModelColumn> AlarmsModelColumn::getColorSource(int role) const
{
    return role == Qt::ForegroundRole ? m_foreColorSource : m_backColorSource;
}

const AlarmsModelColumn* AlarmsModelColumn::getColorSourcePtr(int role) const
{
    // The raw pointer keeps nothing alive: it is valid only while this column or another holder
    // shares the source. Null means no such colour is defined.
    return role == Qt::ForegroundRole ? m_foreColorSource.data() : m_backColorSource.data();
}

void AlarmsModelColumn::setWidth(int width)
{
    if (width > 0) {
        m_width = width;
    }
}

bool AlarmsModelColumn::isAvailableForMode(Constants::SourceMode mode) const
{
    // An unrecorded mode counts as available. As configure records archive modes only, online
    // gives true.
    return m_modeAvailability.value(mode, true);
}

void AlarmsModelColumn::configure(const AlarmProp* prop)
{
    if (prop == nullptr) {
        MSG_CRITICAL(this) << "NULL AlarmProp to configure AlarmsModelColumn";
        return;
    }
    // The id must be read before this call; an entry for another property would record the wrong
    // modes.
    if (prop->getPropertyId() != m_id) {
        MSG_CRITICAL(this) << "Wrong AlarmProp to configure AlarmsModelColumn: " << prop->getPropertyId()
                           << " != " << m_id;
        return;
    }
    // Entries are only added here, so a mode once marked stays so until reset. A property missing
    // from ArchiveOracle alone yields one entry, and ArchiveValarch still counts as available.
    for (const Constants::SourceMode mode : { Constants::ArchiveOracle, Constants::ArchiveValarch }) {
        if (!prop->isAvailableForMode(mode)) {
            m_modeAvailability.insert(mode, false);
        }
    }
}

// userColumn must not be null, as it is dereferenced without a test.
void AlarmsModelColumn::applyUserSettings(const QSharedPointer<AlarmViewColumn>& userColumn, Constants::SourceMode mode)
{
    m_width = userColumn->getWidth();
    m_visibility = userColumn->getVisibility();
    if (isAvailableForMode(mode)) {
        return;
    }
    // The mode lacks the property, so the rule is narrowed: with ArchiveOracle unavailable,
    // VisibleAlways becomes VisibleOnline and VisibleHistory becomes VisibleNever. The result
    // overwrites the user's rule in m_visibility, so a change of mode needs a new call with the
    // user's column.
    switch (m_visibility) {
    case Constants::VisibleAlways:
        m_visibility = Constants::VisibleOnline;
        break;
    case Constants::VisibleHistory:
    case Constants::VisibleOldMeta:
        m_visibility = Constants::VisibleNever;
        break;
    case Constants::VisibleNever:
    case Constants::VisibleOnline:
        break;
    }
}

bool AlarmsModelColumn::operator==(const AlarmsModelColumn& other) const
{
    // The old flag, the colour-source flag and the mode availability take no part in the
    // comparison.
    return m_source == other.m_source && m_id == other.m_id && m_title == other.m_title && m_width == other.m_width
        && m_visibility == other.m_visibility && m_hideable == other.m_hideable
        && colorSourcesAreEqual(m_backColorSource, other.m_backColorSource)
        && colorSourcesAreEqual(m_foreColorSource, other.m_foreColorSource);
}

QString AlarmsModelColumn::toString() const
{
    // The four texts go in with one arg call, so a "%1" inside a title is not taken for a
    // placeholder.
    return QStringLiteral("ID %1, old: %2, source %3, title %4")
        .arg(m_id, QString::number(m_old ? 1 : 0), QString::number(m_source), m_title);
}

bool AlarmsModelColumn::colorSourcesAreEqual(
    const QSharedPointer<AlarmsModelColumn>& first, const QSharedPointer<AlarmsModelColumn>& second)
{
    // Two absent sources are equal, and an absent one differs from a present one. Present ones are
    // compared by value, since each parse creates its own objects.
    if (first.isNull() || second.isNull()) {
        return first.isNull() && second.isNull();
    }
    return *first == *second;
}

bool AlarmsModelColumn::parseColorSource(
    const QStringList& path, const QJsonValue& value, QSharedPointer<AlarmsModelColumn>& target)
{
    // A new object replaces the earlier source instead of being parsed into it, so copies that
    // share the earlier one keep it unchanged.
    target.reset(new AlarmsModelColumn(this, true));
    if (!target->parse(path, value)) {
        // The errors must be passed up before the reset below, which destroys the child. The
        // target ends up null, not half read.
        propagateChildErrors(*target);
        target.reset();
        return false;
    }
    return true;
}

bool AlarmsModelColumn::parseBackColor(const QStringList& path, const QJsonValue& value)
{
    return parseColorSource(path, value, m_backColorSource);
}

bool AlarmsModelColumn::parseForeColor(const QStringList& path, const QJsonValue& value)
{
    return parseColorSource(path, value, m_foreColorSource);
}

bool AlarmsModelColumn::parseHideable(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_hideable);
}

bool AlarmsModelColumn::parseId(const QStringList& path, const QJsonValue& value)
{
    // The catalogue is not consulted here; configure later requires an entry with exactly this id.
    return jsonValueToNative(path, value, m_id);
}

bool AlarmsModelColumn::parseSource(const QStringList& path, const QJsonValue& value)
{
    QString name;
    if (!jsonValueToNative(path, value, name)) {
        return false;
    }
    const auto& names = Constants::getValueSourceNameRules();
    const auto found = names.constFind(name);
    // An unknown name leaves m_source unchanged and fails the parse.
    if (found == names.constEnd()) {
        setError(QStringLiteral("unexpected source name '%1'").arg(name));
        return false;
    }
    m_source = found.value();
    return true;
}

bool AlarmsModelColumn::parseTitle(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_title);
}
