#pragma once

#include <QList>
#include <QString>

#include <functional>

class DpHLGroup;
class DpItemGroup;
class DpMsgAnswer;
class ErrClass;
class MsgLoggingProducer;
class Variable;

// Unpacking of what a connection to data point elements delivers: the first answer, group by group, and each change
// group, as the values of their items in item order. The receipt and any error go to the log under the caller's
// tag ("[tag] Receiving DpMsgAnswer", "[tag] Receiving  DpHLGroup", "[tag] Receiving DpMsgAnswer error: ...",
// "[tag] error arrived: ...").
//
// Threads: the thread that runs the manager's dispatch (the UI thread).
class HotLinkAnswer
{
public:
    using Values = QList<Variable*>;

    // Hands each group's values to take, in order; a group that carries an error is logged and ends the walk.
    // wanted, when set, is asked before each group: false ends the walk (the receiver is gone).
    static void unpack(const MsgLoggingProducer* log, const QString& tag, DpMsgAnswer& answer,
        const std::function<void(const Values&)>& take, const std::function<bool()>& wanted = nullptr);
    // Hands the group's values to take, unless the group carries an error, which is logged.
    static void unpack(const MsgLoggingProducer* log, const QString& tag, DpHLGroup& group,
        const std::function<void(const Values&)>& take);

    // The values of the group's items in item order; null for a missing item.
    static Values valuesOf(const DpItemGroup& group);
    static QString errorText(const ErrClass& error);
};
