#pragma once

#include "AlarmModelsExport.h"
#include "MsgLoggingProducer.h"

#include <QAtomicInt>
#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

// Counts, per colour name, how many users show that colour now, and passes the first use and the last release of
// each name on to an optional final target. A model counts the colours of its rows here, one increment per use and
// one decrement per release; its final target is the ColorEngine, which thereby learns which names are on screen in
// at least one model. While a target is set it holds exactly one increment for every name counted here.
//
// Threads: UI thread only (model updates, blink timer); the counts are atomic but the map of names is not locked.
// The final target is shared; destroying the counter gives its references on the target back.
class ALARMMODELS_EXPORT ColorUsageCounter : public MsgLoggingProducer
{
public:
    explicit ColorUsageCounter(const MsgLoggingProducer* parent);
    ~ColorUsageCounter() override;

    // A copy would either hold references on the target that it never took or give back some it does not hold.
    ColorUsageCounter(const ColorUsageCounter&) = delete;
    ColorUsageCounter& operator=(const ColorUsageCounter&) = delete;

    // Moves one reference per counted name from the old target (if any) to the new one (which may be null).
    virtual void setFinalTarget(QSharedPointer<ColorUsageCounter> target);
    QSharedPointer<ColorUsageCounter> getFinalTarget() const { return m_finalTarget; }

    // Empty names are ignored.
    virtual void incrementColorUsage(const QString& colorName);
    // Empty names are ignored; a name not counted is logged and ignored.
    virtual void decrementColorUsage(const QString& colorName);
    virtual bool isColorUsed(const QString& colorName) const;
    // Counted names in ascending order.
    virtual QStringList getColors() const;

private:
    // "model" for a counter that passes its names on, "engine" for the last one in the chain.
    QString counterKind() const;

    QMap<QString, QAtomicInt> m_usage; // name -> current uses, always at least 1
    QSharedPointer<ColorUsageCounter> m_finalTarget; // null for the engine
};
