/*
 * Checks the conversions between Qt values and the platform's Variable classes in both directions,
 * together with the log messages a failed conversion leaves. The two large tables name a converter
 * by a key, which the test function turns into the call. Smaller tests cover argument records,
 * times, text encoding and the lookup of datapoint names. The log is shared and is cleared before
 * every row, so the messages belong to that row alone. Converters that create a Variable return a
 * raw pointer, which the tests put into a smart pointer at once.
 */
#include "TestLog.h"
#include "converter.h"

#include <AnyTypeVar.h>
#include <LangTextVar.h>
#include <MappingVar.h>
#include <RecVar.h>
#include <SimProjectBuilder.h>
#include <SimRuntime.h>
#include <TimeVar.h>

#include <QPoint>
#include <QtTest>

#include <memory>

using VariablePtr = QSharedPointer<Variable>;
// Table cells are copied, and a polymorphic Variable can't be copied by value through its base
// class. The shared pointer makes the cell copyable and deletes the variable with the last copy.
Q_DECLARE_METATYPE(VariablePtr)

namespace {

const QString nullPointer = QStringLiteral("3 Parameter is a null pointer!");

// Takes ownership, so the argument must come from new and be wrapped only once.
VariablePtr var(Variable* variable)
{
    return VariablePtr(variable);
}

// Returns a new list that the caller has to own, usually through var().
Variable* dynOf(VariableType itemType, const QList<Variable*>& items)
{
    auto* list = new DynVar(itemType);
    for (Variable* item : items) {
        // QVERIFY contains a plain return and can't be used in a function that returns a value.
        // qFatal() ends the program, so no row runs with an incomplete list.
        if (list->append(item) != 1) {
            qFatal("item refused");
        }
    }
    return list;
}

// Hands the bytes on as they are. Some rows pass UTF-8 literals, others Latin-1 escapes such as
// \xf6.
Variable* text(const char* utf8)
{
    return new TextVar(utf8);
}

} // namespace

class tst_converter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void toVariant_data();
    void toVariant();
    void toVariable_data();
    void toVariable();
    void ctrlArguments();
    void times_data();
    void times();
    void texts_data();
    void texts();
    void getDpIds_data();
    void getDpIds();

private:
    TestLog m_log;
};

void tst_converter::initTestCase()
{
    QString error;
    // Installed once for all tests, as none of them changes it. getDpIds() is the one that looks
    // up pump1.
    const bool installed = SimProjectBuilder()
                               .addSystem(1, QStringLiteral("Sys1"), true)
                               .addType(QStringLiteral("Pump"),
                                   { { QStringLiteral("state"), INTEGER_VAR }, { QStringLiteral("speed"), FLOAT_VAR } })
                               .addDp(QStringLiteral("pump1"), QStringLiteral("Pump"))
                               .install(&error);
    QVERIFY2(installed, qPrintable(error));
}

void tst_converter::cleanupTestCase()
{
    SimRuntime::instance().reset();
}

void tst_converter::init()
{
    // QtTest calls init() before each data row, not just before each function, so exact
    // comparisons of the message list are possible.
    m_log.clear();
}

void tst_converter::toVariant_data()
{
    QTest::addColumn<QString>("converter");
    QTest::addColumn<VariablePtr>("variable");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<QStringList>("messages");

    const QString any = QStringLiteral("any");
    const LangText langText(CharString("Überdruck"));

    // The variable keeps seconds and milliseconds apart: 1000000000 s and 123 ms become
    // 1000000000123 ms.
    QTest::newRow("time") << any << var(new TimeVar(BC_CTime(1000000000), 123))
                          << QVariant(QDateTime::fromMSecsSinceEpoch(1000000000123)) << QStringList();
    QTest::newRow("bit") << any << var(new BitVar(true)) << QVariant(true) << QStringList();
    QTest::newRow("integer") << any << var(new IntegerVar(-5)) << QVariant(-5) << QStringList();
    // 4000000000 is above the largest 32-bit signed int, 2147483647, so a detour through int would
    // show.
    QTest::newRow("unsigned") << any << var(new UIntegerVar(4000000000u)) << QVariant(4000000000u) << QStringList();
    QTest::newRow("float") << any << var(new FloatVar(1.5)) << QVariant(1.5) << QStringList();
    // The bytes are UTF-8 here, while texts() feeds Latin-1 bytes. Both must read back as the same
    // letters.
    QTest::newRow("text as UTF-8") << any << var(text("Störung")) << QVariant(QStringLiteral("Störung"))
                                   << QStringList();
    // 200 would turn into -56 in a signed char. This converter yields an int, whereas the one
    // under the key "character" yields an unsigned int.
    QTest::newRow("character as int") << any << var(new CharVar(200)) << QVariant(200) << QStringList();
    QTest::newRow("long") << any << var(new LongVar(-(qint64(1) << 40))) << QVariant(-(qint64(1) << 40))
                          << QStringList();
    // 2^63 is one more than a signed 64-bit integer can hold, so the value must stay unsigned all
    // the way.
    QTest::newRow("unsigned long") << any << var(new ULongVar(quint64(1) << 63)) << QVariant(quint64(1) << 63)
                                   << QStringList();
    QTest::newRow("language text") << any << var(new LangTextVar(langText)) << QVariant(QStringLiteral("Überdruck"))
                                   << QStringList();
    QTest::newRow("any type holding an integer")
        << any << var(new AnyTypeVar(new IntegerVar(5))) << QVariant(5) << QStringList();
    // A wrapper with nothing inside is reported just like a null pointer, with an invalid variant
    // as the result.
    QTest::newRow("empty any type") << any << var(new AnyTypeVar()) << QVariant() << QStringList { nullPointer };
    QTest::newRow("null") << any << VariablePtr() << QVariant() << QStringList { nullPointer };
    // The general converter refuses lists. A text list has to go through dynVariableToVariant(),
    // which has its own key below.
    QTest::newRow("unsupported type") << any << var(dynOf(TEXT_VAR, { text("a") })) << QVariant()
                                      << QStringList { QStringLiteral(
                                             "3 No conversion available for PVSS AnyType Variable DynTextVar") };

    // The typed converters check the real type and refuse a mismatch. The integer 1 is not
    // rendered as the text "1".
    QTest::newRow("text expected, integer given")
        << "text" << var(new IntegerVar(1)) << QVariant()
        << QStringList { QStringLiteral("3 Expected Variable type is TextVar, but "
                                        "real type is IntegerVar") };
    QTest::newRow("character as unsigned") << "character" << var(new CharVar(7)) << QVariant(7u) << QStringList();
    QTest::newRow("character expected, integer given")
        << "character" << var(new IntegerVar(7)) << QVariant()
        << QStringList { QStringLiteral("3 Expected Variable type is CharVar, but "
                                        "real type is IntegerVar") };
    QTest::newRow("bit, null") << "bit" << VariablePtr() << QVariant() << QStringList { nullPointer };
    QTest::newRow("text list") << "text list" << var(dynOf(TEXT_VAR, { text("a"), text("ä") }))
                               << QVariant(QStringList { "a", "ä" }) << QStringList();
    // An empty list is a success: the result is a valid variant holding an empty QStringList, not
    // the invalid variant that stands for failure.
    QTest::newRow("empty text list") << "text list" << var(dynOf(TEXT_VAR, {})) << QVariant(QStringList())
                                     << QStringList();
    // The item holds a text, but it is wrapped in an AnyTypeVar, and the list converter does not
    // unwrap items.
    QTest::newRow("text list, items of another type")
        << "text list" << var(dynOf(ANYTYPE_VAR, { new AnyTypeVar(text("a")) })) << QVariant()
        << QStringList { QStringLiteral("3 Expected Variable type of list item is "
                                        "TextVar, but real type is AnyTypeVar") };
    QTest::newRow("text list, not a list")
        << "text list" << var(text("a")) << QVariant()
        << QStringList { QStringLiteral("3 Expected Variable type is DynVar, but real type is TextVar") };
    QTest::newRow("language text expected, text given")
        << "language text" << var(text("a")) << QVariant()
        << QStringList { QStringLiteral("3 Expected Variable type is LangTextVar, "
                                        "but real type is TextVar") };
    QTest::newRow("time expected, null") << "time" << VariablePtr() << QVariant() << QStringList { nullPointer };
    QTest::newRow("time expected, integer given")
        << "time" << var(new IntegerVar(1)) << QVariant()
        << QStringList { QStringLiteral("3 Expected Variable type is TimeVar, but "
                                        "real type is IntegerVar") };
}

void tst_converter::toVariant()
{
    QFETCH(QString, converter);
    QFETCH(VariablePtr, variable);
    QFETCH(QVariant, expected);
    QFETCH(QStringList, messages);

    using Converter = QVariant (*)(const MsgLoggingProducer* const, const Variable*);
    // Template instances and plain functions share one signature, so a single map can serve all
    // rows.
    const QMap<QString, Converter> converters {
        { QStringLiteral("any"), &converter::anyVariableToVariant },
        { QStringLiteral("text"), &converter::variableToVariant<TextVar, QString> },
        { QStringLiteral("character"), &converter::variableToVariant<CharVar, unsigned int> },
        { QStringLiteral("bit"), &converter::variableToVariant<BitVar, bool> },
        { QStringLiteral("text list"), &converter::dynVariableToVariant<TextVar, QStringList, QString> },
        { QStringLiteral("language text"), &converter::langTextVariableToVariant },
        { QStringLiteral("time"), &converter::timeVariableToVariant },
    };
    // For an unknown key value() would return a null function pointer, and the call below would
    // crash.
    QVERIFY(converters.contains(converter));

    // data() only lends the pointer. The shared pointer in the row stays the owner, and the rows
    // without a variable pass a null pointer here.
    const QVariant result = converters.value(converter)(&m_log, variable.data());

    QCOMPARE(result, expected);
    // QVariant's comparison converts between number types, so an int 200 equals an unsigned 200.
    // The type has to be compared separately.
    QCOMPARE(result.userType(), expected.userType());
    QCOMPARE(m_log.messages(), messages);
}

void tst_converter::toVariable_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<VariablePtr>("expected"); // null: no variable
    QTest::addColumn<QStringList>("messages");

    const QString table = QStringLiteral("table");
    const QString wrapped = QStringLiteral("wrapped");
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(1000000000123);
    // Stays a raw pointer until the map row below wraps it with var(), which then owns it.
    auto* mapping = new MappingVar();
    mapping->setAt(text("a"), new TextVar("x"));
    mapping->setAt(text("b"), new IntegerVar(1));

    // As an argument, an invalid variant becomes an empty AnyTypeVar. variantToAnyVariable()
    // refuses the same value, as the last row shows.
    QTest::newRow("invalid") << table << QVariant() << var(new AnyTypeVar()) << QStringList();
    QTest::newRow("bool") << table << QVariant(true) << var(new BitVar(true)) << QStringList();
    QTest::newRow("int") << table << QVariant(-3) << var(new IntegerVar(-3)) << QStringList();
    QTest::newRow("uint") << table << QVariant(3u) << var(new UIntegerVar(3)) << QStringList();
    QTest::newRow("long long") << table << QVariant(-(qint64(1) << 40)) << var(new LongVar(-(qint64(1) << 40)))
                               << QStringList();
    QTest::newRow("unsigned long long") << table << QVariant(quint64(1) << 63) << var(new ULongVar(quint64(1) << 63))
                                        << QStringList();
    QTest::newRow("double") << table << QVariant(2.5) << var(new FloatVar(2.5)) << QStringList();
    // The expected bytes are Latin-1, where the letter ö is the single byte f6.
    QTest::newRow("string") << table << QVariant(QStringLiteral("Störung")) << var(text("St\xf6rung")) << QStringList();
    QTest::newRow("string list") << table << QVariant(QStringList { "a", "b" })
                                 << var(dynOf(TEXT_VAR, { text("a"), text("b") })) << QStringList();
    // Items of a QVariantList may differ in type, so each is wrapped in an AnyTypeVar. A
    // QStringList gives a list of plain TextVar items instead.
    QTest::newRow("list") << table << QVariant(QVariantList { 1, QStringLiteral("x") })
                          << var(dynOf(ANYTYPE_VAR, { new AnyTypeVar(new IntegerVar(1)), new AnyTypeVar(text("x")) }))
                          << QStringList();
    QTest::newRow("empty list") << table << QVariant(QVariantList()) << var(dynOf(ANYTYPE_VAR, {})) << QStringList();
    // QVariantMap keeps its keys sorted, so b and a, given in this order, arrive as a and b, the
    // order in which the expected mapping was filled.
    QTest::newRow("map, text keys in key order")
        << table << QVariant(QVariantMap { { "b", 1 }, { "a", QStringLiteral("x") } }) << var(mapping) << QStringList();
    QTest::newRow("date-time") << table << QVariant(time) << var(new TimeVar(BC_CTime(1000000000), 123))
                               << QStringList();
    // QPoint has the type id 25 in Qt. The expected message stops after "value " because
    // toVariable() compares only the beginning of each message.
    QTest::newRow("point") << table << QVariant(QPoint(1, 2)) << VariablePtr()
                           << QStringList { QStringLiteral("3 Conversion to Variable is not implemented "
                                                           "for variant type 25, value ") };
    // One bad item fails the whole list. The log first gets the message for the point itself, then
    // one with its index, counted from 0.
    QTest::newRow("list holding a point")
        << table << QVariant(QVariantList { 1, QPoint(1, 2) }) << VariablePtr()
        << QStringList { QStringLiteral("3 Conversion to Variable is not implemented for "
                                        "variant type 25, value "),
               QStringLiteral("3 Failed to convert list item 1 to Variable, the value is ") };
    QTest::newRow("map holding a point") << table << QVariant(QVariantMap { { "p", QPoint(1, 2) } }) << VariablePtr()
                                         << QStringList { QStringLiteral(
                                                              "3 Conversion to Variable is not implemented for "
                                                              "variant type 25, value "),
                                                QStringLiteral("3 Failed to convert mapping value  of key p") };

    QTest::newRow("wrapped bool") << wrapped << QVariant(false) << var(new BitVar(false)) << QStringList();
    QTest::newRow("wrapped int") << wrapped << QVariant(7) << var(new IntegerVar(7)) << QStringList();
    QTest::newRow("wrapped uint") << wrapped << QVariant(7u) << var(new UIntegerVar(7)) << QStringList();
    // The variant's type decides, not the size of the number: 7 as a qint64 becomes a LongVar
    // although it would fit into an IntegerVar.
    QTest::newRow("wrapped long long") << wrapped << QVariant(qint64(7)) << var(new LongVar(7)) << QStringList();
    QTest::newRow("wrapped unsigned long long")
        << wrapped << QVariant(quint64(7)) << var(new ULongVar(7)) << QStringList();
    QTest::newRow("wrapped double") << wrapped << QVariant(0.5) << var(new FloatVar(0.5)) << QStringList();
    // The literal is split because C is a hex digit. Written in one piece, the escape would run on
    // as \xb0C.
    QTest::newRow("wrapped string") << wrapped << QVariant(QStringLiteral("°C"))
                                    << var(text("\xb0"
                                                "C"))
                                    << QStringList();
    QTest::newRow("wrapped date-time") << wrapped << QVariant(time) << var(new TimeVar(BC_CTime(1000000000), 123))
                                       << QStringList();
    // A list is accepted as an argument but not by variantToAnyVariable(), so this row fails where
    // its counterpart under the other key succeeds.
    QTest::newRow("wrapped list") << wrapped << QVariant(QVariantList { 1 }) << VariablePtr()
                                  << QStringList { QStringLiteral("2 don't known how to convert Qvariant "
                                                                  "value  of type QVariantList to Variable") };
    // An invalid variant has no type name, which leaves two blanks between "type" and "to" in the
    // message.
    QTest::newRow("wrapped invalid") << wrapped << QVariant() << VariablePtr()
                                     << QStringList { QStringLiteral("2 don't known how to convert Qvariant "
                                                                     "value  of type  to Variable") };
}

void tst_converter::toVariable()
{
    QFETCH(QString, function);
    QFETCH(QVariant, value);
    QFETCH(VariablePtr, expected);
    QFETCH(QStringList, messages);

    // result owns the converted variable. converted only points at it or into it, so result has to
    // live until the comparison is done.
    std::unique_ptr<const Variable> result;
    const Variable* converted = nullptr;
    if (function == QLatin1String("table")) {
        // The table is reached through the arguments of a CTRL call, one argument each.
        std::unique_ptr<RecVar> record(converter::nativeToCtrlArguments(&m_log, { value }));
        // A failed conversion returns no record. result then stays empty, which is what the
        // failure branch below checks.
        if (record) {
            QCOMPARE(record->getNumberOfItems(), 1u);
            // The record is destroyed at the end of this block, so the item is cloned to outlive
            // it.
            result.reset(record->getAt(0)->clone());
        }
        converted = result.get();
    } else {
        result.reset(converter::variantToAnyVariable(&m_log, value));
        if (result) {
            // Confirms the wrapper's type before the static_cast below relies on it. The
            // comparison is then made with the variable inside.
            QCOMPARE(result->isA(), ANYTYPE_VAR);
            converted = static_cast<const AnyTypeVar*>(result.get())->getVar();
        }
    }

    if (expected) {
        QVERIFY(converted);
        QVERIFY2(converted->isEqual(*expected), converted->toText().c_str());
        QCOMPARE(m_log.messages(), messages);
    } else {
        QVERIFY(!result);
        // The log may hold more messages than expected, but not fewer, or at(i) in the loop would
        // run past the end. Each expected text only has to match the start of its message, as the
        // part after it depends on the value.
        QVERIFY(m_log.messages().size() >= messages.size());
        for (int i = 0; i < messages.size(); ++i) {
            QVERIFY2(m_log.messages().at(i).startsWith(messages.at(i)), qPrintable(m_log.messages().at(i)));
        }
    }
}

void tst_converter::ctrlArguments()
{
    std::unique_ptr<RecVar> record(
        converter::nativeToCtrlArguments(&m_log, { 1, QStringLiteral("two"), 3.0, QStringList() }));
    QVERIFY(record);
    QCOMPARE(record->getNumberOfItems(), 4u);
    QVERIFY(record->getAt(0)->isEqual(IntegerVar(1)));
    QVERIFY(record->getAt(1)->isEqual(TextVar("two")));
    QVERIFY(record->getAt(2)->isEqual(FloatVar(3.0)));
    // The item type follows from the variant's type, so even an empty QStringList arrives as a
    // text list.
    QCOMPARE(record->getAt(3)->isA(), DYNTEXT_VAR);

    // No arguments give an empty record, not a null pointer. Null is kept for failure, as the next
    // call shows.
    record.reset(converter::nativeToCtrlArguments(&m_log, {}));
    QVERIFY(record);
    QCOMPARE(record->getNumberOfItems(), 0u);

    QVERIFY(!converter::nativeToCtrlArguments(&m_log, { 1, QPoint(3, 4) }));
    // One message comes from the conversion of the point and one from the record, which names the
    // argument by its index 1. No record is returned, although argument 0 could be converted.
    QCOMPARE(m_log.messages().size(), 2);
    QVERIFY(
        m_log.messages().at(1).startsWith(QStringLiteral("3 Failed to convert argument 1 to Variable, the value is ")));
}

void tst_converter::times_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<int>("milliseconds");

    auto utc = [](int year, int month, int day, int hour, int minute, int second, int msec) {
        return QVariant(QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec), Qt::UTC));
    };
    QTest::newRow("with milliseconds") << QVariant(QDateTime::fromMSecsSinceEpoch(1000000000123)) << qint64(1000000000)
                                       << 123;
    QTest::newRow("the epoch") << utc(1970, 1, 1, 0, 0, 0, 0) << qint64(0) << 0;
    // This is -500 ms from the epoch. Splitting it into whole seconds could give -1 s and 500 ms,
    // but times before the epoch are set to zero as a whole.
    QTest::newRow("half a second before the epoch") << utc(1969, 12, 31, 23, 59, 59, 500) << qint64(0) << 0;
    // The 250 ms are dropped together with the negative seconds, so the result is the epoch itself
    // and not 250 ms after it.
    QTest::newRow("years before the epoch") << utc(1950, 6, 1, 12, 0, 0, 250) << qint64(0) << 0;
    // 7258118401 s is above 4294967295, the end of the unsigned 32-bit range reached in 2106, so a
    // narrower type would wrap.
    QTest::newRow("after 2106") << utc(2200, 1, 1, 0, 0, 1, 5) << qint64(7258118401) << 5;
    // An invalid date-time still gives a variable, holding the epoch. A caller can't tell it from
    // a real time of zero.
    QTest::newRow("invalid date-time") << QVariant(QDateTime()) << qint64(0) << 0;
}

void tst_converter::times()
{
    QFETCH(QVariant, value);
    QFETCH(qint64, seconds);
    QFETCH(int, milliseconds);

    // The same value goes through both functions, and the wrapped time must equal the direct one,
    // so the rules for early and invalid times hold for both.
    const std::unique_ptr<Variable> timeVar(converter::variantToTimeVar(&m_log, value));
    const std::unique_ptr<const Variable> anyVar(converter::variantToAnyVariable(&m_log, value));

    QCOMPARE(timeVar->isA(), TIME_VAR);
    QCOMPARE(static_cast<const TimeVar*>(timeVar.get())->getSeconds(), seconds);
    QCOMPARE(int(static_cast<const TimeVar*>(timeVar.get())->getMilli()), milliseconds);
    QVERIFY(anyVar);
    QVERIFY(static_cast<const AnyTypeVar*>(anyVar.get())->getVar()->isEqual(*timeVar));
    // Values set to zero can't come back: a time in 1950 would be read as 1970. The way back is
    // therefore checked for later times only, down to the millisecond.
    if (seconds > 0) {
        QCOMPARE(converter::timeVariableToVariant(&m_log, timeVar.get()).toDateTime(), value.toDateTime());
    }
}

void tst_converter::texts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes"); // what the platform gets
    QTest::addColumn<QString>("readBack");

    QTest::newRow("ASCII") << QStringLiteral("pump1.state") << QByteArray("pump1.state")
                           << QStringLiteral("pump1.state");
    // Each umlaut must go out as one byte, f6 and fc, where UTF-8 would need two.
    QTest::newRow("Latin-1 letters") << QStringLiteral("Störung Kühler") << QByteArray("St\xf6rung K\xfchler")
                                     << QStringLiteral("Störung Kühler");
    // A lone b0 is not valid UTF-8, since it can only continue a character. It must still be read
    // as the degree sign, even with no byte after it.
    QTest::newRow("degree sign at the end") << QStringLiteral("5 °") << QByteArray("5 \xb0") << QStringLiteral("5 °");
    // Latin-1 has no euro sign. It goes out as a question mark, and the original can't be
    // recovered when the text is read back.
    QTest::newRow("beyond Latin-1") << QStringLiteral("5 €") << QByteArray("5 ?") << QStringLiteral("5 ?");
}

void tst_converter::texts()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, readBack);

    // Texts go out as Latin-1; what comes back, as CTRL answers or as values the system wrote, reads unchanged.
    const std::unique_ptr<Variable> textVar(converter::variantToTextVar(&m_log, text));
    const std::unique_ptr<const Variable> anyVar(converter::variantToAnyVariable(&m_log, text));
    const std::unique_ptr<Variable> listVar(converter::nativeToCtrlArguments(&m_log, { QStringList { text } }));
    // wrapped and listed borrow from anyVar and listVar, which must stay alive until the last
    // comparison.
    const Variable* wrapped = static_cast<const AnyTypeVar*>(anyVar.get())->getVar();
    // The whole QStringList is one argument, so item 0 of the record is the list and not the text
    // in it.
    const Variable* listed = static_cast<const DynVar*>(static_cast<const RecVar*>(listVar.get())->getAt(0));

    // Compares the raw bytes, because the checks that read the text back would not notice a
    // different encoding used both ways.
    QCOMPARE(static_cast<const TextVar*>(textVar.get())->getString().toByteArray(), bytes);
    QVERIFY(wrapped->isEqual(*textVar));
    const auto readText = &converter::variableToVariant<TextVar, QString>;
    const auto readList = &converter::dynVariableToVariant<TextVar, QStringList, QString>;
    QCOMPARE(readText(&m_log, textVar.get()), QVariant(readBack));
    QCOMPARE(converter::anyVariableToVariant(&m_log, anyVar.get()), QVariant(readBack));
    QCOMPARE(readList(&m_log, listed), QVariant(QStringList { readBack }));
    // Replacing a character by a question mark counts as success and leaves no message in the log.
    QCOMPARE(m_log.messages(), QStringList());
}

void tst_converter::getDpIds_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("resolved");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("error");

    QTest::newRow("all resolve") << QStringList { "pump1.state", "Sys1:pump1.speed" } << true << 2 << "untouched";
    // An empty list of names resolves to nothing and succeeds here, unlike SynchDpAccess::dpGet(),
    // which reports it as an error.
    QTest::newRow("none given") << QStringList() << true << 0 << "untouched";
    // The lookup reports the first name that fails, so "nothing" is not mentioned. The identifier
    // already found for pump1.state must not remain in the list.
    QTest::newRow("second does not resolve") << QStringList { "pump1.state", "pump9.state", "nothing" } << false << 0
                                             << "Failed to find DpIdentifier for DPE 'pump9.state:_online.._value'";
}

void tst_converter::getDpIds()
{
    QFETCH(QStringList, names);
    QFETCH(bool, resolved);
    QFETCH(int, count);
    QFETCH(QString, error);

    DpIdentList ids;
    // A leftover entry shows that the list is emptied first. If names were merely appended, the
    // counts would be 3 and 1 instead of 2 and 0.
    ids.append(DpIdentifier(1, 99));
    QString errorText = QStringLiteral("untouched");

    QCOMPARE(converter::getDpIds(&m_log, names, ids, errorText), resolved);

    QCOMPARE(ids.getNumberOfItems(), count);
    QCOMPARE(errorText, error);
    // A failed lookup is told to the caller through errorText alone. The log stays empty even
    // then.
    QCOMPARE(m_log.messages(), QStringList());
    if (count > 0) {
        // The names give only datapoint and element, so the online config and the value attribute
        // must have been added during the lookup. The error text above shows the same suffix.
        const DpIdentifier& first = ids.getItem(0)->getDpIdentifier();
        QCOMPARE(first.getConfig(), DpIdentifier::ConfigOnline);
        QCOMPARE(first.getAttr(), DpIdentifier::AttrValue);
    }
}

QTEST_GUILESS_MAIN(tst_converter)
#include "tst_converter.moc"
