/*
 * Presents the fields of one alert in two parallel forms. attributeVariable makes new platform
 * values, which SimAlertAnswer places in its rows, and attributeValue gives the same attributes as
 * QVariant. Both switch over the same ids and must be extended together when an attribute is
 * added. variableToVariant bridges the two forms for the alert's value, whose type varies from
 * record to record.
 */
#include "SimAlertRecord.h"

#include "BitVar.h"
#include "CharVar.h"
#include "DynVar.h"
#include "FloatVar.h"
#include "IntegerVar.h"
#include "LangTextVar.h"
#include "LongVar.h"
#include "TextVar.h"
#include "TimeVar.h"
#include "UIntegerVar.h"
#include "ULongVar.h"
#include "WrappedVar.h"

#include <QDateTime>

namespace {

// Splits a millisecond count into the two parts of a TimeVar: 1234567 becomes 1234 s and 567 ms. A
// negative count gives two negative parts, which still add up to the same count.
TimeVar* timeVar(qint64 ms)
{
    return new TimeVar(BC_CTime(ms / 1000), static_cast<short>(ms % 1000));
}

TextVar* textVar(const QString& text)
{
    return new TextVar(CharString::fromQString(text));
}

// The QDateTime is in local time, as in TimeVar::toText.
QDateTime dateTime(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms);
}

// Joins the partner's time stamp to milliseconds: 100 s and 250999999 ns give 100250. The integer
// division drops what is below a millisecond.
qint64 partnerMs(const SimAlertRecord& record)
{
    return record.partnerSeconds * 1000 + record.partnerNanoseconds / 1000000;
}

} // namespace

QString SimAlertRecord::alertText() const
{
    // A detail of 0 leaves its place blank. System "Sys" and element "A.b" give
    // "Sys:A.b:_alert_hdl.2." for detail 2 and "Sys:A.b:_alert_hdl.." for detail 0.
    const QString detail = key.id.getDetail() > 0 ? QString::number(key.id.getDetail()) : QString();
    // The three texts are replaced in a single arg() call, so a "%1" inside a name is not taken
    // for a placeholder.
    return QStringLiteral("%1:%2:_alert_hdl.%3.").arg(systemName, elementName, detail);
}

// Returns a new value that the caller owns, or null for Count and Invalid. The switch has no
// default, which lets the compiler warn when a new id is not handled.
Variable* SimAlertRecord::attributeVariable(AlertAttribute::Id id) const
{
    switch (id) {
    case AlertAttribute::Abbr:
        return new LangTextVar(abbr);
    case AlertAttribute::AckType:
        return new IntegerVar(ackType);
    case AlertAttribute::AckState:
        return new IntegerVar(ackState);
    case AlertAttribute::AckTime:
        return timeVar(ackTimeMs);
    case AlertAttribute::Ackable:
        return new BitVar(ackable);
    case AlertAttribute::AlertColor:
        return textVar(alertColor);
    case AlertAttribute::AlertFontStyle:
        return textVar(fontStyle);
    case AlertAttribute::AlertForeColor:
        return textVar(alertForeColor);
    case AlertAttribute::AlertId:
        return textVar(alertId);
    case AlertAttribute::Comment:
        // All comments share one text cell; "<>" separates them, and an empty list gives an empty
        // text.
        return textVar(comments.join(QStringLiteral("<>")));
    case AlertAttribute::Dest:
        return new IntegerVar(dest);
    case AlertAttribute::Direction:
        return new BitVar(direction);
    case AlertAttribute::Filtered:
        return new BitVar(filtered);
    case AlertAttribute::ForceFiltered:
        return new BitVar(forceFiltered);
    case AlertAttribute::MultiInstance:
        return new BitVar(multiInstance);
    case AlertAttribute::Obsolete:
        return new BitVar(obsolete);
    case AlertAttribute::Partner:
        return timeVar(partnerMs(*this));
    case AlertAttribute::PartnIdx:
        return new IntegerVar(partnerIndex);
    case AlertAttribute::Prior:
        // Clamped before narrowing: a priority of 300 becomes 255, where the bare cast would wrap
        // it to 44.
        return new CharVar(static_cast<unsigned char>(qMin<uint>(prior, 255)));
    case AlertAttribute::Sum:
        return new BitVar(sum);
    case AlertAttribute::Text:
        return new LangTextVar(text);
    case AlertAttribute::Value:
        // An element without value still answers a value: the alert's value cell is never empty.
        return value ? value->clone() : new IntegerVar(0);
    case AlertAttribute::Visible:
        return new BitVar(visible);
    case AlertAttribute::OldestAck:
        return new BitVar(oldestAck);
    case AlertAttribute::AckOblig:
        return new BitVar(ackOblig);
    case AlertAttribute::Panel:
        return textVar(panel);
    case AlertAttribute::PanelParam: {
        // Here the dyn holds plain texts, not AnyTypeVar cells; each append hands over a new
        // TextVar.
        DynVar* list = new DynVar(TEXT_VAR);
        for (const QString& param : panelParams) {
            list->append(textVar(param));
        }
        return list;
    }
    // Listed so that the switch covers the enum; neither names a real attribute.
    case AlertAttribute::Count:
    case AlertAttribute::Invalid:
        break;
    }
    return nullptr;
}

// The QVariant twin of attributeVariable. Flags, numbers and strings are returned as they are,
// times as QDateTime, and Count and Invalid as an invalid QVariant.
QVariant SimAlertRecord::attributeValue(AlertAttribute::Id id) const
{
    switch (id) {
    case AlertAttribute::Abbr:
        return abbr.getText().toQString();
    case AlertAttribute::AckType:
        return ackType;
    case AlertAttribute::AckState:
        return ackState;
    case AlertAttribute::AckTime:
        return dateTime(ackTimeMs);
    case AlertAttribute::Ackable:
        return ackable;
    case AlertAttribute::AlertColor:
        return alertColor;
    case AlertAttribute::AlertFontStyle:
        return fontStyle;
    case AlertAttribute::AlertForeColor:
        return alertForeColor;
    case AlertAttribute::AlertId:
        return alertId;
    case AlertAttribute::Comment:
        return comments.join(QStringLiteral("<>"));
    case AlertAttribute::Dest:
        return dest;
    case AlertAttribute::Direction:
        return direction;
    case AlertAttribute::Filtered:
        return filtered;
    case AlertAttribute::ForceFiltered:
        return forceFiltered;
    case AlertAttribute::MultiInstance:
        return multiInstance;
    case AlertAttribute::Obsolete:
        return obsolete;
    case AlertAttribute::Partner:
        return dateTime(partnerMs(*this));
    case AlertAttribute::PartnIdx:
        return partnerIndex;
    case AlertAttribute::Prior:
        // Not clamped, unlike in attributeVariable: a priority of 300 stays 300 here.
        return prior;
    case AlertAttribute::Sum:
        return sum;
    case AlertAttribute::Text:
        return text.getText().toQString();
    case AlertAttribute::Value:
        // A missing value reads as 0, matching the IntegerVar(0) of attributeVariable. Without
        // this check variableToVariant would return an invalid QVariant.
        return value ? variableToVariant(value.get()) : QVariant(0);
    case AlertAttribute::Visible:
        return visible;
    case AlertAttribute::OldestAck:
        return oldestAck;
    case AlertAttribute::AckOblig:
        return ackOblig;
    case AlertAttribute::Panel:
        return panel;
    case AlertAttribute::PanelParam:
        // Stays a string list, the counterpart of the text dyn built in attributeVariable.
        return panelParams;
    case AlertAttribute::Count:
    case AlertAttribute::Invalid:
        break;
    }
    return QVariant();
}

// Converts by type code: isA() selects the class, and each static_cast relies on that code being
// truthful. A null value gives an invalid QVariant.
QVariant SimAlertRecord::variableToVariant(const Variable* value)
{
    if (!value) {
        return QVariant();
    }
    switch (value->isA()) {
    case BIT_VAR:
        return static_cast<const BitVar*>(value)->getValue();
    case INTEGER_VAR:
        return static_cast<const IntegerVar*>(value)->getValue();
    case UINTEGER_VAR:
        return static_cast<const UIntegerVar*>(value)->getValue();
    case CHAR_VAR:
        // Widened so that the variant holds a number and not a character type.
        return uint(static_cast<const CharVar*>(value)->getValue());
    case LONG_VAR:
        return static_cast<const LongVar*>(value)->getValue();
    case ULONG_VAR:
        return static_cast<const ULongVar*>(value)->getValue();
    case FLOAT_VAR:
        return static_cast<const FloatVar*>(value)->getValue();
    case TEXT_VAR:
        return static_cast<const TextVar*>(value)->getString().toQString();
    case LANGTEXT_VAR:
        return static_cast<const LangTextVar*>(value)->getValue().getText().toQString();
    case TIME_VAR:
        return dateTime(static_cast<const TimeVar*>(value)->getMSecsSinceEpoch());
    case ANYTYPE_VAR:
    case MIXED_VAR:
        // Unwraps by recursion, so nested wrappers also resolve to the innermost value. An empty
        // wrapper passes null and ends as an invalid QVariant.
        return variableToVariant(static_cast<const WrappedVar*>(value)->getVar());
    case DYNTEXT_VAR: {
        QStringList texts;
        const DynVar* list = static_cast<const DynVar*>(value);
        for (unsigned i = 0; i < list->getNumberOfItems(); ++i) {
            // The cast relies on a DYNTEXT_VAR list holding nothing but TextVar items.
            texts.append(static_cast<const TextVar*>(list->getAt(i))->getString().toQString());
        }
        return texts;
    }
    default:
        // Types without a case of their own, such as other dyns, arrive as their default text, for
        // example "1 | 2".
        return value->toText().toQString();
    }
}
