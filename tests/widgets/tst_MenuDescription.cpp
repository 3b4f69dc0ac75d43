/*
 * Checks how the answer of a script function, a mapping with a JSON text and two coordinates,
 * becomes a tree of menu items, and which errors are logged when it cannot. Short string specs are
 * turned into the mapping by makeAnswer and makeValue, and describe writes the finished tree back
 * as text for comparison. A large table covers the accepted forms and the exact error texts;
 * further tests cover results that are no mapping, a full tree and the sharing of items between
 * copies. All tests log into one member, which init empties before each test and each table row.
 */
#include "MenuDescription.h"
#include "TestLog.h"

#include <IntegerVar.h>
#include <MappingVar.h>
#include <MixedVar.h>
#include <TextVar.h>

#include <QtTest>

#include <memory>

namespace {

// The expected error texts below contain this name literally, so they must change together with
// it.
const QString Function = QStringLiteral("onRowClick");
const QString None = QStringLiteral("<none>");
const QString MixedPrefix = QStringLiteral("<mixed>");

// A value of the answer: "<none>" leaves the key out (an empty MixedVar inside "<mixed>"), "<int>" and "<text>" give a
// value of that type instead,
// "<mixed>..." wraps the rest in a MixedVar; anything else is a value of the key's own type.
Variable* makeValue(const QString& spec, bool isText)
{
    if (spec == None)
        return nullptr;
    // Strips the prefix and builds the rest by recursion: "<mixed>10" for a number key becomes a
    // MixedVar around an IntegerVar of 10. The type of the key is passed on, as the rest may need
    // it.
    if (spec.startsWith(MixedPrefix))
        return new MixedVar(makeValue(spec.mid(MixedPrefix.size()), isText));
    // The two type markers are tested before isText, since their purpose is to give a key a value
    // of the wrong type.
    if (spec == QLatin1String("<int>"))
        return new IntegerVar(5);
    if (spec == QLatin1String("<text>"))
        return new TextVar("5");
    if (isText)
        return new TextVar(CharString(spec.toUtf8()));
    // toInt() gives 0 for text that is no number, so a mistyped spec shows up as coordinate 0 and
    // not as an error here.
    return new IntegerVar(spec.toInt());
}

std::unique_ptr<MappingVar> makeAnswer(const QString& menu, const QString& menuX, const QString& menuY)
{
    std::unique_ptr<MappingVar> answer(new MappingVar);
    // An extra key ensures that values are looked up by name and that the mapping is not empty
    // even when all three keys are left out.
    answer->setAt(new TextVar("unrelated"), new IntegerVar(1));
    // The flag says whether the key expects text: true for the menu, false for the two
    // coordinates.
    const QList<QPair<const char*, QPair<QString, bool>>> keys = {
        { "menu", { menu, true } },
        { "menuX", { menuX, false } },
        { "menuY", { menuY, false } },
    };
    for (const auto& key : keys) {
        // Leaving the key out is a different case from storing an empty value, and the two give
        // different errors.
        if (key.second.first != None)
            answer->setAt(new TextVar(key.first), makeValue(key.second.first, key.second.second));
    }
    return answer;
}

// The tree as text: "type(label)=value flags[sub-items]".
QString describe(const MenuDescription& item)
{
    // Indexed by the numeric item type, so the names must stand in the order of the enum, from
    // root to cascade.
    static const QStringList types = { QStringLiteral("root"), QStringLiteral("label"), QStringLiteral("separator"),
        QStringLiteral("push"), QStringLiteral("check"), QStringLiteral("cascade") };
    QString text = types.at(item.getType());
    if (item.getType() != MenuDescription::Root && item.getType() != MenuDescription::Separator)
        text += QLatin1Char('(') + item.getLabel() + QLatin1Char(')');
    // Only push and check items carry a value; for the other types none is printed.
    if (item.getType() == MenuDescription::Push || item.getType() == MenuDescription::Check)
        text += QLatin1Char('=') + QString::number(item.getValue());
    if (item.getType() == MenuDescription::Check)
        text += item.isChecked() ? QStringLiteral(" checked") : QStringLiteral(" unchecked");
    // Only the unusual state is written. A disabled push with value 2 reads "push(Ack)=2
    // disabled", an enabled one has no flag.
    if (!item.isEnabled())
        text += QStringLiteral(" disabled");
    // Brackets are printed even without children, so an empty cascade reads "cascade(More)[]".
    // Children go through the same function, which covers any depth.
    if (item.getType() == MenuDescription::Root || item.getType() == MenuDescription::Cascade) {
        QStringList items;
        for (const QSharedPointer<MenuDescription>& child : item.getItems())
            items << describe(*child);
        text += QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    return text;
}

} // namespace

class tst_MenuDescription : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void parse_data();
    void parse();
    void resultNotMapping_data();
    void resultNotMapping();
    void tree();
    void copiesShareItems();

private:
    TestLog m_log;
};

void tst_MenuDescription::init()
{
    // Qt Test calls init() before each data row too. Without it the errors of earlier rows would
    // pile up, as one test object serves the whole run.
    m_log.clear();
}

void tst_MenuDescription::parse_data()
{
    // There is no column for menuY; parse() passes a fixed 20.
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("menuX");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QStringList>("errors");

    const QString push = QStringLiteral(R"([{"type":"push","label":"Ack","value":1}])");

    QTest::newRow("push") << push << "10" << true << QStringList();
    // Both the text and the coordinate are wrapped, so a MixedVar around a value of the right type
    // must be accepted for either.
    QTest::newRow("values in mixed") << MixedPrefix + push << "<mixed>10" << true << QStringList();
    QTest::newRow("only a separator") << R"([{"type":"separator"}])"
                                      << "10" << true << QStringList();
    QTest::newRow("label with enabled") << R"([{"type":"label","label":"L","enabled":false}])"
                                        << "10" << true << QStringList();
    // A missing list of items and an empty one are both valid for a cascade, while an empty list
    // at the top level is an error.
    QTest::newRow("cascade without items") << R"([{"type":"cascade","label":"File"}])"
                                           << "10" << true << QStringList();
    QTest::newRow("cascade with empty items") << R"([{"type":"cascade","label":"File","items":[]}])"
                                              << "10" << true << QStringList();

    // The answer.
    QTest::newRow("no menu key") << None << "10" << false
                                 << QStringList { "mapping returned by onRowClick doesn't contain key 'menu'" };
    QTest::newRow("menu as integer")
        << "<int>"
        << "10" << false
        << QStringList { "value for 'menu' key in mapping returned by onRowClick has a type IntegerVar, expected "
                         "TextVar" };
    // An empty text gives no valid menu but logs nothing, unlike "[]", which is reported as an
    // empty menu.
    QTest::newRow("empty menu text") << ""
                                     << "10" << false << QStringList();
    QTest::newRow("no menuX") << push << None << false
                              << QStringList { "mapping returned by onRowClick doesn't contain key 'menuX'" };
    QTest::newRow("menuX as text")
        << push << "<text>" << false
        << QStringList { "value for 'menuX' key in mapping returned by onRowClick has a type TextVar, expected "
                         "IntegerVar" };
    // The wrapper holds nothing, so the error names the wrapper's own type, MixedVar.
    QTest::newRow("empty mixed menuX")
        << push << "<mixed><none>" << false
        << QStringList { "value for 'menuX' key in mapping returned by onRowClick has a type MixedVar, expected "
                         "IntegerVar" };
    // Both the menu and menuX are wrong, yet only the menu is reported: it is read first, and a
    // failure there ends the work.
    QTest::newRow("menu position not read after a bad menu")
        << "[]" << None << false << QStringList { "Empty menu returned by onRowClick" };

    // The JSON text.
    QTest::newRow("syntax error") << "[{\"type\":"
                                  << "10" << false
                                  << QStringList {
                                         "Failed to parse menu description returned by onRowClick: unterminated object"
                                     };
    QTest::newRow("empty array") << "[]"
                                 << "10" << false << QStringList { "Empty menu returned by onRowClick" };
    QTest::newRow("object instead of array")
        << R"({"type":"push"})"
        << "10" << false << QStringList { "the root of menu description, returned by onRowClick, is not array" };

    // Items at the top level.
    QTest::newRow("item not an object") << "[1]"
                                        << "10" << false << QStringList { "The item is not oject for root - " };
    QTest::newRow("no type") << R"([{"label":"A"}])"
                             << "10" << false << QStringList { "JSON object does not contain 'type' for root - " };
    QTest::newRow("type not a string") << R"([{"type":3,"label":"A"}])"
                                       << "10" << false
                                       << QStringList { "The value of 'type' is not string for root - " };
    // Type names are case-sensitive: "Push" is not taken for "push".
    QTest::newRow("type with capital") << R"([{"type":"Push","label":"A","value":1}])"
                                       << "10" << false
                                       << QStringList { "Unexpected value 'Push' of 'type' for root - " };
    QTest::newRow("label without label") << R"([{"type":"label"}])"
                                         << "10" << false
                                         << QStringList { "JSON object does not contain 'label' for root - " };
    QTest::newRow("label not a string") << R"([{"type":"push","label":5,"value":1}])"
                                        << "10" << false
                                        << QStringList { "The value of 'label' is not string for root - " };
    QTest::newRow("enabled not bool") << R"([{"type":"push","label":"A","value":1,"enabled":"yes"}])"
                                      << "10" << false << QStringList { "value of 'enabled' is not bool for root - " };
    // Errors about the value name the item, here push(A), before its place. Those about type,
    // label, enabled and checked give the place only.
    QTest::newRow("push without value") << R"([{"type":"push","label":"A"}])"
                                        << "10" << false << QStringList { "missing 'value' for push(A) at root - " };
    // Text that looks like a number is not converted; the value must be a JSON number.
    QTest::newRow("push value as string")
        << R"([{"type":"push","label":"A","value":"2"}])"
        << "10" << false << QStringList { "the value of 'value' (2) is not number for push(A) at root - " };
    // 3e9 is a valid JSON number but larger than 2147483647, the highest value of a 32-bit int, so
    // it is refused and not cut down.
    QTest::newRow("push value out of int range")
        << R"([{"type":"push","label":"A","value":3e9}])"
        << "10" << false
        << QStringList { "the value of 'value' (3e+09) is out of the integer range for push(A) at root - " };
    // Two fields are wrong, but only the first one read is reported, which fixes the order:
    // checked before value.
    QTest::newRow("checked not bool, value not read")
        << R"([{"type":"check","label":"C","checked":"yes","value":"x"}])"
        << "10" << false << QStringList { "value of 'checked' is not bool for root - " };
    QTest::newRow("check without value") << R"([{"type":"check","label":"C","checked":true}])"
                                         << "10" << false << QStringList { "missing 'value' for check(C) at root - " };
    // The third item is wrong as well but is not reported: at the top level, reading stops at the
    // first invalid item.
    QTest::newRow("second item ends the menu")
        << R"([{"type":"separator"},{"type":"push","label":"A"},{"type":"bogus"}])"
        << "10" << false << QStringList { "missing 'value' for push(A) at root - " };

    // Cascades.
    QTest::newRow("items not an array") << R"([{"type":"cascade","label":"File","items":{}}])"
                                        << "10" << false
                                        << QStringList {
                                               "the value of 'items' is not array for cascade(File) at root - "
                                           };
    // Inside a cascade reading goes on after an invalid sub-item, so both errors appear, in the
    // order of the items. The menu as a whole is still invalid.
    QTest::newRow("two invalid sub-items")
        << R"([{"type":"cascade","label":"File","items":[{"type":"push","label":"Open"},{"type":"nope"}]}])"
        << "10" << false
        << QStringList { "missing 'value' for push(Open) at root - cascade(File) - ",
               "Unexpected value 'nope' of 'type' for root - cascade(File) - " };
    // Two cascades deep, the path reads root, File, Recent, so the failing item can be found in
    // the text.
    QTest::newRow("nested cascade place")
        << R"([{"type":"cascade","label":"File","items":[{"type":"cascade","label":"Recent","items":[{"type":"label"}]}]}])"
        << "10" << false
        << QStringList { "JSON object does not contain 'label' for root - cascade(File) - cascade(Recent) - " };
    QTest::newRow("sub-item not an object")
        << R"([{"type":"cascade","label":"File","items":[null]}])"
        << "10" << false << QStringList { "The item is not oject for root - cascade(File) - " };
}

void tst_MenuDescription::parse()
{
    QFETCH(QString, menu);
    QFETCH(QString, menuX);
    QFETCH(bool, valid);
    QFETCH(QStringList, errors);

    const std::unique_ptr<MappingVar> answer = makeAnswer(menu, menuX, QStringLiteral("20"));
    const MenuDescription description(&m_log, Function, answer.get());

    // Compared before the validity, so a failing row shows the logged texts first. Rows expected
    // to be valid have an empty list and so must log no critical message at all.
    QCOMPARE(m_log.texts(MsgLoggerEnums::Critical), errors);
    QCOMPARE(description.isValid(), valid);
    // The coordinates and the type are checked only for a valid menu; for an invalid one nothing
    // is promised about them here.
    if (valid) {
        QCOMPARE(description.getMenuX(), 10);
        QCOMPARE(description.getMenuY(), 20);
        QCOMPARE(description.getType(), MenuDescription::Root);
    }
}

void tst_MenuDescription::resultNotMapping_data()
{
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("error");

    QTest::newRow("no result") << None << "No return value from CTRL function onRowClick";
    QTest::newRow("text") << "menu"
                          << "The value returned by CTRL function onRowClick is TextVar, expected type is MappingVar";
    // Unlike the values inside the mapping, the result itself is not unwrapped: a MixedVar around
    // a complete mapping is still refused.
    QTest::newRow("mapping in mixed")
        << "<mixed>"
        << "The value returned by CTRL function onRowClick is MixedVar, expected type is MappingVar";
}

void tst_MenuDescription::resultNotMapping()
{
    QFETCH(QString, result);
    QFETCH(QString, error);

    std::unique_ptr<Variable> value;
    if (result == QLatin1String("<mixed>"))
        value.reset(new MixedVar(makeAnswer(QStringLiteral("[]"), QStringLiteral("1"), QStringLiteral("2")).release()));
    else if (result != None)
        value.reset(new TextVar(CharString(result.toUtf8())));
    const MenuDescription description(&m_log, Function, value.get());

    QCOMPARE(m_log.texts(MsgLoggerEnums::Critical), QStringList { error });
    QVERIFY(!description.isValid());
}

void tst_MenuDescription::tree()
{
    // Each item has its own point. Fields a type does not use are ignored, even with a wrong type,
    // like the separator's label 7. Fractions are cut towards zero: 2.9 gives 2 and -2.9 gives -2,
    // where rounding would give 3 and -3. Missing "checked" means unchecked, missing "enabled"
    // means enabled, and the umlaut must survive the way through UTF-8.
    const QString menu = QStringLiteral(R"([
        {"type":"label","label":"Alarm","value":"ignored"},
        {"type":"separator","label":7},
        {"type":"push","label":"Ack","value":2.9,"enabled":false},
        {"type":"push","label":"Back","value":-2.9},
        {"type":"check","label":"Mute","value":3},
        {"type":"check","label":"Pin","value":4,"checked":true},
        {"type":"cascade","label":"More"},
        {"type":"cascade","label":"File","items":[{"type":"push","label":"Öffnen","value":7}]}
    ])");
    // A negative coordinate is valid and must arrive unchanged.
    const std::unique_ptr<MappingVar> answer = makeAnswer(menu, QStringLiteral("-5"), QStringLiteral("300"));
    const MenuDescription description(&m_log, Function, answer.get());

    QVERIFY(description.isValid());
    QCOMPARE(description.getMenuX(), -5);
    QCOMPARE(description.getMenuY(), 300);
    QCOMPARE(describe(description),
        QStringLiteral("root[label(Alarm), separator, push(Ack)=2 disabled, push(Back)=-2, check(Mute)=3 unchecked, "
                       "check(Pin)=4 checked, cascade(More)[], cascade(File)[push(Öffnen)=7]]"));
    // The text itself goes to the debug log.
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Debug), QStringList { menu });
}

void tst_MenuDescription::copiesShareItems()
{
    const std::unique_ptr<MappingVar> answer
        = makeAnswer(QStringLiteral(R"([{"type":"cascade","label":"File","items":[{"type":"separator"}]}])"),
            QStringLiteral("1"), QStringLiteral("2"));
    // Kept on the heap so that it can be destroyed before the copies are used.
    std::unique_ptr<MenuDescription> original(new MenuDescription(&m_log, Function, answer.get()));
    // The copy has to be taken before the move, which may leave the original without its items.
    const MenuDescription copy(*original);
    MenuDescription moved(std::move(*original));
    // From here the items can live only through the copy and the moved object, so they must not
    // depend on the first owner.
    original.reset();

    QVERIFY(copy.isValid());
    QCOMPARE(copy.getItems().size(), 1);
    // Compares the shared pointers, not the contents: both trees must refer to the very same child
    // object.
    QCOMPARE(copy.getItems().first(), moved.getItems().first());
    QCOMPARE(describe(moved), QStringLiteral("root[cascade(File)[separator]]"));
    MenuDescription assigned = copy;
    // Assigning over an object that already has items must replace them, not add to them; the
    // description would show a doubled cascade otherwise.
    assigned = moved;
    QCOMPARE(describe(assigned), describe(copy));
}

QTEST_MAIN(tst_MenuDescription)
#include "tst_MenuDescription.moc"
