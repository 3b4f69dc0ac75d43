#pragma once

#include "AlertAttribute.h"
#include "OaStubExport.h"

#include <QString>
#include <QVector>

class DpHLGroup;
class DpMsgAnswer;
class DynVar;
struct SimAlertRecord;

// Builds alert query answers: one item whose value is a dyn of rows (DYNDYNANYTYPE_VAR). Row 0 is a header of
// texts ("alert", "time", then the attribute names); every further row holds the alert's text, its ExtTimeVar
// and one cell per selected attribute in SELECT order, each cell an AnyTypeVar. Any thread (builds new values).
class OASTUB_EXPORT SimAlertAnswer
{
public:
    // New rows; the caller owns them.
    static DynVar* rows(const QVector<AlertAttribute::Id>& attributes, const QVector<const SimAlertRecord*>& records);
    // First answer of a connection or answer of a one-shot query: one group, one item.
    static void fillAnswer(DpMsgAnswer& answer, const QVector<AlertAttribute::Id>& attributes,
        const QVector<const SimAlertRecord*>& records);
    // One change of a connection: the header and the changed rows.
    static void fillGroup(
        DpHLGroup& group, const QVector<AlertAttribute::Id>& attributes, const QVector<const SimAlertRecord*>& records);
    // One group without items that carries the error.
    static void fillError(DpMsgAnswer& answer, const QString& text);

    // Error code of the answers that refuse a query.
    static constexpr int errorCode = 1;
};
