/*
 * Checks the answers SimAlertAnswer builds from SimAlertRecord objects, and that AlertAttribute
 * and AlarmProp list the same attributes. sampleRecord() supplies the one record that goes into
 * each answer with data rows, and the expected values are literals or are computed from alertMs. A
 * test fills a message, group or row set, walks down to the nested DynVar rows and reads single
 * cells through cell() and text(). Row 0 is the header, so records start at row 1, and attribute
 * cells start at index 2, after the alert text and the time. The last two tests cover the answer
 * without records and the error answer.
 */
#include "AlarmProp.h"
#include "AlertAttribute.h"
#include "AnswerGroup.h"
#include "AnyTypeVar.h"
#include "DpHLGroup.h"
#include "DpMsgAnswer.h"
#include "DynVar.h"
#include "ErrClass.h"
#include "ExtTimeVar.h"
#include "FloatVar.h"
#include "MsgLoggingOwner.h"
#include "SimAlertAnswer.h"
#include "SimAlertRecord.h"
#include "TextVar.h"

#include <QDateTime>
#include <QtTest>

// The layout of alert query answers, read back the way the library's answer parsing reads it: header row, alert
// text, alert time, then one cell per selected attribute whose value the property catalogue converts.
class tst_AlertAnswer : public QObject
{
    Q_OBJECT

private slots:
    void attributesFollowTheCatalogue();
    // QtTest calls the slot with the _data suffix first, then runs the slot of the same name once
    // per row it added. The two names must therefore stay in step.
    void rowLayout_data();
    void rowLayout();
    void cellsConvertThroughTheCatalogue_data();
    void cellsConvertThroughTheCatalogue();
    void changeGroupCarriesHeaderAndRows();
    void errorAnswerHasOneGroupWithoutItems();
};

// QTest::addColumn and QFETCH pass column values through the meta-type system, so this vector type
// has to be declared to it. The macro must stand at global scope, ahead of the first use in
// rowLayout_data().
Q_DECLARE_METATYPE(QVector<AlertAttribute::Id>)

namespace {

// The text has no zone, so it is parsed as local time. Expected times are computed from this
// millisecond value instead of being written out again, which keeps them right in other time
// zones.
const qint64 alertMs
    = QDateTime::fromString(QStringLiteral("2024.05.06 07:08:09.123"), QStringLiteral("yyyy.MM.dd HH:mm:ss.zzz"))
          .toMSecsSinceEpoch();

// The expected literals in cellsConvertThroughTheCatalogue_data() and the checks in rowLayout()
// mirror these fields, so a change here needs the matching change there. Filtered, force_filtered,
// multi_instance and visible are not set, so their rows rest on what a fresh record yields.
SimAlertRecord sampleRecord()
{
    SimAlertRecord record;
    // The 2 after the config is the detail number. It comes back as getDetail() and inside the
    // alert text, "Sys1:pump1.state:_alert_hdl.2.".
    record.key.id = DpIdentifier(1, 42, 3, DpIdentifier::ConfigAlertHdl, 2, 0, 7);
    // The division drops the 123 ms, which the nanoseconds below carry again as 123456789. The
    // digits beyond the millisecond show whether the time cell keeps full resolution.
    record.key.seconds = alertMs / 1000;
    record.key.nanoseconds = 123456789;
    record.key.count = 4;
    record.systemName = QStringLiteral("Sys1");
    record.dpName = QStringLiteral("pump1");
    record.elementName = QStringLiteral("pump1.state");
    record.typeName = QStringLiteral("Pump");
    record.direction = false;
    // One minute before the alert second, plus 5000000 ns, which is 5 ms. The partner time is
    // therefore 07:07:09.005, without the alert's own .123.
    record.partnerSeconds = record.key.seconds - 60;
    record.partnerNanoseconds = 5000000;
    record.partnerIndex = 3;
    record.abbr = LangText(CharString("P"));
    record.text = LangText(CharString("Pump failure"));
    record.ackType = 2;
    record.ackState = 2;
    record.ackTimeMs = alertMs + 500;
    record.ackable = false;
    record.ackOblig = true;
    record.oldestAck = true;
    record.alertColor = QStringLiteral("FwAlarmWentUnack");
    record.alertForeColor = QStringLiteral("_WindowText");
    record.fontStyle = QStringLiteral("bold");
    record.alertId = QStringLiteral("id-1");
    // Two entries, because the comment cell is expected to be one text joined with "<>", while the
    // panel parameters below stay a list.
    record.comments = QStringList { QStringLiteral("first"), QStringLiteral("second") };
    record.dest = 5;
    record.obsolete = true;
    record.prior = 60;
    record.sum = true;
    record.panel = QStringLiteral("pump.pnl");
    record.panelParams = QStringList { QStringLiteral("$dp:pump1"), QStringLiteral("$x:1") };
    // The _value cell takes its type from this variable: a FloatVar here is why the data row
    // expects FLOAT_VAR.
    record.value = std::make_shared<FloatVar>(12.5);
    return record;
}

// Collects the attributes available in the value archive, in catalogue order. Catalogue entries
// without an attribute name are skipped, since there is nothing to pass to fromName().
QVector<AlertAttribute::Id> valueArchiveAttributes()
{
    QVector<AlertAttribute::Id> ids;
    for (const AlarmProp& prop : AlarmProp::getAll()) {
        if (!prop.getAttrName().isEmpty() && prop.isAvailableForMode(Constants::ArchiveValarch)) {
            ids.append(AlertAttribute::fromName(prop.getAttrName()));
        }
    }
    return ids;
}

// The inner value of cell `index` of a row.
const Variable* cell(const DynVar& row, unsigned index)
{
    // Cells are wrapped in an AnyTypeVar. A missing cell or one of another type gives nullptr, so
    // callers can check a single pointer. The result points into the row and is valid only as long
    // as the row is.
    const Variable* item = row.getAt(index);
    return item && item->isA() == ANYTYPE_VAR ? static_cast<const AnyTypeVar*>(item)->getVar() : nullptr;
}

// A null or non-text value gives "<no text>" instead of an empty string, so a failed comparison
// shows that the type was wrong.
QString text(const Variable* value)
{
    return value && value->isA() == TEXT_VAR ? QString::fromUtf8(static_cast<const TextVar*>(value)->getValue())
                                             : QStringLiteral("<no text>");
}

} // namespace

// Compares names and order, since QStringList equality depends on position. An attribute added to
// the catalogue but not to AlertAttribute, or listed at another place, fails here.
void tst_AlertAnswer::attributesFollowTheCatalogue()
{
    QStringList catalogue;
    for (const AlarmProp& prop : AlarmProp::getAll()) {
        if (!prop.getAttrName().isEmpty()) {
            catalogue.append(prop.getAttrName());
        }
    }
    QStringList attributes;
    for (AlertAttribute::Id id : AlertAttribute::all()) {
        attributes.append(AlertAttribute::name(id));
    }
    QCOMPARE(attributes, catalogue);
    // Three of the 27 attributes are not available in the value archive, which leaves 24.
    QCOMPARE(valueArchiveAttributes().size(), 24);
}

void tst_AlertAnswer::rowLayout_data()
{
    QTest::addColumn<QVector<AlertAttribute::Id>>("attributes");
    QTest::newRow("online, 27 attributes") << AlertAttribute::all();
    QTest::newRow("value archive, 24 attributes") << valueArchiveAttributes();
    // A short list in the caller's own order: the header must name Prior at index 2 and Abbr at
    // index 3.
    QTest::newRow("in SELECT order") << QVector<AlertAttribute::Id> { AlertAttribute::Prior, AlertAttribute::Abbr };
}

void tst_AlertAnswer::rowLayout()
{
    QFETCH(QVector<AlertAttribute::Id>, attributes);
    const SimAlertRecord record = sampleRecord();
    DpMsgAnswer answer;
    // The same record is passed twice and must give two rows, so duplicates are not merged. With
    // the header that makes the 3 rows checked below.
    SimAlertAnswer::fillAnswer(answer, attributes, { &record, &record });

    QCOMPARE(answer.getNumberOfGroups(), 1u);
    const AnswerGroup* group = answer.getGroup(0);
    QVERIFY(!group->getErrorPtr());
    QCOMPARE(group->getNumberOfItems(), 1u);
    const Variable* value = group->getItem(0)->getValuePtr();
    // The pointer and type checks come before the cast, because a failed QVERIFY or QCOMPARE
    // returns from the test function and so prevents a bad dereference.
    QVERIFY(value);
    QCOMPARE(value->isA(), DYNDYNANYTYPE_VAR);
    const DynVar& rows = *static_cast<const DynVar*>(value);
    QCOMPARE(rows.getNumberOfItems(), 3u);

    // Two fixed cells come before the attributes: 27 attributes give 29 cells, 24 give 26, and 2
    // give 4. Header and data rows must have the same width.
    const unsigned cells = unsigned(attributes.size()) + 2;
    const DynVar& header = *static_cast<const DynVar*>(rows.getAt(0));
    QCOMPARE(header.getNumberOfItems(), cells);
    QCOMPARE(text(cell(header, 0)), QStringLiteral("alert"));
    QCOMPARE(text(cell(header, 1)), QStringLiteral("time"));
    for (int i = 0; i < attributes.size(); ++i) {
        QCOMPARE(text(cell(header, unsigned(i) + 2)), AlertAttribute::name(attributes.at(i)));
    }

    const DynVar& row = *static_cast<const DynVar*>(rows.getAt(1));
    QCOMPARE(row.isA(), DYNANYTYPE_VAR);
    QCOMPARE(row.getNumberOfItems(), cells);
    QCOMPARE(text(cell(row, 0)), QStringLiteral("Sys1:pump1.state:_alert_hdl.2."));
    const Variable* time = cell(row, 1);
    QVERIFY(time && time->isA() == EXTTIME_VAR);
    const ExtTimeVar& alertTime = *static_cast<const ExtTimeVar*>(time);
    QCOMPARE(alertTime.getDpIdentifier(), record.key.id);
    QCOMPARE(alertTime.getDpIdentifier().getConfig(), DpIdentifier::ConfigAlertHdl);
    QCOMPARE(alertTime.getDpIdentifier().getDetail(), DpDetailNrType(2));
    QCOMPARE(alertTime.getSeconds(), record.key.seconds);
    QCOMPARE(alertTime.getNanoSeconds(), 123456789u);
    QCOMPARE(alertTime.getCount(), quint16(4));
    // Only presence is checked here, with the attribute name as the failure message. Types and
    // values are the subject of cellsConvertThroughTheCatalogue().
    for (int i = 0; i < attributes.size(); ++i) {
        QVERIFY2(cell(row, unsigned(i) + 2), qPrintable(AlertAttribute::name(attributes.at(i))));
    }
}

void tst_AlertAnswer::cellsConvertThroughTheCatalogue_data()
{
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("converted");

    const QDateTime ackTime = QDateTime::fromMSecsSinceEpoch(alertMs + 500);
    // Built like the record's partner fields: whole seconds less 60, back to milliseconds, plus 5
    // ms. Subtracting 60000 from alertMs instead would wrongly keep the .123.
    const QDateTime partner = QDateTime::fromMSecsSinceEpoch((alertMs / 1000 - 60) * 1000 + 5);
    QTest::newRow("abbr") << "_alert_hdl.._abbr" << int(LANGTEXT_VAR) << QVariant(QStringLiteral("P"));
    QTest::newRow("ack_type") << "_alert_hdl.._ack_type" << int(INTEGER_VAR) << QVariant(2);
    QTest::newRow("ack_state") << "_alert_hdl.._ack_state" << int(INTEGER_VAR) << QVariant(2);
    QTest::newRow("ack_time") << "_alert_hdl.._ack_time" << int(TIME_VAR) << QVariant(ackTime);
    QTest::newRow("ackable") << "_alert_hdl.._ackable" << int(BIT_VAR) << QVariant(false);
    QTest::newRow("alert_color") << "_alert_hdl.._alert_color" << int(TEXT_VAR)
                                 << QVariant(QStringLiteral("FwAlarmWentUnack"));
    QTest::newRow("alert_font_style") << "_alert_hdl.._alert_font_style" << int(TEXT_VAR)
                                      << QVariant(QStringLiteral("bold"));
    QTest::newRow("alert_fore_color") << "_alert_hdl.._alert_fore_color" << int(TEXT_VAR)
                                      << QVariant(QStringLiteral("_WindowText"));
    QTest::newRow("alert_id") << "_alert_hdl.._alert_id" << int(TEXT_VAR) << QVariant(QStringLiteral("id-1"));
    QTest::newRow("comment joined") << "_alert_hdl.._comment" << int(TEXT_VAR)
                                    << QVariant(QStringLiteral("first<>second"));
    QTest::newRow("dest") << "_alert_hdl.._dest" << int(INTEGER_VAR) << QVariant(5);
    QTest::newRow("direction") << "_alert_hdl.._direction" << int(BIT_VAR) << QVariant(false);
    QTest::newRow("filtered") << "_alert_hdl.._filtered" << int(BIT_VAR) << QVariant(false);
    QTest::newRow("force_filtered") << "_alert_hdl.._force_filtered" << int(BIT_VAR) << QVariant(false);
    QTest::newRow("multi_instance") << "_alert_hdl.._multi_instance" << int(BIT_VAR) << QVariant(false);
    QTest::newRow("obsolete") << "_alert_hdl.._obsolete" << int(BIT_VAR) << QVariant(true);
    QTest::newRow("partner") << "_alert_hdl.._partner" << int(TIME_VAR) << QVariant(partner);
    QTest::newRow("partn_idx") << "_alert_hdl.._partn_idx" << int(INTEGER_VAR) << QVariant(3);
    QTest::newRow("prior") << "_alert_hdl.._prior" << int(CHAR_VAR) << QVariant(60u);
    QTest::newRow("sum") << "_alert_hdl.._sum" << int(BIT_VAR) << QVariant(true);
    QTest::newRow("text") << "_alert_hdl.._text" << int(LANGTEXT_VAR) << QVariant(QStringLiteral("Pump failure"));
    QTest::newRow("value of the element's type") << "_alert_hdl.._value" << int(FLOAT_VAR) << QVariant(12.5);
    QTest::newRow("visible") << "_alert_hdl.._visible" << int(BIT_VAR) << QVariant(true);
    QTest::newRow("oldest_ack") << "_alert_hdl.._oldest_ack" << int(BIT_VAR) << QVariant(true);
    QTest::newRow("ack_oblig") << "_alert_hdl.._ack_oblig" << int(BIT_VAR) << QVariant(true);
    QTest::newRow("panel") << "_alert_hdl.._panel" << int(TEXT_VAR) << QVariant(QStringLiteral("pump.pnl"));
    QTest::newRow("panel_param") << "_alert_hdl.._panel_param" << int(DYNTEXT_VAR)
                                 << QVariant(QStringList { QStringLiteral("$dp:pump1"), QStringLiteral("$x:1") });
}

// Builds a row with a single attribute, checks the variable type of its cell, then converts it
// with the catalogue entry of the same name.
void tst_AlertAnswer::cellsConvertThroughTheCatalogue()
{
    QFETCH(QString, attribute);
    QFETCH(int, type);
    QFETCH(QVariant, converted);

    const AlertAttribute::Id id = AlertAttribute::fromName(attribute);
    QVERIFY(id != AlertAttribute::Invalid);
    const SimAlertRecord record = sampleRecord();
    // rows() hands over a raw pointer that the caller owns. The unique_ptr must outlive value,
    // which points into these rows.
    std::unique_ptr<DynVar> rows(SimAlertAnswer::rows({ id }, { &record }));
    const Variable* value = cell(*static_cast<const DynVar*>(rows->getAt(1)), 2);
    QVERIFY(value);
    QCOMPARE(int(value->isA()), type);

    const auto& catalogue = AlarmProp::getAll();
    const auto prop = std::find_if(
        catalogue.begin(), catalogue.end(), [&](const AlarmProp& p) { return p.getAttrName() == attribute; });
    QVERIFY(prop != catalogue.end());
    const MsgLoggingOwner producer;
    // The conversion and the record's own attributeValue() are held to one expected value, so a
    // condition compares what the reader of the answer sees.
    QCOMPARE(prop->fromVariable(&producer, value), converted);
    // The evaluator compares the same value.
    QCOMPARE(record.attributeValue(id), converted);
}

void tst_AlertAnswer::changeGroupCarriesHeaderAndRows()
{
    const SimAlertRecord record = sampleRecord();
    DpHLGroup group;
    // One record gives two rows, the header and its data row, in the single item of the group.
    SimAlertAnswer::fillGroup(group, { AlertAttribute::Direction }, { &record });
    QVERIFY(!group.getErrorPtr());
    QCOMPARE(group.getNumberOfItems(), 1u);
    const Variable* value = group.getItem(0)->getValuePtr();
    QVERIFY(value && value->isA() == DYNDYNANYTYPE_VAR);
    QCOMPARE(static_cast<const DynVar*>(value)->getNumberOfItems(), 2u);

    // Without records the answer still has its group and item, and the rows shrink to the header
    // alone. A reader can rely on row 0 being there.
    DpMsgAnswer empty;
    SimAlertAnswer::fillAnswer(empty, { AlertAttribute::Direction }, {});
    const Variable* emptyRows = empty.getGroup(0)->getItem(0)->getValuePtr();
    QCOMPARE(static_cast<const DynVar*>(emptyRows)->getNumberOfItems(), 1u);
}

// An error travels in the group's error pointer, and its text must come back unchanged. The item
// count of 0 sets it apart from an empty result, which has one item.
void tst_AlertAnswer::errorAnswerHasOneGroupWithoutItems()
{
    DpMsgAnswer answer;
    SimAlertAnswer::fillError(answer, QStringLiteral("alert query syntax error at position 3: x"));
    QCOMPARE(answer.getNumberOfGroups(), 1u);
    const AnswerGroup* group = answer.getGroup(0);
    QCOMPARE(group->getNumberOfItems(), 0u);
    QVERIFY(group->getErrorPtr());
    QCOMPARE(group->getErrorPtr()->toString().toQString(), QStringLiteral("alert query syntax error at position 3: x"));
}

QTEST_APPLESS_MAIN(tst_AlertAnswer)
#include "tst_AlertAnswer.moc"
