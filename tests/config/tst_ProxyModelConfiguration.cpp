// Proxy model configuration and its columns: reading, catalogue check, per-mode visibility, colour sources, equality.
#include "AlarmViewColumn.h"
#include "AlarmsModelColumn.h"
#include "PropertyId.h"
#include "ProxyModelConfiguration.h"
#include "TestJson.h"
#include "TestLog.h"

#include <QtTest>

// QTest::addColumn stores its cells through the Qt meta type system, so both enums must be
// declared here before the table of columnVisibilityPerSourceMode_data can hold them; without the
// declarations that table would not compile.
Q_DECLARE_METATYPE(Constants::ColumnVisibility)
Q_DECLARE_METATYPE(Constants::SourceMode)

namespace {

// The path handed to parse() for the top of a document. The parser joins the keys it descends into
// with dots, as in "<root>.columns.title", so the expected error texts in this test depend on this
// value.
const QStringList Root { QStringLiteral("<root>") };

// Renders a column as one text, so that a whole tree of columns can be compared with a single
// QCOMPARE and a mismatch shows every field. It calls itself for the two colour sources, and the
// null branch ends that recursion.
QString describe(const AlarmsModelColumn* column)
{
    // A colour source that is not set comes in as a null pointer and is shown as a dash, as in
    // "[bg Value/this '' w50 v0; fg -]".
    if (column == nullptr) {
        return QStringLiteral("-");
    }
    // The order of the arg() calls matters: the first call fills %1 to %3 together, and each later
    // call fills the lowest marker still left, so width, visibility and the hideable mark land in
    // %4, %5 and %6. The last one is empty for a hideable column, so a plain column reads
    // "Text/this 'Message' w50 v0".
    QString text = QStringLiteral("%1/%2 '%3' w%4 v%5%6")
                       .arg(column->getId(), Constants::getValueSourceName(column->getSource()), column->getTitle())
                       .arg(column->getWidth())
                       .arg(column->getVisibility())
                       .arg(column->isHideable() ? QString() : QStringLiteral(" fixed"));
    // The bracket part appears as soon as one of the two sources is set, so plain columns keep
    // their short form.
    if (column->getBackColorSourcePtr() || column->getForeColorSourcePtr()) {
        text += QStringLiteral(" [bg %1; fg %2]")
                    .arg(describe(column->getBackColorSourcePtr()), describe(column->getForeColorSourcePtr()));
    }
    return text;
}

// One line per configuration: validity, the columns and the old-column header format.
QString describe(const ProxyModelConfiguration& config)
{
    QStringList columns;
    for (const QSharedPointer<AlarmsModelColumn>& column : config.getColumns()) {
        columns << describe(column.data());
    }
    // All three strings go in through one arg() call, so a marker inside them stays plain text.
    // The header format "was %1" would otherwise be at risk of being filled itself.
    return QStringLiteral("%1 | %2 | %3")
        .arg(config.isValid() ? QStringLiteral("valid") : QStringLiteral("invalid"), columns.join(QStringLiteral("; ")),
            config.getOldColumnHeaderFormat());
}

} // namespace

// Qt Test runs the private slots and feeds each one from the slot with the same name plus "_data"
// where there is one. The tests build their own configurations and share just the log, so they do
// not depend on the order in which they run.
class tst_ProxyModelConfiguration : public QObject
{
    Q_OBJECT

private slots:
    void read_data();
    void read();
    void failures_data();
    void failures();
    void unknownPropertyStopsTheCatalogueCheck();
    void columnVisibilityPerSourceMode_data();
    void columnVisibilityPerSourceMode();
    void colourSourcePerRole();
    void rereadGivesWhatAFirstReadGives();
    void copiesShareColumns();
    void oldValueColumn();
    void configureWithWrongEntryOnlyLogs();

private:
    // The logging parent of the configurations and of the view column. It belongs to the test
    // object and so outlives the local objects that are given its address. Messages pile up from
    // test to test, hence the clear() before a test that compares them.
    TestLog m_log;
};

// Each row pairs a document with the text that describe() must give. Keys left out of a document
// show their defaults there: source "this", empty title, width 50, visibility 0 and hideable.
void tst_ProxyModelConfiguration::read_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("described");

    // An empty object is a valid configuration. The column list and the header format are both
    // empty, which leaves two blank parts in the text.
    QTest::newRow("empty") << "{}"
                           << "valid |  | ";
    QTest::newRow("plain column") << R"({"columns": [{"id": "Text", "title": "Message"}]})"
                                  << "valid | Text/this 'Message' w50 v0 | ";
    QTest::newRow("every column key")
        << R"({"oldColumnHeaderFormat": "was %1", "columns": [
               {"id": "Priority", "title": "Prio", "source": "partner", "hideable": false},
               {"id": "AckState", "source": "went"}]})"
        << "valid | Priority/partner 'Prio' w50 v0 fixed; AckState/went '' w50 v0 | was %1";
    // A colour source is read as a full column and may have colour sources of its own: here the
    // background source AlertColor has Value as its background. The inner bracket shows that
    // nothing is lost on the second level.
    QTest::newRow("colour sources, nested")
        << R"({"columns": [{"id": "Text", "title": "T",
               "backColor": {"id": "AlertColor", "source": "came", "backColor": {"id": "Value"}},
               "foreColor": {"id": "AlertForeColor"}}]})"
        << "valid | Text/this 'T' w50 v0 [bg AlertColor/came '' w50 v0 [bg Value/this '' w50 v0; fg -]; fg "
           "AlertForeColor/this '' w50 v0] | ";
    // The catalogue check looks at the ids of the columns themselves and not at those of their
    // colour sources. The same kind of unknown id on a column makes parse() fail, as the "unknown
    // property" row of failures_data shows.
    QTest::newRow("colour source of an unknown property is not checked")
        << R"({"columns": [{"id": "Text", "backColor": {"id": "NoSuchProperty"}}]})"
        << "valid | Text/this '' w50 v0 [bg NoSuchProperty/this '' w50 v0; fg -] | ";
    // The nested alarm model object is accepted beside the columns. describe() does not show it,
    // so this row proves that the key is known and leaves the columns alone.
    QTest::newRow("alarm model configuration") << R"({"AlarmModelConfiguration": {}, "columns": [{"id": "Text"}]})"
                                               << "valid | Text/this '' w50 v0 | ";
}

void tst_ProxyModelConfiguration::read()
{
    QFETCH(QString, text);
    QFETCH(QString, described);

    ProxyModelConfiguration config(&m_log);
    // The parser's own error text is printed when a row fails, which names the key at fault
    // without a debugger.
    QVERIFY2(config.parse(Root, TestJson::fromText(text)), qPrintable(config.getError()));
    QCOMPARE(describe(config), described);
    QVERIFY(config.getError().isEmpty());
}

// Two kinds of failure are told apart. An error while reading leaves validationFailed false, while
// a column id that the catalogue does not know sets it to true after the reading has gone through.
// The last cell says how many columns the configuration still holds after the failure.
void tst_ProxyModelConfiguration::failures_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("validationFailed");
    QTest::addColumn<int>("columnsKept");

    QTest::newRow("unknown key") << R"({"column": []})"
                                 << "Unexpected key column in <root>, no parser for such value found" << false << 0;
    QTest::newRow("columns not an array") << R"({"columns": {}})"
                                          << "the value of <root>.columns is not array" << false << 0;
    QTest::newRow("header format number") << R"({"oldColumnHeaderFormat": 1})"
                                          << "the value of <root>.oldColumnHeaderFormat is not string" << false << 0;
    QTest::newRow("source names are case-sensitive")
        << R"({"columns": [{"id": "Text", "source": "Partner"}]})"
        << "error parsing column # 0 for <root>.columns: unexpected source name 'Partner'" << false << 0;
    // Columns are stored one by one as they are read. Column 0 is in the list when column 1 fails,
    // and column 2 is not reached, so one column is kept. The number in the message counts from 0.
    QTest::newRow("second of three columns has an unknown key")
        << R"({"columns": [{"id": "Text"}, {"id": "Value", "width": 5}, {"id": "Priority"}]})"
        << "error parsing column # 1 for <root>.columns: Unexpected key width in <root>.columns, no parser for such "
           "value found"
        << false << 1;
    // The outer text names the column by its number and the inner text gives the path down to the
    // failing key. The path itself has no index, so both parts are needed to find the place.
    QTest::newRow("bad colour source")
        << R"({"columns": [{"id": "Text"}, {"id": "Value", "foreColor": {"hideable": "no"}}]})"
        << "error parsing column # 1 for <root>.columns: the value of <root>.columns.foreColor.hideable is not bool"
        << false << 1;
    QTest::newRow("title number") << R"({"columns": [{"id": "Text", "title": 7}]})"
                                  << "error parsing column # 0 for <root>.columns: the value of <root>.columns.title "
                                     "is not string"
                                  << false << 0;
    // The document also has a good column, yet none is kept, so this error ends the reading before
    // the columns are stored.
    QTest::newRow("bad alarm model configuration")
        << R"({"AlarmModelConfiguration": {"blockingTime": -1}, "columns": [{"id": "Text"}]})"
        << "The value of <root>.AlarmModelConfiguration.blockingTime is negative" << false << 0;
    QTest::newRow("bad source configuration")
        << R"({"AlarmModelConfiguration": {"AlarmSourceConfiguration": {"maxWaitForDpGet": 0}}})"
        << "the value for <root>.AlarmModelConfiguration.AlarmSourceConfiguration.maxWaitForDpGet must be positive, "
           "but it is 0"
        << false << 0;
    // Reading succeeds for both columns and the check comes afterwards, so both are kept although
    // the second id is unknown. The message gives the id and also the title, which is the part a
    // user would recognise.
    QTest::newRow("unknown property") << R"({"columns": [{"id": "Text"}, {"id": "Nope", "title": "Nothing"}]})"
                                      << "unknown alarm property 'Nope' for column 'Nothing'" << true << 2;
    // "text" is not found although "Text" is a known property, so ids must be written in the exact
    // case.
    QTest::newRow("ids compare exactly") << R"({"columns": [{"id": "text", "title": "t"}]})"
                                         << "unknown alarm property 'text' for column 't'" << true << 1;
}

void tst_ProxyModelConfiguration::failures()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    QFETCH(bool, validationFailed);
    QFETCH(int, columnsKept);

    ProxyModelConfiguration config(&m_log);
    QVERIFY(!config.parse(Root, TestJson::fromText(text)));
    QVERIFY(!config.isValid());
    // The full text is compared, so a change of wording in the parser shows up here.
    QCOMPARE(config.getError(), error);
    QCOMPARE(config.isValidationFailed(), validationFailed);
    QCOMPARE(config.getColumns().size(), columnsKept);
}

// Pins how far the check gets when an id in the middle is unknown. The ids on both sides are
// chosen because each is missing in one archive, so its availability tells whether the catalogue
// entry has been applied to it.
void tst_ProxyModelConfiguration::unknownPropertyStopsTheCatalogueCheck()
{
    ProxyModelConfiguration config(&m_log);
    QVERIFY(!config.parse(
        Root, TestJson::fromText(R"({"columns": [{"id": "AckType"}, {"id": "Nope"}, {"id": "Panel"}]})")));
    // All three columns are there, because the check starts after the whole list has been read.
    const auto columns = config.getColumns();
    QCOMPARE(columns.size(), 3);
    // Configured before the failure: AckType does not exist in the Oracle archive.
    QVERIFY(!columns.at(0)->isAvailableForMode(Constants::ArchiveOracle));
    // Not configured after it: Panel would be missing in the value archive.
    QVERIFY(columns.at(2)->isAvailableForMode(Constants::ArchiveValarch));
}

// The table spells out one rule. If the column is missing in the mode, "always" becomes "online",
// "history" and "oldmeta" become "never", and "online" and "never" stay. If the column exists in
// the mode, the user's choice passes unchanged.
void tst_ProxyModelConfiguration::columnVisibilityPerSourceMode_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<Constants::ColumnVisibility>("user");
    QTest::addColumn<Constants::SourceMode>("mode");
    QTest::addColumn<Constants::ColumnVisibility>("shown");

    // AckType is missing in the Oracle archive, Panel in the value archive, Text nowhere.
    QTest::newRow("missing: always -> online")
        << "AckType" << Constants::VisibleAlways << Constants::ArchiveOracle << Constants::VisibleOnline;
    QTest::newRow("missing: history -> never")
        << "AckType" << Constants::VisibleHistory << Constants::ArchiveOracle << Constants::VisibleNever;
    QTest::newRow("missing: oldmeta -> never")
        << "AckType" << Constants::VisibleOldMeta << Constants::ArchiveOracle << Constants::VisibleNever;
    QTest::newRow("missing: online stays")
        << "AckType" << Constants::VisibleOnline << Constants::ArchiveOracle << Constants::VisibleOnline;
    QTest::newRow("missing: never stays")
        << "AckType" << Constants::VisibleNever << Constants::ArchiveOracle << Constants::VisibleNever;
    // AckType is missing in the Oracle archive but present online, so the same user choices that
    // are cut down above must come through untouched here.
    QTest::newRow("online mode: always stays")
        << "AckType" << Constants::VisibleAlways << Constants::Online << Constants::VisibleAlways;
    QTest::newRow("online mode: history stays")
        << "AckType" << Constants::VisibleHistory << Constants::Online << Constants::VisibleHistory;
    QTest::newRow("present in the value archive")
        << "AckType" << Constants::VisibleAlways << Constants::ArchiveValarch << Constants::VisibleAlways;
    QTest::newRow("value archive: missing")
        << "Panel" << Constants::VisibleAlways << Constants::ArchiveValarch << Constants::VisibleOnline;
    QTest::newRow("Oracle archive: present")
        << "Panel" << Constants::VisibleHistory << Constants::ArchiveOracle << Constants::VisibleHistory;
    QTest::newRow("everywhere") << "Text" << Constants::VisibleOldMeta << Constants::ArchiveOracle
                                << Constants::VisibleOldMeta;
}

void tst_ProxyModelConfiguration::columnVisibilityPerSourceMode()
{
    QFETCH(QString, id);
    QFETCH(Constants::ColumnVisibility, user);
    QFETCH(Constants::SourceMode, mode);
    QFETCH(Constants::ColumnVisibility, shown);

    ProxyModelConfiguration config(&m_log);
    QVERIFY(config.parse(Root, TestJson::fromText(QStringLiteral(R"({"columns": [{"id": "%1"}]})").arg(id))));
    const QSharedPointer<AlarmsModelColumn> column = config.getColumns().first();
    // The view column carries what the user chose: title "x", width 120 and the visibility of the
    // row. The mode is passed beside it, since the result depends on both the choice and the
    // availability that parse() took from the catalogue.
    column->applyUserSettings(
        QSharedPointer<AlarmViewColumn>(new AlarmViewColumn(&m_log, QStringLiteral("x"), 120, user)), mode);
    QCOMPARE(column->getVisibility(), shown);
    QCOMPARE(column->getWidth(), 120);
    QVERIFY(column->isAvailableForMode(Constants::Online));

    // A width of 0 is ignored and the last good width stays, so 120 is still there after the call.
    column->setWidth(0);
    QCOMPARE(column->getWidth(), 120);
}

// The document sets just a background source, which makes a mix-up of the two visible: the
// foreground lookup must give null instead of falling back to the background.
void tst_ProxyModelConfiguration::colourSourcePerRole()
{
    ProxyModelConfiguration config(&m_log);
    QVERIFY(config.parse(Root, TestJson::fromText(R"({"columns": [{"id": "Text", "backColor": {"id": "AlertColor",
                                                     "source": "partner"}}]})")));
    const QSharedPointer<AlarmsModelColumn> column = config.getColumns().first();
    QVERIFY(column->getColorSource(Qt::ForegroundRole).isNull());
    QVERIFY(column->getColorSourcePtr(Qt::ForegroundRole) == nullptr);
    // Display and edit role have nothing to do with colours, yet they give the background source
    // as well. Code that asks with such a role gets a source and not null. Both accessors, shared
    // pointer and raw pointer, must agree.
    for (const int role : { int(Qt::BackgroundRole), int(Qt::DisplayRole), int(Qt::EditRole) }) {
        QCOMPARE(column->getColorSource(role).data(), column->getBackColorSourcePtr());
        QCOMPARE(column->getColorSourcePtr(role), column->getBackColorSourcePtr());
    }
    QCOMPARE(column->getBackColorSource()->getSource(), Constants::Partner);
    QCOMPARE(column->getBackColorSource()->getId(), QStringLiteral("AlertColor"));
}

// A second parse() on the same object must start from a clean state. The result is compared with a
// new object that has read just the second document.
void tst_ProxyModelConfiguration::rereadGivesWhatAFirstReadGives()
{
    // This document leaves as much behind as it can: a header format, two columns, a colour
    // source, an error text and a failed validation. Each of them would show if the second read
    // did not clear it.
    const QString first = QStringLiteral(R"({"oldColumnHeaderFormat": "was %1",
        "columns": [{"id": "Text", "foreColor": {"id": "AlertForeColor"}}, {"id": "Nope", "title": "N"}]})");
    const QString second = QStringLiteral(R"({"columns": [{"id": "Priority", "title": "P"}]})");

    ProxyModelConfiguration fresh(&m_log);
    QVERIFY(fresh.parse(Root, TestJson::fromText(second)));

    ProxyModelConfiguration reread(&m_log);
    QVERIFY(!reread.parse(Root, TestJson::fromText(first)));
    QVERIFY(reread.isValidationFailed());
    QVERIFY(reread.parse(Root, TestJson::fromText(second)));
    QCOMPARE(describe(reread), describe(fresh));
    QCOMPARE(reread.getError(), QString());
    QVERIFY(!reread.isValidationFailed());
}

// Copies of a configuration hold the same column objects, and this decides both what a change
// affects and what counts as equal.
void tst_ProxyModelConfiguration::copiesShareColumns()
{
    const QJsonValue document = TestJson::fromText(R"({"columns": [{"id": "Text"}, {"id": "Priority"}]})");
    ProxyModelConfiguration first(&m_log);
    ProxyModelConfiguration second(&m_log);
    QVERIFY(first.parse(Root, document));
    QVERIFY(second.parse(Root, document));
    // Two reads of one document give equal columns but different configurations, so equal content
    // is not enough for configurations to compare equal. A copy does compare equal.
    QVERIFY(*first.getColumns().first() == *second.getColumns().first());
    QVERIFY(first != second);

    ProxyModelConfiguration copy(first);
    QVERIFY(copy == first);
    // The title is set through the copy and read through the original. Whoever wants to change
    // columns independently must not rely on copying the configuration.
    copy.getColumns().first()->setTitle(QStringLiteral("changed"));
    QCOMPARE(first.getColumns().first()->getTitle(), QStringLiteral("changed"));

    ProxyModelConfiguration invalid(&m_log);
    QVERIFY(!invalid.parse(Root, TestJson::fromText(R"({"columns": [{"id": "Nope"}]})")));
    ProxyModelConfiguration otherInvalid(&m_log);
    QVERIFY(!otherInvalid.parse(Root, TestJson::fromText(R"({"columns": 1})")));
    // The two failed for different reasons, an unknown property and a value that is no array, and
    // still compare equal. The error text does not take part.
    QVERIFY(invalid == otherInvalid);
    QVERIFY(invalid != first);
}

// The constructor with the flag builds the old-value twin of a column. The twin takes over the
// colour source by pointer and also the availability from the catalogue.
void tst_ProxyModelConfiguration::oldValueColumn()
{
    ProxyModelConfiguration config(&m_log);
    QVERIFY(config.parse(Root, TestJson::fromText(R"({"columns": [{"id": "AckType", "title": "Ack",
                                        "backColor": {"id": "AlertColor"}}]})")));
    // The reference stays good after the returned list is gone, because config shares ownership of
    // the column for the rest of the test.
    const AlarmsModelColumn& column = *config.getColumns().first();
    const AlarmsModelColumn old(column, true);
    QVERIFY(old.isOld());
    QVERIFY(!column.isOld());
    // Equality leaves out the old flag, so a comparison cannot tell a column from its twin;
    // isOld() must be asked for that.
    QVERIFY(old == column);
    QCOMPARE(old.getBackColorSourcePtr(), column.getBackColorSourcePtr());
    QVERIFY(!old.isAvailableForMode(Constants::ArchiveOracle));
    // The source is printed as its number here, so the default source "this" reads as 0.
    QCOMPARE(old.toString(), QStringLiteral("ID AckType, old: 1, source 0, title Ack"));
}

void tst_ProxyModelConfiguration::configureWithWrongEntryOnlyLogs()
{
    ProxyModelConfiguration config(&m_log);
    QVERIFY(config.parse(Root, TestJson::fromText(R"({"columns": [{"id": "Text"}]})")));
    AlarmsModelColumn& column = *config.getColumns().first();
    // An entry for another property that is missing in the Oracle archive. If configure() applied
    // it to the Text column, the availability check below would turn false.
    const AlarmProp missingForOracle(PropertyId::AckType, false, QString(), nullptr, true, false);

    // The comparison below covers the whole message list, so whatever parse() and earlier tests
    // logged must go first.
    m_log.clear();
    column.configure(nullptr);
    column.configure(&missingForOracle);
    QVERIFY(column.isAvailableForMode(Constants::ArchiveOracle));
    QCOMPARE(m_log.messages(),
        QStringList({ QStringLiteral("3 NULL AlarmProp to configure AlarmsModelColumn"),
            QStringLiteral("3 Wrong AlarmProp to configure AlarmsModelColumn: AckType != Text") }));
}

// Runs the tests with a QCoreApplication, so no display is needed. The include after it brings in
// the generated meta object code, which a Q_OBJECT class defined in a .cpp file requires.
QTEST_GUILESS_MAIN(tst_ProxyModelConfiguration)
#include "tst_ProxyModelConfiguration.moc"
