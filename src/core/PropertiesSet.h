#pragma once

#include "AlarmModelsExport.h"
#include "Constants.h"
#include "MsgLoggingProducer.h"
#include "PropertyKey.h"
#include "PropertyMap.h"

#include <QMap>
#include <QVariant>

// The property values of one alarm (or a batch of plug-in properties), stored per id, role and old flag, with the
// source mode of the source that produced them. Copies share the map data (copy on write) and the log buffer. Built on
// one thread (a parsing pool thread or the UI thread) and then handed over whole; nothing locks.
//
// The values are a PropertyMap: QMap's interface over one sorted array with interned keys, which is what keeps an
// alarm small and a look-up cheap.
class ALARMMODELS_EXPORT PropertiesSet : public PropertyMap, public MsgLoggingProducer
{
public:
    PropertiesSet(const MsgLoggingProducer* parent, Constants::SourceMode mode);
    PropertiesSet(const PropertiesSet& other) = default;
    PropertiesSet(PropertiesSet&& other) = default;
    PropertiesSet& operator=(const PropertiesSet& other) = default;
    PropertiesSet& operator=(PropertiesSet&& other) = default;
    ~PropertiesSet() override;

    void setProperty(const QString& id, const QVariant& value, Qt::ItemDataRole role, bool old);

    // An old value is reported only where it differs from the current one.
    virtual QVariant getProperty(const QString& id, Qt::ItemDataRole role, bool old) const;

    // Entries of other replace those under equal keys; the rest of this set stays.
    void copyProperties(const PropertiesSet& other);

    // Sets result[id] to true for each id of ids whose current and old display values differ; true when any did.
    bool checkIfOldValuesMatter(const QMap<QString, bool>& ids, QMap<QString, bool>& result) const;

    Constants::SourceMode getSourceMode() const { return m_sourceMode; }

protected:
    QVariant getPropertyForced(const QString& id, Qt::ItemDataRole role, bool old) const;
    // The same for an id number (PropertyKey::findIdNumber), -1 giving an invalid QVariant.
    QVariant getNumberedPropertyForced(int idNumber, Qt::ItemDataRole role, bool old) const;
    QVariant getNumberedProperty(int idNumber, Qt::ItemDataRole role, bool old) const;

private:
    Constants::SourceMode m_sourceMode;
};
