#pragma once

#include "ValueFilter.h"
#include "ValueFilterTextItem.h"

// Text filter ("textRules"): a list of items; plain items are include rules, negated items exclude rules. UI thread
// only; nothing is locked.
class ALARMMODELS_EXPORT ValueFilterText : public ValueFilter
{
public:
    ValueFilterText(
        const WildcardConfig& wildcardConfig, const QString& valueId, Constants::ValueSource source, bool matchCase);
    ValueFilterText(const ValueFilterText& other);
    ValueFilterText(ValueFilterText&& other);
    ~ValueFilterText() override;

    static QString jsonTypeName();

    void reset() override;
    QString getJsonTypeName() const override;
    bool isEqual(const ValueFilter* other) const override;
    bool parse(const QStringList& path, const QJsonValue& value) override;
    // Rules already built keep their letter case; only items added later follow the new flag.
    void setMatchCase(bool matchCase) override;
    QString toString() const override;

    // matchMethod is a ValueFilterTextItem::MatchMethods number; false when it is unknown or the text is no valid
    // expression (the error text then says why).
    bool addItem(const QString& text, int matchMethod, bool negate);
    const QList<ValueFilterTextItem>& getItems() const { return m_items; }

protected:
    QJsonValue filterToJson(const QStringList& path) override;

private:
    bool addRuleForItem(ValueFilterTextItem& item);

    QList<ValueFilterTextItem> m_items;
};
