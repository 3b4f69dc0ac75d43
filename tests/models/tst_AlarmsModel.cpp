/*
 * Feeds batches of alarms, written as short text tokens, through a fake source into AlarmsModel
 * and compares the resulting rows, signals and held alarms with expected text. A test gets its
 * model from model(), which also puts an item model tester on it, pushes tokens with deliver(),
 * and reads the outcome through rowsText(), hiddenText() or the lines a SignalText recorded.
 * verifyInvariants() looks at the model's internal rows, map and work lists, so that wrong
 * bookkeeping shows even when the visible rows look right. init() installs a new fake source
 * before each test function and data row, and cleanup() takes down testers, models and source in
 * that order. The project is installed once before the tests and the runtime reset once after
 * them.
 */
#include "AlarmTokens.h"
#include "AlarmsModel.h"
#include "AlarmsModelColumn.h"
#include "AlarmsModelInspector.h"
#include "FakeAlarmSource.h"
#include "PropertyId.h"
#include "SourceAndFilter.h"
#include "SystemConnectionsControl.h"
#include "TestLog.h"

#include <SimRuntime.h>

#include <QAbstractItemModelTester>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using AlarmPtr = QSharedPointer<AlarmInstance>;
using ModelPtr = QSharedPointer<AlarmsModel>;

namespace {

// Spliced with arg() into the "embeddedFilters" of a configuration. The pattern lets both "pump"
// and "pump v2" through, so a replacement marked with + in its token still matches.
const QString pumpFilter
    = QStringLiteral(R"({"filterRulesSets": [{"filters": [{"filter": {"valueId": "Text", "pattern": "pump*"}}]}]})");

// A consumer of the model, as a view would be.
class Consumer : public SystemConnectionsControl
{
public:
    explicit Consumer(const MsgLoggingProducer* producer)
        : SystemConnectionsControl(producer)
    {
    }

protected:
    QString instanceTypeName() const override { return QStringLiteral("Consumer"); }
};

// The model's signals as lines of text, with the row count each removal was announced at.
class SignalText : public QObject
{
public:
    // The recorder is the context object of the connections, so they end with it and a local
    // SignalText can go before its model. Create it after the set-up deliveries, or their signals
    // are recorded too.
    explicit SignalText(AlarmsModel* model)
    {
        // This signal comes before the rows go, so rowCount() still includes them: taking row 9,
        // then row 7, then rows 2 to 4 from ten rows reads "of 10", "of 9", "of 8".
        connect(
            model, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this, model](const QModelIndex&, int f, int l) {
                lines << QStringLiteral("remove %1-%2 of %3").arg(f).arg(l).arg(model->rowCount());
            });
        // This signal comes after the insertion, so the count includes the new rows: one row added
        // to five reads "insert 5-5 of 6".
        connect(model, &QAbstractItemModel::rowsInserted, this, [this, model](const QModelIndex&, int f, int l) {
            lines << QStringLiteral("insert %1-%2 of %3").arg(f).arg(l).arg(model->rowCount());
        });
        connect(model, &QAbstractItemModel::dataChanged, this,
            [this, model](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                // A change that does not span the first to the last column gets " (part)" appended
                // and so fails against an expected line for whole rows.
                const bool wholeRows = topLeft.column() == 0 && bottomRight.column() == model->columnCount() - 1;
                lines << QStringLiteral("changed %1-%2%3")
                             .arg(topLeft.row())
                             .arg(bottomRight.row())
                             .arg(wholeRows ? "" : " (part)");
            });
        connect(model, &QAbstractItemModel::modelReset, this, [this]() { lines << QStringLiteral("reset"); });
        // Stands after the other lines of a processed batch. Paths that do not go through batch
        // processing, such as removeSystem() or a reset, are expected without it.
        connect(model, &AlarmsModel::updateBatchCompleted, this, [this]() { lines << QStringLiteral("completed"); });
    }

    // Read and cleared directly by the tests; clearing it between deliveries keeps the expected
    // lists down to one step.
    QStringList lines;
};

} // namespace

// Qt Test runs the private slots as tests; a slot with the suffix _data fills the table from which
// the slot of the same name without it is run once per row.
class tst_AlarmsModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void keepOrDrop_data();
    void keepOrDrop();
    void mixedBatchSignalOrder();
    void rowsAfterSingleRemovals();
    void rowsPastGrowthPoints();
    void consumersAndSystems_data();
    void consumersAndSystems();
    void sharing();
    void removeSystemKeepsOtherSystems();
    void copyOnlyTheAskedSystem();
    void sourceModeLeavesOldSource();
    void filterThatResetsData_data();
    void filterThatResetsData();
    void bufferingFoldsBatches();
    void bufferProcessedByLateBatch();
    void bypassOnlyAppends();
    void lateProperties_data();
    void lateProperties();
    void colourUsage_data();
    void colourUsage();
    void tableInterface();

private:
    AlarmModelConfiguration config(const QString& json) const;
    ModelPtr model(const QString& json = QStringLiteral("{}"), Constants::SourceMode mode = Constants::Online);
    // Alarms written as tokens (AlarmTokens), delivered by the fake source.
    void deliver(const QString& tokens, const QString& system = QStringLiteral("Sys1"));
    QString rowsText(const AlarmsModel& model) const;
    QString hiddenText(const AlarmsModel& model) const;
    // Each shown alarm at its row, each held alarm owned, hidden ones at -1, no work left over.
    void verifyInvariants(const AlarmsModel& model) const;

    // Declared before m_tokens, which takes its address during construction. The configurations
    // and consumers made here log into it as well.
    TestLog m_log;
    QScopedPointer<FakeAlarmSource::Install> m_fakes;
    AlarmTokens m_tokens { &m_log };
    // Kept beside m_models so that a model is watched from the first time a test obtains it until
    // cleanup().
    QList<QSharedPointer<QAbstractItemModelTester>> m_testers;
    // Holds a strong reference, so a model outlives the test function's local pointers and lasts
    // until cleanup(). It also tells model() which instances already have a tester.
    QList<ModelPtr> m_models;
};

void tst_AlarmsModel::initTestCase()
{
    // A failure here makes Qt Test skip the test functions, which could not build their alarms
    // without the project.
    QString error;
    QVERIFY2(AlarmTokens::installProject(&error), qPrintable(error));
}

void tst_AlarmsModel::cleanupTestCase()
{
    SimRuntime::instance().reset();
}

void tst_AlarmsModel::init()
{
    m_log.clear();
    // The new Install is constructed before reset() would delete an old one; cleanup() has emptied
    // the pointer by then, so two are not installed at once.
    m_fakes.reset(new FakeAlarmSource::Install());
}

void tst_AlarmsModel::cleanup()
{
    // The order matters: the testers were created on raw model pointers, so they go before the
    // models, and the models go before the fake source that feeds them.
    m_testers.clear();
    m_models.clear();
    m_fakes.reset();
}

AlarmModelConfiguration tst_AlarmsModel::config(const QString& json) const
{
    AlarmModelConfiguration result(&m_log);
    // Text that is not a JSON object reaches parse() as an empty object, just as "{}" does. A
    // refused configuration is printed as a warning and still returned, so the test goes on with
    // it.
    const bool parsed = result.parse({ QStringLiteral("<root>") }, QJsonDocument::fromJson(json.toUtf8()).object());
    if (!parsed) {
        qWarning() << "configuration refused:" << result.getError();
    }
    return result;
}

ModelPtr tst_AlarmsModel::model(const QString& json, Constants::SourceMode mode)
{
    // May return an instance handed out before, since models are shared by configuration and mode,
    // or null, as for Constants::None. Only a new, non-null one is stored and given a tester; a
    // shared one would otherwise be watched twice.
    const ModelPtr made = AlarmsModel::getInstance(config(json), {}, mode);
    if (made && !m_models.contains(made)) {
        m_models << made;
        // In this mode a breach of the item model rules is reported as a failure of the running
        // test.
        m_testers << QSharedPointer<QAbstractItemModelTester>::create(
            made.data(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }
    return made;
}

void tst_AlarmsModel::deliver(const QString& tokens, const QString& system)
{
    // Goes to the source created most recently. After a change of source mode that is the new one,
    // so a test that wants the old source must have kept a pointer to it.
    FakeAlarmSource::last()->updateAlarms(system, m_tokens.batch(tokens));
}

QString tst_AlarmsModel::rowsText(const AlarmsModel& model) const
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row) {
        // Names come from the identity, not the object: two alarms of one identity in two rows
        // both read "ac". A model without rows gives an empty string.
        names << m_tokens.name(model.getAlarmAtRow(row)->getIdent());
    }
    return names.join(QLatin1Char(' '));
}

QString tst_AlarmsModel::hiddenText(const AlarmsModel& model) const
{
    QStringList names;
    const AlarmMap held = model.getAlarmMap();
    for (auto it = held.constBegin(); it != held.constEnd(); ++it) {
        // A negative row marks an alarm that is held but not shown. The names follow the order of
        // the map, not the order of delivery.
        if (it.value()->getModelRow() < 0) {
            names << m_tokens.name(it.key());
        }
    }
    return names.join(QLatin1Char(' '));
}

// A failing QCOMPARE leaves just this function: the test is marked as failed, but the caller
// carries on with its next statement.
void tst_AlarmsModel::verifyInvariants(const AlarmsModel& model) const
{
    const GrowAheadArray<AlarmPtr>& rows = AlarmsModelInspector::rows(model);
    const AlarmMap& alarms = AlarmsModelInspector::alarms(model);
    QCOMPARE(rows.size(), model.rowCount());
    // From the rows to the map: an alarm must know the row it stands in, so one object listed in
    // two rows fails at the second of them.
    for (int row = 0; row < rows.size(); ++row) {
        const AlarmPtr& shown = rows.at(row);
        QCOMPARE(shown->getModelRow(), row);
        // Compares pointers, so the map must hold the very object that is shown, not merely one of
        // the same identity. For this reason bypassOnlyAppends, which shows an older and a newer
        // "ac" together, does not call this check.
        QCOMPARE(alarms.value(shown->getIdent()), shown);
    }
    int shownHeld = 0;
    for (auto it = alarms.constBegin(); it != alarms.constEnd(); ++it) {
        // Now from the map to the rows. An alarm shared with another model or still claimed by it
        // would fail here, which matters after copying alarms between models.
        QCOMPARE(it.value()->getModel(), &model);
        QCOMPARE(it.key(), it.value()->getIdent());
        const int row = it.value()->getModelRow();
        // Returns before rows.at(row) below could be asked for a row past the end.
        QVERIFY2(row < rows.size(), qPrintable(QStringLiteral("alarm claims row %1").arg(row)));
        if (row >= 0) {
            ++shownHeld;
            QCOMPARE(rows.at(row), it.value());
        }
    }
    // Held alarms with a row must number as many as the rows: with five held, two of them at -1,
    // there have to be three rows.
    QCOMPARE(shownHeld, rows.size());
    // These four lists carry work within one batch. An entry left behind would be applied to the
    // next batch, whose row numbers may differ.
    QVERIFY(AlarmsModelInspector::rowsToRemove(model).isEmpty());
    QVERIFY(AlarmsModelInspector::rowsToAppend(model).isEmpty());
    QVERIFY(AlarmsModelInspector::keptIdents(model).isEmpty());
    QVERIFY(AlarmsModelInspector::modifiedIdents(model).isEmpty());
}

// ---- CAME/WENT pairing ----

void tst_AlarmsModel::keepOrDrop_data()
{
    // How the tokens read here: a name such as ac or aw, where c stands for CAME, w for WENT and
    // an equal first letter makes a pair; then flags after the slash, among them p for a partner,
    // n for needing acknowledgement, o for obsolete and v for a text the pump filter does not
    // match.
    QTest::addColumn<QString>("configuration");
    QTest::addColumn<QStringList>("before"); // batches delivered first
    QTest::addColumn<QString>("batch");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("hidden");

    const QString plain = QStringLiteral("{}");
    // The two filtered configurations differ just in keepUnmatched, so the rows using them show
    // what that option alone does to an alarm that fails the filter.
    const QString keep = QStringLiteral(R"({"keepUnmatched": true, "embeddedFilters": %1})").arg(pumpFilter);
    const QString drop = QStringLiteral(R"({"embeddedFilters": %1})").arg(pumpFilter);

    // The first batch leaves ac shown because it needs acknowledgement. The second brings ac
    // without that need together with its WENT, so the pair is finished and the existing row has
    // to go too.
    QTest::newRow("pair without acknowledgement removes both and their rows")
        << plain << QStringList { "ac/pn" } << "ac/p aw/p"
        << ""
        << "";
    // One side needing acknowledgement is enough to keep both: here the CAME, in the next row the
    // WENT.
    QTest::newRow("pair whose CAME needs acknowledgement keeps both") << plain << QStringList() << "ac/pn aw/p"
                                                                      << "ac aw"
                                                                      << "";
    QTest::newRow("pair whose WENT needs acknowledgement keeps both") << plain << QStringList() << "ac/p aw/pn"
                                                                      << "ac aw"
                                                                      << "";
    // For a WENT without partner the pending acknowledgement decides: plain "aw" goes, "aw/n" in
    // the next row stays.
    QTest::newRow("WENT without acknowledgement and without partner is dropped") << plain << QStringList() << "aw"
                                                                                 << ""
                                                                                 << "";
    QTest::newRow("WENT needing acknowledgement without partner is kept") << plain << QStringList() << "aw/n"
                                                                          << "aw"
                                                                          << "";
    // Together with the next three rows this shows that two conditions must meet for a CAME to go:
    // ack type 0 and no acknowledgement pending. "ac/k" stays for its type, "ac/0n" for its
    // pending acknowledgement.
    QTest::newRow("acknowledged CAME of ack type 0 is dropped") << plain << QStringList() << "ac/0k"
                                                                << ""
                                                                << "";
    QTest::newRow("unackable CAME of ack type 0 is dropped") << plain << QStringList() << "ac/0"
                                                             << ""
                                                             << "";
    QTest::newRow("acknowledged CAME of ack type 1 is kept") << plain << QStringList() << "ac/k"
                                                             << "ac"
                                                             << "";
    QTest::newRow("CAME of ack type 0 still needing acknowledgement is kept") << plain << QStringList() << "ac/0n"
                                                                              << "ac"
                                                                              << "";
    // The token claims a partner, but neither batch nor model holds one, so ac is judged as if
    // alone and goes like "ac/0k" above.
    QTest::newRow("CAME of ack type 0 whose partner is gone is dropped") << plain << QStringList() << "ac/0pk"
                                                                         << ""
                                                                         << "";
    // Being obsolete outweighs the n on ac. The partner is then treated as a lone WENT: "aw/pn"
    // stays like "aw/n" above, and in the next row "aw/p" goes like plain "aw".
    QTest::newRow("obsolete alarm dropped, partner needing acknowledgement judged alone and kept")
        << plain << QStringList() << "ac/pon aw/pn"
        << "aw"
        << "";
    QTest::newRow("obsolete alarm dropped, partner without acknowledgement judged alone and dropped")
        << plain << QStringList() << "ac/pon aw/p"
        << ""
        << "";
    // The batch names ac alone; bc moves up from row 1 to row 0, which verifyInvariants() checks
    // on the alarm itself.
    QTest::newRow("obsolete alarm removes its row") << plain << QStringList { "ac/n bc/n" } << "ac/o"
                                                    << "bc"
                                                    << "";
    // For sum alarms the n flag does not save the pair, unlike in the ordinary pairs above.
    QTest::newRow("sum alarm whose partner went with _dest 0 is dropped with it")
        << plain << QStringList() << "ac/psn aw/psn"
        << ""
        << "";
    // The same outcome when the CAME is already shown: the batch holds just aw, yet the row of ac
    // has to go.
    QTest::newRow("sum alarm that went with _dest 0 is dropped with its partner")
        << plain << QStringList { "ac/psn" } << "aw/psn"
        << ""
        << "";
    // Neither token carries n, still both stay: among sum alarms it is _dest that decides.
    QTest::newRow("sum alarm pair with _dest 1 is kept, acknowledgement aside")
        << plain << QStringList() << "ac/psd aw/psd"
        << "ac aw"
        << "";
    // The partner is looked up in the model as well as in the batch, so ac's pending
    // acknowledgement from the earlier batch keeps the new aw.
    QTest::newRow("partner in the model needing acknowledgement: both stay")
        << plain << QStringList { "ac/pn" } << "aw/p"
        << "ac aw"
        << "";
    QTest::newRow("partner in the model without acknowledgement: both go") << plain << QStringList { "ac/p" } << "aw/p"
                                                                           << ""
                                                                           << "";
    // A replacement takes over row 0 of its predecessor; removing and appending it would give "bc
    // ac".
    QTest::newRow("identity delivered again keeps its row") << plain << QStringList { "ac/n bc/n" } << "ac/n+"
                                                            << "ac bc"
                                                            << "";
    // ac is met twice, as an entry of its own and as the partner of aw. A second placing would
    // show as "ac ac aw".
    QTest::newRow("partner placed earlier in the same batch is not placed twice")
        << plain << QStringList() << "ac/n aw/pn"
        << "ac aw"
        << "";
    // The row goes but the alarm stays in the map at row -1, so hiddenText() lists it.
    QTest::newRow("keepUnmatched: an alarm that stops matching loses its row and stays held")
        << keep << QStringList { "ac/n bc/n" } << "ac/nv"
        << "bc"
        << "ac";
    // ac starts at row 0, is hidden by the second batch while bc moves to row 0, and returns at
    // row 1: the old position is not remembered.
    QTest::newRow("keepUnmatched: matching again appends it at the end")
        << keep << QStringList { "ac/n bc/n", "ac/nv" } << "ac/n"
        << "bc ac"
        << "";
    QTest::newRow("keepUnmatched: a new unmatched alarm is held hidden") << keep << QStringList() << "ac/nv bc/n"
                                                                         << "bc"
                                                                         << "ac";
    // A hidden alarm has no row to remove, so the rules must take it out of the map by itself; the
    // empty hidden column proves that they did.
    QTest::newRow("keepUnmatched: a hidden alarm dropped by the rules leaves the model")
        << keep << QStringList { "ac/nv" } << "ac/o"
        << ""
        << "";
    QTest::newRow("without keepUnmatched an alarm that stops matching goes")
        << drop << QStringList { "ac/n bc/n" } << "ac/nv"
        << "bc"
        << "";
    QTest::newRow("without keepUnmatched an unmatched alarm is not taken") << drop << QStringList() << "ac/nv"
                                                                           << ""
                                                                           << "";
}

void tst_AlarmsModel::keepOrDrop()
{
    QFETCH(QString, configuration);
    QFETCH(QStringList, before);
    QFETCH(QString, batch);
    QFETCH(QString, rows);
    QFETCH(QString, hidden);

    const ModelPtr shared = model(configuration);
    // Checking after each preparing batch shows whether a broken state came from the preparation
    // or from the batch under test.
    for (const QString& first : qAsConst(before)) {
        deliver(first);
        verifyInvariants(*shared);
    }
    deliver(batch);
    QCOMPARE(rowsText(*shared), rows);
    QCOMPARE(hiddenText(*shared), hidden);
    verifyInvariants(*shared);
}

void tst_AlarmsModel::mixedBatchSignalOrder()
{
    const ModelPtr shared = model(QStringLiteral(R"({"notifyPartner": true})"));
    deliver(QStringLiteral("ac/n bc/n cc/n dc/n ec/n fc/n gc/n hc/n xc/n yc/n"));
    QCOMPARE(rowsText(*shared), QStringLiteral("ac bc cc dc ec fc gc hc xc yc"));

    SignalText signalText(shared.data());
    // Rows 2, 3, 4, 7 and 9 go; a and f are replaced in place; z is new.
    deliver(QStringLiteral("ac/n+ cc/o dc/o ec/o fc/n+ hc/o yc/o zc/n"));
    // The ten rows are a b c d e f g h x y. Removal runs from the highest row down, so the lower
    // numbers stay valid, and 2 to 4 form one range. That leaves a b f g x, z goes in at row 5,
    // and the replaced f and a, now at rows 2 and 0, are reported separately because they are not
    // neighbours.
    QCOMPARE(signalText.lines,
        (QStringList { "remove 9-9 of 10", "remove 7-7 of 9", "remove 2-4 of 8", "insert 5-5 of 6", "changed 2-2",
            "changed 0-0", "completed" }));
    QCOMPARE(rowsText(*shared), QStringLiteral("ac bc fc gc xc zc"));
    // Row 2 must already show the text of the new f: the replacement object has taken the row, and
    // the changed signal alone would not prove it.
    QCOMPARE(shared->getAlarmAtRow(2)->getProperty(PropertyId::Text, Qt::DisplayRole, false),
        QVariant(QStringLiteral("pump v2")));
    verifyInvariants(*shared);

    // A partner shown in the model is repainted when its alarm changes (notifyPartner); neighbouring rows form one
    // range.
    signalText.lines.clear();
    deliver(QStringLiteral("aw/pn bw/pn"));
    QCOMPARE(rowsText(*shared), QStringLiteral("ac bc fc gc xc zc aw bw"));
    // The batch holds neither ac nor bc; rows 0 and 1 change purely because their partners arrived
    // at rows 6 and 7.
    QCOMPARE(signalText.lines, (QStringList { "insert 6-7 of 8", "changed 0-1", "completed" }));
    verifyInvariants(*shared);
}

void tst_AlarmsModel::rowsAfterSingleRemovals()
{
    const ModelPtr shared = model(QStringLiteral("{}"));
    deliver(QStringLiteral("ac/n bc/n cc/n dc/n ec/n fc/n gc/n hc/n"));
    SignalText signalText(shared.data());
    // Gives the row, -1 for a held alarm without a row and -2 for one that is not held, so a
    // hidden alarm cannot pass for a removed one. The alarm built from the token serves just for
    // its identity.
    const auto rowOf = [this, &shared](const QString& token) {
        const AlarmPtr held = shared->getAlarmByIdent(m_tokens.alarm(token)->getIdent());
        return held ? held->getModelRow() : -2;
    };

    // One row in the middle goes: the rows above it move down by one.
    deliver(QStringLiteral("dc/o"));
    QCOMPARE(signalText.lines, (QStringList { "remove 3-3 of 8", "completed" }));
    QCOMPARE(rowsText(*shared), QStringLiteral("ac bc cc ec fc gc hc"));
    // h stood at row 7 and must know its new row, since later batches find its place through the
    // alarm rather than by searching.
    QCOMPARE(rowOf(QStringLiteral("hc")), 6);
    verifyInvariants(*shared);

    // The next batch finds the moved alarms at their new rows: e goes from row 3, g is repainted at row 4.
    signalText.lines.clear();
    deliver(QStringLiteral("gc/n+ ec/o"));
    // Before this batch the rows are a b c e f g h, with g at 5. Removing e at row 3 comes first,
    // so the repaint of g has to name row 4.
    QCOMPARE(signalText.lines, (QStringList { "remove 3-3 of 7", "changed 4-4", "completed" }));
    QCOMPARE(rowsText(*shared), QStringLiteral("ac bc cc fc gc hc"));
    QCOMPARE(shared->getAlarmAtRow(4)->getProperty(PropertyId::Text, Qt::DisplayRole, false),
        QVariant(QStringLiteral("pump v2")));
    QCOMPARE(rowOf(QStringLiteral("gc")), 4);
    verifyInvariants(*shared);

    // Rows appended after the removals follow the last one; the first row going moves every other row.
    signalText.lines.clear();
    deliver(QStringLiteral("xc/n"));
    deliver(QStringLiteral("ac/o"));
    // x is added at row 6 behind the six remaining rows, and then a leaves row 0 while there are
    // still seven. x ends at row 5.
    QCOMPARE(signalText.lines, (QStringList { "insert 6-6 of 7", "completed", "remove 0-0 of 7", "completed" }));
    QCOMPARE(rowsText(*shared), QStringLiteral("bc cc fc gc hc xc"));
    QCOMPARE(rowOf(QStringLiteral("xc")), 5);
    QCOMPARE(rowOf(QStringLiteral("ac")), -2);
    verifyInvariants(*shared);
}

// Batches that take the rows past several growth points of the row array, each also dropping scattered rows: the
// rows keep the arrival order, every alarm its row, and each batch announces its ranges as before.
void tst_AlarmsModel::rowsPastGrowthPoints()
{
    m_log.setLogUserLogThreshold(MsgLoggerEnums::Warning); // thousands of rows: keep the debug lines out
    const ModelPtr shared = model(QStringLiteral("{}"));
    SignalText signalText(shared.data());
    QStringList expected;
    int next = 0;
    // The kept rows grow by 50 a round less the dropped ones: 50, 97, 141, 182 and so on, passing
    // 256 in the sixth round and ending at 436.
    for (int round = 0; round < 12; ++round) {
        QStringList tokens;
        for (int i = 0; i < 50; ++i) {
            // The number runs on across rounds, so no identity comes back. Without flags the token
            // text equals the alarm's name, which lets the tokens serve as expected names below.
            tokens << QStringLiteral("a%1c").arg(next++);
        }
        QStringList gone;
        // Dropped rows lie 17 apart, so no two of them are neighbours and could merge into one
        // range. The start moves between 0, 1 and 2 from round to round.
        for (int row = round % 3; row < expected.size(); row += 17) {
            gone << expected.at(row);
        }
        // Works from the finished list, because removing names from expected while still picking
        // by row would shift the rows to come. The drop tokens follow the 50 new ones, which keeps
        // tokens.mid(0, 50) right.
        for (const QString& name : qAsConst(gone)) {
            tokens << name + QStringLiteral("/o");
            expected.removeOne(name);
        }
        signalText.lines.clear();
        deliver(tokens.join(QLatin1Char(' ')));
        // Taken after the drops and before the additions. In the second round rows 1, 18 and 35 of
        // 50 go, so kept is 47 and the line reads "insert 47-96 of 97".
        const int kept = expected.size();
        expected += tokens.mid(0, 50);
        QCOMPARE(signalText.lines.last(), QStringLiteral("completed"));
        QCOMPARE(signalText.lines.at(signalText.lines.size() - 2),
            QStringLiteral("insert %1-%2 of %3").arg(kept).arg(kept + 49).arg(kept + 50));
        // One line for the insertion and one for the completion besides the removals: five in the
        // second round, two in the first, which drops nothing.
        QCOMPARE(signalText.lines.size(), 2 + gone.size()); // scattered rows: one removal each
        QCOMPARE(rowsText(*shared), expected.join(QLatin1Char(' ')));
        verifyInvariants(*shared);
    }
    QVERIFY(shared->rowCount() > 256);
}

// ---- Consumers and systems ----

void tst_AlarmsModel::consumersAndSystems_data()
{
    // Steps: "A+" / "A-" register / leave; "A>S" connectToSystem; "A>>S,T" connectToSystems; "A<S"
    // disconnectFromSystem; "A=S:w" the consumer's own wish; "Adps" / "A!dps" data points; "deliver S" a batch of
    // system S through the source; "refuse" the source refuses connections.
    QTest::addColumn<QStringList>("steps");
    // "1" for true and "0" for false. Registering, leaving, wishing, delivering and refusing add
    // no entry, so the list is often shorter than the steps.
    QTest::addColumn<QStringList>("results"); // of the steps that answer
    QTest::addColumn<QStringList>("sourceCalls");
    QTest::addColumn<QStringList>("modelSystems");
    QTest::addColumn<QStringList>("consumerSystems"); // "A:S|T", "B:"
    QTest::addColumn<int>("rows");

    // Both consumers get a yes but the source is asked once: for B the model answers from the
    // systems it already has.
    QTest::newRow("a second consumer of a connected system is told at once")
        << QStringList { "A+", "B+", "A>Sys1", "B>Sys1" } << QStringList { "1", "1" } << QStringList { "connect Sys1" }
        << QStringList { "Sys1" } << QStringList { "A:Sys1", "B:Sys1" } << 0;
    QTest::newRow("connecting only connected systems asks no source")
        << QStringList { "A+", "B+", "A>>Sys1,Sys2", "B>>Sys2,Sys1" } << QStringList { "1", "1" }
        << QStringList { "connectAll Sys1 Sys2" } << QStringList { "Sys1", "Sys2" }
        << QStringList { "A:Sys1|Sys2", "B:Sys1|Sys2" } << 0;
    // Sys1 is left out of the second request to the source, yet the answer and the consumer's list
    // cover both systems.
    QTest::newRow("connecting systems asks only for the new ones")
        << QStringList { "A+", "A>Sys1", "A>>Sys1,Sys2" } << QStringList { "1", "1" }
        << QStringList { "connect Sys1", "connectAll Sys2" } << QStringList { "Sys1", "Sys2" }
        << QStringList { "A:Sys1|Sys2" } << 0;
    // A changes its own wish before disconnecting, while B's stays at 1. The disconnect therefore
    // answers "0", the source hears nothing, and A goes on listing Sys1 because the model still
    // has it.
    QTest::newRow("disconnect while another consumer wishes the system keeps it")
        << QStringList { "A+", "B+", "A=Sys1:1", "B=Sys1:1", "A>Sys1", "B>Sys1", "deliver Sys1", "A=Sys1:2", "A<Sys1" }
        << QStringList { "1", "1", "0" } << QStringList { "connect Sys1" } << QStringList { "Sys1" }
        << QStringList { "A:Sys1", "B:Sys1" } << 2;
    // The disconnect that was refused to A happens when B leaves, so removing a consumer must look
    // again at the systems it was holding.
    QTest::newRow("the last consumer that wished it leaves: disconnected, rows gone")
        << QStringList { "A+", "B+", "A=Sys1:1", "B=Sys1:1", "A>Sys1", "B>Sys1", "deliver Sys1", "A=Sys1:2", "A<Sys1",
               "B-" }
        << QStringList { "1", "1", "0" } << QStringList { "connect Sys1", "disconnect Sys1" } << QStringList()
        << QStringList { "A:" } << 0;
    // A set no wish of its own, so nothing holds the system: the source is told and the two
    // delivered rows go.
    QTest::newRow("disconnect of a system nobody else wishes")
        << QStringList { "A+", "A>Sys1", "deliver Sys1", "A<Sys1" } << QStringList { "1", "1" }
        << QStringList { "connect Sys1", "disconnect Sys1" } << QStringList() << QStringList { "A:" } << 0;
    QTest::newRow("disconnect of a system not connected")
        << QStringList { "A+", "A<Sys1" } << QStringList { "0" } << QStringList() << QStringList()
        << QStringList { "A:" } << 0;
    // The source is asked both times, as the calls show, but after its refusal neither model nor
    // consumer may list the systems.
    QTest::newRow("a refused connection is not recorded")
        << QStringList { "A+", "refuse", "A>Sys1", "A>>Sys2" } << QStringList { "0", "0" }
        << QStringList { "connect Sys1", "connectAll Sys2" } << QStringList() << QStringList { "A:" } << 0;
    // There is no "A+" step, so A is not registered; the four requests fail before the source sees
    // any of them.
    QTest::newRow("an unknown consumer is refused")
        << QStringList { "A>Sys1", "A>>Sys1", "Adps", "A!dps" } << QStringList { "0", "0", "0", "0" } << QStringList()
        << QStringList() << QStringList { "A:" } << 0;
    // The last consumer took the model off its source: a newcomer would wait for batches that never come.
    QTest::newRow("a consumer after the last one left is refused")
        << QStringList { "A+", "A>Sys1", "A-", "B+", "B>Sys1", "B>>Sys2" } << QStringList { "1", "0", "0" }
        << QStringList { "connect Sys1", "disconnect Sys1" } << QStringList() << QStringList { "B:" } << 0;
    // The source gets one disconnectDps and no separate "disconnect Sys1", yet the system, its
    // rows and the consumer's entry are gone.
    QTest::newRow("data points: disconnecting them drops every system")
        << QStringList { "A+", "A>Sys1", "deliver Sys1", "Adps", "A!dps" } << QStringList { "1", "1", "1" }
        << QStringList { "connect Sys1", "dps a,b", "disconnectDps" } << QStringList() << QStringList { "A:" } << 0;
    // Nobody asked for Sys2, so there is no connect call; the arrival of its batch is what puts it
    // on the lists.
    QTest::newRow("a source's batch connects its system for every consumer")
        << QStringList { "A+", "B+", "deliver Sys2" } << QStringList() << QStringList() << QStringList { "Sys2" }
        << QStringList { "A:Sys2", "B:Sys2" } << 2;
}

void tst_AlarmsModel::consumersAndSystems()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, results);
    QFETCH(QStringList, sourceCalls);
    QFETCH(QStringList, modelSystems);
    QFETCH(QStringList, consumerSystems);
    QFETCH(int, rows);

    const ModelPtr shared = model();
    const QSharedPointer<FakeAlarmSource> source = FakeAlarmSource::last();
    QMap<QString, QSharedPointer<Consumer>> consumers;
    for (const QString& name : { QStringLiteral("A"), QStringLiteral("B") }) {
        // Both consumers exist from the start but are not registered until a "+" step, which lets
        // a row act for an unknown consumer.
        consumers.insert(name, QSharedPointer<Consumer>::create(&m_log));
    }
    QStringList answers;
    const auto answer = [&answers](bool result) { answers << (result ? QStringLiteral("1") : QStringLiteral("0")); };
    for (const QString& step : qAsConst(steps)) {
        // "refuse" and "deliver" must be handled before the first letter is taken as a consumer's
        // name, since "r" and "d" would give a null consumer.
        if (step == QLatin1String("refuse")) {
            source->refuseConnections = true;
            continue;
        }
        if (step.startsWith(QLatin1String("deliver "))) {
            const QString system = step.mid(8);
            // The systems get different letters, so that a row shows which system it belongs to.
            deliver(
                system == QLatin1String("Sys1") ? QStringLiteral("ac/n bc/n") : QStringLiteral("xc/n yc/n"), system);
            continue;
        }
        Consumer* const consumer = consumers.value(step.left(1)).data();
        const QString rest = step.mid(1);
        if (rest == QLatin1String("+")) {
            shared->addConsumer(consumer);
        } else if (rest == QLatin1String("-")) {
            shared->removeConsumer(consumer);
        } else if (rest.startsWith(QLatin1String(">>"))) {
            // Tested before the single ">", which would match here too and take ">Sys1,Sys2" for
            // the name of one system.
            answer(shared->connectToSystems(consumer, rest.mid(2).split(QLatin1Char(','))));
        } else if (rest.startsWith(QLatin1Char('>'))) {
            answer(shared->connectToSystem(consumer, rest.mid(1)));
        } else if (rest.startsWith(QLatin1Char('<'))) {
            answer(shared->disconnectFromSystem(consumer, rest.mid(1)));
        } else if (rest.startsWith(QLatin1Char('='))) {
            // "A=Sys1:2" arrives as "=Sys1:2": the system is cut out between the sign and the
            // colon, and the number behind the colon is cast to the enum value.
            consumer->setAutoConnection(rest.mid(1).section(QLatin1Char(':'), 0, 0),
                static_cast<SystemConnectionsControl::AutoConnection>(rest.section(QLatin1Char(':'), 1).toInt()));
        } else if (rest == QLatin1String("dps")) {
            answer(shared->connectToDps(consumer, { QStringLiteral("a"), QStringLiteral("b") }));
        } else if (rest == QLatin1String("!dps")) {
            answer(shared->disconnectFromDps(consumer));
        }
        verifyInvariants(*shared);
    }
    QCOMPARE(answers, results);
    // Compares the order of the calls as well as their content, so an additional request to the
    // source fails too.
    QCOMPARE(source->calls, sourceCalls);
    QCOMPARE(shared->getConnectedSystems(), modelSystems);
    for (const QString& expected : qAsConst(consumerSystems)) {
        const QString name = expected.section(QLatin1Char(':'), 0, 0);
        // A consumer without systems yields "A:", which is how the table writes an empty list.
        QCOMPARE(
            name + QLatin1Char(':') + consumers.value(name)->getConnectedSystems().join(QLatin1Char('|')), expected);
    }
    QCOMPARE(shared->rowCount(), rows);
    // The model lives on in m_models until cleanup(), but these consumers end with the function
    // and were registered by raw pointer, so they must be taken out here. The check skips those
    // that never registered or have left.
    for (const QSharedPointer<Consumer>& consumer : qAsConst(consumers)) {
        if (AlarmsModelInspector::consumers(*shared).contains(consumer.data())) {
            shared->removeConsumer(consumer.data());
        }
    }
}

void tst_AlarmsModel::sharing()
{
    const ModelPtr first = model(QStringLiteral(R"({"liveValuesTriggerType": "all"})"));
    QVERIFY(first);
    QCOMPARE(model(QStringLiteral(R"({"liveValuesTriggerType": "all"})")), first);
    // Live-value options take no part: the model keeps the first one's.
    QCOMPARE(model(QStringLiteral(R"({"liveValuesTriggerType": "none", "liveDpeRefreshPeriod": 9000})")), first);
    QCOMPARE(first->getConfig().getLiveValuesTriggerType(), int(AlarmModelConfiguration::LiveValuesAll));
    // Another buffering time is another model on the same source.
    const ModelPtr buffered = model(QStringLiteral(R"({"blockingTime": 100})"));
    QVERIFY(buffered != first);
    // The buffering time belongs to the model, so two models that differ in it can be fed by one
    // source.
    QCOMPARE(AlarmsModelInspector::source(*buffered), AlarmsModelInspector::source(*first));

    // The Oracle archive never shares.
    const ModelPtr oracle = model(QStringLiteral("{}"), Constants::ArchiveOracle);
    const ModelPtr otherOracle = model(QStringLiteral("{}"), Constants::ArchiveOracle);
    QVERIFY(oracle && otherOracle);
    QVERIFY(oracle != otherOracle);
    QVERIFY(AlarmsModelInspector::source(*oracle) != AlarmsModelInspector::source(*otherOracle));

    // For this mode the result is null, which is why model() tests the pointer before storing it.
    QVERIFY(!model(QStringLiteral("{}"), Constants::None));

    // Once its last consumer leaves, a model is no longer offered.
    Consumer consumer(&m_log);
    first->addConsumer(&consumer);
    first->removeConsumer(&consumer);
    // m_models still holds the first model, so it is alive; what keeps it from being returned is
    // that its last consumer left.
    const ModelPtr fresh = model(QStringLiteral(R"({"liveValuesTriggerType": "all"})"));
    QVERIFY(fresh != first);
    QCOMPARE(AlarmsModelInspector::source(*fresh), AlarmsModelInspector::source(*first));
    // Nor does it take consumers any more: they belong on the fresh one.
    m_log.clear();
    // addConsumer() reports the refusal through the log alone, so the log is cleared beforehand to
    // leave this message as the single critical one.
    first->addConsumer(&consumer);
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Critical),
        QStringList { "Refusing consumer of AlarmsModel that left its source when its last consumer left; get the "
                      "model anew" });
    fresh->addConsumer(&consumer);
    QVERIFY(fresh->connectToSystem(&consumer, QStringLiteral("Sys1")));
    // The consumer is a local object while the model lasts until cleanup(), so it has to leave
    // before it is destroyed.
    fresh->removeConsumer(&consumer);
}

void tst_AlarmsModel::removeSystemKeepsOtherSystems()
{
    const ModelPtr shared = model(QStringLiteral(R"({"keepUnmatched": true, "embeddedFilters": %1})").arg(pumpFilter));
    // b fails the filter and is held without a row. removeSystem() must find it through the map,
    // since going through the rows would miss it.
    deliver(QStringLiteral("ac/n bc/nv cc/n"), QStringLiteral("Sys1"));
    deliver(QStringLiteral("xc/n yc/n"), QStringLiteral("Sys2"));
    QCOMPARE(rowsText(*shared), QStringLiteral("ac cc xc yc"));
    SignalText signalText(shared.data());

    shared->removeSystem(QStringLiteral("Sys1"), false);
    QCOMPARE(rowsText(*shared), QStringLiteral("xc yc"));
    QCOMPARE(hiddenText(*shared), QString());
    // a and c are neighbours at rows 0 and 1 and go as one range. No "completed" follows, because
    // no batch was processed.
    QCOMPARE(signalText.lines, QStringList { "remove 0-1 of 4" });
    // With false the alarms go but the system stays on the connected list; the call with true
    // below also takes it off.
    QCOMPARE(shared->getConnectedSystems(), (QStringList { "Sys1", "Sys2" }));
    verifyInvariants(*shared);

    shared->removeSystem(QStringLiteral("Sys2"), true);
    QCOMPARE(shared->rowCount(), 0);
    QCOMPARE(shared->getConnectedSystems(), QStringList { "Sys1" });
    verifyInvariants(*shared);
}

void tst_AlarmsModel::copyOnlyTheAskedSystem()
{
    const ModelPtr other = model();
    deliver(QStringLiteral("ac/n bc/n"), QStringLiteral("Sys1"));
    deliver(QStringLiteral("xc/n"), QStringLiteral("Sys2"));
    // Shown there at rows 0 and 1; here the filter hides a.
    const ModelPtr copying = model(QStringLiteral(R"({"keepUnmatched": true, "embeddedFilters": {"filterRulesSets":
        [{"filters": [{"filter": {"valueId": "Text", "pattern": "x*"}}]}]}})"));
    QVERIFY(copying != other);
    const AlarmMap before = other->getAlarmMap();
    FakeAlarmSource::last()->removeTarget(copying.data()); // fed only by the copy below

    copying->copyAlarmsOfSystemFromOther(*other, QStringLiteral("Sys1"));
    // The originals stand at rows 0 and 1 of the other model. The copies must start at -1 instead
    // of taking those numbers along, or removing them later would look for rows that this model
    // does not have.
    QCOMPARE(copying->rowCount(), 0);
    // x belongs to Sys2 and is missing, so the copy is limited to the system asked for.
    QCOMPARE(hiddenText(*copying), QStringLiteral("ac bc"));
    QCOMPARE(copying->getConnectedSystems(), QStringList { "Sys1" });
    verifyInvariants(*copying);
    // Copies of its own: the other model's alarms keep their rows and owner.
    QCOMPARE(other->getAlarmMap(), before);
    QCOMPARE(rowsText(*other), QStringLiteral("ac bc xc"));
    verifyInvariants(*other);
    // One identity, two objects: an alarm records a single model and row, so it cannot serve two
    // models at once.
    QVERIFY(copying->getAlarmByIdent(other->getAlarmAtRow(0)->getIdent()) != other->getAlarmAtRow(0));

    // A hidden copy is never taken for a row of this model.
    copying->removeSystem(QStringLiteral("Sys1"), true);
    QCOMPARE(hiddenText(*copying), QString());
    verifyInvariants(*copying);
}

void tst_AlarmsModel::sourceModeLeavesOldSource()
{
    ModelPtr shared = model();
    const QSharedPointer<FakeAlarmSource> online = FakeAlarmSource::last();
    Consumer consumer(&m_log);
    shared->addConsumer(&consumer);
    QVERIFY(shared->connectToSystem(&consumer, QStringLiteral("Sys1")));
    deliver(QStringLiteral("ac/n"));
    QCOMPARE(shared->rowCount(), 1);
    SignalText signalText(shared.data());

    shared->setSourceMode(Constants::ArchiveValarch, {}, shared);
    // The switch is announced by a single reset instead of row removals, and the model is empty
    // afterwards.
    QCOMPARE(shared->getSourceMode(), Constants::ArchiveValarch);
    QCOMPARE(signalText.lines, QStringList { "reset" });
    QCOMPARE(shared->rowCount(), 0);
    // The old source is told to disconnect the system the model had there, and by the next check
    // no longer has a target for this configuration.
    QCOMPARE(online->calls, (QStringList { "connect Sys1", "disconnect Sys1" }));
    QVERIFY(!online->getTarget(shared->getConfig()));

    // A batch arriving late from the old source must not reach the model any more; the new
    // source's batch below must.
    online->updateAlarms(QStringLiteral("Sys1"), m_tokens.batch(QStringLiteral("bc/n")));
    QCOMPARE(shared->rowCount(), 0);
    FakeAlarmSource::last()->updateAlarms(QStringLiteral("Sys1"), m_tokens.batch(QStringLiteral("cc/n")));
    QCOMPARE(rowsText(*shared), QStringLiteral("cc"));
    verifyInvariants(*shared);
    shared->removeConsumer(&consumer);
}

void tst_AlarmsModel::filterThatResetsData_data()
{
    QTest::addColumn<bool>("resets");
    QTest::addColumn<QStringList>("signalLines");
    QTest::addColumn<int>("rows");
    QTest::newRow("the source replaces all data") << true << QStringList { "reset" } << 0;
    QTest::newRow("the source keeps its data") << false << QStringList() << 2;
}

void tst_AlarmsModel::filterThatResetsData()
{
    QFETCH(bool, resets);
    QFETCH(QStringList, signalLines);
    QFETCH(int, rows);

    const ModelPtr shared = model();
    deliver(QStringLiteral("ac/n bc/n"));
    FakeAlarmSource::last()->filterResetsData = resets;
    SignalText signalText(shared.data());
    shared->applySourceAndFilter(SourceAndFilter(&m_log));
    // With data replaced there is one reset and no removal line; with data kept the model stays
    // silent and holds its two rows. The source is asked to filter in both cases.
    QCOMPARE(signalText.lines, signalLines);
    QCOMPARE(shared->rowCount(), rows);
    QCOMPARE(FakeAlarmSource::last()->calls, QStringList { "applyFilter" });
    verifyInvariants(*shared);
    // The same alarms come again after a reset and are shown again.
    deliver(QStringLiteral("ac/n bc/n"));
    // After the reset both alarms are appended anew; without it they replace themselves in place,
    // so the rows must not read "ac bc ac bc".
    QCOMPARE(rowsText(*shared), QStringLiteral("ac bc"));
}

// ---- Buffering ----

void tst_AlarmsModel::bufferingFoldsBatches()
{
    const ModelPtr shared = model(QStringLiteral(R"({"blockingTime": 1000})"));
    deliver(QStringLiteral("ac/n")); // the first batch never waits
    QCOMPARE(rowsText(*shared), QStringLiteral("ac"));

    SignalText signalText(shared.data());
    deliver(QStringLiteral("bc/n cc/n"));
    // Folds into the waiting batch: the newer b replaces the one buffered before it, d joins, and
    // a, already shown, is marked to go.
    deliver(QStringLiteral("bc/n+ dc/n ac/o"));
    QCOMPARE(rowsText(*shared), QStringLiteral("ac"));
    QCOMPARE(signalText.lines, QStringList());

    // Runs the event loop while it waits, which the model's timer needs in order to fire. The
    // whole batch is expected as three lines.
    QTRY_COMPARE_WITH_TIMEOUT(signalText.lines.size(), 3, 10000);
    // Two deliveries come out as one batch: a leaves first, then b, c and d enter the empty table
    // together as rows 0 to 2.
    QCOMPARE(signalText.lines, (QStringList { "remove 0-0 of 1", "insert 0-2 of 3", "completed" }));
    QCOMPARE(rowsText(*shared), QStringLiteral("bc cc dc"));
    QCOMPARE(shared->getAlarmAtRow(0)->getProperty(PropertyId::Text, Qt::DisplayRole, false),
        QVariant(QStringLiteral("pump v2")));
    verifyInvariants(*shared);
}

void tst_AlarmsModel::bufferProcessedByLateBatch()
{
    // Thirty seconds keeps the timer from processing the buffer during the test, so the late batch
    // has to be the cause.
    const ModelPtr shared = model(QStringLiteral(R"({"blockingTime": 30000})"));
    deliver(QStringLiteral("ac/n"));
    deliver(QStringLiteral("bc/n"));
    QCOMPARE(rowsText(*shared), QStringLiteral("ac"));
    // The next batch that comes a blocking time after the last processing takes the buffer with it.
    QDateTime& lastProcessing = AlarmsModelInspector::lastProcessing(*shared);
    lastProcessing = lastProcessing.addSecs(-31);
    SignalText signalText(shared.data());
    deliver(QStringLiteral("cc/n"));
    // Buffered b and newly delivered c are inserted as one range, with one completion.
    QCOMPARE(signalText.lines, (QStringList { "insert 1-2 of 3", "completed" }));
    QCOMPARE(rowsText(*shared), QStringLiteral("ac bc cc"));
    verifyInvariants(*shared);
}

void tst_AlarmsModel::bypassOnlyAppends()
{
    const ModelPtr shared = model(QStringLiteral("{}"), Constants::ArchiveValarch);
    SignalText signalText(shared.data());
    // A lone "bw" without acknowledgement would be dropped in batch processing, as the keepOrDrop
    // rows show. Here it is appended regardless.
    shared->updateAlarmsBypassAnalyze(m_tokens.batch(QStringLiteral("ac/n bw")));
    QCOMPARE(rowsText(*shared), QStringLiteral("ac bw"));
    const AlarmPtr newer = m_tokens.alarm(QStringLiteral("ac/n+"));
    shared->updateAlarmsBypassAnalyze(AlarmMap { { newer->getIdent(), newer } });
    // The known identity is neither replaced nor removed but gets a further row. The map, checked
    // next, then points to the newer object while row 0 still shows the older one.
    QCOMPARE(rowsText(*shared), QStringLiteral("ac bw ac"));
    QCOMPARE(shared->getAlarmByIdent(newer->getIdent()), newer);
    QCOMPARE(signalText.lines, (QStringList { "insert 0-1 of 2", "insert 2-2 of 3" }));
}

// ---- Late properties ----

void tst_AlarmsModel::lateProperties_data()
{
    QTest::addColumn<QString>("configuration");
    QTest::addColumn<bool>("delayedPostFiltering");
    QTest::addColumn<QString>("target"); // the alarm the properties are for
    QTest::addColumn<QStringList>("signalsAtOnce");
    QTest::addColumn<QString>("value"); // of the alarm once every batch is processed

    // The expected line has no " (part)", so the repaint has to cover the full width of the row,
    // not just the column of the late property.
    QTest::newRow("shown alarm: its whole row is repainted")
        << "{}" << false << "ac" << QStringList { "changed 0-0" } << "late";
    // a is processed at once as the first batch, and b waits. The value goes onto the waiting
    // alarm, and since it has no row yet there is nothing to signal.
    QTest::newRow("buffered alarm: copied silently, shown with the batch")
        << R"({"blockingTime": 30000})" << false << "bc" << QStringList() << "late";
    QTest::newRow("unknown alarm: skipped") << "{}" << false << "cc" << QStringList() << "";
    // a is shown here, so it is the source's setting and not a missing alarm that keeps the value
    // out.
    QTest::newRow("source that filters after late properties: ignored") << "{}" << true << "ac" << QStringList() << "";
}

void tst_AlarmsModel::lateProperties()
{
    QFETCH(QString, configuration);
    QFETCH(bool, delayedPostFiltering);
    QFETCH(QString, target);
    QFETCH(QStringList, signalsAtOnce);
    QFETCH(QString, value);

    const ModelPtr shared = model(configuration);
    FakeAlarmSource::last()->delayedPostFiltering = delayedPostFiltering;
    deliver(QStringLiteral("ac/n"));
    deliver(QStringLiteral("bc/n")); // waits in the buffer when buffering
    const AlarmIdent ident = m_tokens.alarm(target + QStringLiteral("/n"))->getIdent();

    SignalText signalText(shared.data());
    PropertiesSet values(&m_log, Constants::Online);
    values.setProperty(QStringLiteral("late.prop"), QStringLiteral("late"), Qt::DisplayRole, false);
    // Called by name through the meta object system. Model and test share a thread, so the call
    // completes before the signals are compared; a signature that does not match returns false and
    // fails here.
    QVERIFY(QMetaObject::invokeMethod(shared.data(), "applyExtendedProperties",
        Q_ARG(QList<AlarmIdent>, QList<AlarmIdent> { ident }), Q_ARG(PropertiesSet, values)));
    QCOMPARE(signalText.lines, signalsAtOnce);

    // Stands in for the timer, so the 30 second buffer is processed now and b moves into the model
    // before it is looked up.
    QMetaObject::invokeMethod(shared.data(), "timerTick");
    const AlarmPtr held = shared->getAlarmByIdent(ident);
    // An alarm that is not held and a held one without the property both give an empty string,
    // which is the value expected in the last two rows of the table.
    QCOMPARE(
        held ? held->getProperty(QStringLiteral("late.prop"), Qt::DisplayRole, false).toString() : QString(), value);
    verifyInvariants(*shared);
}

// ---- Colours ----

void tst_AlarmsModel::colourUsage_data()
{
    QTest::addColumn<QString>("configuration");
    QTest::addColumn<QStringList>("batches");
    QTest::addColumn<QStringList>("usage"); // "name:count" in name order
    QTest::addColumn<QStringList>("engine");

    const QString keep = QStringLiteral(R"({"keepUnmatched": true, "embeddedFilters": %1})").arg(pumpFilter);
    QTest::newRow("a new alarm counts both names")
        << "{}" << QStringList { "ac/n=red,black bc/n=red,white" } << QStringList { "black:1", "red:2", "white:1" }
        << QStringList { "black", "red", "white" };
    // red is released and blue taken, while black must stay at 1 instead of growing to 2 with the
    // second delivery.
    QTest::newRow("a replacement moves only the names that changed")
        << "{}" << QStringList { "ac/n=red,black", "ac/n=blue,black" } << QStringList { "black:1", "blue:1" }
        << QStringList { "black", "blue" };
    // The leaving token carries empty colour names, so what is released must be the names counted
    // for a when it arrived. red and black drop from 2 to 1 and remain for b.
    QTest::newRow("an alarm that leaves releases its names")
        << "{}" << QStringList { "ac/n=red,black bc/n=red,black", "ac/o=," } << QStringList { "black:1", "red:1" }
        << QStringList { "black", "red" };
    // green comes in with a WENT that is dropped in the same batch, so it must not stay counted;
    // red and black from the first batch go as well.
    QTest::newRow("a dropped pair releases both")
        << "{}" << QStringList { "ac/pn=red,black", "ac/p=red,black aw/p=green,black" } << QStringList()
        << QStringList();
    QTest::newRow("hidden alarms count like shown ones")
        << keep << QStringList { "ac/nv=red,black" } << QStringList { "black:1", "red:1" }
        << QStringList { "black", "red" };
    QTest::newRow("an alarm that stops matching keeps counting while held")
        << keep << QStringList { "ac/n=red,black", "ac/nv=red,black" } << QStringList { "black:1", "red:1" }
        << QStringList { "black", "red" };
}

void tst_AlarmsModel::colourUsage()
{
    QFETCH(QString, configuration);
    QFETCH(QStringList, batches);
    QFETCH(QStringList, usage);
    QFETCH(QStringList, engine);

    const QSharedPointer<ColorUsageCounter> colourEngine(new ColorUsageCounter(&m_log));
    const ModelPtr shared = model(configuration);
    // Set before the first delivery, so that the engine sees the colour names from the beginning.
    shared->setColorEngine(colourEngine);
    QCOMPARE(shared->getColorEngine(), colourEngine);
    for (const QString& tokens : qAsConst(batches)) {
        deliver(tokens);
    }
    QStringList counted;
    ColorUsageCounter& counter = AlarmsModelInspector::colorUsage(*shared);
    for (const QString& name : counter.getColors()) {
        // The count is the number of releases until the name is gone; the uses are then taken again.
        int uses = 0;
        while (counter.isColorUsed(name)) {
            counter.decrementColorUsage(name);
            ++uses;
        }
        for (int i = 0; i < uses; ++i) {
            counter.incrementColorUsage(name);
        }
        counted << QStringLiteral("%1:%2").arg(name).arg(uses);
    }
    QCOMPARE(counted, usage);
    // The engine must know the same names as the model's own counter, whose counts were compared
    // just before.
    QCOMPARE(colourEngine->getColors(), engine);

    // Removing the system gives every name back.
    shared->removeSystem(QStringLiteral("Sys1"), false);
    QCOMPARE(shared->getColorUsage().getColors(), QStringList());
    QCOMPARE(colourEngine->getColors(), QStringList());
}

// ---- Table ----

void tst_AlarmsModel::tableInterface()
{
    const ModelPtr shared = model();
    // Row 0 becomes the CAME with the text "pump" and row 1 the WENT with "pump v2", so a value
    // read from the wrong partner is noticed.
    deliver(QStringLiteral("ac/pn aw/pn+"));
    const int columns = shared->columnCount();
    QVERIFY(columns > 0);
    // The model is a flat table, so an item must report no child rows.
    QCOMPARE(shared->rowCount(shared->index(0, 0)), 0);
    // One past the last column: the header falls back to the number, while the vertical header and
    // other roles give an empty variant.
    QCOMPARE(shared->headerData(columns, Qt::Horizontal).toString(), QStringLiteral("#%1").arg(columns));
    QCOMPARE(shared->headerData(0, Qt::Vertical), QVariant());
    QCOMPARE(shared->headerData(0, Qt::Horizontal, Qt::EditRole), QVariant());

    int textColumn = -1;
    for (int c = 0; c < columns && textColumn < 0; ++c) {
        const AlarmProp& property = shared->getAlarmProperties().at(c);
        // Takes the first column that shows the text itself and not its old value; the loop
        // condition ends the search as soon as one is found.
        textColumn = property.getPropertyId() == PropertyId::Text && !property.isOld() ? c : -1;
    }
    QVERIFY(textColumn >= 0);
    QCOMPARE(shared->headerData(textColumn, Qt::Horizontal).toString(), PropertyId::Text);
    QCOMPARE(shared->data(shared->index(0, textColumn)).toString(), QStringLiteral("pump"));
    // A mapped index reads the partner's value through the model.
    QCOMPARE(shared->data(shared->createIndexForMapping(0, textColumn, Constants::Went)).toString(),
        QStringLiteral("pump v2"));
    // The two rows are 0 and 1, so row 2 must give an empty variant and, below, a null alarm
    // instead of reading past the end; -1 is treated likewise.
    QCOMPARE(shared->data(shared->index(2, textColumn)), QVariant());
    QVERIFY(!shared->getAlarmAtRow(2));
    QVERIFY(!shared->getAlarmAtRow(-1));

    const QSharedPointer<AlarmsModelColumn> column(new AlarmsModelColumn(&m_log, false));
    // The column object is freshly made and not part of the model, which is answered with -1.
    QCOMPARE(shared->getColumnIndex(column), -1);
    QVERIFY(shared->getOldColumnPropertyIds().isEmpty());
}

// Creates a QCoreApplication, which supplies the event loop for the buffering tests without
// needing a display. The moc file is included below because the Q_OBJECT class is defined in this
// source file.
QTEST_GUILESS_MAIN(tst_AlarmsModel)
#include "tst_AlarmsModel.moc"
