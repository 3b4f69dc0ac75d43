/*
 * Puts a kind name and an on/off flag around another value filter and leaves the real matching to
 * that filter. Value id, source, emptiness and match case are all answered by or passed to the
 * wrapped filter, with fallbacks while there is none. For JSON, the wrapped filter writes its own
 * object first and the kind and flag are added to it; reading goes through a key table, with a
 * factory creating the wrapped filter.
 */
#include "ValueFilterFixed.h"

#include "ValueFilterFactory.h"

// The base gets an empty value id and a neutral source, because the overridden getters take both
// from the wrapped filter.
ValueFilterFixed::ValueFilterFixed(const WildcardConfig& wildcardConfig, bool matchCase)
    : ValueFilter(wildcardConfig, QString(), Constants::This, matchCase)
{
}

ValueFilterFixed::ValueFilterFixed(const ValueFilterFixed& other) = default;

ValueFilterFixed::ValueFilterFixed(ValueFilterFixed&& other)
    : ValueFilter(std::move(other))
    , m_filter(std::move(other.m_filter))
    , m_kind(std::move(other.m_kind))
    , m_include(other.m_include)
{
}

ValueFilterFixed::~ValueFilterFixed() = default;

QString ValueFilterFixed::jsonTypeName()
{
    return QStringLiteral("fixed");
}

void ValueFilterFixed::reset()
{
    ValueFilter::reset();
    // The kind is kept, so a reset filter still has its name. Only this object's reference to the
    // wrapped filter is dropped; other holders keep theirs.
    m_include = true;
    m_filter.reset();
}

QJsonValue ValueFilterFixed::toJson(const QStringList& path)
{
    if (m_filter.isNull()) {
        MSG_CRITICAL(this) << "ValueFilterFixed::toJson(): null filter:";
        return QJsonValue();
    }
    const QJsonValue filterJson = m_filter->toJson(path);
    if (!filterJson.isObject()) {
        MSG_CRITICAL(this) << "ValueFilterFixed::toJson(): toJson() of filter "
                              "returned not JsonObject: "
                           << m_filter->getError();
        return QJsonValue();
    }
    // Kind and flag are placed beside the keys the wrapped filter wrote, and the combined object
    // is then nested under the fixed filter key.
    QJsonObject fixed = filterJson.toObject();
    fixed.insert(getFixedFilterKindKey(), m_kind);
    fixed.insert(getFixedFilterIncludeKey(), m_include);
    QJsonObject element;
    element.insert(getFixedFilterKey(), fixed);
    return element;
}

QString ValueFilterFixed::getJsonTypeName() const
{
    return jsonTypeName();
}

bool ValueFilterFixed::isEmpty() const
{
    // The include flag plays no part: a switched-off filter with content is not empty.
    return m_filter.isNull() || m_filter->isEmpty();
}

bool ValueFilterFixed::isEqual(const ValueFilter* other) const
{
    if (!ValueFilter::isEqual(other)) {
        return false;
    }
    const ValueFilterFixed* otherFixedFilter = dynamic_cast<const ValueFilterFixed*>(other);
    if (!otherFixedFilter) {
        MSG_CRITICAL(this) << "ValueFilterFixed::isEqual(): otherFixedFilter is null";
        return false;
    }
    if (m_kind != otherFixedFilter->m_kind || m_include != otherFixedFilter->m_include) {
        return false;
    }
    // Both pointers are checked before the content is compared: two missing filters are equal, one
    // missing and one present are not.
    if (m_filter.isNull() || otherFixedFilter->m_filter.isNull()) {
        return m_filter.isNull() && otherFixedFilter->m_filter.isNull();
    }
    return m_filter->isEqual(otherFixedFilter->m_filter.data());
}

bool ValueFilterFixed::parse(const QStringList& path, const QJsonValue& value)
{
    return parseJsonObject(this, path, value, getAllJsonMethods());
}

bool ValueFilterFixed::isValueMatch(const QVariant& value) const
{
    // This test comes before the flag, so without a wrapped filter every value passes, even when
    // switched off. With one, switching off rejects every value instead of letting it through.
    if (m_filter.isNull()) {
        return true;
    }
    if (!m_include) {
        return false;
    }
    return m_filter->isValueMatch(value);
}

const QString ValueFilterFixed::getValueId() const
{
    return m_filter.isNull() ? QString() : m_filter->getValueId();
}

Constants::ValueSource ValueFilterFixed::getSource() const
{
    return m_filter.isNull() ? Constants::This : m_filter->getSource();
}

void ValueFilterFixed::setMatchCase(bool matchCase)
{
    if (!m_filter.isNull()) {
        // The wrapped filter is shared, so the change also reaches every copy that holds it.
        m_filter->setMatchCase(matchCase);
    }
}

QString ValueFilterFixed::toString() const
{
    return QStringLiteral("Fixed filter, kind '%1', include '%2', filter: %3")
        .arg(m_kind, QString::number(m_include ? 1 : 0),
            m_filter.isNull() ? QStringLiteral("null") : m_filter->toString());
}

QString ValueFilterFixed::getKind() const
{
    return m_kind;
}

void ValueFilterFixed::setKind(const QString& kind)
{
    m_kind = kind;
}

void ValueFilterFixed::setInclude(bool include)
{
    m_include = include;
}

bool ValueFilterFixed::isInclude() const
{
    return m_include;
}

void ValueFilterFixed::setFilter(const QSharedPointer<ValueFilter>& filter)
{
    m_filter = filter;
}

const QSharedPointer<ValueFilter>& ValueFilterFixed::getFilter() const
{
    return m_filter;
}

QJsonValue ValueFilterFixed::filterToJson(const QStringList&)
{
    MSG_CRITICAL(this) << "ValueFilterFixed::filterToJson(): this method shall not be called";
    return QJsonValue();
}

const JsonWriterParser::MethodTable<ValueFilterFixed> ValueFilterFixed::getAllJsonMethods()
{
    using Entry = JsonWriterParser::Methods<ValueFilterFixed>;
    JsonWriterParser::MethodTable<ValueFilterFixed> methods;
    // The write slots are null because toJson does the writing; this table is fit for parsing
    // only.
    methods.insert(getFilterKey(), Entry { &ValueFilterFixed::parseFilter, nullptr });
    methods.insert(getFixedFilterIncludeKey(), Entry { &ValueFilterFixed::parseInclude, nullptr });
    methods.insert(getFixedFilterKindKey(), Entry { &ValueFilterFixed::parseKind, nullptr });
    return methods;
}

bool ValueFilterFixed::parseFilter(const QStringList& path, const QJsonValue& value)
{
    ValueFilterFactory factory(m_wildcardConfig, m_matchCase);
    // The result replaces the former filter even when it is null, so a failed parse leaves no
    // wrapped filter. The factory is local, hence its errors are handed on before it goes out of
    // scope.
    m_filter = factory.parseFilterDefinition(path, value);
    if (m_filter.isNull()) {
        return propagateChildErrors(factory);
    }
    return true;
}

bool ValueFilterFixed::parseInclude(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_include);
}

bool ValueFilterFixed::parseKind(const QStringList& path, const QJsonValue& value)
{
    // Read into a local first, so that a rejected empty kind leaves the current one unchanged.
    // setKind makes no such check.
    QString kind;
    if (!jsonValueToNative(path, value, kind)) {
        return false;
    }
    if (kind.isEmpty()) {
        setError(QStringLiteral("empty kind of fixed filter at %1").arg(jsonHierarchyToString(path)));
        return false;
    }
    m_kind = kind;
    return true;
}
