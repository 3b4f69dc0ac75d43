/*
 * Parses small JSON documents into an alarm model configuration and checks the resulting options,
 * the error texts and the comparison of two configurations. The tests cover defaults, limits,
 * parsing again into a used object, and the embedded filters. The last table sets three answers
 * side by side: whether two configurations are equal, whether their models may share a source, and
 * which difference is reported. Documents go in through the helper parse(), which names the top
 * level "<root>", and that name reappears in the expected error texts.
 */
#include "AlarmInstance.h"
#include "AlarmModelConfiguration.h"
#include "TestJson.h"
#include "TestLog.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// Both filters have the same structure and differ only in the pattern, so a difference found
// between them comes from the content. They are complete JSON objects, ready to be inserted for %1
// in a larger document.
const QString pumpFilter
    = QStringLiteral(R"({"filterRulesSets": [{"filters": [{"filter": {"valueId": "Text", "pattern": "pump*"}}]}]})");
const QString valveFilter
    = QStringLiteral(R"({"filterRulesSets": [{"filters": [{"filter": {"valueId": "Text", "pattern": "valve*"}}]}]})");
} // namespace

class tst_AlarmModelConfiguration : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void defaults();
    void acceptedValues_data();
    void acceptedValues();
    void documentErrors_data();
    void documentErrors();
    void refillStartsFromDefaults();
    void embeddedFilters();
    void sharing_data();
    void sharing();

private:
    bool parse(AlarmModelConfiguration& config, const QString& text);

    TestLog m_log;
};

void tst_AlarmModelConfiguration::init()
{
    // Called before each data row as well, so the log does not grow over the whole run.
    m_log.clear();
}

bool tst_AlarmModelConfiguration::parse(AlarmModelConfiguration& config, const QString& text)
{
    return config.parse({ QStringLiteral("<root>") }, TestJson::fromText(text));
}

void tst_AlarmModelConfiguration::defaults()
{
    // A configuration that has never been parsed must already be valid and serves as reference for
    // the source part below.
    const AlarmModelConfiguration fresh(&m_log);
    QVERIFY(fresh.isValid());
    AlarmModelConfiguration config(&m_log);
    // An empty object is a valid document: each option is optional and keeps its default.
    QVERIFY(parse(config, QStringLiteral("{}")));
    QVERIFY(config.isValid());
    QCOMPARE(config.getLiveValuesTriggerType(), int(AlarmModelConfiguration::LiveValuesNone));
    QCOMPARE(config.getLiveDpeRefreshPeriod(), 5000);
    QCOMPARE(config.getMaxDpesInDpGetRequest(), 128);
    QCOMPARE(config.getMaxDpGetRequests(), 16);
    QCOMPARE(config.getBlockingTime(), 0);
    QCOMPARE(config.isKeepUnmatched(), false);
    QCOMPARE(config.isNotifyPartner(), false);
    // Without the key there is no filter object at all, which the callers see as null.
    QVERIFY(config.getEmbeddedFilters().isNull());
    QCOMPARE(config.getSourceConfiguration().getPluginNames(), QStringList());
    QVERIFY(config.getSourceConfiguration() == fresh.getSourceConfiguration());
}

void tst_AlarmModelConfiguration::acceptedValues_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("values"); // trigger period dpes requests blocking keepUnmatched notifyPartner

    // These are the lowest accepted values: a period of 4999, a blocking time of -1 or 0 requests
    // is refused in documentErrors.
    QTest::newRow("limits") << R"({"liveDpeRefreshPeriod": 5000, "blockingTime": 0, "maxDpGetRequests": 1})"
                            << "0 5000 128 1 0 0 0";
    // The trigger word is read without regard to case. It is compared by its number, where
    // "filtered" is 1 and "all" is 2; the default is 0.
    QTest::newRow("trigger in capitals") << R"({"liveValuesTriggerType": "FILTERED"})"
                                         << "1 5000 128 16 0 0 0";
    QTest::newRow("trigger all") << R"({"liveValuesTriggerType": "All", "liveDpeRefreshPeriod": 6000})"
                                 << "2 6000 128 16 0 0 0";
    QTest::newRow("flags") << R"({"keepUnmatched": true, "notifyPartner": true, "blockingTime": 250})"
                           << "0 5000 128 16 250 1 1";
    // Beyond 16 bits the largest value is kept: wrapping round would turn 65536 into 0.
    QTest::newRow("beyond 16 bits")
        << R"({"blockingTime": 70000, "maxDpesInDpGetRequest": 65536, "maxDpGetRequests": 65535})"
        << "0 5000 65535 65535 65535 0 0";
}

void tst_AlarmModelConfiguration::acceptedValues()
{
    QFETCH(QString, document);
    QFETCH(QString, values);
    AlarmModelConfiguration config(&m_log);
    QVERIFY2(parse(config, document), qPrintable(config.getError()));
    QVERIFY(config.isValid());
    // The order must be that of the "values" column. Flags come out as 0 or 1, so the "flags" row
    // ends in "250 1 1": blocking time, keepUnmatched, notifyPartner.
    const QStringList actual { QString::number(config.getLiveValuesTriggerType()),
        QString::number(config.getLiveDpeRefreshPeriod()), QString::number(config.getMaxDpesInDpGetRequest()),
        QString::number(config.getMaxDpGetRequests()), QString::number(config.getBlockingTime()),
        QString::number(config.isKeepUnmatched()), QString::number(config.isNotifyPartner()) };
    QCOMPARE(actual.join(QLatin1Char(' ')), values);
}

void tst_AlarmModelConfiguration::documentErrors_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("error");

    // A misspelt key is an error and not ignored, so a typing mistake in a document cannot
    // silently leave an option at its default.
    QTest::newRow("unknown key") << R"({"keepUnmatch": true})"
                                 << "Unexpected key keepUnmatch in <root>, no parser for such value found";
    QTest::newRow("blocking negative") << R"({"blockingTime": -1})"
                                       << "The value of <root>.blockingTime is negative";
    // A number given as text is refused, not converted.
    QTest::newRow("blocking text") << R"({"blockingTime": "1"})"
                                   << "The value of <root>.blockingTime is not number";
    QTest::newRow("period 4999") << R"({"liveDpeRefreshPeriod": 4999})"
                                 << "The value of <root>.liveDpeRefreshPeriod shall not be below 5000, but it is 4999";
    // The sign is checked before the lower limit: -5 is reported as negative, 4999 as below 5000.
    QTest::newRow("period negative") << R"({"liveDpeRefreshPeriod": -5})"
                                     << "The value of <root>.liveDpeRefreshPeriod is negative";
    QTest::newRow("trigger word") << R"({"liveValuesTriggerType": "some"})"
                                  << "unexpedted value 'some' for <root>.liveValuesTriggerType";
    QTest::newRow("trigger number") << R"({"liveValuesTriggerType": 1})"
                                    << "the value of <root>.liveValuesTriggerType is not string";
    // For the two request limits zero and negative values share one message, whereas a blocking
    // time of 0 is accepted and only a negative one is an error.
    QTest::newRow("requests 0") << R"({"maxDpGetRequests": 0})"
                                << "The value of <root>.maxDpGetRequests must be positive";
    QTest::newRow("elements negative") << R"({"maxDpesInDpGetRequest": -3})"
                                       << "The value of <root>.maxDpesInDpGetRequest must be positive";
    QTest::newRow("flag") << R"({"notifyPartner": 1})"
                          << "the value of <root>.notifyPartner is not bool";
    // Errors of a nested part carry the full path from the root, so the message shows which object
    // was wrong.
    QTest::newRow("source") << R"({"AlarmSourceConfiguration": {"maxWaitForDpGet": 0}})"
                            << "the value for <root>.AlarmSourceConfiguration.maxWaitForDpGet must be positive, but "
                               "it is 0";
    // The key differs from the right one by a single letter. The filter part has its own parser,
    // hence the slightly different wording of the message.
    QTest::newRow("embedded filters")
        << R"({"embeddedFilters": {"filterRuleSets": []}})"
        << "Unexpected key filterRuleSets in <root>.embeddedFilters, no writer/parser for such value found";
}

void tst_AlarmModelConfiguration::documentErrors()
{
    QFETCH(QString, document);
    QFETCH(QString, error);
    AlarmModelConfiguration config(&m_log);
    QVERIFY(!parse(config, document));
    QVERIFY(!config.isValid());
    // Texts are compared in full, so a changed message in one of the parsers needs the same change
    // in this table.
    QCOMPARE(config.getError(), error);
    // A failed filter document leaves no filter behind.
    QVERIFY(config.getEmbeddedFilters().isNull());
}

void tst_AlarmModelConfiguration::refillStartsFromDefaults()
{
    AlarmModelConfiguration config(&m_log);
    // The first document moves the options away from their defaults, so that a value left over
    // would show after the second parse.
    QVERIFY(parse(config,
        QStringLiteral(R"({"liveValuesTriggerType": "all", "liveDpeRefreshPeriod": 7000, "maxDpGetRequests": 3,
            "blockingTime": 5, "keepUnmatched": true, "notifyPartner": true, "embeddedFilters": %1,
            "AlarmSourceConfiguration": {"plugins": ["alpha"]}})")
            .arg(pumpFilter)));
    // Parsing again into the same object is the point of this test: options the new document does
    // not mention must go back to their defaults.
    QVERIFY(parse(config, QStringLiteral("{}")));
    // A refill must give what a first fill of the same document gives: nothing of the old document survives.
    const AlarmModelConfiguration fresh(&m_log);
    QCOMPARE(config.getLiveValuesTriggerType(), fresh.getLiveValuesTriggerType());
    QCOMPARE(config.getLiveDpeRefreshPeriod(), fresh.getLiveDpeRefreshPeriod());
    QCOMPARE(config.getMaxDpGetRequests(), fresh.getMaxDpGetRequests());
    QCOMPARE(config.getMaxDpesInDpGetRequest(), fresh.getMaxDpesInDpGetRequest());
    QCOMPARE(config.getBlockingTime(), 0);
    QCOMPARE(config.isKeepUnmatched(), false);
    QCOMPARE(config.isNotifyPartner(), false);
    QVERIFY(config.getEmbeddedFilters().isNull());
    QCOMPARE(config.getSourceConfiguration().getPluginNames(), QStringList());
}

void tst_AlarmModelConfiguration::embeddedFilters()
{
    // Builds an online alarm that has nothing but a current Text property, which is all the filter
    // looks at.
    const auto alarmWithText = [this](const QString& text) {
        QSharedPointer<AlarmInstance> alarm(new AlarmInstance(&m_log, Constants::Online));
        alarm->setProperty(QStringLiteral("Text"), text, Qt::DisplayRole, false);
        return alarm;
    };
    AlarmModelConfiguration config(&m_log);
    QVERIFY(parse(config, QStringLiteral("{}")));
    // Without embedded filters an alarm matches, whatever its text. The same alarm is refused
    // below once the "pump*" filter is in force.
    QVERIFY(config.embeddedFiltersMatch(alarmWithText(QStringLiteral("valve 2"))));

    QVERIFY(parse(config, QStringLiteral(R"({"embeddedFilters": %1})").arg(pumpFilter)));
    QVERIFY(!config.getEmbeddedFilters().isNull());
    QVERIFY(config.embeddedFiltersMatch(alarmWithText(QStringLiteral("pump 1"))));
    QVERIFY(!config.embeddedFiltersMatch(alarmWithText(QStringLiteral("valve 2"))));

    // Copies share the filter.
    const AlarmModelConfiguration copy(config);
    // The addresses are compared, not the contents: a copy must point to the same filter object.
    QCOMPARE(copy.getEmbeddedFilters().data(), config.getEmbeddedFilters().data());
}

// The rule by which models share a source, against the rule by which they share a model.
void tst_AlarmModelConfiguration::sharing_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("equal");
    QTest::addColumn<bool>("shareSource");
    QTest::addColumn<QString>("difference"); // "filters" stands for the two filters' texts

    const QString pump = QStringLiteral(R"({"embeddedFilters": %1})").arg(pumpFilter);
    const QString valve = QStringLiteral(R"({"embeddedFilters": %1})").arg(valveFilter);
    QTest::newRow("same") << "{}"
                          << "{}" << true << true << "no difference";
    // The options for live values count neither for equality nor for sharing, and no difference is
    // reported for them.
    QTest::newRow("live-value options") << R"({"maxDpGetRequests": 2, "liveValuesTriggerType": "all"})"
                                        << "{}" << true << true << "no difference";
    // The partner flag, the blocking time and the source's query filter make two models different,
    // yet both can still be fed from one source.
    QTest::newRow("notifyPartner") << R"({"notifyPartner": true})"
                                   << "{}" << false << true << "notifyPartner: this 1 other 0";
    QTest::newRow("blockingTime") << R"({"blockingTime": 10})"
                                  << "{}" << false << true << "blockngTime: this 10 other 0";
    QTest::newRow("source configs") << R"({"AlarmSourceConfiguration": {"queryFilter": {"onlineWhere": "a"}}})"
                                    << "{}" << false << true << "source configs";
    // Options that decide which alarms are kept, this flag and the embedded filters, rule out a
    // shared source as well.
    QTest::newRow("keepUnmatched") << R"({"keepUnmatched": true})"
                                   << "{}" << false << false << "keepUnmatched: this 1 other 0";
    // The two configurations parse the text separately and own different filter objects, so this
    // row shows that filters are compared by content.
    QTest::newRow("same filter") << pump << pump << true << true << "no difference";
    QTest::newRow("other filter") << pump << valve << false << false << "filters";
    QTest::newRow("filter and none") << pump << "{}" << false << false << "filters";
    // An empty filter object counts as no filter, so the two are equal and may share.
    QTest::newRow("empty filter and none") << R"({"embeddedFilters": {}})"
                                           << "{}" << true << true << "no difference";
    // An invalid configuration may not share a source, and the report names the validity rather
    // than the blocking time that caused it.
    QTest::newRow("invalid") << R"({"blockingTime": -1})"
                             << "{}" << false << false << "valid: this 0 other 1";
    QTest::newRow("invalid source") << R"({"AlarmSourceConfiguration": {"archiveSource": "Online"}})"
                                    << "{}" << false << false << "valid: this 0 other 1";
    // Equality alone is not enough for sharing: two configurations broken in the same way are
    // equal, but neither can supply a source.
    QTest::newRow("both invalid") << R"({"blockingTime": -1})"
                                  << R"({"blockingTime": -1})" << true << false << "no difference";
}

void tst_AlarmModelConfiguration::sharing()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, equal);
    QFETCH(bool, shareSource);
    QFETCH(QString, difference);
    AlarmModelConfiguration a(&m_log);
    AlarmModelConfiguration b(&m_log);
    // The results are ignored on purpose, since some rows need a document that fails to parse.
    parse(a, first);
    parse(b, second);
    if (difference == QLatin1String("filters")) {
        // The expected text is built from the parsed filters, as it contains their own text form.
        // Passing both texts to one arg() call keeps a "%2" in the first from being replaced.
        difference = QStringLiteral("embeddedFilters: this %1 other %2")
                         .arg(a.getEmbeddedFilters().toString(), b.getEmbeddedFilters().toString());
    }
    QCOMPARE(a == b, equal);
    QCOMPARE(a.canShareSourceWith(b), shareSource);
    // Sharing must not depend on which side asks, so the question is put in both directions.
    QCOMPARE(b.canShareSourceWith(a), shareSource);
    // In the report "this" is the first configuration and "other" the second.
    QCOMPARE(a.differenceToString(b), difference);
}

QTEST_MAIN(tst_AlarmModelConfiguration)
#include "tst_AlarmModelConfiguration.moc"
