#pragma once

#include "AlarmModelsExport.h"
#include "WFilter.h"

#include <QDateTime>

namespace Ui {
class WEditFilterRuleDate;
}

// Editor of a date filter: a comparison method ("Select..." for none, before, after, between) and two date-time
// editors, the second used only for "between".
//
// Owns its form. UI thread only.
class ALARMMODELS_EXPORT WEditFilterRuleDate : public WFilter
{
    Q_OBJECT

public:
    // `displayFormat` replaces the form's format in both date-time editors.
    WEditFilterRuleDate(const WildcardConfig& wildcards, const QString& columnId, Constants::ValueSource source,
        const QString& displayFormat, QWidget* parent);
    ~WEditFilterRuleDate() override;

    QSharedPointer<ValueFilter> getFilter(bool matchCase) override;
    bool setFilter(const QSharedPointer<ValueFilter>& filter, bool matchCase, QString& error) override;
    void setMatchCase(bool matchCase) override;

private slots:
    void compMethodChanged(int index);
    void dateTimeChanged(const QDateTime& dateTime);

private:
    Ui::WEditFilterRuleDate* m_ui;
};
