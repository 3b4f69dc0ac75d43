/*
 * Checks how the platform's variables report their type, truth and text, how they are formatted,
 * and who owns what in containers and answer messages. Two of the tests are driven by tables: a
 * _data slot fills rows with heap variables in shared pointers, and the slot of the same name
 * without _data runs once for each row. The other tests build their own values, copy them, change
 * one side and check that the other side did not follow. textsAndTimes also switches the active
 * language, which is shared state, and puts it back at the end.
 */
#include "SimAnswerText.h"

#include <AnswerGroup.h>
#include <AnyTypeVar.h>
#include <BitVar.h>
#include <CharVar.h>
#include <DpHLGroup.h>
#include <DpMsgAnswer.h>
#include <DynVar.h>
#include <ExtTimeVar.h>
#include <FloatVar.h>
#include <IntegerVar.h>
#include <LangTextVar.h>
#include <LongVar.h>
#include <MappingVar.h>
#include <MixedVar.h>
#include <RecVar.h>
#include <TextVar.h>
#include <TimeVar.h>
#include <UIntegerVar.h>
#include <ULongVar.h>

#include <QtTest>
#include <memory>

// Lets the shared pointer travel as a test data column. It has to stand outside the namespaces and
// before the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(std::shared_ptr<Variable>)

namespace {

// Takes ownership of the raw pointer. The result has exactly the column's type, which Qt Test
// compares with the type streamed into a row; a shared_ptr to a derived class would not match.
std::shared_ptr<Variable> value(Variable* variable)
{
    return std::shared_ptr<Variable>(variable);
}

// The caller owns the returned list, and the list takes over the new items. Pass the result
// straight to an owner such as value() or appendItem().
DynVar* texts(std::initializer_list<const char*> items)
{
    DynVar* dyn = new DynVar(TEXT_VAR);
    for (const char* item : items)
        dyn->append(new TextVar(item));
    return dyn;
}

} // namespace

// The platform's value classes and answer containers.
class tst_PlatformValues : public QObject
{
    Q_OBJECT

private slots:
    void typesAndTruth_data();
    void typesAndTruth();
    void formatValue_data();
    void formatValue();
    void dynVarTakesOnlyItsItemType();
    void containersCopyDeeply();
    void mappingKeepsInsertionOrderAndReplaces();
    void answersCopyDeeply();
    void textsAndTimes();
};

// The int() casts are needed because the column is declared as int and an enum value would not
// match it. Values must be streamed in the order of the columns.
void tst_PlatformValues::typesAndTruth_data()
{
    QTest::addColumn<std::shared_ptr<Variable>>("variable");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<bool>("isTrue");
    QTest::addColumn<QString>("text");

    QTest::newRow("bit") << value(new BitVar(true)) << int(BIT_VAR) << "BitVar" << true << "TRUE";
    // 200 lies above the range of a signed char and is expected as a number, neither negative nor
    // as a character.
    QTest::newRow("char") << value(new CharVar(200)) << int(CHAR_VAR) << "CharVar" << true << "200";
    QTest::newRow("int 0") << value(new IntegerVar(0)) << int(INTEGER_VAR) << "IntegerVar" << false << "0";
    QTest::newRow("uint") << value(new UIntegerVar(7)) << int(UINTEGER_VAR) << "UIntegerVar" << true << "7";
    // Below the 32-bit range, so a conversion through int would change the text.
    QTest::newRow("long") << value(new LongVar(-5000000000LL)) << int(LONG_VAR) << "LongVar" << true << "-5000000000";
    // Above 9223372036854775807, the largest signed 64-bit value, so a detour through a signed
    // type would show up as a wrong number.
    QTest::newRow("ulong") << value(new ULongVar(18000000000000000000ULL)) << int(ULONG_VAR) << "ULongVar" << true
                           << "18000000000000000000";
    QTest::newRow("float") << value(new FloatVar(2.5)) << int(FLOAT_VAR) << "FloatVar" << true << "2.5";
    QTest::newRow("empty text") << value(new TextVar("")) << int(TEXT_VAR) << "TextVar" << false << "";
    // A text is not read as a number for its truth: "0" is true, while the integer 0 above is
    // false.
    QTest::newRow("text") << value(new TextVar("0")) << int(TEXT_VAR) << "TextVar" << true << "0";
    QTest::newRow("empty anytype") << value(new AnyTypeVar) << int(ANYTYPE_VAR) << "AnyTypeVar" << false << "";
    // The type stays that of the wrapper, while truth and text come from the wrapped integer.
    QTest::newRow("mixed") << value(new MixedVar(new IntegerVar(3))) << int(MIXED_VAR) << "MixedVar" << true << "3";
    // A list reports a type derived from its item type: TEXT_VAR items give DYNTEXT_VAR, and
    // DYNANYTYPE_VAR items in the next row give DYNDYNANYTYPE_VAR.
    QTest::newRow("dyn text") << value(texts({ "a", "b" })) << int(DYNTEXT_VAR) << "DynTextVar" << true << "a | b";
    QTest::newRow("dyn dyn anytype") << value(new DynVar(DYNANYTYPE_VAR)) << int(DYNDYNANYTYPE_VAR)
                                     << "DynDynAnyTypeVar" << false << "";
    QTest::newRow("mapping") << value(new MappingVar) << int(MAPPING_VAR) << "MappingVar" << false << "";
    QTest::newRow("record") << value(new RecVar) << int(RECORD_VAR) << "RecVar" << false << "";
    // The expected text is built from local time as well, so the row does not depend on the
    // machine's time zone.
    QTest::newRow("ext time") << value(new ExtTimeVar(DpIdentifier(1, 2, 3, 23, 1), BC_CTime(0), 0, 1))
                              << int(EXTTIME_VAR) << "ExtTimeVar" << false
                              << QDateTime::fromMSecsSinceEpoch(0).toString("yyyy.MM.dd HH:mm:ss.zzz");
}

void tst_PlatformValues::typesAndTruth()
{
    QFETCH(std::shared_ptr<Variable>, variable);
    QFETCH(int, type);
    QFETCH(QString, typeName);
    QFETCH(bool, isTrue);
    QFETCH(QString, text);

    QCOMPARE(int(variable->isA()), type);
    QCOMPARE(QString::fromLatin1(Variable::getTypeName(variable->isA())), typeName);
    QCOMPARE(variable->isTrue(), isTrue);
    QCOMPARE(variable->toText().toQString(), text);
    // Saves a column: the expected type name already tells whether the variable is a list.
    QCOMPARE(variable->isDynVar(), typeName.startsWith("Dyn"));
    // clone() hands a new object to the caller, so it needs an owner here.
    const std::unique_ptr<Variable> copy(variable->clone());
    QCOMPARE(int(copy->isA()), type);
    QVERIFY(copy->isEqual(*variable));
}

void tst_PlatformValues::formatValue_data()
{
    QTest::addColumn<std::shared_ptr<Variable>>("variable");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");

    // The width counts the whole number: "3.14" has four characters, so a width of 6 puts two
    // spaces in front.
    QTest::newRow("float %6.2f") << value(new FloatVar(3.14159)) << "%6.2f"
                                 << "  3.14";
    QTest::newRow("float with text around") << value(new FloatVar(2)) << "P=%.1f bar"
                                            << "P=2.0 bar";
    QTest::newRow("int %d") << value(new IntegerVar(-42)) << "%5d"
                            << "  -42";
    // The conversion decides how the number is shown, not the variable's type: the integer 3
    // becomes 3.00 here, and the float 2.6 with %d becomes 3, rounded rather than cut off.
    QTest::newRow("int with float format") << value(new IntegerVar(3)) << "%.2f"
                                           << "3.00";
    QTest::newRow("float with int format") << value(new FloatVar(2.6)) << "%d"
                                           << "3";
    QTest::newRow("ulong %x") << value(new ULongVar(255)) << "%x"
                              << "ff";
    QTest::newRow("text %s") << value(new TextVar("abc")) << "[%5s]"
                             << "[  abc]";
    QTest::newRow("percent sign") << value(new IntegerVar(50)) << "%d %%"
                                  << "50 %";
    QTest::newRow("empty format") << value(new FloatVar(1.5)) << ""
                                  << "1.5";
    // From here on, formats that do not fit one value are not applied: the result is the
    // variable's plain text, here "1" and not "11".
    QTest::newRow("two conversions") << value(new IntegerVar(1)) << "%d%d"
                                     << "1";
    QTest::newRow("%n is not used") << value(new IntegerVar(1)) << "%n"
                                    << "1";
    QTest::newRow("text with number format") << value(new TextVar("x")) << "%d"
                                             << "x";
    QTest::newRow("anytype formats its value") << value(new AnyTypeVar(new FloatVar(1))) << "%4.1f"
                                               << " 1.0";
    // Honouring this width would build a text of almost a billion characters; the plain text is
    // expected instead.
    QTest::newRow("huge width refused") << value(new IntegerVar(1)) << "%999999999d"
                                        << "1";
}

void tst_PlatformValues::formatValue()
{
    QFETCH(std::shared_ptr<Variable>, variable);
    QFETCH(QString, format);
    QFETCH(QString, text);

    QCOMPARE(variable->formatValue(CharString(format.toLatin1())).toQString(), text);
}

// append returns 1 when the list takes the item and 0 when it refuses. Ownership passes only with
// a 1, so callers have to look at the result before they let go of the pointer.
void tst_PlatformValues::dynVarTakesOnlyItsItemType()
{
    DynVar anyList(ANYTYPE_VAR);
    auto* text = new TextVar("bare");
    QCOMPARE(anyList.append(text), 0); // the caller keeps it
    delete text;
    QCOMPARE(anyList.append(new AnyTypeVar(new TextVar("wrapped"))), 1);
    QCOMPARE(anyList.append(nullptr), 0);

    DynVar rows(DYNANYTYPE_VAR);
    // The rows are temporaries that die at the end of the statement, so the list has to keep a
    // copy. A list of ANYTYPE_VAR items is itself a DYNANYTYPE_VAR and fits; a list of texts does
    // not.
    QCOMPARE(rows.append(DynVar(ANYTYPE_VAR)), 1);
    QCOMPARE(rows.append(DynVar(TEXT_VAR)), 0);
    QCOMPARE(rows.getNumberOfItems(), 1u);
    QCOMPARE(int(rows.getElementType()), int(DYNANYTYPE_VAR));

    DynVar numbers(UINTEGER_VAR);
    for (unsigned i = 1; i <= 3; ++i)
        QCOMPARE(numbers.append(new UIntegerVar(i)), 1);
    QStringList walked;
    // getNextVar takes no argument, so the position of the walk is not held by the caller. Null
    // ends the walk.
    for (Variable* item = numbers.getFirstVar(); item; item = numbers.getNextVar())
        walked << item->toText().toQString();
    QCOMPARE(walked, (QStringList { "1", "2", "3" }));
    // Indexes start at 0, so 3 is one past the last of three items and gives null.
    QVERIFY(!numbers.getAt(3));
}

void tst_PlatformValues::containersCopyDeeply()
{
    DynVar original(ANYTYPE_VAR);
    original.append(new AnyTypeVar(new IntegerVar(1)));
    DynVar copy(original);
    // getVar lends the wrapped variable without giving it away, so this changes the copy in place.
    // A shallow copy would turn the original into 2 as well.
    static_cast<IntegerVar*>(static_cast<AnyTypeVar*>(copy.getAt(0))->getVar())->setValue(2);
    QCOMPARE(original.toText().toQString(), QStringLiteral("1"));
    QCOMPARE(copy.toText().toQString(), QStringLiteral("2"));
    QVERIFY(!copy.isEqual(original));

    AnyTypeVar wrapper(new TextVar("a"));
    AnyTypeVar wrapperCopy(wrapper);
    wrapper.setVar(new TextVar("b"));
    QCOMPARE(wrapperCopy.toText().toQString(), QStringLiteral("a"));
    // takeVar passes ownership to the caller and leaves the wrapper without a variable.
    std::unique_ptr<Variable> taken(wrapper.takeVar());
    QVERIFY(!wrapper.getVar());

    RecVar record;
    record.append(new IntegerVar(1));
    record.append(texts({ "x" }));
    const std::unique_ptr<Variable> recordCopy(record.clone());
    QVERIFY(recordCopy->isEqual(record));
    // Equality would also hold if both records shared the same list, so the addresses are compared
    // too.
    QVERIFY(static_cast<RecVar*>(recordCopy.get())->getAt(1) != record.getAt(1));
}

void tst_PlatformValues::mappingKeepsInsertionOrderAndReplaces()
{
    MappingVar mapping;
    mapping.setAt(new TextVar("menuY"), new IntegerVar(2));
    mapping.setAt(new TextVar("menu"), new TextVar("[]"));
    // Same key as the first entry: the new value takes the old place in the order, even with
    // another type. Four setAt calls therefore leave three items.
    mapping.setAt(new TextVar("menuY"), new MixedVar(new IntegerVar(3)));
    mapping.setAt(new IntegerVar(1), new TextVar("number key"));

    QCOMPARE(mapping.getNumberOfItems(), 3u);
    QCOMPARE(mapping.toText().toQString(), QStringLiteral("menuY: 3 | menu: [] | 1: number key"));
    QCOMPARE(int(mapping.getAt("menuY")->isA()), int(MIXED_VAR));
    // Keys are compared with their type: the text "1" does not find the entry stored under the
    // integer 1.
    QVERIFY(!mapping.getAt("1"));
    QCOMPARE(mapping.getAt(IntegerVar(1))->toText().toQString(), QStringLiteral("number key"));
    QVERIFY(mapping.removeAt(TextVar("menu")));
    QVERIFY(!mapping.getAt("menu"));
}

void tst_PlatformValues::answersCopyDeeply()
{
    DpMsgAnswer answer;
    auto* group = new AnswerGroup;
    group->appendItem(DpIdentifier(1, 1, 2), new IntegerVar(5));
    // An item may have no value and still carry an identifier and flags; both must survive the
    // copy below.
    group->appendItem(DpIdentifier(1, 1, 3), nullptr, 8);
    answer.appendGroup(group);
    auto* failed = new AnswerGroup;
    failed->setError(ErrClass(ErrClass::PRIO_SEVERE, 7, "went wrong"));
    answer.appendGroup(failed);

    DpMsgAnswer copy(answer);
    static_cast<IntegerVar*>(copy.getGroup(0)->getItem(0)->getValuePtr())->setValue(6);
    QCOMPARE(SimAnswerText::of(answer.getGroup(0)->getItem(0)->getValuePtr()), QStringLiteral("5"));
    QCOMPARE(SimAnswerText::of(copy.getGroup(0)->getItem(0)->getValuePtr()), QStringLiteral("6"));
    QCOMPARE(copy.getGroup(0)->getItem(1)->getFlags(), 8u);
    QCOMPARE(copy.getGroup(0)->getItem(1)->getDpIdentifier(), DpIdentifier(1, 1, 3));
    // The copied group needs an error object of its own, with the same text.
    QVERIFY(copy.getGroup(1)->getErrorPtr() != answer.getGroup(1)->getErrorPtr());
    QCOMPARE(copy.getGroup(1)->getErrorPtr()->getErrorText(-1), CharString("went wrong"));
    QCOMPARE(copy.getGroup(1)->getErrorPtr()->toString(), CharString("went wrong"));

    int groups = 0;
    for (AnswerGroup* g = copy.getFirstGroup(); g; g = copy.getNextGroup())
        ++groups;
    QCOMPARE(groups, 2);

    DpHLGroup change;
    change.appendItem(DpIdentifier(1, 1, 2), texts({ "a" }));
    DpHLGroup changeCopy(change);
    // Empties the original only. If the copy shared its item, its value would be gone too.
    change.getFirstItem()->setValuePtr(nullptr);
    QVERIFY(changeCopy.getFirstItem()->getValuePtr());
}

void tst_PlatformValues::textsAndTimes()
{
    // The four bytes are two UTF-8 sequences and must become two characters, not four.
    QCOMPARE(CharString("gr\xc3\xbc\xc3\x9f").toQString(), QStringLiteral("gr\u00fc\u00df"));
    QCOMPARE(CharString().c_str(), "");
    CharString joined("a");
    joined += "b";
    joined += CharString("c");
    QCOMPARE(joined, CharString("abc"));
    QCOMPARE(joined.len(), 3);

    // The active language is static and outlives this test, so it is saved here and restored
    // below.
    const int before = LangText::getActiveLanguage();
    LangText text;
    text.setText(0, "english");
    text.setText(1, "deutsch");
    LangText::setActiveLanguage(1);
    QCOMPARE(text.getText(), CharString("deutsch"));
    QCOMPARE(LangTextVar(text).toText(), CharString("deutsch"));
    // No text was set for language 2, and none is borrowed from languages 0 or 1.
    LangText::setActiveLanguage(2);
    QVERIFY(text.getText().isEmpty());
    LangText::setActiveLanguage(before);

    const TimeVar time(BC_CTime(1000000000), 123);
    // Seconds times 1000 plus the milliseconds: 1000000000 * 1000 + 123.
    QCOMPARE(time.getMSecsSinceEpoch(), 1000000000123LL);
    // 65535 is the largest count that fits into 16 bits, and the nanoseconds stay just below a
    // full second.
    const ExtTimeVar alertTime(DpIdentifier(1, 2, 3, 23, 2), BC_CTime(5), 999000000u, 65535);
    QCOMPARE(alertTime.getCount(), quint16(65535));
    QCOMPARE(alertTime.getNanoSeconds(), 999000000u);
    QCOMPARE(alertTime.getDpIdentifier().getDetail(), DpDetailNrType(2));
}

// Starts the tests with a core application and no GUI. The .moc include below is needed because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_PlatformValues)
#include "tst_PlatformValues.moc"
