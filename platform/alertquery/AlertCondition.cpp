/*
 * Builds the nodes of a condition tree and writes them back as prefix text. Each factory fills a
 * fresh node and returns it as a pointer to const, so children must exist before their parent and
 * a tree grows from the leaves up. toString() recurses through the children and takes its field
 * and operator texts from the static helpers. Members that a node's kind doesn't use keep their
 * defaults.
 */
#include "AlertCondition.h"

#include <QStringList>

AlertCondition::Ptr AlertCondition::constant(bool value, int position)
{
    // The constructor is private, which rules out std::make_shared. The pointer is non-const while
    // the members are set and becomes a Ptr to const on return.
    std::shared_ptr<AlertCondition> node(new AlertCondition);
    node->m_kind = Kind::Constant;
    node->m_constant = value;
    node->m_position = position;
    return node;
}

AlertCondition::Ptr AlertCondition::junction(Kind kind, const QVector<Ptr>& children, int position)
{
    // Checked only in builds with assertions enabled; elsewhere another kind would be stored as
    // given. The children may be any number, including none.
    Q_ASSERT(kind == Kind::And || kind == Kind::Or);
    std::shared_ptr<AlertCondition> node(new AlertCondition);
    node->m_kind = kind;
    node->m_children = children;
    node->m_position = position;
    return node;
}

AlertCondition::Ptr AlertCondition::negation(const Ptr& child, int position)
{
    std::shared_ptr<AlertCondition> node(new AlertCondition);
    node->m_kind = Kind::Not;
    // A negation holds its operand as its single child, which is where toString() and the
    // evaluator look for it.
    node->m_children.append(child);
    node->m_position = position;
    return node;
}

AlertCondition::Ptr AlertCondition::comparison(
    Field field, AlertAttribute::Id attribute, Operator op, const AlertQueryLiteral& value, int position)
{
    std::shared_ptr<AlertCondition> node(new AlertCondition);
    node->m_kind = Kind::Compare;
    node->m_field = field;
    node->m_attribute = attribute;
    // Only comparison() sets the operator. Like and In nodes keep the default Equal, so op() has a
    // meaning for Compare nodes alone.
    node->m_op = op;
    node->m_value = value;
    node->m_position = position;
    return node;
}

AlertCondition::Ptr AlertCondition::like(
    Field field, AlertAttribute::Id attribute, const AlertQueryLiteral& pattern, int position)
{
    std::shared_ptr<AlertCondition> node(new AlertCondition);
    node->m_kind = Kind::Like;
    node->m_field = field;
    node->m_attribute = attribute;
    node->m_value = pattern;
    node->m_position = position;
    return node;
}

AlertCondition::Ptr AlertCondition::in(
    Field field, AlertAttribute::Id attribute, const QVector<AlertQueryLiteral>& items, int position)
{
    std::shared_ptr<AlertCondition> node(new AlertCondition);
    node->m_kind = Kind::In;
    node->m_field = field;
    node->m_attribute = attribute;
    node->m_items = items;
    node->m_position = position;
    return node;
}

QString AlertCondition::toString() const
{
    // Computed before the switch because three kinds need it. For the others the default attribute
    // is Invalid, which yields just two quotes that are never used.
    const QString field = fieldName(m_field, m_attribute);
    switch (m_kind) {
    case Kind::Constant:
        return m_constant ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Kind::And:
    case Kind::Or: {
        QStringList parts;
        for (const Ptr& child : m_children) {
            parts.append(child->toString());
        }
        // Children are joined with blanks in their stored order, so an And over two constants
        // reads "(AND TRUE FALSE)".
        return QStringLiteral("(%1 %2)").arg(
            m_kind == Kind::And ? QStringLiteral("AND") : QStringLiteral("OR"), parts.join(QLatin1Char(' ')));
    }
    case Kind::Not:
        // value(0) returns a null pointer for an empty list instead of reading past its end, so a
        // node without an operand prints as "(NOT )".
        return QStringLiteral("(NOT %1)").arg(m_children.value(0) ? m_children.value(0)->toString() : QString());
    case Kind::Compare:
        return QStringLiteral("(%1 %2 %3)").arg(operatorText(m_op), field, m_value.toString());
    case Kind::Like:
        return QStringLiteral("(LIKE %1 %2)").arg(field, m_value.toString());
    case Kind::In: {
        QStringList parts;
        for (const AlertQueryLiteral& item : m_items) {
            parts.append(item.toString());
        }
        return QStringLiteral("(IN %1 %2)").arg(field, parts.join(QLatin1Char(' ')));
    }
    }
    return QString();
}

QString AlertCondition::fieldName(Field field, AlertAttribute::Id attribute)
{
    switch (field) {
    case Field::Attribute:
        // The quotes belong to attribute names only; the other fields are bare keywords.
        return QLatin1Char('\'') + AlertAttribute::name(attribute) + QLatin1Char('\'');
    case Field::Dp:
        return QStringLiteral("_DP");
    case Field::Dpt:
        return QStringLiteral("_DPT");
    case Field::Sys:
        return QStringLiteral("_SYS");
    case Field::Comment:
        return QStringLiteral("_COMMENT");
    case Field::Alias:
        return QStringLiteral("_ALIAS");
    }
    return QString();
}

QString AlertCondition::operatorText(Operator op)
{
    switch (op) {
    case Operator::Equal:
        return QStringLiteral("=");
    case Operator::NotEqual:
        return QStringLiteral("!=");
    case Operator::Less:
        return QStringLiteral("<");
    case Operator::Greater:
        return QStringLiteral(">");
    case Operator::LessEqual:
        return QStringLiteral("<=");
    case Operator::GreaterEqual:
        return QStringLiteral(">=");
    }
    return QString();
}

bool AlertCondition::operatorFromText(const QString& text, Operator& op)
{
    // Every operator has to be listed here by hand: one that is missing could be printed but not
    // read back.
    static const Operator all[] = { Operator::Equal, Operator::NotEqual, Operator::Less, Operator::Greater,
        Operator::LessEqual, Operator::GreaterEqual };
    for (Operator candidate : all) {
        // Comparing with operatorText() keeps reading and writing in step. The whole text must
        // match, so "<=" is not taken for "<". Without a match, op keeps its previous value.
        if (operatorText(candidate) == text) {
            op = candidate;
            return true;
        }
    }
    return false;
}
