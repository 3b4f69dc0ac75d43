#pragma once

#include "AlarmModelsExport.h"
#include "ValueFilterFixed.h"
#include "WFilter.h"

#include <QColor>

namespace Ui {
class WFilterToggleButton;
}

// A checkable tool button that includes (checked) or leaves out one predefined filter. The predefined filter is
// shared with whoever made the editor: clicks change its include flag in place. `getFilter` never answers null,
// since a predefined filter belongs to the set whether it is included or not.
//
// Owns its form. UI thread only.
class ALARMMODELS_EXPORT WFixedFilterToggleButton : public WFilter
{
    Q_OBJECT

public:
    WFixedFilterToggleButton(
        const WildcardConfig& wildcards, const QSharedPointer<ValueFilterFixed>& filter, QWidget* parent);
    ~WFixedFilterToggleButton() override;

    QSharedPointer<ValueFilter> getFilter(bool matchCase) override;
    // Takes only a predefined filter of the same kind; shows its include flag without emitting filterChanged.
    bool setFilter(const QSharedPointer<ValueFilter>& filter, bool matchCase, QString& error) override;
    void setMatchCase(bool matchCase) override;
    QString getColumnId() const override;
    Constants::ValueSource getSource() override;

    void setText(const QString& text);
    void setToolTip(const QString& text);
    void setTextColor(const QColor& color);

private slots:
    void buttonClicked(bool checked);
    void buttonClicked();

private:
    QSharedPointer<ValueFilterFixed> m_filter;
    Ui::WFilterToggleButton* m_ui;
};
