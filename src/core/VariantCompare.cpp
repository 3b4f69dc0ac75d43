/*
 * Ranks two values in two steps: each is sorted into a kind, and kinds that differ decide at once,
 * while equal kinds go to the comparison written for that kind. Numbers, date-times and times are
 * brought to a common form and end in threeWay(); texts use QString's own comparison. No state is
 * kept between calls, and the result is exactly -1, 0 or 1.
 */
#include "VariantCompare.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <cmath>

namespace {

// The numbers are the sort order between kinds: compare() compares them directly, so renumbering
// reorders mixed values.
enum Kind { KindInvalid = 0, KindNumber = 1, KindDateTime = 2, KindTime = 3, KindText = 4 };

Kind kindOf(const QVariant& value)
{
    // A null variant that has a type is still valid: QVariant(QVariant::Int) counts as the number
    // 0, not as invalid.
    if (!value.isValid()) {
        return KindInvalid;
    }
    switch (static_cast<QMetaType::Type>(value.userType())) {
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
        return KindNumber;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return KindDateTime;
    case QMetaType::QTime:
        return KindTime;
    default:
        return KindText;
    }
}

bool isUnsigned(int type)
{
    return type == QMetaType::UInt || type == QMetaType::ULong || type == QMetaType::ULongLong
        || type == QMetaType::UShort || type == QMetaType::UChar;
}

bool isFloating(int type)
{
    return type == QMetaType::Double || type == QMetaType::Float;
}

// Needs no more than operator<. It also takes bools, where false sorts before true: passing "is
// valid" puts invalid values first, passing "is NaN" puts NaN last.
template <typename T> int threeWay(const T& left, const T& right)
{
    return left < right ? -1 : (right < left ? 1 : 0);
}

int compareNumbers(const QVariant& left, const QVariant& right)
{
    const int leftType = left.userType();
    const int rightType = right.userType();
    if (!isFloating(leftType) && !isFloating(rightType)) {
        // Whole numbers exactly: 64-bit values do not survive a trip through double.
        const bool leftUnsigned = isUnsigned(leftType);
        const bool rightUnsigned = isUnsigned(rightType);
        if (leftUnsigned && rightUnsigned) {
            return threeWay(left.toULongLong(), right.toULongLong());
        }
        if (!leftUnsigned && !rightUnsigned) {
            return threeWay(left.toLongLong(), right.toLongLong());
        }
        // With mixed signedness a negative value is settled before the cast: -1 cast to unsigned
        // would become 18446744073709551615 and sort after 5, whereas here 5u against -1 gives 1.
        if (leftUnsigned) {
            const qlonglong r = right.toLongLong();
            return r < 0 ? 1 : threeWay(left.toULongLong(), static_cast<qulonglong>(r));
        }
        const qlonglong l = left.toLongLong();
        return l < 0 ? -1 : threeWay(static_cast<qulonglong>(l), right.toULongLong());
    }
    // One floating side is enough to take both through double, which makes 1 and 1.0 equal.
    const double l = left.toDouble();
    const double r = right.toDouble();
    const bool leftNan = std::isnan(l);
    const bool rightNan = std::isnan(r);
    // Every < with NaN is false, so without this branch threeWay() would report NaN equal to each
    // number and the order would no longer be consistent.
    if (leftNan || rightNan) {
        return threeWay(leftNan, rightNan); // NaN after every number, NaNs equal among themselves
    }
    return threeWay(l, r);
}

QDateTime asDateTime(const QVariant& value)
{
    if (value.userType() == QMetaType::QDate) {
        const QDate date = value.toDate();
        return date.isValid() ? date.startOfDay() : QDateTime();
    }
    return value.toDateTime();
}

int compareDateTimes(const QVariant& left, const QVariant& right)
{
    const QDateTime l = asDateTime(left);
    const QDateTime r = asDateTime(right);
    if (!l.isValid() || !r.isValid()) {
        return threeWay(l.isValid(), r.isValid()); // invalid first
    }
    // Compares instants, not clock readings: 12:00 UTC and 13:00 at UTC+1 are equal.
    return threeWay(l.toMSecsSinceEpoch(), r.toMSecsSinceEpoch());
}

int compareTimes(const QVariant& left, const QVariant& right)
{
    const QTime l = left.toTime();
    const QTime r = right.toTime();
    if (!l.isValid() || !r.isValid()) {
        return threeWay(l.isValid(), r.isValid());
    }
    return threeWay(l.msecsSinceStartOfDay(), r.msecsSinceStartOfDay());
}

} // namespace

int VariantCompare::compare(const QVariant& left, const QVariant& right)
{
    const Kind leftKind = kindOf(left);
    const Kind rightKind = kindOf(right);
    if (leftKind != rightKind) {
        return leftKind < rightKind ? -1 : 1;
    }
    switch (leftKind) {
    case KindInvalid:
        return 0;
    case KindNumber:
        return compareNumbers(left, right);
    case KindDateTime:
        return compareDateTimes(left, right);
    case KindTime:
        return compareTimes(left, right);
    case KindText:
        break;
    }
    const int result = left.toString().compare(right.toString(), Qt::CaseSensitive);
    // QString::compare() promises only the sign of its result, so it is reduced to -1, 0 or 1.
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}
