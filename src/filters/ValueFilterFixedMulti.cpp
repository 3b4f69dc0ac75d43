/*
 * Combines fixed filters with a logical OR: a value passes as soon as one member accepts it.
 * Members enter through addFilter, both from callers and from parse, and it holds the group to one
 * value id and one source; this lets the first member answer for the whole group. JSON is an array
 * with one element for each member, built by the members and read back through a factory.
 * Comparisons between groups ignore the order of members.
 */
#include "ValueFilterFixedMulti.h"

#include "ValueFilterFactory.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

ValueFilterFixedMulti::ValueFilterFixedMulti(const WildcardConfig& wildcardConfig, bool matchCase)
    : ValueFilter(wildcardConfig, QString(), Constants::This, matchCase)
{
}

ValueFilterFixedMulti::ValueFilterFixedMulti(const ValueFilterFixedMulti& other)
    : ValueFilter(other)
{
    for (const QSharedPointer<ValueFilterFixed>& filter : other.m_filters) {
        // Each member is duplicated, because sharing the pointers would make a toggle in the copy
        // switch the original too.
        m_filters.append(QSharedPointer<ValueFilterFixed>::create(*filter));
    }
}

ValueFilterFixedMulti::~ValueFilterFixedMulti() = default;

QString ValueFilterFixedMulti::jsonTypeName()
{
    return QStringLiteral("fixedMulti");
}

void ValueFilterFixedMulti::reset()
{
    ValueFilter::reset();
    m_filters.clear();
}

QJsonValue ValueFilterFixedMulti::toJson(const QStringList& path)
{
    QJsonArray array;
    for (const QSharedPointer<ValueFilterFixed>& filter : qAsConst(m_filters)) {
        const QJsonValue filterJson = filter->toJson(path);
        if (!filterJson.isObject()) {
            MSG_CRITICAL(this) << "ValueFilterFixedMulti::toJson(): toJson() of "
                                  "filter returned not JsonObject: "
                               << filter->getError();
            // One member that can't be written abandons the whole group, so no shortened array is
            // returned. A group without members gives an empty array.
            return QJsonValue();
        }
        array.append(filterJson);
    }
    QJsonObject element;
    element.insert(getFixedMultiFilterKey(), array);
    return element;
}

QString ValueFilterFixedMulti::getJsonTypeName() const
{
    return jsonTypeName();
}

bool ValueFilterFixedMulti::isEmpty() const
{
    // Without members the loop does not run and the group counts as empty, as it does when each
    // member is empty.
    for (const QSharedPointer<ValueFilterFixed>& filter : m_filters) {
        if (!filter->isEmpty()) {
            return false;
        }
    }
    return true;
}

bool ValueFilterFixedMulti::isEqual(const ValueFilter* other) const
{
    if (!ValueFilter::isEqual(other)) {
        return false;
    }
    const ValueFilterFixedMulti* otherVFM = dynamic_cast<const ValueFilterFixedMulti*>(other);
    if (!otherVFM) {
        MSG_CRITICAL(this) << "ValueFilterFixedMulti::isEqual(): otherVFM is null";
        return false;
    }
    // Without the size check, a group of A would equal a group of A and B, since the loop below
    // only looks for partners of this group's members.
    if (m_filters.size() != otherVFM->m_filters.size()) {
        return false;
    }
    for (const QSharedPointer<ValueFilterFixed>& filter : m_filters) {
        const auto equal = [&filter](const QSharedPointer<ValueFilterFixed>& otherFilter) {
            return filter->isEqual(otherFilter.data());
        };
        // Position does not matter: A, B equals B, A.
        if (std::none_of(otherVFM->m_filters.cbegin(), otherVFM->m_filters.cend(), equal)) {
            return false;
        }
    }
    return true;
}

bool ValueFilterFixedMulti::parse(const QStringList& path, const QJsonValue& value)
{
    QJsonArray array;
    if (!jsonValueToArray(path, value, array)) {
        return false;
    }
    ValueFilterFactory factory(m_wildcardConfig, m_matchCase);
    for (const QJsonValue& element : qAsConst(array)) {
        // Elements are added to the members already held, and those accepted before a failing
        // element stay. The number in the error texts is the count held so far: starting from an
        // empty group, a bad third element is reported as #2.
        const QSharedPointer<ValueFilter> filter = factory.parseFilterElement(path, element);
        if (filter.isNull()) {
            if (factory.isValidationFailed()) {
                setError(QStringLiteral("invalid filter #%1: %2")
                             .arg(QString::number(m_filters.size()), factory.getError()));
                // The factory's validation flag is carried over as well as its text, so that the
                // caller can still tell invalid content from a parsing error.
                setValidationFailed(true);
            } else {
                setError(QStringLiteral("error parsing filter #%1 at %2: %3")
                             .arg(QString::number(m_filters.size()), jsonHierarchyToString(path), factory.getError()));
            }
            return false;
        }
        if (!addFilter(filter)) {
            // addFilter has already set an error; its text is read first and then stored again
            // with the path in front.
            setError(QStringLiteral("error at %1: %2").arg(jsonHierarchyToString(path), getError()));
            return false;
        }
    }
    return true;
}

bool ValueFilterFixedMulti::isValueMatch(const QVariant& value) const
{
    // No members means no restriction. This differs from a group whose members wrap filters but
    // are all switched off: there each member rejects, so nothing passes.
    if (m_filters.isEmpty()) {
        return true;
    }
    for (const QSharedPointer<ValueFilterFixed>& filter : m_filters) {
        if (filter->isValueMatch(value)) {
            return true;
        }
    }
    return false;
}

const QString ValueFilterFixedMulti::getValueId() const
{
    // Valid for all members because addFilter compares each newcomer with the first. Whoever
    // replaces a member's wrapped filter later has to keep its value id and source.
    return m_filters.isEmpty() ? QString() : m_filters.first()->getValueId();
}

Constants::ValueSource ValueFilterFixedMulti::getSource() const
{
    return m_filters.isEmpty() ? Constants::This : m_filters.first()->getSource();
}

void ValueFilterFixedMulti::setMatchCase(bool matchCase)
{
    // The own flag is kept for the factory in parse; the members pass the value on to their
    // wrapped filters.
    m_matchCase = matchCase;
    for (const QSharedPointer<ValueFilterFixed>& filter : qAsConst(m_filters)) {
        filter->setMatchCase(matchCase);
    }
}

QString ValueFilterFixedMulti::toString() const
{
    QString result = QStringLiteral("Multi fixed filter, %1 filters: ").arg(m_filters.size());
    for (const QSharedPointer<ValueFilterFixed>& filter : m_filters) {
        result += QStringLiteral("\n    ") + filter->toString();
    }
    return result;
}

bool ValueFilterFixedMulti::addFilter(const QSharedPointer<ValueFilter>& filter)
{
    const QString held = QString::number(m_filters.size());
    const QSharedPointer<ValueFilterFixed> fixed = filter.dynamicCast<ValueFilterFixed>();
    // The null test must come first, as the type name is read through the pointer. A successful
    // cast alone is not enough: a subclass with another type name is refused.
    if (filter.isNull() || filter->getJsonTypeName() != ValueFilterFixed::jsonTypeName() || fixed.isNull()) {
        setError(
            QStringLiteral("unexpected filter type %1 of filter #%2 to add, expecting %3")
                .arg(filter.isNull() ? QString() : filter->getJsonTypeName(), held, ValueFilterFixed::jsonTypeName()));
        return false;
    }
    // The first member is taken with whatever value id and source it has, and thereby fixes them
    // for those that follow. Kinds are not compared here.
    if (!m_filters.isEmpty()) {
        const QSharedPointer<ValueFilterFixed>& first = m_filters.first();
        if (fixed->getValueId() != first->getValueId()) {
            setError(QStringLiteral("can't add filter #%1 for valueID %2: already have filter for %3")
                         .arg(held, first->getValueId(), fixed->getValueId()));
            return false;
        }
        if (fixed->getSource() != first->getSource()) {
            setError(QStringLiteral("can't add filter #%1 for source %2: already have filter for %3")
                         .arg(held, QString::number(first->getSource()), QString::number(fixed->getSource())));
            return false;
        }
    }
    m_filters.append(fixed);
    return true;
}

bool ValueFilterFixedMulti::isCompatible(const ValueFilterFixedMulti& other) const
{
    if (m_filters.size() != other.m_filters.size()) {
        return false;
    }
    for (const QSharedPointer<ValueFilterFixed>& filter : m_filters) {
        const QString kind = filter->getKind();
        const auto sameKind
            = [&kind](const QSharedPointer<ValueFilterFixed>& otherFilter) { return otherFilter->getKind() == kind; };
        // Only kinds are compared, so groups with different wrapped filters or flags can still be
        // compatible.
        if (std::none_of(other.m_filters.cbegin(), other.m_filters.cend(), sameKind)) {
            return false;
        }
    }
    return true;
}

QJsonValue ValueFilterFixedMulti::filterToJson(const QStringList&)
{
    // toJson is overridden and writes the array without this step, so there is nothing to return.
    return QJsonValue();
}
