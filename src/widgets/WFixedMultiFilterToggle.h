#pragma once

#include "AlarmModelsExport.h"
#include "ValueFilterFixedMulti.h"
#include "WFilter.h"

#include <QAbstractButton>
#include <QMap>
#include <QPointer>

// Ties buttons, made and placed by the page builder, to the members of a group of predefined filters: one button per
// member kind includes or leaves out that member. The group is shared with the caller and changed in place.
// `getFilter` never answers null.
//
// The buttons are not owned; they are held by guarded pointers, and a destroyed one is skipped. UI thread only.
class ALARMMODELS_EXPORT WFixedMultiFilterToggle : public WFilter
{
    Q_OBJECT

public:
    WFixedMultiFilterToggle(
        const WildcardConfig& wildcards, const QSharedPointer<ValueFilterFixedMulti>& filter, QWidget* parent);
    ~WFixedMultiFilterToggle() override;

    QSharedPointer<ValueFilter> getFilter(bool matchCase) override;
    // Takes a compatible group (the same kinds) and shows its include flags without emitting filterChanged.
    bool setFilter(const QSharedPointer<ValueFilter>& filter, bool matchCase, QString& error) override;
    void setMatchCase(bool matchCase) override;
    QString getColumnId() const override;
    Constants::ValueSource getSource() override;

    // False, logged, for a kind that no member has; the button's checked state is left as it is.
    bool addButton(QAbstractButton* button, const QString& kind);

private slots:
    void buttonClicked(bool checked);

private:
    void setFilterState(const QString& kind, bool include, bool notify);

    QSharedPointer<ValueFilterFixedMulti> m_filter;
    QMap<QString, QPointer<QAbstractButton>> m_buttons; // kind -> button, not owned
};
