#pragma once

#include "AlarmModelsExport.h"
#include "OracleCriteriaData.h"
#include "QueryValueFilterChain.h"

#include <QChar>
#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class ValueFilter;
class ValueFilterSingleValue;

// Converter of value filters into criteria of the Oracle-archive SQL, and the base of the plug-ins' Oracle
// converters. A converter works for the criteria data it is made for (its parent, where field look-ups end),
// collects every condition in its own include criteria and every bind value in its own bind parameters; the chain's
// first member takes over the result of whichever member handled a filter.
//
// No value a user typed reaches the SQL text: numbers, single values, dates and LIKE patterns travel as bind
// parameters named by newParameterName. Dates are bound in UTC, the time of the archive's columns.
//
// Threads: the thread that prepares the query (the UI thread); nothing is locked, the parameter-name counter
// included.
class ALARMMODELS_EXPORT OracleValueFilter : public OracleCriteriaData
{
public:
    // A user's wildcard pattern made ready for the SQL.
    struct WildcardConversionResult
    {
        QString pattern;
        // Used by buildLikeClause in place of the pattern when no parameter name is set.
        QString literal;
        // The bind parameter carrying the pattern; set by the caller after binding.
        QString parameterName;
        QStringList warnings;
        bool ok = false;
        // The pattern holds escaped characters: the LIKE clause must name the escape character.
        bool needsEscape = false;
    };

    explicit OracleValueFilter(const OracleCriteriaData* data);
    OracleValueFilter(const OracleValueFilter& other);
    OracleValueFilter& operator=(const OracleValueFilter& other);
    ~OracleValueFilter() override;

    // Offers the filter to this converter and then to the members behind it, until one answers other than
    // NotHandled. Empty and invalid filters and filters on another side of the alarm than its own are Skipped.
    ConversionResult processValueFilter(const QueryValueFilterChain<OracleValueFilter>& chain,
        const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings);

    // Lets a converter add its query items and joined tables before any filter is converted; false, with the error
    // text set, fails the query. Adds nothing here.
    virtual bool buildQueryItems(QString& error);

    // ":Par_<namePart>_<n>", n counting up from 1 for the whole process.
    static QString newParameterName(const QString& namePart);
    // The text as a LIKE pattern that matches only itself: "%", "_" and "\" escaped with "\", for a LIKE clause
    // with ESCAPE '\'.
    static QString escapeLikeLiteral(const QString& text);

protected:
    // Converts one filter by its kind; plug-in converters override it.
    virtual ConversionResult processValueFilter(
        const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings);
    // An existing field, else a new one (recorded); empty, with a warning, when the property cannot be filtered.
    virtual const QString findFilterField(const QString& propertyId);
    // The system and element name fields, else the first field a member behind this converter creates.
    virtual const QString addNewFilterField(const QString& propertyId);
    virtual const QString addFilterFieldForSystemName(const QString& propertyId);
    virtual const QString addFilterFieldForDpElement(const QString& propertyId);

    // The value bound for a single-value condition; invalid when it cannot be used.
    QVariant getSingleValue(const ValueFilterSingleValue& filter) const;

    ConversionResult processValueFilterDate(
        const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings);
    ConversionResult processValueFilterStringPattern(
        const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings);
    ConversionResult processValueFilterNumbers(
        const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings);
    ConversionResult processValueFilterFixedMulti(
        const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings);
    ConversionResult processValueFilterSingleValue(
        const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings);
    ConversionResult processValueFilterSingleValueAckState(
        const ValueFilterSingleValue& filter, const QString& field, QStringList& warnings);

    // "*" and "?" become "%" and "_"; a literal "%", "_" or "\" is escaped with "\". As in the filter's own
    // matching, a backslash before a wildcard or a bracket makes that character literal and is itself literal
    // before anything else (also at the end). A character class ("[...]") cannot be expressed: ok is false.
    WildcardConversionResult unixWildCardToOracleLike(const QString& field, const QString& pattern) const;
    // An anchored regular expression for REGEXP_LIKE on the field.
    WildcardConversionResult unixWildcardToOracleRegExp(const QString& field, const QString& pattern) const;
    // An unanchored regular expression.
    WildcardConversionResult unixWildcardToOracleRegExp(const QString& pattern) const;
    // "(field [COLLATE BINARY_CI] LIKE value [ESCAPE '\'])"; the value is the parameter name, else the literal or the
    // pattern as a quoted SQL literal. Adds the case-insensitive warning to the result once.
    const QString buildLikeClause(
        const QString& field, const QSharedPointer<ValueFilter>& filter, WildcardConversionResult& result) const;
    // Appends the new warnings that the list does not hold yet.
    static void addQueryWarning(const QStringList& newWarnings, QStringList& warnings);

    // One condition for a string-pattern filter: LIKE clauses on the field, OR-ed. valuesOf makes of each pattern,
    // converted to a LIKE pattern, the values to compare with (none: the pattern adds no clause); each is bound. A
    // pattern that LIKE cannot express (a character class) answers NotHandled and adds nothing, nor any warning.
    ConversionResult appendPatternCondition(const QString& field, const QSharedPointer<ValueFilter>& filter,
        QStringList& warnings, const std::function<QStringList(const QString&)>& valuesOf);

    static const QChar m_wildcardAny;
    static const QChar m_wildcardOne;
    static const QChar m_openBracket;
    static const QChar m_closeBracket;
    static const QChar m_escape;

    // The chain of the conversion running now; valid only while a rule set is being converted.
    const QueryValueFilterChain<OracleValueFilter>* m_chain = nullptr; // not owned

private:
    friend class QueryValueFilterChain<OracleValueFilter>;

    // Binds the date, in UTC, to a new parameter and returns the SQL timestamp of it.
    QString bindTimestamp(const QDateTime& date);

    static int s_parameterCounter;
};
