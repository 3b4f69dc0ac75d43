/*
 * Checks, table by table, how DP names and "~"-separated comments are split into properties, how
 * search patterns are built for a single property, and how a framework alarm is told by its type.
 * A function ending in _data fills a table, and Qt Test runs the function of the same name without
 * the suffix once per row. The object under test is a set of static functions, so what the rows
 * share is only the log, which those functions write to and the tests read back.
 */
#include "AlarmInstance.h"
#include "ParserMetaDataBRISOL.h"
#include "PropertiesSet.h"
#include "TestLog.h"

#include <QtTest>

namespace {

// "id=value" of the properties, "(old)" marked, sorted.
QStringList propertiesText(const PropertiesSet& properties)
{
    QStringList result;
    for (auto it = properties.constBegin(); it != properties.constEnd(); ++it) {
        // The old flag belongs to the key, so the current and the old value of one id are two
        // entries; the mark keeps them apart in the text.
        result << it.key().getPropertyId() + (it.key().isOld() ? QStringLiteral("(old)") : QString()) + QLatin1Char('=')
                + it.value().toString();
    }
    // Makes the result independent of the container's iteration order. The expected lists in the
    // tables must therefore be written in sorted order too, e.g. "alarmType" before "alias".
    result.sort();
    return result;
}

} // namespace

class tst_ParserMetaDataBRISOL : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before each data row, so the message lists compared at the end of a
    // test hold the messages of that row alone.
    void init() { m_log.clear(); }

    void dpName_data();
    void dpName();
    void dpeComment_data();
    void dpeComment();
    void dpNameCriteria_data();
    void dpNameCriteria();
    void commentCriteria_data();
    void commentCriteria();
    void ovdAlarmOfAnUnfinishedRow_data();
    void ovdAlarmOfAnUnfinishedRow();

private:
    TestLog m_log;
};

void tst_ParserMetaDataBRISOL::dpName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("old");
    QTest::addColumn<QStringList>("properties");
    QTest::addColumn<QStringList>("info");

    // Split at "-" this gives "Sys1:br", "PLC1", "APP1", "AnaIn" and "0001.Alarm": the third field
    // is the application, the fourth the device type, and further fields are ignored.
    QTest::newRow("full name keeps the system in the first field")
        << "Sys1:br-PLC1-APP1-AnaIn-0001.Alarm" << false << QStringList { "application=APP1", "deviceType=AnaIn" }
        << QStringList();
    // Four fields are the minimum. The old flag given to the parser must reach both properties.
    QTest::newRow("exactly four fields, old values")
        << "br-PLC1-APP1-AnaIn" << true << QStringList { "application(old)=APP1", "deviceType(old)=AnaIn" }
        << QStringList();
    // With too few fields nothing is set, not even the application that is present as third field,
    // and the log gets one info message.
    QTest::newRow("three fields") << "br-PLC1-APP1" << false << QStringList()
                                  << QStringList {
                                         "Wrong parameter count in DpName 'br-PLC1-APP1'. Expected 4, got 3"
                                     };
    // The empty second field keeps its place. Were empty parts dropped, only three fields would be
    // left and the name would be refused.
    QTest::newRow("empty field counts") << "br--APP1-AnaIn" << false
                                        << QStringList { "application=APP1", "deviceType=AnaIn" } << QStringList();
    // Here the third field is the empty one: the application is set to an empty text rather than
    // left out, and "AnaIn" is still found in fourth place.
    QTest::newRow("two dashes in a row shift the fields")
        << "br-PLC1--AnaIn-1" << false << QStringList { "application=", "deviceType=AnaIn" } << QStringList();
}

void tst_ParserMetaDataBRISOL::dpName()
{
    QFETCH(QString, name);
    QFETCH(bool, old);
    QFETCH(QStringList, properties);
    QFETCH(QStringList, info);

    PropertiesSet target(&m_log, Constants::Online);
    ParserMetaDataBRISOL::parseDpName(&m_log, name, target, old);
    QCOMPARE(propertiesText(target), properties);
    // The whole list is compared, so an empty expectation also proves that a good name logs no
    // info message.
    QCOMPARE(m_log.texts(MsgLoggerEnums::Info), info);
}

void tst_ParserMetaDataBRISOL::dpeComment_data()
{
    QTest::addColumn<QString>("comment");
    QTest::addColumn<bool>("ovd");
    QTest::addColumn<QStringList>("properties");
    QTest::addColumn<int>("infoCount");

    // The field order is domain, nature, alias, description, alarm type, panel. A panel that is
    // not empty brings the extra property "s=S" with it.
    QTest::newRow("six fields") << "D~N~A~Desc~TYPE~panel.pnl" << false
                                << QStringList { "alarmType=TYPE", "alias=A", "brPanel=panel.pnl", "description=Desc",
                                       "domain=D", "nature=N", "s=S" }
                                << 0;
    // Same text as in the row before, but with the ovd flag the fifth field is passed over and
    // alarmType stays unset.
    QTest::newRow("framework alarm: no alarm type")
        << "D~N~A~Desc~TYPE~panel.pnl" << true
        << QStringList { "alias=A", "brPanel=panel.pnl", "description=Desc", "domain=D", "nature=N", "s=S" } << 0;
    QTest::newRow("empty panel: no panel, no S")
        << "D~N~A~Desc~TYPE~" << false
        << QStringList { "alarmType=TYPE", "alias=A", "description=Desc", "domain=D", "nature=N" } << 0;
    // Five separators make six empty fields, which is a valid comment: the first five properties
    // are set to empty texts, while the empty panel sets neither brPanel nor s.
    QTest::newRow("empty fields are set")
        << "~~~~~" << false << QStringList { "alarmType=", "alias=", "description=", "domain=", "nature=" } << 0;
    // The field count must be exactly six. Unlike the DP name, a comment with surplus fields is
    // refused as well, without setting a property.
    QTest::newRow("five fields") << "D~N~A~Desc~TYPE" << false << QStringList() << 1;
    QTest::newRow("seven fields") << "D~N~A~Desc~TYPE~p~x" << false << QStringList() << 1;
}

void tst_ParserMetaDataBRISOL::dpeComment()
{
    QFETCH(QString, comment);
    QFETCH(bool, ovd);
    QFETCH(QStringList, properties);
    QFETCH(int, infoCount);

    PropertiesSet target(&m_log, Constants::Online);
    ParserMetaDataBRISOL::parseDpeComment(&m_log, comment, ovd, target, false);
    QCOMPARE(propertiesText(target), properties);
    QCOMPARE(m_log.texts(MsgLoggerEnums::Info).size(), infoCount);
}

void tst_ParserMetaDataBRISOL::dpNameCriteria_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("oracle");
    QTest::addColumn<QStringList>("valarch");

    // One value gives two patterns, one per name prefix "br" and "vy". The Oracle form uses "%"
    // and has a leading "%:" for the system name; the Valarch form uses "*" and has no system
    // part.
    QTest::newRow("application") << "application"
                                 << "APP1" << QStringList { "%:br-%-APP1-%-%", "%:vy-%-APP1-%-%" }
                                 << QStringList { "br-*-APP1-*-*", "vy-*-APP1-*-*" };
    // A "%" in the value is passed through in both forms; the Valarch builder does not turn it
    // into its own wildcard "*".
    QTest::newRow("device type") << "deviceType"
                                 << "AnaIn%" << QStringList { "%:br-%-%-AnaIn%-%", "%:vy-%-%-AnaIn%-%" }
                                 << QStringList { "br-*-*-AnaIn%-*", "vy-*-*-AnaIn%-*" };
    // A "%1" inside the value would be taken for a place marker if the value were inserted first
    // and QString::arg() called again on the result.
    QTest::newRow("value with a placeholder stays as it is")
        << "application"
        << "A%1" << QStringList { "%:br-%-A%1-%-%", "%:vy-%-A%1-%-%" }
        << QStringList { "br-*-A%1-*-*", "vy-*-A%1-*-*" };
    QTest::newRow("not a name part") << "domain"
                                     << "x" << QStringList() << QStringList();
    QTest::newRow("case differs") << "DeviceType"
                                  << "x" << QStringList() << QStringList();
}

void tst_ParserMetaDataBRISOL::dpNameCriteria()
{
    QFETCH(QString, id);
    QFETCH(QString, value);
    QFETCH(QStringList, oracle);
    QFETCH(QStringList, valarch);

    QCOMPARE(ParserMetaDataBRISOL::combineDpNameCriteriaOracle(&m_log, id, value), oracle);
    QCOMPARE(ParserMetaDataBRISOL::combineDpNameCriteriaValarch(&m_log, id, value), valarch);
    const QString critical = QStringLiteral("INTERNAL: unknown propertyID for part of DP name: ") + id;
    // Both builders are called with the same id and each logs the message once, hence two equal
    // entries for an unknown id.
    const QStringList expected = oracle.isEmpty() ? QStringList { critical, critical } : QStringList();
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Critical), expected);
}

void tst_ParserMetaDataBRISOL::commentCriteria_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("wildcard");
    QTest::addColumn<QString>("pattern");

    // The value goes to the place its property has in the six comment fields, here the third, and
    // the given wildcard fills the other five.
    QTest::newRow("alias") << "alias"
                           << "A1"
                           << "%"
                           << "%~%~A1~%~%~%";
    // An empty value is searched for as an empty field, not replaced by the wildcard, so the
    // pattern starts directly with the separator.
    QTest::newRow("domain empty") << "domain"
                                  << ""
                                  << "*"
                                  << "~*~*~*~*~*";
    QTest::newRow("panel last") << "brPanel"
                                << "p*"
                                << "*"
                                << "*~*~*~*~*~p*";
    QTest::newRow("alarm type") << "alarmType"
                                << "T"
                                << "%"
                                << "%~%~%~%~T~%";
    QTest::newRow("not a comment field") << "application"
                                         << "x"
                                         << "%"
                                         << "";
}

void tst_ParserMetaDataBRISOL::commentCriteria()
{
    QFETCH(QString, id);
    QFETCH(QString, value);
    QFETCH(QString, wildcard);
    QFETCH(QString, pattern);

    QCOMPARE(ParserMetaDataBRISOL::combineCommentCriteria(&m_log, id, value, wildcard), pattern);
    // An empty pattern is the builder's answer to an id that is no comment field, and it comes
    // with one critical message.
    const QStringList expected = pattern.isEmpty()
        ? QStringList { "INTERNAL: unknown propertyID for part of DPE comment: " + id }
        : QStringList();
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Critical), expected);
}

void tst_ParserMetaDataBRISOL::ovdAlarmOfAnUnfinishedRow_data()
{
    QTest::addColumn<QVariant>("typeColumn"); // invalid: no pending values at all
    QTest::addColumn<bool>("ovd");

    QTest::newRow("analog") << QVariant(QStringLiteral("OVD_AnalogAlarm")) << true;
    QTest::newRow("digital") << QVariant(QStringLiteral("OVD_DigitalAlarm")) << true;
    QTest::newRow("other type") << QVariant(QStringLiteral("Pump")) << false;
    // The type name is compared with regard to case.
    QTest::newRow("case differs") << QVariant(QStringLiteral("ovd_analogalarm")) << false;
    QTest::newRow("no pending values") << QVariant() << false;
}

void tst_ParserMetaDataBRISOL::ovdAlarmOfAnUnfinishedRow()
{
    QFETCH(QVariant, typeColumn);
    QFETCH(bool, ovd);

    AlarmInstance alarm(&m_log, Constants::ArchiveOracle);
    // An invalid variant stands for an alarm that never got a column value. The answer is then
    // false and one critical message is logged, whereas a row with a foreign type gives false
    // silently.
    if (typeColumn.isValid()) {
        alarm.addPendingValue(3, typeColumn);
    }
    QCOMPARE(ParserMetaDataBRISOL::isOvdAlarm(alarm), ovd);
    const QStringList expected
        = typeColumn.isValid() ? QStringList() : QStringList { "finalizeAlarm(): alarm has no pending values!!!" };
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Critical), expected);
}

// Runs the tests under a QCoreApplication, without a GUI. The .moc file has to be included at the
// end because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(tst_ParserMetaDataBRISOL)
#include "tst_ParserMetaDataBRISOL.moc"
