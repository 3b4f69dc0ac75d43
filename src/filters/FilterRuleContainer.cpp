/*
 * Reads, writes, compares and evaluates a list of include and exclude rule sets. createFromJson
 * checks the text and hands the root to parse, which reads the case flag and then lets the method
 * table call parseRuleSet. Sets enter the list through appendRuleSet, which also keeps the two
 * flags telling which kinds are present. checkIfAlarmMatches relies on those flags for its
 * starting result and its early exit, so they must change together with the list.
 */
#include "FilterRuleContainer.h"

#include "AlarmInstance.h"
#include "SourceAndFilter.h"

namespace {

const QString& matchCaseKey()
{
    static const QString key = QStringLiteral("matchCase");
    return key;
}

} // namespace

FilterRuleContainer::FilterRuleContainer(
    const WildcardConfig& wildcardConfig, const QList<FilterRuleSet>& ruleSets, bool matchCase)
    : JsonWriterParser(&wildcardConfig)
    , m_matchCase(matchCase)
{
    // Each set keeps the case flag it was built with; matchCase is stored here and not passed on
    // to the sets.
    for (const FilterRuleSet& ruleSet : ruleSets)
        appendRuleSet(ruleSet);
}

FilterRuleContainer::FilterRuleContainer(const FilterRuleContainer& other) = default;
FilterRuleContainer::FilterRuleContainer(FilterRuleContainer&& other) = default;
FilterRuleContainer& FilterRuleContainer::operator=(const FilterRuleContainer& other) = default;
FilterRuleContainer& FilterRuleContainer::operator=(FilterRuleContainer&& other) = default;
FilterRuleContainer::~FilterRuleContainer() = default;

// One table serves reading and writing, so a new document member needs a method for both.
const QMap<QString, JsonWriterParser::Methods<FilterRuleContainer>> FilterRuleContainer::getAllJsonMethods()
{
    return {
        { QStringLiteral("filterRulesSets"),
            { &FilterRuleContainer::parseRuleSet, &FilterRuleContainer::writeRuleSet } },
        { matchCaseKey(), { &FilterRuleContainer::parseMatchCase, &FilterRuleContainer::writeMatchCase } },
    };
}

SourceAndFilter FilterRuleContainer::createFromJson(const WildcardConfig& config, const QString& text, QString& error)
{
    QJsonDocument document;
    if (!jsonDocumentFromText(text, document, error))
        return SourceAndFilter(&config);
    SourceAndFilter result(new FilterRuleContainer(config, QList<FilterRuleSet>(), false));
    // An array at the root fails as "not object": read as an empty filter it would pass every alarm unnoticed.
    const QJsonValue root = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    if (!result->parse(QStringList { QStringLiteral("<root>") }, root)) {
        // The error text is copied out before clear() lets go of the container that holds it.
        error = QStringLiteral("Error parsing filter JSON string: %1").arg(result->getError());
        result.clear();
    }
    return result;
}

bool FilterRuleContainer::parse(const QStringList& path, const QJsonValue& value)
{
    // Sets from an earlier parse go first, so that a second document replaces the first instead of
    // adding to it.
    reset();
    // Against the sorted key order: every rule set, and every value filter in it, is built with the document's flag.
    const QJsonValue matchCase = value.toObject().value(matchCaseKey());
    // An absent matchCase leaves the current flag as it is. A value that is no object also gives
    // undefined here, and parseJsonObject is left to deal with it.
    if (!matchCase.isUndefined() && !parseMatchCase(path + QStringList(matchCaseKey()), matchCase))
        return false;
    return parseJsonObject(this, path, value, getAllJsonMethods());
}

QJsonValue FilterRuleContainer::toJson(const QStringList& path)
{
    return writeToJson(this, path, getAllJsonMethods());
}

void FilterRuleContainer::reset()
{
    // Saved and put back around the base reset, so that the flag has the same value afterwards
    // whatever the base does with it.
    const bool validationFailed = isValidationFailed();
    JsonWriterParser::reset();
    setValidationFailed(validationFailed);
    m_ruleSets.clear();
    // An include flag left set over an empty list would make checkIfAlarmMatches reject every
    // alarm.
    m_hasIncludeSet = false;
    m_hasExcludeSet = false;
}

bool FilterRuleContainer::parseRuleSet(const QStringList& path, const QJsonValue& value)
{
    QJsonArray array;
    if (!jsonValueToArray(path, value, array))
        return false;
    for (int index = 0; index < array.size(); ++index) {
        FilterRuleSet ruleSet(WildcardConfig(this), true, m_matchCase);
        // Sets read before the failing one stay in the list; createFromJson discards the whole
        // container in that case.
        if (!ruleSet.parse(path + QStringList(QString::number(index)), array.at(index)))
            return propagateChildErrors(ruleSet);
        // A set without value filters matches every alarm: kept as an include set it would make
        // the other include sets pointless, and as an exclude set it would reject everything.
        if (!ruleSet.isEmpty())
            appendRuleSet(ruleSet);
    }
    return true;
}

bool FilterRuleContainer::writeRuleSet(const QStringList& path, const QString& key, QJsonObject& target)
{
    QJsonArray array;
    for (int index = 0; index < m_ruleSets.size(); ++index) {
        // Taken by reference from the list itself: toJson is not const, and the error text is read
        // from the same object afterwards.
        FilterRuleSet& ruleSet = m_ruleSets[index];
        const QJsonValue written = ruleSet.toJson(path);
        // Leaving the set out would store a different filter: a lost exclude set widens it.
        if (written.isNull()) {
            setError(QStringLiteral("error writing rule set #%1 for %2: %3")
                         .arg(QString::number(index), jsonHierarchyToString(path), ruleSet.getError()));
            return false;
        }
        array.append(written);
    }
    // Reached only when every set was written, so a failure leaves target without this key.
    target.insert(key, array);
    return true;
}

bool FilterRuleContainer::parseMatchCase(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_matchCase);
}

bool FilterRuleContainer::writeMatchCase(const QStringList& /*path*/, const QString& key, QJsonObject& target)
{
    target.insert(key, m_matchCase);
    return true;
}

// The early returns sit in checkIfAlarmMatches, so that the mode is switched off here whichever of
// them is taken.
bool FilterRuleContainer::alarmMatches(const QSharedPointer<AlarmInstance>& alarm) const
{
    // The partner is fetched at most once per evaluation.
    alarm->setKeepPartnerData(true);
    const bool result = checkIfAlarmMatches(alarm);
    alarm->setKeepPartnerData(false);
    return result;
}

// The order of the sets does not affect the result. Take include A, exclude B, include C and an
// alarm that matches only C: the result starts false, A and B leave it so, C makes it true, and
// true is returned after the loop. If the alarm also matched B, the loop would end there with
// false.
bool FilterRuleContainer::checkIfAlarmMatches(const QSharedPointer<AlarmInstance>& alarm) const
{
    bool result = !m_hasIncludeSet;
    for (const FilterRuleSet& ruleSet : m_ruleSets) {
        if (ruleSet.isInclude()) {
            // Once one include set has matched, the others are skipped without evaluating them,
            // while exclude sets are still tried.
            if (!result && ruleSet.alarmMatches(alarm)) {
                result = true;
                // With no exclude set in the list, nothing later can turn the result back to
                // false.
                if (!m_hasExcludeSet)
                    return true;
            }
        } else if (ruleSet.alarmMatches(alarm)) {
            return false;
        }
    }
    return result;
}

void FilterRuleContainer::setMatchCase(bool matchCase)
{
    m_matchCase = matchCase;
    // The call goes on to value filter objects that copies of this container share, while a copy's
    // own m_matchCase stays as it was.
    for (FilterRuleSet& ruleSet : m_ruleSets)
        ruleSet.setMatchCase(matchCase);
}

int FilterRuleContainer::getFilterCount() const
{
    // Counts value filters, not sets: two sets with 2 and 3 filters give 5.
    int count = 0;
    for (const FilterRuleSet& ruleSet : m_ruleSets)
        count += ruleSet.getValueFilters().size();
    return count;
}

bool FilterRuleContainer::isEmpty() const
{
    for (const FilterRuleSet& ruleSet : m_ruleSets) {
        // An exclude set counts as content even without value filters, because it then rejects
        // every alarm.
        if (!ruleSet.isInclude() || !ruleSet.isEmpty())
            return false;
    }
    return true;
}

bool FilterRuleContainer::isFilterEqual(const FilterRuleContainer& other) const
{
    if (m_ruleSets.isEmpty())
        return other.isEmpty();
    // Both directions are needed: for the sets {A} and {A, B} the first check finds A, and only
    // the second notices B. Order and repetition do not matter, so {A, A} equals {A}.
    return m_matchCase == other.m_matchCase && secondSetIdenticalToFirst(m_ruleSets, other.m_ruleSets)
        && secondSetIdenticalToFirst(other.m_ruleSets, m_ruleSets);
}

bool FilterRuleContainer::secondSetIdenticalToFirst(
    const QList<FilterRuleSet>& first, const QList<FilterRuleSet>& second)
{
    for (int index = 0; index < first.size(); ++index) {
        const FilterRuleSet& ruleSet = first.at(index);
        // A copy or a document read back holds its sets in the same order: looking at the same place first keeps
        // that comparison linear in the number of sets instead of quadratic.
        if (index < second.size() && second.at(index) == ruleSet)
            continue;
        if (!second.contains(ruleSet))
            return false;
    }
    return true;
}

void FilterRuleContainer::appendRuleSet(const FilterRuleSet& ruleSet)
{
    m_ruleSets.append(ruleSet);
    if (ruleSet.isInclude())
        m_hasIncludeSet = true;
    else
        m_hasExcludeSet = true;
}
