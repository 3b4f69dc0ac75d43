/*
 * Holds the completion strings of one alarm property and learns from the answers of a CTRL
 * function what kind they are. m_type starts the decision: an answer's "type" entry selects no
 * completions, one list, a list per system, or a list that depends on other filters. In that last
 * case the first answer names the filters and later ones bring the strings.
 * applyCtrlCallReturnValue() takes an answer, parseReturnValue() sorts it into the members, and
 * requestCompleted tells the listeners.
 */
#include "FilterCompletions.h"

#include "converter.h"

#include <DynVar.h>
#include <IntegerVar.h>
#include <MappingVar.h>
#include <MixedVar.h>
#include <TextVar.h>
#include <Variable.h>

#include <QSet>

namespace {

QString typeName(unsigned type)
{
    return QString::fromLatin1(Variable::getTypeName(VariableType(type)));
}

// The cast is unchecked: callers must have seen TEXT_VAR from isA().
QString textOf(const Variable* text)
{
    return converter::decodeText(static_cast<const TextVar*>(text)->getValue());
}

} // namespace

FilterCompletions::FilterCompletions(
    const MsgLoggingProducer* producer, const QString& propName, const QStringList& systems)
    : MsgLoggingProducer(producer)
    , m_propName(propName)
{
    // An empty list makes a system known, so findMissingSystems() doesn't report it.
    for (const QString& system : systems)
        m_systemCompletions.insert(system, QStringList());
}

FilterCompletions::~FilterCompletions() = default;

void FilterCompletions::setFixedList(const QStringList& values)
{
    m_completions = values;
    m_type = values.isEmpty() ? NoCompletions : SingleList;
}

// Keeps the order of first appearance: x, y from one system and y, z from the next give x, y, z.
// Systems without an entry are passed over.
QStringList FilterCompletions::getCompletionsForSystems(const QStringList& systems) const
{
    QStringList merged;
    QSet<QString> seen;
    for (const QString& system : systems) {
        const auto list = m_systemCompletions.constFind(system);
        if (list == m_systemCompletions.constEnd())
            continue;
        for (const QString& value : list.value()) {
            if (!seen.contains(value)) {
                seen.insert(value);
                merged.append(value);
            }
        }
    }
    return merged;
}

QStringList FilterCompletions::findMissingSystems(const QStringList& systems) const
{
    QStringList missing;
    for (const QString& system : systems) {
        if (!m_systemCompletions.contains(system))
            missing.append(system);
    }
    return missing;
}

void FilterCompletions::addPendingSystems(const QStringList& systems)
{
    // While the type is NotKnown the answer may still turn out to be per system, so the names are
    // kept; for the other types they would have no use.
    if (m_type != NotKnown && m_type != PerSystem)
        return;
    for (const QString& system : systems) {
        if (!m_systemCompletions.contains(system) && !m_pendingSystems.contains(system))
            m_pendingSystems.append(system);
    }
}

QStringList FilterCompletions::getPendingSystems() const
{
    if (m_type != PerSystem)
        return QStringList();
    // Answers that arrived since are taken out here, not from the stored list: with S1 and S2
    // pending and S1 answered, only S2 is returned.
    return findMissingSystems(m_pendingSystems);
}

void FilterCompletions::clearPendingSystems()
{
    m_pendingSystems.clear();
}

bool FilterCompletions::dependsOnFilter(const QString& propName) const
{
    return m_type == DependsOnFilter && m_dependencies.contains(propName);
}

void FilterCompletions::setCtrlFunctionName(const QString& name)
{
    m_functionName = name;
}

void FilterCompletions::requestStarted()
{
    if (isRequestPending()) {
        MSG_WARNING(this) << "call to fix request start for FilterCompletions with valid time, property " << m_propName;
    }
    // Set even after the warning, so the time is that of the latest request.
    m_requestTime = QDateTime::currentDateTime();
}

void FilterCompletions::requestCompletedOrLost()
{
    m_requestTime = QDateTime();
}

// The request is ended first, so that it is over whatever the answer holds and before listeners
// hear of it.
void FilterCompletions::applyCtrlCallReturnValue(void* consumer, const Variable* result)
{
    requestCompletedOrLost();
    // Parsing may itself change the type to DependsOnFilter. That first answer only names the
    // filters and concerns no single consumer, so the type from before the parse decides.
    const Type before = m_type;
    if (parseReturnValue(result)) {
        // A slave answer belongs to the consumer whose filter texts it was computed from.
        emit requestCompleted(before == DependsOnFilter ? consumer : nullptr, this);
    } else if (m_type == NotKnown) {
        // The answer failed before it set a type. A type known by now is kept, and no failed parse
        // emits the signal.
        m_type = NoCompletions;
    }
}

// Drops what was known and, unlike a failed parse, still emits the signal, with no consumer named.
void FilterCompletions::masterCallFailed(void*)
{
    m_type = NoCompletions;
    m_systemCompletions.clear();
    m_completions.clear();
    m_dependencies.clear();
    emit requestCompleted(nullptr, this);
}

bool FilterCompletions::parseReturnValue(const Variable* result)
{
    if (!result) {
        MSG_CRITICAL(this) << "No return value from CTRL function " << m_functionName << " for alarm property "
                           << m_propName;
        return false;
    }
    if (result->isA() != MAPPING_VAR) {
        MSG_CRITICAL(this) << "The value returned by CTRL function " << m_functionName << " for alarm property "
                           << m_propName << " is " << typeName(result->isA()) << ", expected type is "
                           << typeName(MAPPING_VAR);
        return false;
    }
    // Once the type is DependsOnFilter an answer needs no "type" entry; its "list" holds the
    // completions themselves.
    if (m_type == DependsOnFilter)
        return readList(*result, m_completions);

    QString error;
    const Variable* typeValue = mappingValue(*result, "type", INTEGER_VAR, error);
    if (!typeValue) {
        logMappingError(error);
        return false;
    }
    const int type = static_cast<const IntegerVar*>(typeValue)->getValue();
    // The number from the script is compared with the enumerators directly, so their values are
    // part of the agreement with the CTRL functions and can't be renumbered on one side alone.
    switch (type) {
    case NoCompletions:
        m_type = NoCompletions;
        m_completions.clear();
        m_dependencies.clear();
        return true;
    case SingleList:
        m_type = SingleList;
        return readList(*result, m_completions);
    case DependsOnFilter:
        m_type = DependsOnFilter;
        // Here the "list" entry holds names of filter properties, which dependsOnFilter() looks
        // up.
        return readList(*result, m_dependencies);
    case PerSystem:
        m_type = PerSystem;
        return readMap(*result);
    default:
        MSG_CRITICAL(this) << "unexpected type value " << type << "returned by " << m_functionName
                           << " for alarm property " << m_propName;
        return false;
    }
}

const Variable* FilterCompletions::mappingValue(
    const Variable& mapping, const char* key, unsigned expected, QString& error) const
{
    const Variable* value = static_cast<const MappingVar&>(mapping).getAt(key);
    if (!value) {
        error = QStringLiteral("mapping doesn't contain key '%1'").arg(converter::decodeText(key));
        return nullptr;
    }
    return checkedValue(value, converter::decodeText(key), expected, error);
}

// Unpacks one level of MixedVar before comparing types. A mixed value with nothing inside counts
// as NOTYPE_VAR and is reported as a type mismatch. The value itself must not be null.
const Variable* FilterCompletions::checkedValue(
    const Variable* value, const QString& key, unsigned expected, QString& error) const
{
    if (value->isA() == MIXED_VAR)
        value = static_cast<const MixedVar*>(value)->getVar();
    const unsigned actual = value ? unsigned(value->isA()) : unsigned(NOTYPE_VAR);
    if (actual != expected) {
        error = QStringLiteral("mapping value for key '%1' has a type %2, expected type %3")
                    .arg(key, typeName(actual), typeName(expected));
        return nullptr;
    }
    return value;
}

bool FilterCompletions::readList(const Variable& mapping, QStringList& target)
{
    // Cleared before the lookup: a failed read leaves the target empty, not with the strings of an
    // earlier answer.
    target.clear();
    QString error;
    const Variable* value = mappingValue(mapping, "list", DYNTEXT_VAR, error);
    if (!value) {
        logMappingError(error);
        return false;
    }
    const DynVar* list = static_cast<const DynVar*>(value);
    for (unsigned i = 0; i < list->getNumberOfItems(); ++i) {
        const Variable* item = list->getAt(i);
        // Items that are not text are dropped, and so are empty texts: "A", "", "B" gives A and B.
        if (!item || item->isA() != TEXT_VAR)
            continue;
        const QString text = textOf(item);
        if (!text.isEmpty())
            target.append(text);
    }
    return true;
}

// Adds to what earlier answers brought: a system in the map gets its list replaced, others keep
// theirs. When an entry is bad, the ones read before it stay stored.
bool FilterCompletions::readMap(const Variable& mapping)
{
    QString error;
    const Variable* value = mappingValue(mapping, "map", MAPPING_VAR, error);
    if (!value) {
        logMappingError(error);
        return false;
    }
    const MappingVar* map = static_cast<const MappingVar*>(value);
    for (unsigned i = 0; i < map->getNumberOfItems(); ++i) {
        const Variable* key = map->getKey(i);
        if (!key || key->isA() != TEXT_VAR) {
            MSG_CRITICAL(this) << "Map key is not TextVar, but rather "
                               << typeName(key ? unsigned(key->isA()) : unsigned(NOTYPE_VAR));
            return false;
        }
        const Variable* entry = map->getValue(i);
        if (entry)
            entry = checkedValue(entry, textOf(key), DYNTEXT_VAR, error);
        else
            error = QStringLiteral("mapping doesn't contain key '%1'").arg(textOf(key));
        if (!entry) {
            logMappingError(error);
            return false;
        }
        // Per system every value counts, also an empty one.
        QStringList values;
        const DynVar* list = static_cast<const DynVar*>(entry);
        for (unsigned item = 0; item < list->getNumberOfItems(); ++item) {
            const Variable* text = list->getAt(item);
            // An item that is not text becomes an empty string, so the list keeps its length.
            values.append(text && text->isA() == TEXT_VAR ? textOf(text) : QString());
        }
        m_systemCompletions.insert(textOf(key), values);
    }
    return true;
}

void FilterCompletions::logMappingError(const QString& error) const
{
    MSG_CRITICAL(this) << "mapping returned by " << m_functionName << " for alarm property " << m_propName << ": "
                       << error;
}
