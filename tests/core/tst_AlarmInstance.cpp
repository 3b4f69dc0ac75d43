/*
 * Checks a single alarm object: where it finds a property, what a copy takes over, what it derives
 * after loading and when its identity may still be set. The CAME and WENT alarms of a pair know
 * each other only by identity, so values of the partner are reached through the table that holds
 * both. The project is installed once, while each test function and data row starts with a new
 * table and an empty log. Where log messages are compared, the whole list counts, including its
 * order.
 */
#include "AlarmInstance.h"
#include "AlarmProp.h"
#include "PropertyId.h"
#include "TestAlarmTable.h"
#include "TestLog.h"

#include <Manager.h>
#include <SimProjectBuilder.h>
#include <SimRuntime.h>

#include <QtTest>

using AlarmPtr = QSharedPointer<AlarmInstance>;

namespace {

const QDateTime cameTime = QDateTime::fromMSecsSinceEpoch(1700000000000);
const QDateTime wentTime = cameTime.addSecs(30);

DpIdentifier alertId(const char* element)
{
    DpIdentifier id;
    Manager::getId(element, id);
    id.setConfig(DpIdentifier::ConfigAlertHdl);
    // Appears as ":_alert_hdl.1." in the messages that archiveRowIdentity() expects.
    id.setDetail(1);
    return id;
}

} // namespace

class tst_AlarmInstance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void valueSources_data();
    void valueSources();
    void keptPartnerIsFetchedOnce();
    void copySemantics();
    void acknowledgementReaders_data();
    void acknowledgementReaders();
    void ackStateSummary_data();
    void ackStateSummary();
    void commentsCount_data();
    void commentsCount();
    void liveValues();
    void archiveRowIdentity();
    void equalityAndText();

private:
    // A CAME alarm and its WENT partner of one element; this one is the CAME side when came is true.
    AlarmPtr makeAlarm(bool came, const QString& text) const;
    // Makes the alarm findable by its identity. setModel() only tells an alarm where to search, so
    // a partner look-up needs both calls.
    void hold(const AlarmPtr& alarm) { m_model->hold(alarm); }

    // The alarms keep a pointer to this log. It is emptied in place between tests and not
    // replaced, so that pointer stays valid.
    TestLog m_log;
    // Alarms receive the bare pointer, so an alarm must not look up its partner after init() has
    // replaced the table.
    QScopedPointer<TestAlarmTable> m_model;
};

void tst_AlarmInstance::initTestCase()
{
    QString error;
    const bool installed = SimProjectBuilder()
                               .addSystem(1, QStringLiteral("Sys1"), true)
                               .addType(QStringLiteral("Pump"), { { QStringLiteral("state"), INTEGER_VAR } })
                               .addDp(QStringLiteral("pump1"), QStringLiteral("Pump"))
                               .install(&error);
    QVERIFY2(installed, qPrintable(error));
}

void tst_AlarmInstance::cleanupTestCase()
{
    SimRuntime::instance().reset();
}

// Qt Test calls this before each data row too, so alarms held by one row cannot turn up as
// partners in the next.
void tst_AlarmInstance::init()
{
    m_model.reset(new TestAlarmTable());
    m_log.clear();
}

// Both identities are the same whichever side is wanted; came only decides which is the alarm's
// own and which the partner's. Calling it once with true and once with false therefore gives two
// alarms that point at each other.
AlarmPtr tst_AlarmInstance::makeAlarm(bool came, const QString& text) const
{
    const DpIdentifier id = alertId("Sys1:pump1.state");
    // The two sides share the identifier and differ in time and count; the count is what the Index
    // property shows, 0 for CAME and 1 for WENT.
    const AlarmIdent cameIdent(id, cameTime, 0);
    const AlarmIdent wentIdent(id, wentTime, 1);
    AlarmPtr alarm(new AlarmInstance(&m_log, came ? cameIdent : wentIdent, Constants::Online));
    alarm->setPartnerId(came ? wentIdent : cameIdent);
    // A true direction marks the CAME side and is printed as "dir 1" by toString().
    alarm->setProperty(PropertyId::Direction, came, Qt::EditRole, false);
    alarm->setProperty(PropertyId::Text, text, Qt::DisplayRole, false);
    // The last argument selects the old value, which is stored beside the current one. The suffix
    // makes a mix-up of the two visible.
    alarm->setProperty(PropertyId::Text, text + QStringLiteral(" (then)"), Qt::DisplayRole, true);
    return alarm;
}

// The sources are written as numbers: 0 is the alarm asked, 1 its partner, 2 the CAME side and 3
// the WENT side. Sources 2 and 3 lead to the alarm itself or to its partner depending on its
// direction, so both are asked from both sides.
void tst_AlarmInstance::valueSources_data()
{
    QTest::addColumn<bool>("came"); // the alarm asked is the CAME side
    QTest::addColumn<QString>("setup"); // "model": both held; "no model";
                                        // "partner missing"; "no partner"
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("old");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<QStringList>("messages");

    const QVariant cameText(QStringLiteral("came"));
    const QVariant wentText(QStringLiteral("went"));
    const QStringList none;

    QTest::newRow("this") << true << "model" << 0 << PropertyId::Text << false << cameText << none;
    QTest::newRow("this, old") << true << "model" << 0 << PropertyId::Text << true
                               << QVariant(QStringLiteral("came (then)")) << none;
    QTest::newRow("partner") << true << "model" << 1 << PropertyId::Text << false << wentText << none;
    QTest::newRow("partner, old") << true << "model" << 1 << PropertyId::Text << true
                                  << QVariant(QStringLiteral("went (then)")) << none;
    QTest::newRow("came side of a CAME alarm") << true << "model" << 2 << PropertyId::Text << false << cameText << none;
    QTest::newRow("came side of a WENT alarm")
        << false << "model" << 2 << PropertyId::Text << false << cameText << none;
    QTest::newRow("went side of a CAME alarm") << true << "model" << 3 << PropertyId::Text << false << wentText << none;
    QTest::newRow("went side of a WENT alarm")
        << false << "model" << 3 << PropertyId::Text << false << wentText << none;
    QTest::newRow("identity of this") << true << "model" << 0 << PropertyId::AlarmTime << false
                                      << QVariant(cameTime.toString(AlarmProp::getDateTimeFormat())) << none;
    // Properties that are part of the identity are answered from the stored partner identity, so
    // neither a model nor the partner object is needed.
    QTest::newRow("identity of the partner, no model needed")
        << true << "no model" << 1 << PropertyId::SystemName << false << QVariant(QStringLiteral("Sys1")) << none;
    // Expects 0, the count of the CAME identity; the WENT alarm that is asked has count 1 itself.
    QTest::newRow("identity of the came side")
        << false << "no model" << 2 << PropertyId::Index << false << QVariant(0) << none;
    // Asking for a stored property of the partner without a model is logged. A partner that is not
    // held, or not set at all, gives an invalid value without a message.
    QTest::newRow("partner without model")
        << true << "no model" << 1 << PropertyId::Text << false << QVariant()
        << QStringList { QStringLiteral("3 request for partner's property 'Text' without model") };
    QTest::newRow("partner not held") << true << "partner missing" << 1 << PropertyId::Text << false << QVariant()
                                      << none;
    QTest::newRow("no partner") << true << "no partner" << 3 << PropertyId::Text << false << QVariant() << none;
    QTest::newRow("unknown source") << true << "model" << 4 << PropertyId::Text << false << QVariant()
                                    << QStringList { QStringLiteral(
                                           "2 request for alarm property of unknown source 4") };
}

void tst_AlarmInstance::valueSources()
{
    QFETCH(bool, came);
    QFETCH(QString, setup);
    QFETCH(int, source);
    QFETCH(QString, id);
    QFETCH(bool, old);
    QFETCH(QVariant, expected);
    QFETCH(QStringList, messages);

    // Both alarms exist in every row; the setup column only decides how they are connected to the
    // table.
    const AlarmPtr cameAlarm = makeAlarm(true, QStringLiteral("came"));
    const AlarmPtr wentAlarm = makeAlarm(false, QStringLiteral("went"));
    const AlarmPtr asked = came ? cameAlarm : wentAlarm;
    if (setup != QLatin1String("no model")) {
        for (const AlarmPtr& alarm : { cameAlarm, wentAlarm }) {
            alarm->setModel(m_model.data());
            // With "partner missing" both alarms know the table but only the asked one is held
            // there, so the search by identity finds nothing.
            if (setup != QLatin1String("partner missing") || alarm == asked) {
                hold(alarm);
            }
        }
    }
    // Replaces only the reference. The other alarm is still held, so an invalid result must come
    // from the missing partner identity.
    if (setup == QLatin1String("no partner")) {
        asked->setPartnerId(AlarmIdent());
    }

    QCOMPARE(asked->getProperty(source, id, Qt::DisplayRole, old), expected);
    QCOMPARE(m_log.messages(), messages);
}

// While partner data are kept, the outcome of the first request is reused, even when it was a
// miss. Switching on again starts a new evaluation, and switching off returns to a fresh look-up
// for each request.
void tst_AlarmInstance::keptPartnerIsFetchedOnce()
{
    const AlarmPtr cameAlarm = makeAlarm(true, QStringLiteral("came"));
    const AlarmPtr wentAlarm = makeAlarm(false, QStringLiteral("went"));
    cameAlarm->setModel(m_model.data());
    hold(cameAlarm);

    // The return value is the previous setting, which callers can use to restore it afterwards.
    QCOMPARE(cameAlarm->setKeepPartnerData(true), false);
    QCOMPARE(cameAlarm->getProperty(Constants::Partner, PropertyId::Text, Qt::DisplayRole, false), QVariant());
    hold(wentAlarm); // joins after the first request of this evaluation
    // The partner could be found by now, but the miss from the first request still stands.
    QCOMPARE(cameAlarm->getProperty(Constants::Partner, PropertyId::Text, Qt::DisplayRole, false), QVariant());

    // Already on, hence true. The call nevertheless drops the remembered miss, so the next request
    // finds the partner.
    QCOMPARE(cameAlarm->setKeepPartnerData(true), true);
    QCOMPARE(cameAlarm->getProperty(Constants::Went, PropertyId::Text, Qt::DisplayRole, false),
        QVariant(QStringLiteral("went")));
    // With the table empty, the next answer can only come from the kept partner, and it is the
    // same one whether asked for as Went or as Partner.
    m_model->clear();
    QCOMPARE(cameAlarm->getProperty(Constants::Partner, PropertyId::Text, Qt::DisplayRole, false),
        QVariant(QStringLiteral("went")));

    QCOMPARE(cameAlarm->setKeepPartnerData(false), true);
    // Nothing is kept any more and the table is empty, so the look-up fails again.
    QCOMPARE(cameAlarm->getProperty(Constants::Partner, PropertyId::Text, Qt::DisplayRole, false), QVariant());
}

// Copy construction and assignment differ. A constructed copy starts without live-value time,
// filter mark and keep setting, while assignment takes all three; neither takes pending values.
void tst_AlarmInstance::copySemantics()
{
    const AlarmPtr original = makeAlarm(true, QStringLiteral("came"));
    original->setModel(m_model.data());
    original->setModelRow(7);
    original->setMatchesFilter(true);
    original->setKeepPartnerData(true);
    original->addPendingValue(3, QStringLiteral("pending"));
    original->setLiveDpeValue(5, QStringLiteral("5"), cameTime);

    // Made after all the state is set, so each difference found below is due to the constructor.
    const AlarmInstance copy(*original);

    QVERIFY(copy == *original);
    QCOMPARE(copy.getIdent(), original->getIdent());
    QCOMPARE(copy.getPartnerId(), original->getPartnerId());
    QCOMPARE(copy.getModel(), static_cast<const AlarmLookup*>(m_model.data()));
    QCOMPARE(copy.getModelRow(), 7);
    QCOMPARE(copy.getSourceMode(), Constants::Online);
    QCOMPARE(copy.getProperty(PropertyId::LiveDpeValue, Qt::DisplayRole, false), QVariant(QStringLiteral("5")));
    QVERIFY(!copy.getPendingValues());
    QVERIFY(!copy.isMatchFilter());
    QVERIFY(copy.needRefreshLiveValue(false, cameTime.addSecs(-1))); // no live-value time
    // The original's live value dates from cameTime, one second after the limit, so it is recent
    // enough. The copy shows the same value but has no time for it and must refresh.
    QVERIFY(!original->needRefreshLiveValue(false, cameTime.addSecs(-1)));
    QCOMPARE(copy.setKeepPartnerData(false), false);

    // Assignment takes the live-value time and the flags, but no pending values, and drops the target's own.
    AlarmInstance assigned(&m_log, Constants::ArchiveOracle);
    // Gives the target a pending value and, above, a different source mode, so it is visible that
    // assignment drops the one and replaces the other.
    assigned.addPendingValue(1, 1);
    assigned = *original;
    QVERIFY(assigned == *original);
    QVERIFY(!assigned.getPendingValues());
    QVERIFY(assigned.isMatchFilter());
    QVERIFY(!assigned.needRefreshLiveValue(false, cameTime.addSecs(-1)));
    QCOMPARE(assigned.setKeepPartnerData(false), true);
    QCOMPARE(assigned.getSourceMode(), Constants::Online);

    // Properties are shared until one side writes.
    assigned.setProperty(PropertyId::Text, QStringLiteral("changed"), Qt::DisplayRole, false);
    // The write must separate the two objects: the original keeps its text and the two stop being
    // equal.
    QCOMPARE(original->getProperty(PropertyId::Text, Qt::DisplayRole, false), QVariant(QStringLiteral("came")));
    QVERIFY(assigned != *original);
}

// Separates three questions: whether the alarm is acknowledged, whether no acknowledgement is
// needed, and whether it can be acknowledged by type.
void tst_AlarmInstance::acknowledgementReaders_data()
{
    QTest::addColumn<QVariant>("ackState"); // edit role
    QTest::addColumn<QVariant>("ackable"); // display role
    QTest::addColumn<QVariant>("ackType"); // display role
    QTest::addColumn<bool>("acked");
    QTest::addColumn<bool>("notNeeded");
    QTest::addColumn<bool>("suitable");

    QTest::newRow("ackable, not acknowledged")
        << QVariant(0) << QVariant(true) << QVariant(0) << false << false << true;
    // An acknowledged alarm still counts as suitable: that answer depends on ackable and the type,
    // not on the state.
    QTest::newRow("acknowledged") << QVariant(2) << QVariant(true) << QVariant(0) << true << true << true;
    QTest::newRow("not ackable") << QVariant(0) << QVariant(false) << QVariant(0) << false << true << false;
    // The alarm still needs an acknowledgement, yet type 1 makes it unsuitable; the two answers
    // are not opposites.
    QTest::newRow("ack type 1") << QVariant(0) << QVariant(true) << QVariant(1) << false << false << false;
    QTest::newRow("nothing stored") << QVariant() << QVariant() << QVariant() << false << true << false;
}

void tst_AlarmInstance::acknowledgementReaders()
{
    QFETCH(QVariant, ackState);
    QFETCH(QVariant, ackable);
    QFETCH(QVariant, ackType);
    QFETCH(bool, acked);
    QFETCH(bool, notNeeded);
    QFETCH(bool, suitable);

    AlarmInstance alarm(&m_log, Constants::Online);
    // An invalid state stands for an alarm with none of the three properties stored, so the
    // readers must cope with missing values.
    if (ackState.isValid()) {
        alarm.setProperty(PropertyId::AckState, ackState, Qt::EditRole, false);
        alarm.setProperty(PropertyId::Ackable, ackable, Qt::DisplayRole, false);
        alarm.setProperty(PropertyId::AckType, ackType, Qt::DisplayRole, false);
    }

    QCOMPARE(alarm.isAcked(), acked);
    QCOMPARE(alarm.isAckNotNeeded(), notNeeded);
    QCOMPARE(alarm.isSuitableForAcknowledgement(), suitable);
}

// The rows follow the order of precedence: state 2, state 1, ackable and oldest, ackable,
// obligatory, nothing. The first that applies wins, which is why the first row has all flags set
// and still gives code 1.
void tst_AlarmInstance::ackStateSummary_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("ackState");
    QTest::addColumn<bool>("ackable");
    QTest::addColumn<bool>("oldestAck");
    QTest::addColumn<bool>("ackOblig");
    QTest::addColumn<QVariantList>("expected"); // code, text, background, text colour; empty: nothing stored

    const int online = Constants::Online;
    // The four values are listed in the order in which ackStateSummary() reads the roles, so both
    // places must change together.
    auto summary = [](int code, const char* text, const char* background, const char* foreground) {
        return QVariantList { code, QString::fromLatin1(text), QString::fromLatin1(background),
            QString::fromLatin1(foreground) };
    };
    QTest::newRow("acknowledged (2), even when ackable")
        << online << 2 << true << true << true << summary(1, "  x  ", "_3DFace", "_3DText");
    QTest::newRow("acknowledged (1)") << online << 1 << true << false << false
                                      << summary(2, " xxx ", "_3DFace", "_3DText");
    QTest::newRow("ackable and oldest") << online << 0 << true << true << false
                                        << summary(3, " !!! ", "_Window", "[80,0,0]");
    QTest::newRow("ackable") << online << 0 << true << false << true << summary(4, "  !  ", "_3DFace", "[80,0,0]");
    // The oldest flag is set as well but has no effect, because it only matters for an ackable
    // alarm.
    QTest::newRow("acknowledgement obligatory")
        << online << 0 << false << true << true << summary(5, " --- ", "_3DFace", "_3DText");
    // The empty text is still a stored value, so the list has four entries; only a missing summary
    // gives an empty list.
    QTest::newRow("nothing to acknowledge")
        << online << 0 << false << false << false << summary(0, "", "_3DFace", "_3DText");
    QTest::newRow("not online: no summary")
        << int(Constants::ArchiveOracle) << 0 << true << false << false << QVariantList();
}

void tst_AlarmInstance::ackStateSummary()
{
    QFETCH(int, mode);
    QFETCH(int, ackState);
    QFETCH(bool, ackable);
    QFETCH(bool, oldestAck);
    QFETCH(bool, ackOblig);
    QFETCH(QVariantList, expected);

    AlarmInstance alarm(&m_log, Constants::SourceMode(mode));
    alarm.setProperty(PropertyId::AckState, ackState, Qt::EditRole, false);
    alarm.setProperty(PropertyId::Ackable, ackable, Qt::DisplayRole, false);
    alarm.setProperty(PropertyId::OldestAck, oldestAck, Qt::DisplayRole, false);
    alarm.setProperty(PropertyId::AckOblig, ackOblig, Qt::DisplayRole, false);

    // Works on the properties stored above, so it has to come after them.
    alarm.postProcess(Constants::SourceMode(mode));

    QVariantList summary;
    for (Qt::ItemDataRole role : { Qt::EditRole, Qt::DisplayRole, Qt::BackgroundRole, Qt::ForegroundRole }) {
        const QVariant value = alarm.getProperty(PropertyId::AckStateSummary, role, false);
        // Roles without a value are skipped, so an alarm without a summary ends up with the empty
        // list expected outside online mode.
        if (value.isValid()) {
            summary << value;
        }
    }
    QCOMPARE(summary, expected);
    // Unlike the summary, this placeholder text is expected in each row, whatever the source mode.
    QCOMPARE(alarm.getProperty(PropertyId::AlarmDetails, Qt::DisplayRole, false), QVariant(QStringLiteral("...")));
}

// Counts the non-empty pieces between separators: "a b<>c<><>d e" has the pieces "a b", "c", an
// empty one and "d e", which makes 3. When no piece is left, no count is stored instead of 0.
void tst_AlarmInstance::commentsCount_data()
{
    QTest::addColumn<QVariant>("comment");
    QTest::addColumn<QVariant>("count"); // invalid: nothing stored

    QTest::newRow("three comments, one empty between") << QVariant(QStringLiteral("a b<>c<><>d e")) << QVariant(3);
    QTest::newRow("one comment") << QVariant(QStringLiteral("checked")) << QVariant(1);
    QTest::newRow("only a separator") << QVariant(QStringLiteral("<>")) << QVariant();
    // The inner "<>" is the separator, which leaves "<" and ">" as two comments of one character
    // each.
    QTest::newRow("joint between lone brackets") << QVariant(QStringLiteral("<<>>")) << QVariant(2);
    // Splits into "a", "b" and two empty pieces around the last sign, hence 2.
    QTest::newRow("section sign separates too") << QVariant(QStringLiteral("a\u00A7b<>\u00A7")) << QVariant(2);
    QTest::newRow("empty") << QVariant(QString()) << QVariant();
    QTest::newRow("none") << QVariant() << QVariant();
}

void tst_AlarmInstance::commentsCount()
{
    QFETCH(QVariant, comment);
    QFETCH(QVariant, count);

    AlarmInstance alarm(&m_log, Constants::ArchiveValarch);
    if (comment.isValid()) {
        alarm.setProperty(PropertyId::Comment, comment, Qt::DisplayRole, false);
    }

    alarm.postProcess(Constants::ArchiveValarch);

    QCOMPARE(alarm.getProperty(PropertyId::CommentsCount, Qt::DisplayRole, false), count);
    QCOMPARE(alarm.getProperty(PropertyId::CommentsCount, Qt::EditRole, false), count);
}

// The first argument of needRefreshLiveValue() limits the refresh to alarms that match the filter;
// the second is the oldest time at which a live value still counts as recent.
void tst_AlarmInstance::liveValues()
{
    AlarmInstance alarm(&m_log, Constants::Online);
    const QDateTime limit = cameTime;
    QVERIFY(alarm.needRefreshLiveValue(false, limit));
    QVERIFY(!alarm.needRefreshLiveValue(true, limit)); // does not match the filter

    // Returns true because the value is new. Its time lies one second before the limit, so a
    // refresh is still due.
    QVERIFY(alarm.setLiveDpeValue(1.5, QStringLiteral("1.50 bar"), limit.addSecs(-1)));
    QVERIFY(alarm.needRefreshLiveValue(false, limit));
    // The raw value is the same, so the call reports no change and keeps the old text "1.50 bar".
    // The time does move on, which is why no refresh is needed afterwards.
    QVERIFY(!alarm.setLiveDpeValue(1.5, QStringLiteral("1.5 bar"), limit.addSecs(1)));
    QCOMPARE(alarm.getProperty(PropertyId::LiveDpeValue, Qt::DisplayRole, false), QVariant(QStringLiteral("1.50 bar")));
    QVERIFY(!alarm.needRefreshLiveValue(false, limit));
    alarm.setMatchesFilter(true);
    // The stored time is one second after the original limit and thus older than this one, which
    // lies two seconds after it.
    QVERIFY(alarm.needRefreshLiveValue(true, limit.addSecs(2)));

    QVERIFY(alarm.setLiveDpeValue(2.0, QStringLiteral("2.00 bar"), limit));
    QCOMPARE(alarm.getProperty(PropertyId::LiveDpeValue, Qt::EditRole, false), QVariant(2.0));
}

// An archive row starts without an element and can be given one exactly once, by identifier or by
// names. Refused attempts return false and leave a message.
void tst_AlarmInstance::archiveRowIdentity()
{
    const DpIdentifier id = alertId("Sys1:pump1.state");
    AlarmInstance resolved(&m_log, AlarmIdent(cameTime, 2, 1), Constants::ArchiveOracle);
    // A null identifier is refused but does not use up the row's one chance, as the next call
    // shows.
    QVERIFY(!resolved.setDpId(DpIdentifier()));
    QVERIFY(resolved.setDpId(id));
    QVERIFY(resolved.getIdent().isValid());
    QVERIFY(!resolved.setDpId(id));
    QVERIFY(!resolved.setNames(QStringLiteral("Sys1:pump1.state"), QStringLiteral("Pump")));

    AlarmInstance gone(&m_log, AlarmIdent(cameTime, 0, 2), Constants::ArchiveOracle);
    // Element name and type name are both required; after either refusal the row is still open and
    // accepts the complete pair.
    QVERIFY(!gone.setNames(QString(), QStringLiteral("Pump")));
    QVERIFY(!gone.setNames(QStringLiteral("Sys9:old.level"), QString()));
    QVERIFY(gone.setNames(QStringLiteral("Sys9:old.level"), QStringLiteral("Tank")));
    QCOMPARE(gone.getIdent().getDpTypeName(), QStringLiteral("Tank"));
    // The row is named and has a time, so it is shown as an alarm of a deleted element.
    QCOMPARE(gone.getProperty(PropertyId::NonExistent, Qt::DisplayRole, false), QVariant(QStringLiteral("x")));

    // Read after the refused calls, so the expected messages also show that the identity they
    // print has not changed since it was set.
    const QString resolvedText = resolved.getIdent().toString();
    // One message for each of the five refused calls, in the order of the calls; the successful
    // ones leave none.
    QCOMPARE(m_log.messages(),
        QStringList({ QStringLiteral("3 Attempt to set NULL dpId "),
            QStringLiteral("3 Attempt to set dpId Sys1:pump1.state:_alert_hdl.1. "
                           "for already valid AlarmId ")
                + resolvedText,
            QStringLiteral("3 Attempt to set names Sys1:pump1.state & "
                           "Pump for already valid AlarmId ")
                + resolvedText,
            QStringLiteral("3 Attempt to set empty DPE name"),
            QStringLiteral("3 Attempt to set empty DPT name for Sys9:old.level") }));

    QVERIFY(!gone.getPendingValues());
    gone.addPendingValue(4, QStringLiteral("a"));
    gone.addPendingValue(4, QStringLiteral("b"));
    gone.addPendingValue(1, 1);
    // Key 4 was given twice and keeps the later value "b".
    QCOMPARE(*gone.getPendingValues(), (QMap<int, QVariant> { { 1, 1 }, { 4, QStringLiteral("b") } }));
    gone.clearPendingValues();
    // Without pending values the result is null and not an empty map, so callers have to check it
    // before reading.
    QVERIFY(!gone.getPendingValues());
}

void tst_AlarmInstance::equalityAndText()
{
    const AlarmPtr alarm = makeAlarm(true, QStringLiteral("came"));
    alarm->setProperty(PropertyId::AckState, 2, Qt::EditRole, false);
    alarm->setProperty(PropertyId::AckType, 3, Qt::DisplayRole, false);
    alarm->setProperty(PropertyId::Destination, 4, Qt::DisplayRole, false);
    alarm->setProperty(PropertyId::Ackable, true, Qt::DisplayRole, false);

    // Sum and obsolete were not set and are printed as 0, just as a stored false would be.
    QCOMPARE(alarm->toString(),
        alarm->getIdent().toString() + QStringLiteral(" partner ") + alarm->getPartnerId().toString()
            + QStringLiteral(": sum 0 dir 1 obsolete 0 ackable 1 ack_state 2 "
                             "ack_type 3 dest 4"));

    AlarmInstance other(*alarm);
    other.setPartnerId(AlarmIdent());
    other.setModelRow(3);
    QVERIFY(other == *alarm); // partner and row take no part
    // Equality looks at what is stored: an unset sum and a stored false both read as false, but
    // the alarms now differ.
    other.setProperty(PropertyId::Sum, false, Qt::DisplayRole, false);
    QVERIFY(other != *alarm);

    // Combines the property id with the choice of the old value, so this overload takes only the
    // role in addition.
    const AlarmProp oldText(PropertyId::Text, true);
    QCOMPARE(alarm->getProperty(oldText, Qt::DisplayRole), QVariant(QStringLiteral("came (then)")));
    // Depends on the position in the list of all properties, so inserting one before index 5
    // breaks this line.
    QCOMPARE(alarm->getProperty(AlarmProp::getAll().at(5), Qt::DisplayRole),
        QVariant(QStringLiteral("Sys1:pump1.state"))); // DpElement, from the identity
}

// No window system is needed, since the colours are compared as plain texts such as "_3DFace".
QTEST_GUILESS_MAIN(tst_AlarmInstance)
#include "tst_AlarmInstance.moc"
