// One filter set tab: its name, the filter set read from and shown in the editors of the page that the panel
// plug-in builds, and the completions handed to the editors.

#include "AlarmScreenConfiguration.h"
#include "CompletionSource.h"
#include "FilterCompletions.h"
#include "PanelTestProject.h"
#include "SingleFilterTab.h"
#include "SourceAndFiltersUi.h"
#include "TestLog.h"
#include "ValueFilterSingleValue.h"
#include "WildcardConfig.h"

#include <DynVar.h>
#include <IntegerVar.h>
#include <MappingVar.h>
#include <TextVar.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QRadioButton>
#include <QScopedPointer>
#include <QtTest>

namespace {

// "Text=a" or "Text/1=a": a single-value filter on property Text (of value source 1) for value "a".
QSharedPointer<ValueFilter> makeFilter(const MsgLoggingProducer* log, const QString& spec)
{
    // "Text/1=a" splits into target "Text/1" and value "a", then into property "Text" and source
    // 1. For "Text=a" the part after the slash is empty, and toInt() turns that into source 0.
    const QString target = spec.section(QLatin1Char('='), 0, 0);
    const auto source = static_cast<Constants::ValueSource>(target.section(QLatin1Char('/'), 1, 1).toInt());
    QSharedPointer<ValueFilterSingleValue> filter(
        new ValueFilterSingleValue(WildcardConfig(log), target.section(QLatin1Char('/'), 0, 0), source, false));
    // Takes everything after the first equals sign, so a value may contain further ones.
    filter->setFilterValue(spec.section(QLatin1Char('='), 1));
    return filter;
}

Variable* dynText(const QStringList& values)
{
    // Values pass through Latin-1 here, so test data has to stay within that character set.
    auto* list = new DynVar(TEXT_VAR);
    for (const QString& value : values)
        list->append(new TextVar(CharString(value.toLatin1())));
    return list;
}

// What a CTRL master function answers: {"type": type, "list": values}.
QScopedPointer<Variable> answer(int type, const QStringList& values)
{
    auto* map = new MappingVar;
    map->setAt(new TextVar(CharString("type")), new IntegerVar(type));
    map->setAt(new TextVar(CharString("list")), dynText(values));
    // QScopedPointer can be neither copied nor moved, so the object is built directly in the
    // caller's place, which C++17 guarantees. Callers use data() within the same expression,
    // because the map is deleted at its end.
    return QScopedPointer<Variable>(map);
}

} // namespace

class tst_SingleFilterTab : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void nameFollowsInclusion();
    void filterSetFromEditors_data();
    void filterSetFromEditors();
    void displayRuleSet_data();
    void displayRuleSet();
    void noPage();
    void dependencyWiringOnce();
    void completionsByType_data();
    void completionsByType();

private:
    // A configured tab whose page holds editors for `editors` ("Text,Priority/1").
    SingleFilterTab* makeTab(const QString& editors, unsigned int number = 1, const QString& builder = "panelA");

    // These hold the parts of one test in order of creation: project, configuration, tab. init()
    // releases the old tab and configuration before it replaces the project.
    QScopedPointer<PanelTestProject> m_project;
    QScopedPointer<AlarmScreenConfiguration> m_config;
    QScopedPointer<SingleFilterTab> m_tab;
    QSharedPointer<CompletionSource> m_source;
    TestLog m_log;
};

void tst_SingleFilterTab::initTestCase()
{
    // QSignalSpy stores signal arguments as QVariant, and nameFollowsInclusion() reads the tab
    // pointer back from one.
    qRegisterMetaType<SingleFilterTab*>();
}

void tst_SingleFilterTab::init()
{
    // Runs before each test and each data row. The tab goes first, since it was configured from
    // the configuration that is dropped next.
    m_tab.reset();
    m_config.reset();
    m_project.reset(new PanelTestProject);
    // Makes the builder name "panelA", the default in makeTab(), known to the project; the plug-in
    // comes from a macro set by the build.
    m_project->addLevel({ { "panelA", QStringLiteral(TEST_PANEL_PLUGIN_A) } });
    m_log.clear();
}

SingleFilterTab* tst_SingleFilterTab::makeTab(const QString& editors, unsigned int number, const QString& builder)
{
    // For "Text,Priority" the page is asked for two editors in that order. An empty builder name
    // selects the built-in panel, as noPage() does.
    const QJsonObject filterWidget { { "widgetBuilder", builder },
        { "builderOptions", QJsonObject { { "editors", editors } } } };
    m_project->addConfig(
        "screen", QString::fromUtf8(QJsonDocument(QJsonObject { { "FilterWidget", filterWidget } }).toJson()));
    QString error;
    // The configuration has to be added before install(), and install() has to succeed before
    // fillFromDp() can read "screen". Each failure is logged and ends in a null pointer, which is
    // why callers begin with QVERIFY(tab).
    if (!m_project->install(&error)) {
        qWarning() << error;
        return nullptr;
    }
    m_config.reset(new AlarmScreenConfiguration(&m_log));
    if (!m_config->fillFromDp(QStringLiteral("screen"))) {
        qWarning() << m_config->getError();
        return nullptr;
    }
    m_source = CompletionSource::getInstance(&m_log, m_config->getFilterWidgetConfig());
    m_tab.reset(new SingleFilterTab(&m_log, number, nullptr));
    QStringList properties;
    m_tab->configure(*m_config, m_source, properties);
    // Drops messages from the setup, so that a test comparing the complete list of warnings sees
    // only its own.
    m_log.clear();
    // m_tab keeps ownership; the pointer is valid until the next makeTab() or init().
    return m_tab.data();
}

// The value each editor holds, in page order; "-" for none.
static QStringList editorValues(SingleFilterTab* tab)
{
    QStringList values;
    // findChildren() walks the children in the order in which they were added, which makes the
    // index of an editor match its place in the "editors" option.
    for (const WFilter* editor : tab->findChildren<WFilter*>()) {
        // The editors come from the plug-in and are known here only as WFilter, so the tests talk
        // to them through properties. One that was never set gives an invalid QVariant, shown as
        // "-".
        const QVariant value = editor->property("value");
        values << (value.isValid() ? value.toString() : QStringLiteral("-"));
    }
    return values;
}

void tst_SingleFilterTab::nameFollowsInclusion()
{
    SingleFilterTab* const tab = makeTab("Text", 3);
    QVERIFY(tab);
    QCOMPARE(tab->getFilterNumber(), 3u);
    QCOMPARE(tab->getName(), QStringLiteral("Filter #3: Include"));
    QSignalSpy names(tab, &SingleFilterTab::newName);
    QSignalSpy changes(tab, &SingleFilterTab::filterChanged);
    tab->findChild<QRadioButton*>("radioButtonExclude")->click();
    // Two radio buttons change with this click, but the new name must be announced once.
    QCOMPARE(names.size(), 1);
    QCOMPARE(names.first().at(0).value<SingleFilterTab*>(), tab);
    QCOMPARE(names.first().at(1).toString(), QStringLiteral("Filter #3: Exclude"));
    QCOMPARE(tab->getName(), QStringLiteral("Filter #3: Exclude"));
    // Switching between include and exclude counts as a change of name, not of a filter.
    QCOMPARE(changes.size(), 0);
}

void tst_SingleFilterTab::filterSetFromEditors_data()
{
    QTest::addColumn<QString>("editors");
    QTest::addColumn<QStringList>("values"); // per editor, "-" for none
    QTest::addColumn<bool>("exclude");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<QStringList>("filters"); // value id = value

    QTest::newRow("nothing entered") << "Text,Priority" << QStringList { "-", "-" } << false << false << QStringList();
    // The empty Priority editor adds no filter, and the two Text editors add one each, in page
    // order.
    QTest::newRow("two of three") << "Text,Priority,Text" << QStringList { "a", "-", "b" } << false << true
                                  << QStringList { "Text=a", "Text=b" };
    QTest::newRow("exclude set") << "Priority" << QStringList { "3" } << true << false << QStringList { "Priority=3" };
}

void tst_SingleFilterTab::filterSetFromEditors()
{
    QFETCH(QString, editors);
    QFETCH(QStringList, values);
    QFETCH(bool, exclude);
    QFETCH(bool, matchCase);
    QFETCH(QStringList, filters);

    SingleFilterTab* const tab = makeTab(editors);
    QVERIFY(tab);
    const QList<WFilter*> found = tab->findChildren<WFilter*>();
    // Guards the at(i) calls below: the page must hold exactly one editor per value.
    QCOMPARE(found.size(), values.size());
    for (int i = 0; i < values.size(); ++i) {
        // A "-" leaves the property unset, which differs from entering an empty text.
        if (values.at(i) != QLatin1String("-"))
            found.at(i)->setProperty("value", values.at(i));
    }
    if (exclude)
        tab->findChild<QRadioButton*>("radioButtonExclude")->setChecked(true);

    // Case sensitivity is not kept in the tab; the caller passes it in and each filter of the set
    // must carry it.
    const FilterRuleSet set = tab->getFilterSet(matchCase);
    QCOMPARE(set.isInclude(), !exclude);
    QStringList actual;
    for (const QSharedPointer<ValueFilter>& filter : set.getValueFilters()) {
        // The cast relies on the test editors producing single-value filters. An entry then reads
        // like "Priority=3".
        actual << filter->getValueId() + QLatin1Char('=')
                + static_cast<const ValueFilterSingleValue*>(filter.data())->getFilterValue().toString();
        QCOMPARE(filter->isMatchCase(), matchCase);
    }
    QCOMPARE(actual, filters);
}

void tst_SingleFilterTab::displayRuleSet_data()
{
    QTest::addColumn<QString>("editors");
    // "0=" makes editor 0 refuse without a reason, while "1=no pattern" makes editor 1 refuse with
    // that text.
    QTest::addColumn<QStringList>("refusals"); // editor index = error text of its refusal
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<bool>("include");
    // In these rows 0 means that no filter was left over, 1 that some were, 2 that none could be
    // shown and 3 that an editor reported an error.
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("values"); // per editor afterwards
    QTest::addColumn<QStringList>("unshown"); // filters named in a warning
    QTest::addColumn<bool>("includeChecked");
    QTest::addColumn<QString>("error");

    QTest::newRow("all shown") << "Text,Priority" << QStringList() << QStringList { "Text=a", "Priority=3" } << false
                               << 0 << QStringList { "a", "3" } << QStringList() << false << QString();
    // With nothing to show, nothing is left over, so the result is 0; the tab still switches to
    // Exclude.
    QTest::newRow("empty exclude set") << "Text" << QStringList() << QStringList() << false << 0 << QStringList { "-" }
                                       << QStringList() << false << QString();
    // Text finds its editor and Priority does not. The rest of the set is shown anyway, and the
    // missing filter is named in a warning.
    QTest::newRow("one of two without editor")
        << "Text" << QStringList() << QStringList { "Text=a", "Priority=3" } << true << 1 << QStringList { "a" }
        << QStringList { "Priority=3" } << true << QString();
    // The property name matches but the value source does not, and both have to.
    QTest::newRow("other value source has no editor")
        << "Text" << QStringList() << QStringList { "Text/1=a" } << true << 2 << QStringList { "-" }
        << QStringList { "Text/1=a" } << true << QString();
    // A silent refusal means "not mine": the search goes on and the second Text editor takes the
    // value.
    QTest::newRow("refused silently, next editor takes it")
        << "Text,Text" << QStringList { "0=" } << QStringList { "Text=a" } << true << 0 << QStringList { "-", "a" }
        << QStringList() << true << QString();
    // No filter could be shown, yet the tab follows the set to Exclude.
    QTest::newRow("refused silently by the only editor")
        << "Text" << QStringList { "0=" } << QStringList { "Text=a" } << false << 2 << QStringList { "-" }
        << QStringList { "Text=a" } << false << QString();
    // Priority=3 is placed first. Editor 1 then refuses Text=a with a reason, so editor 2 is never
    // tried and no warning is logged. Include stays checked although the set excludes, so the
    // switch comes only after the filters have been placed.
    QTest::newRow("refused with a reason ends at once")
        << "Priority,Text,Text" << QStringList { "1=no pattern" } << QStringList { "Priority=3", "Text=a" } << false
        << 3 << QStringList { "3", "-", "-" } << QStringList() << true
        << "error displaying filter for 'Text': no pattern";
}

void tst_SingleFilterTab::displayRuleSet()
{
    QFETCH(QString, editors);
    QFETCH(QStringList, refusals);
    QFETCH(QStringList, filters);
    QFETCH(bool, include);
    QFETCH(int, result);
    QFETCH(QStringList, values);
    QFETCH(QStringList, unshown);
    QFETCH(bool, includeChecked);
    QFETCH(QString, error);

    SingleFilterTab* const tab = makeTab(editors);
    QVERIFY(tab);
    const QList<WFilter*> found = tab->findChildren<WFilter*>();
    // The part after the equals sign becomes the reason; for "0=" it is empty, but the property is
    // set all the same.
    for (const QString& refusal : refusals)
        found.at(refusal.section('=', 0, 0).toInt())->setProperty("refuse", refusal.section('=', 1));
    FilterRuleSet set(WildcardConfig(&m_log), include, false);
    for (const QString& spec : filters)
        set.addValueFilter(makeFilter(&m_log, spec));

    QString actualError;
    QCOMPARE(int(tab->displayRuleSet(set, false, actualError)), result);
    QCOMPARE(actualError, error);
    QCOMPARE(editorValues(tab), values);
    QStringList warnings;
    // The expected message is built from an equal filter's toString(), so the wording of a filter
    // is not fixed by this test.
    for (const QString& spec : unshown)
        warnings << "No widget found to display filter [" + makeFilter(&m_log, spec)->toString() + "]";
    // Compares the whole list, so an additional warning fails the test as well.
    QCOMPARE(m_log.texts(MsgLoggerEnums::Warning), warnings);
    QCOMPARE(tab->findChild<QRadioButton*>("radioButtonInclude")->isChecked(), includeChecked);
}

void tst_SingleFilterTab::noPage()
{
    // The built-in panel gives no page: the tab has no editors and contributes an empty set.
    SingleFilterTab* const tab = makeTab("Text", 1, QString());
    QVERIFY(tab);
    QVERIFY(tab->findChildren<WFilter*>().isEmpty());
    QVERIFY(tab->findChildren<SourceAndFiltersUi*>().isEmpty());
    const FilterRuleSet set = tab->getFilterSet(false);
    // Include is the default, so an empty set from such a tab excludes nothing.
    QVERIFY(set.isInclude());
    QVERIFY(set.isEmpty());
}

void tst_SingleFilterTab::dependencyWiringOnce()
{
    SingleFilterTab* const tab = makeTab("Text,SystemName,SystemName,dpElement,Other");
    QVERIFY(tab);
    QSharedPointer<FilterCompletions> completions(new FilterCompletions(&m_log, QStringLiteral("Text"), QStringList()));
    // Type 2 says that the values for Text depend on other filters, and the list names their
    // properties.
    completions->applyCtrlCallReturnValue(nullptr, answer(2, { "SystemName", "dpElement" }).data());
    QCOMPARE(int(completions->getType()), int(FilterCompletions::DependsOnFilter));

    // The same completions may arrive repeatedly; connecting again each time would raise the
    // counts below to 3.
    for (int round = 0; round < 3; ++round)
        tab->completionsReady(completions, { "System1" });

    QStringList listeners;
    for (const WFilter* editor : tab->findChildren<WFilter*>())
        listeners << editor->getColumnId() + QLatin1Char('=')
                + QString::number(editor->property("textListeners").toInt());
    // Each property named in the list is listened to once: of the two SystemName editors only the
    // first is connected, and Other is not named at all.
    QCOMPARE(listeners, QStringList({ "Text=0", "SystemName=1", "SystemName=0", "dpElement=1", "Other=0" }));
    // The slave function has not answered yet: the editor of the property gets the empty list.
    const WFilter* const text = tab->findChild<WFilter*>("Text");
    // isValid() tells an empty list that was delivered from one that never came.
    QVERIFY(text->property("completions").isValid());
    QCOMPARE(text->property("completions").toStringList(), QStringList());
}

void tst_SingleFilterTab::completionsByType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QStringList>("expected");
    // The unsorted values show that the order of the answer is kept.
    QTest::newRow("single list") << 1 << QStringList { "b", "a" } << QStringList { "b", "a" };
    // With type 0 the values in the answer are ignored, and the editors receive an empty list.
    QTest::newRow("none") << 0 << QStringList { "b" } << QStringList();
}

void tst_SingleFilterTab::completionsByType()
{
    QFETCH(int, type);
    QFETCH(QStringList, list);
    QFETCH(QStringList, expected);

    SingleFilterTab* const tab = makeTab("Text,Priority,Text");
    QVERIFY(tab);
    QSharedPointer<FilterCompletions> completions(new FilterCompletions(&m_log, QStringLiteral("Text"), QStringList()));
    completions->applyCtrlCallReturnValue(nullptr, answer(type, list).data());
    tab->completionsReady(completions, { "System1" });

    QStringList received;
    for (const WFilter* editor : tab->findChildren<WFilter*>()) {
        const QVariant value = editor->property("completions");
        // "Text:" means that an empty list was delivered, "Text:-" that nothing was.
        received << editor->getColumnId() + QLatin1Char(':')
                + (value.isValid() ? value.toStringList().join('|') : QStringLiteral("-"));
    }
    const QString text = QStringLiteral("Text:") + expected.join('|');
    // Both Text editors get the same list, "Text:b|a" in the first row, and the Priority editor
    // between them is left alone.
    QCOMPARE(received, QStringList({ text, "Priority:-", text }));
    QCOMPARE(m_log.texts(MsgLoggerEnums::Warning), QStringList());
}

QTEST_MAIN(tst_SingleFilterTab)
#include "tst_SingleFilterTab.moc"
