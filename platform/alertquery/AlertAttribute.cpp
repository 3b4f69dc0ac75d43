/*
 * Translates between attribute ids and their query names. One array indexed by id is the source
 * for both directions: name() reads it directly, while fromName() uses a hash built from it.
 */
#include "AlertAttribute.h"

#include <QHash>

namespace {

// The position is the id, so the order must follow the enum exactly: Abbr is entry 0 and Prior
// entry 18. A string too few would leave a null pointer at the end.
const char* const attributeNames[AlertAttribute::Count] = {
    "_alert_hdl.._abbr",
    "_alert_hdl.._ack_type",
    "_alert_hdl.._ack_state",
    "_alert_hdl.._ack_time",
    "_alert_hdl.._ackable",
    "_alert_hdl.._alert_color",
    "_alert_hdl.._alert_font_style",
    "_alert_hdl.._alert_fore_color",
    "_alert_hdl.._alert_id",
    "_alert_hdl.._comment",
    "_alert_hdl.._dest",
    "_alert_hdl.._direction",
    "_alert_hdl.._filtered",
    "_alert_hdl.._force_filtered",
    "_alert_hdl.._multi_instance",
    "_alert_hdl.._obsolete",
    "_alert_hdl.._partner",
    "_alert_hdl.._partn_idx",
    "_alert_hdl.._prior",
    "_alert_hdl.._sum",
    "_alert_hdl.._text",
    "_alert_hdl.._value",
    "_alert_hdl.._visible",
    "_alert_hdl.._oldest_ack",
    "_alert_hdl.._ack_oblig",
    "_alert_hdl.._panel",
    "_alert_hdl.._panel_param",
};

const QHash<QString, AlertAttribute::Id>& nameTable()
{
    // Filled once on first use and only read afterwards.
    static const QHash<QString, AlertAttribute::Id> table = [] {
        QHash<QString, AlertAttribute::Id> result;
        for (int i = 0; i < AlertAttribute::Count; ++i) {
            result.insert(QString::fromLatin1(attributeNames[i]), static_cast<AlertAttribute::Id>(i));
        }
        return result;
    }();
    return table;
}

} // namespace

QString AlertAttribute::name(Id id)
{
    // Catches Invalid (-1) and Count itself, which would index outside the array.
    if (id < 0 || id >= Count) {
        return QString();
    }
    return QString::fromLatin1(attributeNames[id]);
}

AlertAttribute::Id AlertAttribute::fromName(const QString& name)
{
    // The lookup is exact and case-sensitive.
    return nameTable().value(name, Invalid);
}

QVector<AlertAttribute::Id> AlertAttribute::all()
{
    QVector<Id> result;
    result.reserve(Count);
    for (int i = 0; i < Count; ++i) {
        result.append(static_cast<Id>(i));
    }
    return result;
}
