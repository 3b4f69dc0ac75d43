#pragma once

#include "AlarmModelsExport.h"
#include "MsgLoggingProducer.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

// One match condition of a value filter. Rules never change after construction, so copies of a filter share them. Built
// and matched in the UI thread; nothing is locked.
class ALARMMODELS_EXPORT FilterRule : public MsgLoggingProducer
{
public:
    // Any other number never matches; the fixed underlying type keeps such numbers well-defined.
    enum ComparisonMethod : int { Less = 0, Greater = 1, Equal = 2 };

    explicit FilterRule(const MsgLoggingProducer* parent);
    FilterRule(const FilterRule& other);
    FilterRule& operator=(const FilterRule& other);
    ~FilterRule() override;

    virtual QString toString() const = 0;

    bool isMatch(const QVariant& value) const { return match(value); }

protected:
    virtual bool match(const QVariant& value) const = 0;

    static QString valueToString(const QString& value);
    static QString valueToString(const QDateTime& value);
    static QString valueToString(const QVariant& value);
    static QString valueToString(double value);
};
