/*
 * Renders an answer from the outside in: the answer overload calls the group overload for each
 * group, and that one calls the value overload for each item.
 */
#include "SimAnswerText.h"

#include <AnswerGroup.h>
#include <DpMsgAnswer.h>
#include <SimRuntime.h>

#include <QStringList>

QString SimAnswerText::of(const DpMsgAnswer& answer)
{
    QStringList groups;
    for (unsigned i = 0; i < answer.getNumberOfGroups(); ++i)
        groups.append(of(*answer.getGroup(i)));
    return groups.join(QStringLiteral(" | "));
}

QString SimAnswerText::of(const DpItemGroup& group)
{
    QStringList parts;
    // An error comes first and does not hide the items, e.g. "ERR(text) a=1".
    if (const ErrClass* error = group.getErrorPtr())
        parts.append(QStringLiteral("ERR(%1)").arg(error->toString().toQString()));
    for (unsigned i = 0; i < group.getNumberOfItems(); ++i) {
        const AnswerItem* item = group.getItem(i);
        // Names come from the project installed now, not from the answer; an identifier without a
        // name there shows as "?".
        QString name = SimRuntime::instance().project().elementName(item->getDpIdentifier());
        if (name.isEmpty())
            name = QStringLiteral("?");
        QString text = name + QLatin1Char('=') + of(item->getValuePtr());
        // Value 7 with flag 2 ends in "=7!2"; flag 0 adds nothing.
        if (item->getFlags() != 0)
            text += QStringLiteral("!%1").arg(item->getFlags());
        parts.append(text);
    }
    return parts.join(QLatin1Char(' '));
}

QString SimAnswerText::of(const Variable* value)
{
    return value ? value->toText().toQString() : QStringLiteral("null");
}
