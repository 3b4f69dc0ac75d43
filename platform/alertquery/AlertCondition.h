#pragma once

#include "AlertAttribute.h"
#include "AlertQueryLiteral.h"
#include "OaStubExport.h"

#include <QString>
#include <QVector>

#include <memory>

// One node of the WHERE condition of a parsed alert query. Nodes are immutable once built and shared between copies
// of a query, so they may be read from any thread.
class OASTUB_EXPORT AlertCondition
{
public:
    enum class Kind { Constant, And, Or, Not, Compare, Like, In };
    enum class Operator { Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual };
    // What a comparison reads of an alert: one of its attributes or one of the element's fields.
    enum class Field { Attribute, Dp, Dpt, Sys, Comment, Alias };
    using Ptr = std::shared_ptr<const AlertCondition>;

    static Ptr constant(bool value, int position);
    // kind And or Or; children in text order.
    static Ptr junction(Kind kind, const QVector<Ptr>& children, int position);
    static Ptr negation(const Ptr& child, int position);
    static Ptr comparison(
        Field field, AlertAttribute::Id attribute, Operator op, const AlertQueryLiteral& value, int position);
    static Ptr like(Field field, AlertAttribute::Id attribute, const AlertQueryLiteral& pattern, int position);
    static Ptr in(Field field, AlertAttribute::Id attribute, const QVector<AlertQueryLiteral>& items, int position);

    Kind kind() const { return m_kind; }
    int position() const { return m_position; }
    bool constantValue() const { return m_constant; }
    const QVector<Ptr>& children() const { return m_children; }
    Field field() const { return m_field; }
    AlertAttribute::Id attribute() const { return m_attribute; }
    Operator op() const { return m_op; }
    // The compared value (Compare) or the pattern (Like).
    const AlertQueryLiteral& value() const { return m_value; }
    const QVector<AlertQueryLiteral>& items() const { return m_items; }

    // Prefix form, e.g. (AND (LIKE _DP "a*") (= '_alert_hdl.._prior' 5)).
    QString toString() const;
    static QString fieldName(Field field, AlertAttribute::Id attribute);
    // Operator text as written in a query; empty for an unknown one.
    static QString operatorText(Operator op);
    static bool operatorFromText(const QString& text, Operator& op);

private:
    AlertCondition() = default;

    Kind m_kind = Kind::Constant;
    int m_position = 0;
    bool m_constant = false;
    QVector<Ptr> m_children;
    Field m_field = Field::Attribute;
    AlertAttribute::Id m_attribute = AlertAttribute::Invalid;
    Operator m_op = Operator::Equal;
    AlertQueryLiteral m_value;
    QVector<AlertQueryLiteral> m_items;
};
