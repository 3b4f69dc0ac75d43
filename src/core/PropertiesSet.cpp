/*
 * Stores values in the inherited sorted map and reads them in two ways: the plain getters hide an
 * old value equal to the current one, while the forced ones return what is stored. Look-ups by
 * text first turn the id into its number, and a negative number ends them with an invalid
 * QVariant.
 */
#include "PropertiesSet.h"

PropertiesSet::PropertiesSet(const MsgLoggingProducer* parent, Constants::SourceMode mode)
    : MsgLoggingProducer(parent)
    , m_sourceMode(mode)
{
}

PropertiesSet::~PropertiesSet() = default;

void PropertiesSet::setProperty(const QString& id, const QVariant& value, Qt::ItemDataRole role, bool old)
{
    insert(PropertyKey(id, role, old), value);
}

QVariant PropertiesSet::getProperty(const QString& id, Qt::ItemDataRole role, bool old) const
{
    return getNumberedProperty(PropertyKey::findIdNumber(id), role, old);
}

QVariant PropertiesSet::getNumberedProperty(int idNumber, Qt::ItemDataRole role, bool old) const
{
    if (idNumber < 0) {
        return QVariant();
    }
    const QVariant* stored = findValue(PropertyKey(idNumber, role, old));
    if (!stored) {
        return QVariant();
    }
    // With old 5 and current 5 the result is invalid; with current 7, or no current value, it is
    // 5.
    if (old && stored->isValid()) {
        const QVariant* current = findValue(PropertyKey(idNumber, role, false));
        if (current && *current == *stored) {
            return QVariant();
        }
    }
    return *stored;
}

QVariant PropertiesSet::getPropertyForced(const QString& id, Qt::ItemDataRole role, bool old) const
{
    return getNumberedPropertyForced(PropertyKey::findIdNumber(id), role, old);
}

QVariant PropertiesSet::getNumberedPropertyForced(int idNumber, Qt::ItemDataRole role, bool old) const
{
    if (idNumber < 0) {
        return QVariant();
    }
    const QVariant* stored = findValue(PropertyKey(idNumber, role, old));
    return stored ? *stored : QVariant();
}

void PropertiesSet::copyProperties(const PropertiesSet& other)
{
    // Only the map part is assigned below, so this set keeps its own source mode and log buffer.
    if (isEmpty()) {
        // Shares the other's array until one of them is written.
        static_cast<PropertyMap&>(*this) = other;
        return;
    }
    for (auto it = other.constBegin(); it != other.constEnd(); ++it) {
        insert(it.key(), it.value());
    }
}

bool PropertiesSet::checkIfOldValuesMatter(const QMap<QString, bool>& ids, QMap<QString, bool>& result) const
{
    bool anyDiffers = false;
    for (auto it = ids.constBegin(); it != ids.constEnd(); ++it) {
        // The forced getter is needed: getProperty would answer an equal old value with an invalid
        // one, which would then count as a difference.
        const QVariant current = getPropertyForced(it.key(), Qt::DisplayRole, false);
        const QVariant old = getPropertyForced(it.key(), Qt::DisplayRole, true);
        if (current != old) {
            // Ids without a difference are not written, so result may keep earlier entries for
            // them.
            result[it.key()] = true;
            anyDiffers = true;
        }
    }
    return anyDiffers;
}
