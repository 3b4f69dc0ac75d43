#include "AlarmProp.h"
#include "JsonTestLog.h"
#include "PropertyId.h"

#include <AnyTypeVar.h>
#include <BitVar.h>
#include <CharVar.h>
#include <DynVar.h>
#include <FloatVar.h>
#include <IntegerVar.h>
#include <LangTextVar.h>
#include <TextVar.h>
#include <TimeVar.h>

#include <QtTest>

#include <memory>

using VariablePtr = QSharedPointer<Variable>;
Q_DECLARE_METATYPE(VariablePtr)

namespace {

Variable* textList(const QList<const char*>& texts)
{
    auto* list = new DynVar(TEXT_VAR);
    for (const char* text : texts) {
        list->append(new TextVar(text));
    }
    return list;
}

// One alert of an answer as the platform delivers it: a value per catalogue attribute, in catalogue order, each in an
// any-type cell.
QList<QPair<QString, VariablePtr>> answerRow()
{
    const LangText text(CharString("Überdruck Kessel 1"));
    const LangText abbr(CharString("Ü"));
    return {
        { PropertyId::Abbreviation, VariablePtr(new LangTextVar(abbr)) },
        { PropertyId::AckType, VariablePtr(new IntegerVar(2)) },
        { PropertyId::AckState, VariablePtr(new IntegerVar(1)) },
        { PropertyId::AckTime, VariablePtr(new TimeVar(BC_CTime(1700000100), 250)) },
        { PropertyId::Ackable, VariablePtr(new BitVar(true)) },
        { PropertyId::AlertColor, VariablePtr(new TextVar("STD_alarm_came")) },
        { PropertyId::AlertFontStyle, VariablePtr(new TextVar("Arial,-1,13,5,75,0,0,0,0,0")) },
        { PropertyId::AlertForeColor, VariablePtr(new TextVar("_3DText")) },
        { PropertyId::AlarmId, VariablePtr(new TextVar("1700000000.123;Sys1:kessel1.p:_alert_hdl.2.")) },
        { PropertyId::Comment, VariablePtr(new TextVar("Prüfen<>erledigt")) },
        { PropertyId::Destination, VariablePtr(new IntegerVar(3)) },
        { PropertyId::Direction, VariablePtr(new BitVar(true)) },
        { PropertyId::Filtered, VariablePtr(new BitVar(false)) },
        { PropertyId::ForceFiltered, VariablePtr(new BitVar(false)) },
        { PropertyId::MultiInstance, VariablePtr(new BitVar(true)) },
        { PropertyId::Obsolete, VariablePtr(new BitVar(false)) },
        { PropertyId::PartnerTime, VariablePtr(new TimeVar(BC_CTime(0), 0)) },
        { PropertyId::PartnerTimeIdx, VariablePtr(new IntegerVar(0)) },
        { PropertyId::Priority, VariablePtr(new CharVar(60)) },
        { PropertyId::Sum, VariablePtr(new BitVar(false)) },
        { PropertyId::Text, VariablePtr(new LangTextVar(text)) },
        { PropertyId::Value, VariablePtr(new FloatVar(12.5)) },
        { PropertyId::Visible, VariablePtr(new BitVar(true)) },
        { PropertyId::OldestAck, VariablePtr(new BitVar(true)) },
        { PropertyId::AckOblig, VariablePtr(new BitVar(true)) },
        { PropertyId::Panel, VariablePtr(new TextVar("kessel/detail.pnl")) },
        { PropertyId::PanelParam, VariablePtr(textList({ "$dp:kessel1", "$mode:1" })) },
    };
}

} // namespace

class tst_AlarmProp : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void catalogue();
    void availability_data();
    void availability();
    void convertersOnAnswerRow_data();
    void convertersOnAnswerRow();
    void converterFailures();
    void pluginProperty();

private:
    JsonTestLog m_log;
};

void tst_AlarmProp::init()
{
    m_log.clear();
}

void tst_AlarmProp::catalogue()
{
    const QVector<AlarmProp>& all = AlarmProp::getAll();
    QCOMPARE(&all, &AlarmProp::getAll());
    QCOMPARE(all.size(), 39);

    QStringList ids;
    QStringList identityIds;
    QStringList attributeIds;
    for (const AlarmProp& prop : all) {
        ids << prop.getPropertyId();
        QVERIFY(!prop.isOld());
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
    QStringList rowIds;
    for (const auto& cell : answerRow()) {
        rowIds << cell.first;
    }
    QCOMPARE(attributeIds, rowIds);
    QCOMPARE(ids.mid(35), QStringList({ "AckStateSummary", "nofComments", "Details", "liveDpeValue" }));
    QCOMPARE(all.at(28).toString(), QStringLiteral("ID 'Text' attr '_alert_hdl.._text' fromVar not null"));
    QCOMPARE(all.at(6).toString(), QStringLiteral("ID 'AlarmTime' attr '' fromVar null"));
    QCOMPARE(AlarmProp().toString(), QStringLiteral("ID '' attr '' fromVar null"));
}

void tst_AlarmProp::availability_data()
{
    QTest::addColumn<int>("mode");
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
        if (!AlarmProp::getAll().at(i).isAvailableForMode(Constants::SourceMode(mode))) {
            found << i + 1;
        }
    }
    QCOMPARE(found, unavailable);
}

void tst_AlarmProp::convertersOnAnswerRow_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QVariant>("expected");

    const QMap<QString, QVariant> expected {
        { PropertyId::Abbreviation, QStringLiteral("Ü") },
        { PropertyId::AckType, 2 },
        { PropertyId::AckState, 1 },
        { PropertyId::AckTime, QDateTime::fromMSecsSinceEpoch(1700000100250) },
        { PropertyId::Ackable, true },
        { PropertyId::AlertColor, QStringLiteral("STD_alarm_came") },
        { PropertyId::AlertFontStyle, QStringLiteral("Arial,-1,13,5,75,0,0,0,0,0") },
        { PropertyId::AlertForeColor, QStringLiteral("_3DText") },
        { PropertyId::AlarmId, QStringLiteral("1700000000.123;Sys1:kessel1.p:_alert_hdl.2.") },
        { PropertyId::Comment, QStringLiteral("Prüfen<>erledigt") },
        { PropertyId::Destination, 3 },
        { PropertyId::Direction, true },
        { PropertyId::Filtered, false },
        { PropertyId::ForceFiltered, false },
        { PropertyId::MultiInstance, true },
        { PropertyId::Obsolete, false },
        { PropertyId::PartnerTime, QDateTime::fromMSecsSinceEpoch(0) },
        { PropertyId::PartnerTimeIdx, 0 },
        { PropertyId::Priority, 60u },
        { PropertyId::Sum, false },
        { PropertyId::Text, QStringLiteral("Überdruck Kessel 1") },
        { PropertyId::Value, 12.5 },
        { PropertyId::Visible, true },
        { PropertyId::OldestAck, true },
        { PropertyId::AckOblig, true },
        { PropertyId::Panel, QStringLiteral("kessel/detail.pnl") },
        { PropertyId::PanelParam, QStringList { "$dp:kessel1", "$mode:1" } },
    };
    for (const auto& cell : answerRow()) {
        QTest::newRow(qPrintable(cell.first)) << cell.first << expected.value(cell.first);
    }
}

void tst_AlarmProp::convertersOnAnswerRow()
{
    QFETCH(QString, id);
    QFETCH(QVariant, expected);

    // The cells of the row, read in catalogue order as the answer parser reads them.
    DynVar row(ANYTYPE_VAR);
    for (const auto& cell : answerRow()) {
        row.append(new AnyTypeVar(cell.second->clone()));
    }
    const Variable* cell = row.getFirstVar();
    for (const AlarmProp& prop : AlarmProp::getAll()) {
        if (prop.getAttrName().isEmpty()) {
            continue;
        }
        QVERIFY(cell);
        if (prop.getPropertyId() == id) {
            const QVariant value = prop.fromVariable(&m_log, static_cast<const AnyTypeVar*>(cell)->getVar());
            QCOMPARE(value, expected);
            QCOMPARE(value.userType(), expected.userType());
            QCOMPARE(m_log.messages(), QStringList());
            return;
        }
        cell = row.getNextVar();
    }
    QFAIL("property not in the catalogue");
}

void tst_AlarmProp::converterFailures()
{
    const QVector<AlarmProp>& all = AlarmProp::getAll();
    const IntegerVar integer(60);

    QCOMPARE(all.at(26).getPropertyId(), PropertyId::Priority);
    QCOMPARE(all.at(26).fromVariable(&m_log, &integer), QVariant());
    QCOMPARE(all.at(6).fromVariable(&m_log, &integer), QVariant());
    QCOMPARE(all.at(28).fromVariable(&m_log, nullptr), QVariant());
    QCOMPARE(m_log.messages(),
        QStringList({ "3 Expected Variable type is CharVar, but real type is IntegerVar",
            "3 Attempt to call converter from Variable for property ID "
            "AlarmTime, having null converter",
            "3 Parameter is a null pointer!" }));
}

void tst_AlarmProp::pluginProperty()
{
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
