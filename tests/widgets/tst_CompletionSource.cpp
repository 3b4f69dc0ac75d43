/*
 * Runs the completion broker against a simulated project whose CTRL functions are plain C++
 * lambdas. A request or filter change queues a call, deliver() dispatches the queue, the scripted
 * function logs its arguments and answers, and the broker's completionsReady signal is turned into
 * short texts that the tests compare. init() must have installed the project before a source is
 * made, and cleanup() empties the runtime before the script pointer goes. The numbers 0 to 3 used
 * for the answer type stand for no completions, one list, lists that depend on filters, and lists
 * per system.
 */
#include "CompletionSource.h"
#include "CompletionSourceDoneCb.h"
#include "FilterCompletions.h"
#include "TestLog.h"

#include <DynVar.h>
#include <IntegerVar.h>
#include <Manager.h>
#include <MappingVar.h>
#include <MixedVar.h>
#include <RecVar.h>
#include <SimProjectBuilder.h>
#include <SimProjectLoader.h>
#include <SimRuntime.h>
#include <TextVar.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

#include <functional>

namespace {

const char* const Lib = "completion.ctl";

// Text goes in as Latin-1 and text() reads it back the same way, so characters outside that set
// would be lost.
Variable* dynText(const QStringList& values)
{
    auto* list = new DynVar(TEXT_VAR);
    for (const QString& value : values)
        list->append(new TextVar(CharString(value.toLatin1())));
    return list;
}

Variable* mapping(const QList<QPair<QString, Variable*>>& entries)
{
    auto* map = new MappingVar;
    for (const auto& entry : entries)
        map->setAt(new TextVar(CharString(entry.first.toLatin1())), entry.second);
    return map;
}

// A null value shows as a dash, which keeps it apart from an empty text in the recorded calls.
QString text(const Variable* value)
{
    return value ? QString::fromLatin1(value->toText().c_str()) : QStringLiteral("-");
}

// "name(prop, arg2)" with a dyn as "[a|b]" and a mapping as "{k=v}".
QString callText(const QString& function, const RecVar& args)
{
    QStringList parts { text(args.getAt(0)) };
    // The second argument tells the two functions apart: the master gets a list of systems, the
    // slave a mapping of filter values. Whatever is not a mapping is read as a list.
    const Variable* second = args.getAt(1);
    if (second && second->isA() == MAPPING_VAR) {
        const auto* map = static_cast<const MappingVar*>(second);
        QStringList entries;
        for (unsigned i = 0; i < map->getNumberOfItems(); ++i)
            entries << text(map->getKey(i)) + QLatin1Char('=') + text(map->getValue(i));
        parts << QLatin1Char('{') + entries.join(QLatin1Char(',')) + QLatin1Char('}');
    } else if (second) {
        const auto* list = static_cast<const DynVar*>(second);
        QStringList items;
        for (unsigned i = 0; i < list->getNumberOfItems(); ++i)
            items << text(list->getAt(i));
        parts << QLatin1Char('[') + items.join(QLatin1Char('|')) + QLatin1Char(']');
    }
    return function + QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// For master calls: it relies on the second argument being the list of systems, which is a mapping
// in slave calls.
QStringList systemsOf(const RecVar& args)
{
    QStringList systems;
    const auto* list = static_cast<const DynVar*>(args.getAt(1));
    for (unsigned i = 0; i < list->getNumberOfItems(); ++i)
        systems << text(list->getAt(i));
    return systems;
}

// What the project's CTRL functions answer, and what they were asked.
struct CtrlScript
{
    // Left empty, a function answers null, which the broker sees as a missing return value.
    std::function<Variable*(const RecVar&)> master;
    std::function<Variable*(const RecVar&)> slave;
    QStringList calls;
};
// The lambdas given to the project capture nothing and reach the running test's script through
// this pointer. It is valid between init() and cleanup().
CtrlScript* g_script = nullptr;

FilterWidgetConfiguration configuration(const MsgLoggingProducer* producer, const QJsonObject& json)
{
    FilterWidgetConfiguration config(producer);
    config.parse(QStringList { QStringLiteral("FilterWidget") }, json);
    return config;
}

QJsonObject ctrlConfig(const QString& lib = QLatin1String(Lib))
{
    return QJsonObject { { "completerLib", lib }, { "masterCompleterFunc", "master" },
        { "slaveCompleterFunc", "slave" } };
}

// One completionsReady: "<consumer number> <property>: <values>".
struct Announcements
{
    // The number in the text is 0 for an announcement that names no consumer. The object in last
    // is shared with the broker, so a test can see its state change after the signal.
    QStringList texts;
    QList<void*> consumers;
    QSharedPointer<FilterCompletions> last;
};

} // namespace

class tst_CompletionSource : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fixedLists_data();
    void fixedLists();
    void brokerSharing_data();
    void brokerSharing();
    void perSystemRequests();
    void systemsAskedWhileFirstCallPending();
    void unansweredCallStaysPending();
    void answerParsing_data();
    void answerParsing();
    void slaveAnswerOnlyToAsker();
    void emptyLibrary();
    void answerAfterBrokerGone();
    void demoLibrary_data();
    void demoLibrary();

private:
    QSharedPointer<CompletionSource> makeSource(const QJsonObject& json);
    void deliver();

    TestLog m_log;
    CtrlScript m_script;
    Announcements m_ready;
    // Their addresses serve as consumer identities and their values as the numbers in the
    // announcement texts, so A shows as 1 and B as 2.
    int m_consumerA = 1;
    int m_consumerB = 2;
};

void tst_CompletionSource::init()
{
    m_script = CtrlScript();
    g_script = &m_script;
    m_ready = Announcements();
    SimRuntime::instance().reset();
    QString error;
    // The two lambdas are the same for all tests, and g_script decides at call time what they
    // answer. The call is recorded before the answer is made, so one that returns null is counted
    // too.
    const bool installed = SimProjectBuilder()
                               .addSystem(1, QStringLiteral("System1"), true)
                               .addSystem(2, QStringLiteral("System2"))
                               .addSystem(3, QStringLiteral("System3"))
                               .addCtrlFunction(QLatin1String(Lib), QStringLiteral("master"),
                                   [](const RecVar& args) -> Variable* {
                                       g_script->calls << callText(QStringLiteral("master"), args);
                                       return g_script->master ? g_script->master(args) : nullptr;
                                   })
                               .addCtrlFunction(QLatin1String(Lib), QStringLiteral("slave"),
                                   [](const RecVar& args) -> Variable* {
                                       g_script->calls << callText(QStringLiteral("slave"), args);
                                       return g_script->slave ? g_script->slave(args) : nullptr;
                                   })
                               .install(&error);
    QVERIFY2(installed, qPrintable(error));
    m_log.clear();
}

void tst_CompletionSource::cleanup()
{
    // The runtime goes first: a call still queued could otherwise run with g_script already null.
    SimRuntime::instance().reset();
    g_script = nullptr;
}

QSharedPointer<CompletionSource> tst_CompletionSource::makeSource(const QJsonObject& json)
{
    auto source = QSharedPointer<CompletionSource>::create(&m_log, configuration(&m_log, json));
    connect(source.data(), &CompletionSource::completionsReady, this,
        [this](void* consumer, QSharedPointer<FilterCompletions> completions) {
            // The consumer pointer must be null or point to one of the int members, as it is
            // dereferenced here.
            const int number = consumer ? *static_cast<int*>(consumer) : 0;
            // Per-system lists are joined over all three systems in a fixed order, and a system
            // without a list adds nothing, so the text shows which systems have been answered.
            const QStringList values = completions->getType() == FilterCompletions::PerSystem
                ? completions->getCompletionsForSystems({ "System1", "System2", "System3" })
                : completions->getCompletions();
            // Passing name and values to one arg call keeps a percent sign in the name from being
            // taken for a place marker.
            m_ready.texts << QStringLiteral("%1 %2: %3")
                                 .arg(number)
                                 .arg(completions->getPropName(), values.join(QLatin1Char('|')));
            m_ready.consumers << consumer;
            m_ready.last = completions;
        });
    return source;
}

void tst_CompletionSource::deliver()
{
    // One round may queue further calls or answers, so it goes on until a dispatch has nothing
    // left to do.
    while (Manager::dispatch(0) > 0) { }
}

void tst_CompletionSource::fixedLists_data()
{
    QTest::addColumn<QJsonArray>("list");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("announced");

    QTest::newRow("values") << QJsonArray { "a", "B", "c" } << 1 << "1 Priority: a|B|c";
    QTest::newRow("empty") << QJsonArray() << 0 << "1 Priority: ";
}

// A fixed list wins over the configured library: the announcement comes inside the request, to the
// asker alone, and after dispatching no function has been called. An empty fixed list is announced
// as well, with type 0.
void tst_CompletionSource::fixedLists()
{
    QFETCH(QJsonArray, list);
    QFETCH(int, type);
    QFETCH(QString, announced);

    QJsonObject json = ctrlConfig();
    json.insert("completions", QJsonObject { { "Priority", list } });
    const auto source = makeSource(json);
    source->requestCompletions(&m_consumerA, QStringLiteral("Priority"), { "System1" });
    QCOMPARE(m_ready.texts, QStringList { announced });
    QCOMPARE(int(m_ready.last->getType()), type);
    deliver();
    QVERIFY(m_script.calls.isEmpty());
}

void tst_CompletionSource::brokerSharing_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<bool>("shared");

    // The empty key leaves both configurations equal; the other rows change one setting each, and
    // one difference is enough for a separate broker.
    QTest::newRow("equal") << QString() << QJsonValue() << true;
    QTest::newRow("other library") << "completerLib" << QJsonValue("other.ctl") << false;
    QTest::newRow("other master") << "masterCompleterFunc" << QJsonValue("m2") << false;
    QTest::newRow("other slave") << "slaveCompleterFunc" << QJsonValue("s2") << false;
    QTest::newRow("other fixed list") << "completions"
                                      << QJsonValue(QJsonObject { { "Priority", QJsonArray { "1", "3" } } }) << false;
}

void tst_CompletionSource::brokerSharing()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QFETCH(bool, shared);

    // Brokers live as long as the library: a library name of this row keeps the rows apart.
    QJsonObject first = ctrlConfig(QStringLiteral("sharing-%1.ctl").arg(QTest::currentDataTag()));
    first.insert("completions", QJsonObject { { "Priority", QJsonArray { "1", "2" } } });
    QJsonObject second = first;
    if (!key.isEmpty())
        second.insert(key, value);
    TestLog otherPanel;
    const auto a = CompletionSource::getInstance(&m_log, configuration(&m_log, first));
    const auto b = CompletionSource::getInstance(&otherPanel, configuration(&otherPanel, second));
    QCOMPARE(a == b, shared);
    QCOMPARE(CompletionSource::getInstance(&m_log, configuration(&m_log, first)), a);
    // Removing the second panel's log succeeds only where it was attached to this very broker,
    // that is when the row shares one.
    QCOMPARE(a->removeLogMsgConsumer(&otherPanel), shared);
}

void tst_CompletionSource::perSystemRequests()
{
    m_script.master = [](const RecVar& args) -> Variable* {
        QList<QPair<QString, Variable*>> lists;
        for (const QString& system : systemsOf(args))
            lists << qMakePair(system, dynText({ system.right(1) + "a", "", system.right(1) + "b" }));
        return mapping({ { "type", new IntegerVar(3) }, { "map", mapping(lists) } });
    };
    const auto source = makeSource(ctrlConfig());
    source->requestCompletions(&m_consumerA, QStringLiteral("dpElement"), { "System1", "System2" });
    QVERIFY(m_ready.texts.isEmpty());
    deliver();
    QCOMPARE(m_script.calls, QStringList { "master(dpElement, [System1|System2])" });
    // Empty texts of a system's list stay.
    QCOMPARE(m_ready.texts, QStringList { "0 dpElement: 1a||1b|2a|2b" });

    // Both systems are known by now, so the answer comes at once and only to the asker, number 2.
    source->requestCompletions(&m_consumerB, QStringLiteral("dpElement"), { "System1", "System2" });
    QCOMPARE(m_ready.texts.last(), QStringLiteral("2 dpElement: 1a||1b|2a|2b"));

    // System1 and System2 are not asked again: the second call carries System3 alone, and its
    // result is announced without a consumer, with the three lists together.
    source->requestCompletions(&m_consumerB, QStringLiteral("dpElement"), { "System1", "System2", "System3" });
    deliver();
    QCOMPARE(m_script.calls.last(), QStringLiteral("master(dpElement, [System3])"));
    QCOMPARE(m_script.calls.size(), 2);
    QCOMPARE(m_ready.texts.last(), QStringLiteral("0 dpElement: 1a||1b|2a|2b|3a|3b"));
}

void tst_CompletionSource::systemsAskedWhileFirstCallPending()
{
    m_script.master = [](const RecVar& args) -> Variable* {
        QList<QPair<QString, Variable*>> lists;
        for (const QString& system : systemsOf(args))
            lists << qMakePair(system, dynText({ system }));
        return mapping({ { "type", new IntegerVar(3) }, { "map", mapping(lists) } });
    };
    const auto source = makeSource(ctrlConfig());
    source->requestCompletions(&m_consumerA, QStringLiteral("dpElement"), { "System1" });
    // While the first call is under way, new systems are only collected: System2 from this
    // request, System3 from the connection change. One second call then fetches both, and System1,
    // which is in every list, is asked once.
    source->requestCompletions(&m_consumerB, QStringLiteral("dpElement"), { "System1", "System2" });
    source->systemConnectionChanged(&m_consumerB, { "System1", "System3" });
    deliver();
    QCOMPARE(m_script.calls, QStringList({ "master(dpElement, [System1])", "master(dpElement, [System2|System3])" }));
    QCOMPARE(m_ready.consumers, (QList<void*> { nullptr, nullptr }));
    QCOMPARE(m_ready.texts.last(), QStringLiteral("0 dpElement: System1|System2|System3"));
}

void tst_CompletionSource::unansweredCallStaysPending()
{
    m_script.master = [](const RecVar&) -> Variable* {
        return mapping({ { "type", new IntegerVar(3) }, { "map", mapping({ { "System1", dynText({ "x" }) } }) } });
    };
    const auto source = makeSource(ctrlConfig());
    // The first answer is delivered to get hold of the shared completions object; without it the
    // pending flag could not be read later.
    source->requestCompletions(&m_consumerA, QStringLiteral("dpElement"), { "System1" });
    deliver();
    source->requestCompletions(&m_consumerA, QStringLiteral("dpElement"), { "System2" });
    QCOMPARE(m_script.calls.size(), 1);
    // The answer never comes: the call is dropped with the runtime's queue.
    SimRuntime::instance().reset();
    QVERIFY(m_ready.last->isRequestPending());
    // With a call that stays pending, neither a request nor a connection change starts another
    // one; the systems are kept waiting and no announcement follows.
    source->requestCompletions(&m_consumerA, QStringLiteral("dpElement"), { "System3" });
    source->systemConnectionChanged(&m_consumerA, { "System1", "System2", "System3" });
    deliver();
    QCOMPARE(m_script.calls.size(), 1);
    QVERIFY(m_ready.last->isRequestPending());
    QCOMPARE(m_ready.texts.size(), 1);
}

// The answer column picks the case in the switch of answerParsing(). The type column is what the
// object holds afterwards, which may be set although the answer was faulty: the wrong list of
// answer 8 still leaves type 1.
void tst_CompletionSource::answerParsing_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("announced"); // empty: nothing
    QTest::addColumn<QString>("critical");

    // Type names come from the runtime itself, so the expected messages do not depend on how it
    // spells them.
    const QString mappingName = QString::fromLatin1(Variable::getTypeName(MAPPING_VAR));
    const QString dynTextName = QString::fromLatin1(Variable::getTypeName(DYNTEXT_VAR));
    const QString textName = QString::fromLatin1(Variable::getTypeName(TEXT_VAR));
    const QString intName = QString::fromLatin1(Variable::getTypeName(INTEGER_VAR));

    // The texts a, empty and b give a|b; unlike lists per system, a single list loses its empty
    // texts.
    QTest::newRow("one list, empty texts dropped") << 0 << 1 << "0 P: a|b" << QString();
    QTest::newRow("list inside a mixed value") << 1 << 1 << "0 P: m" << QString();
    QTest::newRow("no completions") << 2 << 0 << QString() << QString();
    // The list here names the filter properties the completions depend on, not values, so the
    // announcement carries none.
    QTest::newRow("depends on filters") << 3 << 2 << "0 P: " << QString();
    QTest::newRow("no return value") << 4 << 0 << QString()
                                     << "No return value from CTRL function master for alarm property P";
    QTest::newRow("not a mapping") << 5 << 0 << QString()
                                   << "The value returned by CTRL function master for alarm property P is " + textName
            + ", expected type is " + mappingName;
    QTest::newRow("type 4") << 6 << 0 << QString() << "unexpected type value 4returned by master for alarm property P";
    QTest::newRow("no type") << 7 << 0 << QString()
                             << "mapping returned by master for alarm property P: mapping doesn't contain key 'type'";
    QTest::newRow("list of wrong type")
        << 8 << 1 << QString()
        << "mapping returned by master for alarm property P: mapping value for key 'list' has a type " + intName
            + ", expected type " + dynTextName;
    QTest::newRow("map key not a text") << 9 << 3 << QString() << "Map key is not TextVar, but rather " + intName;
}

void tst_CompletionSource::answerParsing()
{
    QFETCH(int, answer);
    QFETCH(int, type);
    QFETCH(QString, announced);
    QFETCH(QString, critical);

    m_script.master = [answer](const RecVar&) -> Variable* {
        switch (answer) {
        case 0:
            return mapping({ { "type", new IntegerVar(1) }, { "list", dynText({ "a", "", "b" }) } });
        case 1:
            // Both values of this mapping are wrapped once more and have to be unwrapped before
            // they can be used.
            return mapping({ { "type", new MixedVar(new IntegerVar(1)) }, { "list", new MixedVar(dynText({ "m" })) } });
        case 2:
            return mapping({ { "type", new IntegerVar(0) } });
        case 3:
            return mapping({ { "type", new IntegerVar(2) }, { "list", dynText({ "SystemName" }) } });
        case 4:
            return nullptr;
        case 5:
            return new TextVar("list");
        case 6:
            return mapping({ { "type", new IntegerVar(4) } });
        case 7:
            return mapping({ { "list", dynText({ "a" }) } });
        case 8:
            return mapping({ { "type", new IntegerVar(1) }, { "list", new IntegerVar(5) } });
        default: {
            auto* map = new MappingVar;
            map->setAt(new IntegerVar(1), dynText({ "a" }));
            return mapping({ { "type", new IntegerVar(3) }, { "map", map } });
        }
        }
    };
    const auto source = makeSource(ctrlConfig());
    source->requestCompletions(&m_consumerA, QStringLiteral("P"), { "System1" });
    deliver();
    QCOMPARE(m_ready.texts, announced.isEmpty() ? QStringList() : QStringList { announced });
    QCOMPARE(
        m_log.textsOfSeverity(MsgLoggerEnums::Critical), critical.isEmpty() ? QStringList() : QStringList { critical });

    // Later requests answer from what the object now holds.
    m_ready = Announcements();
    source->requestCompletions(&m_consumerA, QStringLiteral("P"), { "System1" });
    deliver();
    // Even rows that announced nothing before get exactly one announcement now. The per-system row
    // may get none, as its map held no usable list; the fallback type 3 below then stands for the
    // missing object.
    if (type != 3)
        QCOMPARE(m_ready.texts.size(), 1);
    QCOMPARE(int(m_ready.last ? m_ready.last->getType() : FilterCompletions::Type(3)), type);
}

void tst_CompletionSource::slaveAnswerOnlyToAsker()
{
    m_script.master = [](const RecVar&) -> Variable* {
        return mapping({ { "type", new IntegerVar(2) }, { "list", dynText({ "SystemName", "dpElement" }) } });
    };
    m_script.slave = [](const RecVar&) -> Variable* { return mapping({ { "list", dynText({ "Pump failure" }) } }); };
    const auto source = makeSource(ctrlConfig());
    source->requestCompletions(&m_consumerA, QStringLiteral("Text"), { "System1" });
    deliver();
    QCOMPARE(m_ready.texts, QStringList { "0 Text: " });
    QVERIFY(m_ready.last->dependsOnFilter(QStringLiteral("dpElement")));

    // Priority is not among the properties the master named, so this change causes no call.
    source->filterChanged(&m_consumerB, QStringLiteral("Priority"), { { "Priority", "3" } });
    deliver();
    QCOMPARE(m_script.calls.size(), 1);

    // SystemName is among them, and the slave gets the whole set of filter values, the empty
    // Priority included.
    source->filterChanged(
        &m_consumerB, QStringLiteral("SystemName"), { { "SystemName", "System1" }, { "Priority", "" } });
    deliver();
    QCOMPARE(m_script.calls.last(), QStringLiteral("slave(Text, {Priority=,SystemName=System1})"));
    // Filter values can differ from one asker to the next, so the slave's result goes to the
    // consumer that reported the change, and not to all.
    QCOMPARE(m_ready.texts.last(), QStringLiteral("2 Text: Pump failure"));
    QCOMPARE(m_ready.consumers.last(), static_cast<void*>(&m_consumerB));
    QCOMPARE(int(m_ready.last->getType()), 2);
}

void tst_CompletionSource::emptyLibrary()
{
    const auto source = makeSource(ctrlConfig(QString()));
    source->requestCompletions(&m_consumerA, QStringLiteral("P"), { "System1" });
    deliver();
    QVERIFY(m_ready.texts.isEmpty());
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Critical),
        QStringList { "Empty CTRL library name for requesting gilter completions" });
    // The failed attempt was logged but not announced. It leaves an object without completions,
    // and a repeated request gets its empty list at once.
    source->requestCompletions(&m_consumerA, QStringLiteral("P"), { "System1" });
    QCOMPARE(m_ready.texts, QStringList { "1 P: " });

    const auto unknown = makeSource(ctrlConfig(QStringLiteral("missing.ctl")));
    m_log.clear();
    unknown->requestCompletions(&m_consumerA, QStringLiteral("P"), { "System1" });
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Critical),
        QStringList { "Failed to check in script: #uses \"missing.ctl\"" });
    QVERIFY(m_script.calls.isEmpty());
}

void tst_CompletionSource::answerAfterBrokerGone()
{
    m_script.master = [](const RecVar&) -> Variable* {
        return mapping({ { "type", new IntegerVar(1) }, { "list", dynText({ "a" }) } });
    };
    auto source = makeSource(ctrlConfig());
    source->requestCompletions(&m_consumerA, QStringLiteral("P"), { "System1" });
    // The call is already queued when its broker dies. The function still runs, and the answer
    // then has to be dropped without touching the destroyed object.
    source.reset();
    deliver();
    QCOMPARE(m_script.calls.size(), 1);
    QVERIFY(m_ready.texts.isEmpty());
}

void tst_CompletionSource::demoLibrary_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("announced");

    QTest::newRow("no completions") << "Priority" << 0 << QString();
    QTest::newRow("one list") << "SystemName" << 1 << "0 SystemName: System1|System2|System3";
    QTest::newRow("depends on filters") << "Text" << 2 << "1 Text: Pump failure|Pump warning|Level high";
    QTest::newRow("per system") << "dpElement" << 3 << "0 dpElement: pump1.state|pump2.state|tank1.level|tank2.level";
}

void tst_CompletionSource::demoLibrary()
{
    QFETCH(QString, property);
    QFETCH(int, type);
    QFETCH(QString, announced);

    // Removes the project installed by init(), since the demo project brings its own systems and
    // functions.
    SimRuntime::instance().reset();
    const QString demo = QFileInfo(QStringLiteral(__FILE__))
                             .absoluteDir()
                             .absoluteFilePath(QStringLiteral("../../platform/demo/demo-project.json"));
    QString error;
    QVERIFY2(SimProjectLoader::loadFile(demo, error), qPrintable(error));
    const auto source = makeSource(QJsonObject { { "completerLib", "completer.ctl" },
        { "masterCompleterFunc", "masterCompleterFunc" }, { "slaveCompleterFunc", "slaveCompleterFunc" } });
    source->requestCompletions(&m_consumerA, property, { "System1", "System2" });
    deliver();
    // The first announcement of such a property is empty, so it is cleared before the filter
    // change asks for the real list. The slave may need more than one round, hence up to 20
    // dispatches until something arrives.
    if (type == FilterCompletions::DependsOnFilter) {
        m_ready.texts.clear();
        source->filterChanged(&m_consumerA, QStringLiteral("SystemName"), { { "SystemName", "System1" } });
        for (int round = 0; round < 20 && m_ready.texts.isEmpty(); ++round)
            Manager::dispatch(0.5);
    }
    QCOMPARE(m_ready.texts, announced.isEmpty() ? QStringList() : QStringList { announced });
    QVERIFY(m_log.textsOfSeverity(MsgLoggerEnums::Critical).isEmpty());
    // Priority announced nothing so far, so this request is what provides an object whose type can
    // be checked.
    source->requestCompletions(&m_consumerA, property, { "System1" });
    QVERIFY(m_ready.last);
    QCOMPARE(int(m_ready.last->getType()), type);
}

QTEST_MAIN(tst_CompletionSource)
#include "tst_CompletionSource.moc"
