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
    const QVariant value = getPropertyForced(id, role, old);
    if (old && value.isValid()) {
        const auto current = constFind(PropertyKey(id, role, false));
        if (current != constEnd() && current.value() == value) {
            return QVariant();
        }
    }
    return value;
}

QVariant PropertiesSet::getPropertyForced(const QString& id, Qt::ItemDataRole role, bool old) const
{
    return value(PropertyKey(id, role, old));
}

void PropertiesSet::copyProperties(const PropertiesSet& other)
{
    for (auto it = other.constBegin(); it != other.constEnd(); ++it) {
        insert(it.key(), it.value());
    }
}

bool PropertiesSet::checkIfOldValuesMatter(const QMap<QString, bool>& ids, QMap<QString, bool>& result) const
{
    bool anyDiffers = false;
    for (auto it = ids.constBegin(); it != ids.constEnd(); ++it) {
        const QVariant current = getPropertyForced(it.key(), Qt::DisplayRole, false);
        const QVariant old = getPropertyForced(it.key(), Qt::DisplayRole, true);
        if (current != old) {
            result[it.key()] = true;
            anyDiffers = true;
        }
    }
    return anyDiffers;
}
