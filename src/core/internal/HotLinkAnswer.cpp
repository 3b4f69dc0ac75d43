/*
 * Turns platform answers and change groups into plain value lists for a callback. Both unpack
 * overloads log the receipt, check the group's error before reading any item, and share valuesOf,
 * since either group kind passes as a DpItemGroup. The callback runs synchronously, before unpack
 * returns.
 */
#include "HotLinkAnswer.h"

#include "AnswerGroup.h"
#include "AnswerItem.h"
#include "DpHLGroup.h"
#include "DpMsgAnswer.h"
#include "ErrClass.h"
#include "MsgLoggingMessage.h"
#include "converter.h"

void HotLinkAnswer::unpack(const MsgLoggingProducer* log, const QString& tag, DpMsgAnswer& answer,
    const std::function<void(const Values&)>& take, const std::function<bool()>& wanted)
{
    const QString prefix = QLatin1Char('[') + tag + QLatin1Char(']');
    MSG_INFO(log) << prefix << " Receiving DpMsgAnswer";
    // Asked again after every take, since that callback may itself end the receiver's interest.
    for (unsigned g = 0; g < answer.getNumberOfGroups() && (!wanted || wanted()); ++g) {
        const AnswerGroup* group = answer.getGroup(g);
        if (group == nullptr) {
            continue;
        }
        if (const ErrClass* error = group->getErrorPtr()) {
            MSG_CRITICAL(log) << prefix << " Receiving DpMsgAnswer error: " << errorText(*error);
            // Groups before this one have already reached take and are not undone; later ones are
            // dropped.
            return;
        }
        take(valuesOf(*group));
    }
}

void HotLinkAnswer::unpack(
    const MsgLoggingProducer* log, const QString& tag, DpHLGroup& group, const std::function<void(const Values&)>& take)
{
    const QString prefix = QLatin1Char('[') + tag + QLatin1Char(']');
    MSG_INFO(log) << prefix << " Receiving  DpHLGroup";
    if (const ErrClass* error = group.getErrorPtr()) {
        MSG_CRITICAL(log) << prefix << " error arrived: " << errorText(*error);
        return;
    }
    take(valuesOf(group));
}

HotLinkAnswer::Values HotLinkAnswer::valuesOf(const DpItemGroup& group)
{
    Values values;
    for (unsigned i = 0; i < group.getNumberOfItems(); ++i) {
        const AnswerItem* item = group.getItem(i);
        // The null keeps positions aligned: with item 1 of 3 missing, item 2 is still values[2].
        // Receivers must check for null.
        values.append(item != nullptr ? item->getValuePtr() : nullptr);
    }
    return values;
}

QString HotLinkAnswer::errorText(const ErrClass& error)
{
    return converter::decodeText(error.getErrorText(-1));
}
