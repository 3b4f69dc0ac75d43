#pragma once

#include "AlarmModelsExport.h"
#include "MsgLoggingProducer.h"

#include <QAtomicInt>
#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

// Counts how many users show each colour name and passes the first use and the last release of a name on to an
// optional final target (a model's counter targets the process-wide colour engine, which thus counts models, not
// rows). While a target is set it holds exactly one reference for every name counted here.
//
// Threads: UI thread only; the name map is not locked. The final target is shared, not owned alone.
class ALARMMODELS_EXPORT ColorUsageCounter : public MsgLoggingProducer
{
public:
    explicit ColorUsageCounter(const MsgLoggingProducer* producer);
    // Gives every reference back to the final target.
    ~ColorUsageCounter() override;

    ColorUsageCounter(const ColorUsageCounter&) = delete;
    ColorUsageCounter& operator=(const ColorUsageCounter&) = delete;

    // Moves the references of every counted name from the old target to the new one.
    virtual void setFinalTarget(QSharedPointer<ColorUsageCounter> target);
    // Empty names are ignored.
    virtual void incrementColorUsage(const QString& colorName);
    virtual void decrementColorUsage(const QString& colorName);
    virtual bool isColorUsed(const QString& colorName) const;
    // In ascending order.
    virtual QStringList getColors() const;

    QSharedPointer<ColorUsageCounter> getFinalTarget() const { return m_finalTarget; }
    // Uses of the name; 0 when it is not counted.
    int getUsage(const QString& colorName) const;

private:
    QString counterKind() const;

    QMap<QString, QAtomicInt> m_usage; // name -> uses, never 0
    QSharedPointer<ColorUsageCounter> m_finalTarget;
};
