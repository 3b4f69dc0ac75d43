/*
 * Collects the SQL criteria for one query in a fixed order: configured conditions, then the
 * converters' columns and tables, then the filter's rule sets. Results gather in the lists
 * inherited from OracleCriteriaData, while the count and flags kept here record how far the
 * conversion got. A failure in either of the first two steps ends the build before any rule set is
 * looked at. The two static helpers write only into what the caller passes, so they work without a
 * builder.
 */
#include "OracleCriteriaBuilder.h"

#include "AlarmSourceConfiguration.h"
#include "FilterRuleSet.h"
#include "QueryTemplate.h"
#include "RuleSetWalk.h"
#include "SourceAndFilter.h"

OracleCriteriaBuilder::OracleCriteriaBuilder(
    const AlarmSourceConfiguration& sourceConfig, const QVector<converterOracle::QueryItem>& baseQueryItems)
    : OracleCriteriaData(sourceConfig, baseQueryItems)
{
}

OracleCriteriaBuilder::~OracleCriteriaBuilder() = default;

QueryValueFilterChain<OracleValueFilter> OracleCriteriaBuilder::getCriteriaChain() const
{
    return getSourceConfig().getOracleCriteriaPlugins(this);
}

bool OracleCriteriaBuilder::buildFilterRules(
    const SourceAndFilter& filter, const QMap<QString, QStringList>& queryFilterParams, QStringList& warnings)
{
    m_filterComplete = true;
    m_requireDelayedPostFiltering = false;
    m_convertedFilterCount = 0;
    m_includeSetLeftOut = false;
    if (!addPermanentFilter(queryFilterParams)) {
        return false;
    }
    QString error;
    if (!buildQueryItems(error)) {
        MSG_CRITICAL(this) << error;
        return false;
    }
    // An empty filter is a success: the count stays 0, the filter counts as complete and the
    // configured conditions still apply.
    if (filter.isEmpty()) {
        return true;
    }
    // Includes present at this point do not come from a rule set. The number has to be taken
    // before the loop, so that dropping the rule sets' includes can spare them.
    const int permanentIncludes = m_includeCriteria.size();
    // The return value is not needed: a set without a converted filter does not stop the others.
    for (const FilterRuleSet& ruleSet : filter->getRuleSets()) {
        addRuleSetToQuery(ruleSet, warnings);
    }
    // Has to follow the loop, because only then is it known whether some include set was left out.
    RuleSetWalk(*this, m_convertedFilterCount, m_filterComplete, m_requireDelayedPostFiltering, m_includeSetLeftOut)
        .dropIncludesWhenOneSetLeftOut(permanentIncludes);
    return true;
}

bool OracleCriteriaBuilder::fillSqlTemplate(const QString& queryTemplate, const QStringList& values,
    const QString& namePart, QMap<QString, QVariant>& bindValues, QString& filled, QString& error)
{
    // New binds are held back until the whole template is filled, so a refused value leaves the
    // caller's bindValues as they were.
    QMap<QString, QVariant> newBinds;
    const QueryTemplate::Writer write = [&](const QString& value, QChar quote, QString& written, QString& refusal) {
        // For a bare placeholder the SQL text gets only the parameter name; the value travels in
        // the bind map.
        if (quote.isNull()) {
            written = OracleValueFilter::newParameterName(namePart);
            newBinds.insert(written, value);
        } else if (quote == QLatin1Char('\'')) {
            // Inside a literal, O'Brien becomes O''Brien, which Oracle reads as one quote within
            // the text.
            written = value;
            written.replace(QLatin1Char('\''), QLatin1String("''"));
        } else if (value.contains(quote)) {
            refusal = QStringLiteral("the query filter value %1 holds the double quote of the name it stands in")
                          .arg(value);
            return false;
        } else {
            written = value;
        }
        return true;
    };
    if (!QueryTemplate::fill(queryTemplate, values, write, filled, error)) {
        return false;
    }
    for (auto bind = newBinds.constBegin(); bind != newBinds.constEnd(); ++bind) {
        bindValues.insert(bind.key(), bind.value());
    }
    return true;
}

QString OracleCriteriaBuilder::buildElementNameCondition(
    const QMap<QString, QStringList>& systemDps, QMap<QString, QVariant>& bindValues)
{
    QStringList terms;
    const auto addTerm = [&](const QString& pattern) {
        const QString name = OracleValueFilter::newParameterName(QStringLiteral("element"));
        bindValues.insert(name, pattern);
        terms.append(QStringLiteral("(el.element_name like %1 ESCAPE '\\')").arg(name));
    };
    for (auto system = systemDps.constBegin(); system != systemDps.constEnd(); ++system) {
        // Only the names are escaped; the percent signs added below stay wildcards. System S_1
        // without data points gives S\_1:%, and with data point Pump it gives S\_1:Pump.%, where
        // the dot keeps Pump2 from matching.
        const QString systemPart = OracleValueFilter::escapeLikeLiteral(system.key()) + QLatin1Char(':');
        if (system.value().isEmpty()) {
            addTerm(systemPart + QLatin1Char('%'));
        }
        for (const QString& dp : system.value()) {
            addTerm(systemPart + OracleValueFilter::escapeLikeLiteral(dp) + QStringLiteral(".%"));
        }
    }
    if (terms.isEmpty()) {
        return QString();
    }
    // The parentheses are needed because AND binds tighter than OR: without them, the second and
    // later terms would escape the conditions before this one.
    return QStringLiteral(" AND (%1)").arg(terms.join(QStringLiteral(" OR ")));
}

bool OracleCriteriaBuilder::addPermanentFilter(const QMap<QString, QStringList>& queryFilterParams)
{
    // Cleared by the lambda on a refusal. Both conditions are still tried, so that one run logs
    // every template that fails.
    bool filled = true;
    const auto condition = [&](const QString& key) {
        const QString queryTemplate = getSourceConfig().getQueryFilter(key);
        // A template that is not configured gives an empty text, which the callers below take as
        // no condition, not as a failure.
        if (queryTemplate.isEmpty()) {
            return QString();
        }
        QString text;
        QString error;
        if (!fillSqlTemplate(
                queryTemplate, queryFilterParams.value(key), QStringLiteral("where"), m_bindParams, text, error)) {
            MSG_CRITICAL(this) << "the configured condition " << key << " cannot be used: " << error;
            filled = false;
            return QStringLiteral("(1 = 0)");
        }
        return text;
    };
    const QString elements = condition(AlarmSourceConfiguration::oracleWhereElements());
    if (!elements.isEmpty()) {
        m_elementConditions.append(elements);
    }
    const QString alerts = condition(AlarmSourceConfiguration::oracleWhereAlerts());
    if (!alerts.isEmpty()) {
        m_includeCriteria.append(alerts);
    }
    return filled;
}

bool OracleCriteriaBuilder::buildQueryItems(QString& error)
{
    const QueryValueFilterChain<OracleValueFilter> chain = getCriteriaChain();
    for (const QSharedPointer<OracleValueFilter>& converter : chain) {
        if (!converter->buildQueryItems(error)) {
            return false;
        }
        // Taken over straight after each converter, so when a later one fails, the results of the
        // earlier ones are already in this builder.
        borrowResultFrom(converter.data());
    }
    return true;
}

bool OracleCriteriaBuilder::addRuleSetToQuery(const FilterRuleSet& ruleSet, QStringList& warnings)
{
    // The SQL can negate an exclude set whose every filter converted exactly.
    return RuleSetWalk(
        *this, m_convertedFilterCount, m_filterComplete, m_requireDelayedPostFiltering, m_includeSetLeftOut)
        .addRuleSet(getCriteriaChain(), ruleSet, warnings, true,
            "INTERNAL: OracleCriteriaBuilder::addRuleSetToQuery(): empty list of OracleValueFilter(s)");
}
