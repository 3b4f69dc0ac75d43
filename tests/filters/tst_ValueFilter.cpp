/*
 * Checks what value filters of several kinds have in common: how include and exclude rules
 * combine, which side of an alarm a filter reads, when two filters are equal, how they are written
 * to JSON and what copying and moving do to their rules. The data functions build filters and pass
 * them to the tests as shared pointers to the base class, so that one test body serves different
 * kinds. One log and one wildcard configuration serve the whole run, and the log is emptied before
 * each test or row.
 */
#include "AlarmIdent.h"
#include "AlarmInstance.h"
#include "PropertyId.h"
#include "TestJson.h"
#include "TestLog.h"
#include "ValueFilterDate.h"
#include "ValueFilterFixed.h"
#include "ValueFilterFixedMulti.h"
#include "ValueFilterNumbers.h"
#include "ValueFilterSingleValue.h"
#include "ValueFilterStringPattern.h"
#include "ValueFilterText.h"
#include "WildcardConfig.h"

#include <QtTest>

using FilterPointer = QSharedPointer<ValueFilter>;
// Test columns travel through QVariant, so the pointer type has to be declared as a metatype. The
// macro works only outside a namespace, and so the alias stands there too.
Q_DECLARE_METATYPE(FilterPointer)

namespace {

using TestJson::toText;

// A filter that reports another kind's type name, as a foreign filter from a plug-in could.
template <class Base> class Impostor : public Base
{
public:
    // Value id, source and match case are fixed to the values that the filters under test use. The
    // type name given here then makes the base part of the comparison succeed, though the class is
    // a different one.
    Impostor(const WildcardConfig& config, const QString& typeName)
        : Base(config, "Text", Constants::This, false)
        , m_typeName(typeName)
    {
    }
    QString getJsonTypeName() const override { return m_typeName; }

private:
    QString m_typeName;
};

// Builds a text filter with wildcard items; true as the second part of a pair makes the item an
// exclude rule.
QSharedPointer<ValueFilterText> textFilter(const WildcardConfig& config, const QList<QPair<QString, bool>>& items)
{
    auto filter = QSharedPointer<ValueFilterText>::create(config, "Text", Constants::This, false);
    for (const auto& item : items) {
        filter->addItem(item.first, ValueFilterTextItem::Wildcard, item.second);
    }
    return filter;
}

} // namespace

class tst_ValueFilter : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls the data function before init, so messages written while the rows were built
    // are gone when a row runs.
    void init() { m_log.clear(); }

    void includeAndExcludeRules_data();
    void includeAndExcludeRules();
    void valueSources_data();
    void valueSources();
    void baseEquality_data();
    void baseEquality();
    void equalityAgainstImpostor_data();
    void equalityAgainstImpostor();
    void writesCommonWrapper();
    void copiesShareRules();

private:
    // The log must stay declared before the wildcard configuration, which takes its address.
    // Members are built in this order and destroyed in reverse.
    TestLog m_log;
    WildcardConfig m_wildcards { &m_log };
};

// A value matches if an include rule accepts it, or there is none, and no exclude rule hits it.
// With include a* and exclude *1, "a2" passes, "a1" is dropped by the exclude rule and "b1" fails
// on both counts.
void tst_ValueFilter::includeAndExcludeRules_data()
{
    QTest::addColumn<FilterPointer>("filter");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("expected");

    const auto includes = textFilter(m_wildcards, { { "a*", false }, { "b*", false } });
    // The conversion to FilterPointer is needed because a row value must have exactly the type of
    // its column. The pointer also keeps the filter alive after this function returns.
    QTest::newRow("includes, second matches") << FilterPointer(includes) << QVariant("b1") << true;
    QTest::newRow("includes, first matches") << FilterPointer(includes) << QVariant("a1") << true;
    QTest::newRow("includes, none matches") << FilterPointer(includes) << QVariant("c1") << false;

    const auto excludes = textFilter(m_wildcards, { { "a*", true }, { "b*", true } });
    QTest::newRow("excludes, none matches") << FilterPointer(excludes) << QVariant("c1") << true;
    QTest::newRow("excludes, second matches") << FilterPointer(excludes) << QVariant("b1") << false;

    const auto both = textFilter(m_wildcards, { { "a*", false }, { "*1", true } });
    QTest::newRow("included and excluded") << FilterPointer(both) << QVariant("a1") << false;
    QTest::newRow("included only") << FilterPointer(both) << QVariant("a2") << true;
    QTest::newRow("excluded only") << FilterPointer(both) << QVariant("b1") << false;

    const auto none = textFilter(m_wildcards, {});
    // Without rules nothing is restricted, so even an invalid value passes.
    QTest::newRow("no rules, invalid value") << FilterPointer(none) << QVariant() << true;
}

void tst_ValueFilter::includeAndExcludeRules()
{
    QFETCH(FilterPointer, filter);
    QFETCH(QVariant, value);
    QFETCH(bool, expected);

    QCOMPARE(filter->isValueMatch(value), expected);
}

// This and Partner name a side directly, while Came and Went depend on the alarm's direction. Came
// on a CAME alarm is the alarm itself and gives pump_7; on a WENT alarm it is the partner and
// gives valve_3. The source is held as int, which needs no metatype, and is cast back in the test.
void tst_ValueFilter::valueSources_data()
{
    QTest::addColumn<bool>("came");
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("expected");

    // The alarm is on pump_7, its partner on valve_3; each side answers with its own data point name.
    const QString dp = PropertyId::DataPointName;
    QTest::newRow("this") << true << int(Constants::This) << dp << "pump*" << true;
    QTest::newRow("this, other side's value") << true << int(Constants::This) << dp << "valve*" << false;
    QTest::newRow("partner") << true << int(Constants::Partner) << dp << "valve*" << true;
    QTest::newRow("partner, own value") << true << int(Constants::Partner) << dp << "pump*" << false;
    QTest::newRow("came of a CAME alarm") << true << int(Constants::Came) << dp << "pump*" << true;
    QTest::newRow("came of a WENT alarm") << false << int(Constants::Came) << dp << "valve*" << true;
    QTest::newRow("went of a CAME alarm") << true << int(Constants::Went) << dp << "valve*" << true;
    QTest::newRow("went of a WENT alarm") << false << int(Constants::Went) << dp << "pump*" << true;
    QTest::newRow("stored value of this") << true << int(Constants::This) << PropertyId::Text << "high*" << true;
    QTest::newRow("stored value, came of a CAME alarm")
        << true << int(Constants::Came) << PropertyId::Text << "high*" << true;
}

void tst_ValueFilter::valueSources()
{
    QFETCH(bool, came);
    QFETCH(int, source);
    QFETCH(QString, property);
    QFETCH(QString, pattern);
    QFETCH(bool, expected);

    const QDateTime time(QDate(2020, 1, 1), QTime(12, 0));
    AlarmIdent ident(time, 1, 0);
    ident.setNames("System1:pump_7.state", "Pump");
    AlarmIdent partnerIdent(time.addSecs(-60), 1, 0);
    partnerIdent.setNames("System1:valve_3.state", "Valve");
    AlarmInstance alarm(&m_log, ident, Constants::ArchiveOracle);
    // The alarm knows its partner only by this ident, which is enough for the data point name. The
    // rows for the stored text therefore read just the alarm's own side.
    alarm.setPartnerId(partnerIdent);
    alarm.setProperty(PropertyId::Direction, came, Qt::EditRole, false);
    // The text is stored under the display role because the read below asks for that role.
    alarm.setProperty(PropertyId::Text, "high level", Qt::DisplayRole, false);

    // What a rule set asks of a filter: read the side it names, then match.
    ValueFilterStringPattern filter(m_wildcards, property, static_cast<Constants::ValueSource>(source), false);
    QVERIFY(filter.setFilterText(pattern));
    const QVariant value = alarm.getProperty(filter.getSource(), filter.getValueId(), Qt::DisplayRole, false);
    QCOMPARE(filter.isValueMatch(value), expected);
}

void tst_ValueFilter::baseEquality_data()
{
    QTest::addColumn<FilterPointer>("first");
    QTest::addColumn<FilterPointer>("second");
    QTest::addColumn<bool>("equal");

    // Each call makes a new filter with the same comparison method, so two filters in a row differ
    // only in the arguments given here.
    const auto date = [this](const QString& valueId, Constants::ValueSource source, bool matchCase) {
        auto filter = QSharedPointer<ValueFilterDate>::create(m_wildcards, valueId, source, matchCase);
        filter->setComparisonMethod(ValueFilterDate::Before);
        return FilterPointer(filter);
    };
    QTest::newRow("only matchCase differs")
        << date("AlarmTime", Constants::This, false) << date("AlarmTime", Constants::This, true) << true;
    QTest::newRow("source differs") << date("AlarmTime", Constants::This, false)
                                    << date("AlarmTime", Constants::Came, false) << false;
    QTest::newRow("value id differs in case")
        << date("AlarmTime", Constants::This, false) << date("alarmTime", Constants::This, false) << false;
    // Value id and source are the same on both sides, so the kind alone makes the difference.
    QTest::newRow("other kind") << FilterPointer(
        QSharedPointer<ValueFilterNumbers>::create(m_wildcards, "Priority", Constants::This, false))
                                << FilterPointer(QSharedPointer<ValueFilterSingleValue>::create(
                                       m_wildcards, "Priority", Constants::This, false))
                                << false;
    QTest::newRow("null") << date("AlarmTime", Constants::This, false) << FilterPointer() << false;
}

void tst_ValueFilter::baseEquality()
{
    QFETCH(FilterPointer, first);
    QFETCH(FilterPointer, second);
    QFETCH(bool, equal);

    QCOMPARE(first->isEqual(second.data()), equal);
    // An ordinary difference, or a null pointer, must be settled before the conversion to the
    // concrete class, which logs a critical message when it fails.
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Critical), QStringList());
}

// Each pair agrees in type name, value id and source, so the comparison gets as far as the
// conversion to the concrete class. That must fail with a message and count as unequal, not read
// members of a class that isn't there.
void tst_ValueFilter::equalityAgainstImpostor_data()
{
    QTest::addColumn<FilterPointer>("filter");
    QTest::addColumn<FilterPointer>("impostor");
    QTest::addColumn<QString>("message");

    using Pattern = Impostor<ValueFilterStringPattern>;
    using Numbers = Impostor<ValueFilterNumbers>;
    // The shared pointer takes ownership of the new filter, and the return type is the base
    // pointer that the columns expect.
    const auto make = [](auto* filter) { return FilterPointer(filter); };
    QTest::newRow("text") << make(new ValueFilterText(m_wildcards, "Text", Constants::This, false))
                          << make(new Pattern(m_wildcards, "textRules"))
                          << "ValueFilterText::isEqual(): otherTextFilter is null";
    // This row needs the impostor built on numbers: one derived from the pattern filter would
    // convert without failure, and no message would appear.
    QTest::newRow("pattern") << make(new ValueFilterStringPattern(m_wildcards, "Text", Constants::This, false))
                             << make(new Numbers(m_wildcards, "pattern"))
                             << "ValueFilterStringPattern::isEqual(): otherSpFilter is null";
    QTest::newRow("date") << make(new ValueFilterDate(m_wildcards, "Text", Constants::This, false))
                          << make(new Pattern(m_wildcards, "date"))
                          << "ValueFilterDate::isEqual(): otherDateFilter is null";
    QTest::newRow("single value") << make(new ValueFilterSingleValue(m_wildcards, "Text", Constants::This, false))
                                  << make(new Pattern(m_wildcards, "singleValue"))
                                  << "ValueFilterSingleValue::isEqual(): otherSvFilter is null";
    QTest::newRow("numbers") << make(new ValueFilterNumbers(m_wildcards, "Text", Constants::This, false))
                             << make(new Pattern(m_wildcards, "numbers"))
                             << "ValueFilterNumbers::isEqual(): otherNumFilter is null";

    // Fixed filters take value id and source from the wrapped filter.
    auto fixed = QSharedPointer<ValueFilterFixed>::create(m_wildcards, false);
    // The wrapped filter has the same value id and source as the impostor. Without it the two
    // would already differ there, and the expected message would not be logged.
    fixed->setFilter(QSharedPointer<ValueFilterNumbers>::create(m_wildcards, "Text", Constants::This, false));
    QTest::newRow("fixed") << FilterPointer(fixed) << make(new Pattern(m_wildcards, "fixed"))
                           << "ValueFilterFixed::isEqual(): otherFixedFilter is null";
    auto multi = QSharedPointer<ValueFilterFixedMulti>::create(m_wildcards, false);
    multi->addFilter(fixed);
    QTest::newRow("multi fixed") << FilterPointer(multi) << make(new Pattern(m_wildcards, "fixedMulti"))
                                 << "ValueFilterFixedMulti::isEqual(): otherVFM is null";
}

void tst_ValueFilter::equalityAgainstImpostor()
{
    QFETCH(FilterPointer, filter);
    QFETCH(FilterPointer, impostor);
    QFETCH(QString, message);

    QVERIFY(!filter->isEqual(impostor.data()));
    // The list must hold exactly this one message, so a second critical message fails the test as
    // well.
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Critical), QStringList(message));
}

// The payload stands under the name of the filter kind, next to source and value id, all inside
// one "filter" object.
void tst_ValueFilter::writesCommonWrapper()
{
    ValueFilterNumbers filter(m_wildcards, "", Constants::Partner, false);
    QVERIFY(filter.setFilterText("<5"));
    QCOMPARE(toText(filter.toJson(QStringList())),
        QString(R"({"filter":{"numbers":"<5","source":"partner","valueId":""}})"));

    // A payload that cannot be written gives null, not a wrapper without payload.
    QVERIFY(filter.setFilterText(""));
    QVERIFY(filter.toJson(QStringList()).isNull());
}

// The text "1-5, !3" gives an include rule for 1 to 5 and an exclude rule for 3, so both lists are
// filled and a lost one is noticed.
void tst_ValueFilter::copiesShareRules()
{
    ValueFilterNumbers filter(m_wildcards, "Priority", Constants::Went, true);
    QVERIFY(filter.setFilterText("1-5, !3"));

    const ValueFilterNumbers copy(filter);
    QCOMPARE(copy.getIncludeRules(), filter.getIncludeRules());
    QCOMPARE(copy.getExcludeRules(), filter.getExcludeRules());
    QCOMPARE(copy.getFilterText(), QString("1-5, !3"));
    QVERIFY(copy.isMatchCase());
    QVERIFY(copy.isEqual(&filter));

    // From here on the copy serves as the reference, because the move empties the rule lists of
    // the source. The copy must keep its own rules when that happens.
    const ValueFilterNumbers moved(std::move(filter));
    QCOMPARE(moved.getIncludeRules(), copy.getIncludeRules());
    QVERIFY(filter.getIncludeRules().isEmpty());
    QVERIFY(filter.getExcludeRules().isEmpty());
    // Three lies within the included 1 to 5, so it can fail to match only because the exclude rule
    // moved along.
    QVERIFY(!moved.isValueMatch(3));
}

QTEST_GUILESS_MAIN(tst_ValueFilter)
#include "tst_ValueFilter.moc"
