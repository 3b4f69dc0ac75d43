/*
 * Checks the AlarmProp catalogue: its order and attribute names, the properties each source mode
 * lacks, the conversion of answer cells to QVariant, and the messages logged when a conversion is
 * refused. The conversion test builds an answer from one SimAlertRecord and finds a property's
 * cell by counting catalogue entries that have an attribute. Catalogue order therefore matters to
 * nearly all of these tests, and several refer to entries by position.
 */
#include "AlarmProp.h"
#include "PropertyId.h"
#include "TestLog.h"

#include <AnyTypeVar.h>
#include <DynVar.h>
#include <FloatVar.h>
#include <IntegerVar.h>
#include <SimAlertAnswer.h>
#include <SimAlertRecord.h>

#include <QtTest>

#include <memory>

namespace {

// One alert as the platform keeps it; its answer row is what an alert query delivers.
SimAlertRecord alert()
{
    // The expected values in convertersOnAnswerRow_data repeat what is set here, so a change to a
    // field needs the same change in its row there.
    SimAlertRecord record;
    record.key.id = DpIdentifier(1, 7, 2, DpIdentifier::ConfigAlertHdl, 2);
    record.key.seconds = 1700000000;
    record.key.nanoseconds = 123000000;
    record.systemName = QStringLiteral("Sys1");
    record.dpName = QStringLiteral("kessel1");
    record.elementName = QStringLiteral("kessel1.p");
    record.typeName = QStringLiteral("Kessel");
    record.direction = false;
    // Seconds and nanoseconds must merge into one time: 1699999970 s and 500000000 ns are expected
    // back as 1699999970500 ms.
    record.partnerSeconds = 1699999970;
    record.partnerNanoseconds = 500000000;
    record.partnerIndex = 1;
    record.abbr = LangText(CharString::fromQString(QStringLiteral("Ü")));
    record.text = LangText(CharString::fromQString(QStringLiteral("Überdruck Kessel 1")));
    record.ackType = 2;
    record.ackState = 1;
    record.ackTimeMs = 1700000100250;
    record.ackable = true;
    record.ackOblig = true;
    record.oldestAck = true;
    record.alertColor = QStringLiteral("STD_alarm_went");
    record.alertForeColor = QStringLiteral("_3DText");
    record.fontStyle = QStringLiteral("Arial,-1,13,5,75,0,0,0,0,0");
    record.alertId = QStringLiteral("1700000000.123;Sys1:kessel1.p:_alert_hdl.2.");
    // Two entries that reach the converter as one text, expected as "Prüfen<>erledigt".
    record.comments = QStringList { QStringLiteral("Prüfen"), QStringLiteral("erledigt") };
    record.dest = 3;
    record.multiInstance = true;
    record.prior = 60;
    record.panel = QStringLiteral("kessel/detail.pnl");
    record.panelParams = QStringList { QStringLiteral("$dp:kessel1"), QStringLiteral("$mode:1") };
    record.value = std::make_shared<FloatVar>(12.5);
    return record;
}

} // namespace

class tst_AlarmProp : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and each data row, so a message left by one row
    // cannot upset the log comparison of the next.
    void init();

    void catalogue();
    void availability_data();
    void availability();
    void convertersOnAnswerRow_data();
    void convertersOnAnswerRow();
    void converterFailures();
    void pluginProperty();

private:
    TestLog m_log;
};

void tst_AlarmProp::init()
{
    m_log.clear();
}

void tst_AlarmProp::catalogue()
{
    const QVector<AlarmProp>& all = AlarmProp::getAll();
    // Equal addresses prove that getAll() hands out one shared vector; the loops below call it
    // repeatedly and index into it.
    QCOMPARE(&all, &AlarmProp::getAll());
    QCOMPARE(all.size(), 39);

    QStringList ids;
    QStringList identityIds;
    QStringList attributeIds;
    for (const AlarmProp& prop : all) {
        ids << prop.getPropertyId();
        QVERIFY(!prop.isOld());
        // Identity properties carry no attribute name, so they are never queried and take up no
        // cell in an answer row.
        if (prop.isAlarmIdProperty()) {
            identityIds << prop.getPropertyId();
            QVERIFY(prop.getAttrName().isEmpty());
        }
        if (!prop.getAttrName().isEmpty()) {
            attributeIds << prop.getPropertyId();
            QVERIFY(prop.getAttrName().startsWith(QStringLiteral("_alert_hdl..")));
        }
    }
    QCOMPARE(identityIds,
        QStringList({ "NonExistent", "SystemName", "DataPointName", "ElementName", "FullAlarmDpe", "dpElement",
            "AlarmTime", "Index" }));
    // The 39 entries split into 8 identity properties, these 27 with an attribute, and the last 4,
    // which are neither. A new entry changes at least one of these numbers and may shift the
    // positions used elsewhere in this class.
    QCOMPARE(attributeIds.size(), 27);
    QCOMPARE(attributeIds.first(), PropertyId::Abbreviation);
    QCOMPARE(attributeIds.last(), PropertyId::PanelParam);
    QCOMPARE(ids.mid(35), QStringList({ "AckStateSummary", "nofComments", "Details", "liveDpeValue" }));
    // The "fromVar" part tells whether the entry has a converter: Text has one, while AlarmTime
    // and a default-constructed property have none.
    QCOMPARE(all.at(28).toString(), QStringLiteral("ID 'Text' attr '_alert_hdl.._text' fromVar not null"));
    QCOMPARE(all.at(6).toString(), QStringLiteral("ID 'AlarmTime' attr '' fromVar null"));
    QCOMPARE(AlarmProp().toString(), QStringLiteral("ID '' attr '' fromVar null"));
}

void tst_AlarmProp::availability_data()
{
    QTest::addColumn<int>("mode");
    // Positions count from 1 while the vector counts from 0: 1 is NonExistent at index 0, and 36
    // is AckStateSummary at index 35. Each list must be ascending, because the test collects its
    // findings in catalogue order.
    QTest::addColumn<QList<int>>("unavailable"); // catalogue positions from 1

    QTest::newRow("none") << int(Constants::None) << QList<int>();
    QTest::newRow("online") << int(Constants::Online) << QList<int>();
    QTest::newRow("Oracle archive") << int(Constants::ArchiveOracle)
                                    << QList<int> { 10, 13, 21, 22, 23, 24, 28, 32, 33, 35, 36 };
    QTest::newRow("value archive") << int(Constants::ArchiveValarch) << QList<int> { 1, 23, 34, 35 };
}

void tst_AlarmProp::availability()
{
    QFETCH(int, mode);
    QFETCH(QList<int>, unavailable);

    QList<int> found;
    for (int i = 0; i < AlarmProp::getAll().size(); ++i) {
        // The column holds a plain int, so the mode is cast back to the enumeration here.
        if (!AlarmProp::getAll().at(i).isAvailableForMode(Constants::SourceMode(mode))) {
            found << i + 1;
        }
    }
    QCOMPARE(found, unavailable);
}

void tst_AlarmProp::convertersOnAnswerRow_data()
{
    QTest::addColumn<QString>("id");
    // The type inside the QVariant counts as well as the value, because the test compares
    // userType() too.
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("Abbreviation") << PropertyId::Abbreviation << QVariant(QStringLiteral("Ü"));
    QTest::newRow("AckType") << PropertyId::AckType << QVariant(2);
    QTest::newRow("AckState") << PropertyId::AckState << QVariant(1);
    QTest::newRow("AckTime") << PropertyId::AckTime << QVariant(QDateTime::fromMSecsSinceEpoch(1700000100250));
    QTest::newRow("Ackable") << PropertyId::Ackable << QVariant(true);
    QTest::newRow("AlertColor") << PropertyId::AlertColor << QVariant(QStringLiteral("STD_alarm_went"));
    QTest::newRow("AlertFontStyle") << PropertyId::AlertFontStyle
                                    << QVariant(QStringLiteral("Arial,-1,13,5,75,0,0,0,0,0"));
    QTest::newRow("AlertForeColor") << PropertyId::AlertForeColor << QVariant(QStringLiteral("_3DText"));
    QTest::newRow("AlarmId") << PropertyId::AlarmId
                             << QVariant(QStringLiteral("1700000000.123;Sys1:kessel1.p:_alert_hdl.2."));
    QTest::newRow("Comment") << PropertyId::Comment << QVariant(QStringLiteral("Prüfen<>erledigt"));
    QTest::newRow("Destination") << PropertyId::Destination << QVariant(3);
    QTest::newRow("Direction") << PropertyId::Direction << QVariant(false);
    // The record sets nothing for Filtered, ForceFiltered, Obsolete, Sum or Visible, so their rows
    // expect the answer's defaults; of these only Visible is true.
    QTest::newRow("Filtered") << PropertyId::Filtered << QVariant(false);
    QTest::newRow("ForceFiltered") << PropertyId::ForceFiltered << QVariant(false);
    QTest::newRow("MultiInstance") << PropertyId::MultiInstance << QVariant(true);
    QTest::newRow("Obsolete") << PropertyId::Obsolete << QVariant(false);
    QTest::newRow("PartnerTime") << PropertyId::PartnerTime << QVariant(QDateTime::fromMSecsSinceEpoch(1699999970500));
    QTest::newRow("PartnerTimeIdx") << PropertyId::PartnerTimeIdx << QVariant(1);
    // Unsigned on purpose: QVariant(60) would compare equal to the converted value but fail the
    // type check.
    QTest::newRow("Priority") << PropertyId::Priority << QVariant(60u);
    QTest::newRow("Sum") << PropertyId::Sum << QVariant(false);
    QTest::newRow("Text") << PropertyId::Text << QVariant(QStringLiteral("Überdruck Kessel 1"));
    QTest::newRow("Value") << PropertyId::Value << QVariant(12.5);
    QTest::newRow("Visible") << PropertyId::Visible << QVariant(true);
    QTest::newRow("OldestAck") << PropertyId::OldestAck << QVariant(true);
    QTest::newRow("AckOblig") << PropertyId::AckOblig << QVariant(true);
    QTest::newRow("Panel") << PropertyId::Panel << QVariant(QStringLiteral("kessel/detail.pnl"));
    QTest::newRow("PanelParam") << PropertyId::PanelParam << QVariant(QStringList { "$dp:kessel1", "$mode:1" });
}

void tst_AlarmProp::convertersOnAnswerRow()
{
    QFETCH(QString, id);
    QFETCH(QVariant, expected);

    // Ask for every attribute of the catalogue, in its order, as the online query does.
    QVector<AlertAttribute::Id> attributes;
    for (const AlarmProp& prop : AlarmProp::getAll()) {
        if (!prop.getAttrName().isEmpty()) {
            attributes << AlertAttribute::fromName(prop.getAttrName());
            // Stops at a catalogue name the platform side does not know and prints that name,
            // before an answer is built from it.
            QVERIFY2(attributes.last() != AlertAttribute::Invalid, qPrintable(prop.getAttrName()));
        }
    }
    const SimAlertRecord record = alert();
    // The unique_ptr owns the whole answer; the row and cell pointers taken from it below are
    // valid only while it lives.
    const std::unique_ptr<DynVar> rows(SimAlertAnswer::rows(attributes, { &record }));
    QCOMPARE(rows->getNumberOfItems(), 2u); // a header, then the alert
    const auto* row = static_cast<const DynVar*>(rows->getAt(1));

    // Cells 0 and 1 hold the alert and its time; one cell per attribute follows.
    unsigned cell = 2;
    for (const AlarmProp& prop : AlarmProp::getAll()) {
        // This skip must match the one that filled the attribute list, and must not advance the
        // cell. Abbreviation, the first of the 27 attributes, is then read from cell 2, and
        // PanelParam, the last, from cell 28.
        if (prop.getAttrName().isEmpty()) {
            continue;
        }
        if (prop.getPropertyId() == id) {
            QVERIFY(row->getAt(cell));
            // Guards the static_cast below: the cell is a wrapper, and the converter is given the
            // variable inside it.
            QCOMPARE(row->getAt(cell)->isA(), ANYTYPE_VAR);
            const QVariant value
                = prop.fromVariable(&m_log, static_cast<const AnyTypeVar*>(row->getAt(cell))->getVar());
            QCOMPARE(value, expected);
            QCOMPARE(value.userType(), expected.userType());
            // A successful conversion must leave the log empty; converterFailures() covers the
            // calls that write to it.
            QCOMPARE(m_log.messages(), QStringList());
            return;
        }
        ++cell;
    }
    QFAIL("property not in the catalogue");
}

void tst_AlarmProp::converterFailures()
{
    // Three calls that cannot convert: wrong variable type, no converter, and no variable. Each
    // must return an invalid QVariant and log exactly one message, in the order of the calls.
    const QVector<AlarmProp>& all = AlarmProp::getAll();
    const IntegerVar integer(60);

    QCOMPARE(all.at(26).getPropertyId(), PropertyId::Priority);
    // The number 60 would fit, but the Priority converter accepts only a CharVar and does not
    // convert from an IntegerVar.
    QCOMPARE(all.at(26).fromVariable(&m_log, &integer), QVariant());
    QCOMPARE(all.at(6).fromVariable(&m_log, &integer), QVariant());
    // Text does have a converter, so this call gets past the check that stopped AlarmTime and
    // reaches the one for a null pointer.
    QCOMPARE(all.at(28).fromVariable(&m_log, nullptr), QVariant());
    QCOMPARE(m_log.messages(),
        QStringList({ "3 Expected Variable type is CharVar, but real type is IntegerVar",
            "3 Attempt to call converter from Variable for property ID "
            "AlarmTime, having null converter",
            "3 Parameter is a null pointer!" }));
}

void tst_AlarmProp::pluginProperty()
{
    // A property made from an id and a flag, outside the catalogue. Unlike the catalogue entries
    // it reports isOld(), and it counts as available in both archive modes although it has neither
    // attribute nor converter.
    const AlarmProp prop(QStringLiteral("deviceType"), true);
    QVERIFY(prop.isOld());
    QVERIFY(!prop.isAlarmIdProperty());
    QVERIFY(prop.getAttrName().isEmpty());
    QVERIFY(prop.isAvailableForMode(Constants::ArchiveOracle));
    QVERIFY(prop.isAvailableForMode(Constants::ArchiveValarch));
    QCOMPARE(prop.toString(), QStringLiteral("ID 'deviceType' attr '' fromVar null"));
}

QTEST_GUILESS_MAIN(tst_AlarmProp)
#include "tst_AlarmProp.moc"
