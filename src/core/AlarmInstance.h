#pragma once

#include "AlarmIdent.h"
#include "AlarmModelsExport.h"
#include "PropertiesSet.h"

#include <QDateTime>
#include <QMap>
#include <QSharedPointer>

class AlarmLookup;
class AlarmProp;

// One alarm: the property set of one alert with its identity, the identity of its CAME/WENT partner, the model that
// holds it and its row there. Answers property requests for itself, its partner, its CAME side or its WENT side; the
// partner is read through the model.
//
// Threads: built and post-processed by one thread (a parsing pool thread or the UI thread), then handed over whole and
// used in the UI thread only. Nothing locks; the cached partner, its flags and the filter-match flag are written by
// const reads in the UI thread.
//
// A copy carries the properties, both identities, the model and the row, but starts without live-value time, pending
// values, cached partner and flags.
class ALARMMODELS_EXPORT AlarmInstance : public PropertiesSet
{
public:
    AlarmInstance(const MsgLoggingProducer* parent, const AlarmIdent& ident, Constants::SourceMode mode);
    AlarmInstance(const MsgLoggingProducer* parent, Constants::SourceMode mode);
    AlarmInstance(const AlarmInstance& other);
    AlarmInstance& operator=(const AlarmInstance& other);
    ~AlarmInstance() override;

    // Identities and stored values; partner, model, row, flags and source mode take no part.
    bool operator==(const AlarmInstance& other) const;
    bool operator!=(const AlarmInstance& other) const { return !(*this == other); }

    QVariant getProperty(const AlarmProp& prop, Qt::ItemDataRole role) const;
    // Identity properties from the identity, others from the stored values.
    QVariant getProperty(const QString& id, Qt::ItemDataRole role, bool old) const override;
    // The stored value only; what the partner answers.
    virtual QVariant getPropertyOfAlert(const QString& id, Qt::ItemDataRole role, bool old) const;
    // source is a Constants::ValueSource: this, partner, came or went side.
    QVariant getProperty(int source, const QString& id, Qt::ItemDataRole role, bool old) const;
    // The number of a property id, so that a reader of many alarms looks the id up once; -1 while no alarm has it.
    static int propertyNumber(const QString& id) { return idNumberOf(id); }
    // getProperty(id, role, old) for the id's number.
    QVariant getPropertyByNumber(int idNumber, Qt::ItemDataRole role, bool old) const;
    // Its text, without copying the stored value.
    QString getPropertyTextByNumber(int idNumber, Qt::ItemDataRole role, bool old) const;

    int getAckType() const;
    int getDestination() const;
    bool getDirection() const; // true for CAME
    bool getObsolete() const;
    bool getSum() const;
    bool isAcked() const;
    bool isAckNotNeeded() const;
    bool isSuitableForAcknowledgement() const;
    bool isHiddenPartOfPair() const;

    const AlarmIdent& getIdent() const { return m_ident; }
    const AlarmIdent& getPartnerId() const { return m_partnerId; }
    void setPartnerId(const AlarmIdent& partnerId) { m_partnerId = partnerId; }
    const AlarmLookup* getModel() const { return m_model; }
    void setModel(const AlarmLookup* model) { m_model = model; }
    int getModelRow() const { return m_modelRow; }
    void setModelRow(int row) { m_modelRow = row; }
    bool isMatchFilter() const { return m_matchesFilter; }
    void setMatchesFilter(bool matches) const { m_matchesFilter = matches; }

    // Filling in an archive row: each succeeds only while the identity is not yet valid.
    bool setDpId(const DpIdentifier& dpId);
    bool setNames(const QString& elementName, const QString& typeName);
    void addPendingValue(int index, const QVariant& value);
    const QMap<int, QVariant>* getPendingValues() const { return m_pendingValues; }
    void clearPendingValues();

    // Adds the computed properties once the alert's attributes are stored.
    void postProcess(Constants::SourceMode mode);

    // Stores the time always; the values only when raw differs from the stored one (then true).
    bool setLiveDpeValue(const QVariant& raw, const QString& text, const QDateTime& time);
    bool needRefreshLiveValue(bool onlyMatching, const QDateTime& limit) const;

    // While set, the partner is fetched from the model once and reused. Returns the previous setting.
    bool setKeepPartnerData(bool keep) const;

    QString toString() const;

private:
    using IdentGetter = QVariant (*)(const AlarmIdent& ident, Qt::ItemDataRole role, bool old);
    // The getter of an identity property by interned id number; null for a stored property.
    static IdentGetter identGetter(int idNumber);
    // The interned number of id; the identity properties' ids are always interned, so -1 means nothing has it.
    static int idNumberOf(const QString& id);

    static QVariant getNonExistent(const AlarmIdent& ident, Qt::ItemDataRole role, bool old);
    static QVariant getSystemName(const AlarmIdent& ident, Qt::ItemDataRole role, bool old);
    static QVariant getDataPointName(const AlarmIdent& ident, Qt::ItemDataRole role, bool old);
    static QVariant getElementName(const AlarmIdent& ident, Qt::ItemDataRole role, bool old);
    static QVariant getFullAlarmDpe(const AlarmIdent& ident, Qt::ItemDataRole role, bool old);
    static QVariant getDpElement(const AlarmIdent& ident, Qt::ItemDataRole role, bool old);
    static QVariant getAlarmTime(const AlarmIdent& ident, Qt::ItemDataRole role, bool old);
    static QVariant getIndex(const AlarmIdent& ident, Qt::ItemDataRole role, bool old);

    QVariant getPartnerProperty(const QString& id, Qt::ItemDataRole role, bool old) const;
    QVariant getStored(const QString& id, Qt::ItemDataRole role) const;

    void addAckStateSummary();
    void addCommentsCount();
    void addAlarmDetailsSign();

    AlarmIdent m_ident;
    AlarmIdent m_partnerId;
    QDateTime m_liveValueTime;
    const AlarmLookup* m_model; // not owned: the AlarmsModel that holds this alarm
    QMap<int, QVariant>* m_pendingValues; // owned
    mutable QSharedPointer<AlarmInstance> m_cachedPartner; // fetched once per filter evaluation
    int m_modelRow;
    mutable bool m_keepPartnerData;
    mutable bool m_partnerFetched;
    mutable bool m_matchesFilter;
};
