/*
 * Checks that a JSON framework built on per-key method tables reads, writes and reports errors as
 * expected, using three small JsonWriterParser subclasses. Each subclass pairs keys with parse and
 * write members and hands that table to the base helpers, which call the members with the path,
 * the value or the target object. Document records the order of those calls in a trace that the
 * tests compare as text, and it nests Item objects to cover lists and errors passed up from
 * children. Partial has gaps in its table and a writer that can be made to fail. The data-driven
 * tests take their inputs from the matching _data slot.
 */
#include "JsonWriterParser.h"
#include "TestJson.h"
#include "TestLog.h"

#include <QtTest>

namespace {

// One item of a list written under "items".
class Item : public JsonWriterParser
{
public:
    explicit Item(const MsgLoggingProducer* parent)
        : JsonWriterParser(parent)
    {
    }

    bool parse(const QStringList& path, const QJsonValue& value)
    {
        return parseJsonObject(this, path, value, getAllJsonMethods());
    }
    QJsonValue toJson(const QStringList& path) override { return writeToJson(this, path, getAllJsonMethods()); }
    void reset() override
    {
        JsonWriterParser::reset();
        m_name.clear();
    }

    QString m_name;

private:
    static const MethodTable<Item> getAllJsonMethods()
    {
        return { { "name", { &Item::parseName, &Item::writeName } } };
    }
    bool parseName(const QStringList& path, const QJsonValue& value) { return jsonValueToNative(path, value, m_name); }
    bool writeName(const QStringList&, const QString& key, QJsonObject& target)
    {
        target.insert(key, m_name);
        return true;
    }
};

// A writable document with every kind of value the framework reads and writes.
class Document : public JsonWriterParser
{
public:
    explicit Document(const MsgLoggingProducer* parent)
        : JsonWriterParser(parent)
    {
    }

    bool parse(const QStringList& path, const QJsonValue& value)
    {
        return parseJsonObject(this, path, value, getAllJsonMethods());
    }
    QJsonValue toJson(const QStringList& path) override { return writeToJson(this, path, getAllJsonMethods()); }

    // Returns the parsed fields to their initial values. The tests expect this to run at the start
    // of each parse, and parseItems appends to m_items, so a list left uncleared would grow when
    // an object is parsed twice. A new parsed field has to be cleared here too. m_calls and
    // m_failCheck are deliberately kept: the trace must show the reset itself, and the flag is set
    // before parsing starts.
    void reset() override
    {
        JsonWriterParser::reset();
        m_text.clear();
        m_count = 0;
        m_flag = false;
        m_time = QDateTime();
        m_variant = QVariant();
        m_items.clear();
        m_calls.append("reset");
    }

    void setOrderedKeys(const QStringList& keys) { m_orderedJsonKeys = keys; }

    QString m_text;
    int m_count = 0;
    bool m_flag = false;
    QDateTime m_time;
    QVariant m_variant;
    QList<Item> m_items;
    // Trace of reset, of the keys whose parse member was called, and of validate, in call order.
    // It grows until a test clears it.
    QStringList m_calls;
    bool m_failCheck = false;

protected:
    // Runs after the keys have been read; the tests expect it to be skipped once a key has failed.
    // With m_failCheck set, the result is whatever setValidationError returns, and the parse is
    // expected to fail with isValidationFailed() true.
    bool validateAfterParsing(const QStringList& path) override
    {
        m_calls.append("validate");
        return !m_failCheck || setValidationError("check failed at " + jsonHierarchyToString(path));
    }

private:
    static const MethodTable<Document> getAllJsonMethods()
    {
        return {
            { "text",
                { &Document::parseValue<QString, &Document::m_text>,
                    &Document::writeValue<QString, &Document::m_text> } },
            { "count",
                { &Document::parseValue<int, &Document::m_count>, &Document::writeValue<int, &Document::m_count> } },
            { "flag",
                { &Document::parseValue<bool, &Document::m_flag>, &Document::writeValue<bool, &Document::m_flag> } },
            { "time", { &Document::parseValue<QDateTime, &Document::m_time>, &Document::writeTime } },
            { "variant", { &Document::parseValue<QVariant, &Document::m_variant>, &Document::writeVariant } },
            { "items", { &Document::parseItems, &Document::writeItems } },
        };
    }

    // Every plain value is read the same way, into its member.
    template <typename T, T Document::*member> bool parseValue(const QStringList& path, const QJsonValue& value)
    {
        // The last path element is the key being read. It is recorded before the conversion, so a
        // key whose value is rejected still shows up in the trace.
        m_calls.append(path.last());
        return jsonValueToNative(path, value, this->*member);
    }
    bool parseItems(const QStringList& path, const QJsonValue& value)
    {
        m_calls.append(path.last());
        QJsonArray array;
        if (!jsonValueToArray(path, value, array)) {
            return false;
        }
        for (int i = 0; i < array.size(); ++i) {
            Item item(this);
            // The index becomes a path element, so a fault in the second entry is reported under
            // <root>.items.1.
            if (!item.parse(path + QStringList(QString::number(i)), array.at(i))) {
                // The error is stored in the local item, which is about to be destroyed, so it has
                // to be handed to this object first. Entries before the failing one are already in
                // m_items at this point.
                return propagateChildErrors(item);
            }
            m_items.append(item);
        }
        return true;
    }

    template <typename T, T Document::*member>
    bool writeValue(const QStringList&, const QString& key, QJsonObject& target)
    {
        target.insert(key, this->*member);
        return true;
    }
    bool writeTime(const QStringList& path, const QString& key, QJsonObject& target)
    {
        target.insert(key, nativeToJson(path, m_time));
        return true;
    }
    bool writeVariant(const QStringList& path, const QString& key, QJsonObject& target)
    {
        const QJsonValue value = nativeToJson(path, m_variant);
        target.insert(key, value);
        // A null value means the variant could not be converted, and returning false makes the
        // whole write fail. A stored false or 0 is not null, so {"bool": false} is still written.
        return !value.isNull();
    }
    bool writeItems(const QStringList& path, const QString& key, QJsonObject& target)
    {
        QJsonArray array;
        for (int i = 0; i < m_items.size(); ++i) {
            const QJsonValue value = m_items[i].toJson(path + QStringList(QString::number(i)));
            // A successfully written item is a JSON object, so null can serve as the failure
            // signal here.
            if (value.isNull()) {
                return propagateChildErrors(m_items.at(i));
            }
            array.append(value);
        }
        target.insert(key, array);
        return true;
    }
};

// Keys with a missing parse or write member, and a writer that fails.
class Partial : public JsonWriterParser
{
public:
    explicit Partial(const MsgLoggingProducer* parent)
        : JsonWriterParser(parent)
    {
    }

    bool parse(const QStringList& path, const QJsonValue& value)
    {
        return parseJsonObject(this, path, value, getAllJsonMethods());
    }
    QJsonValue toJson(const QStringList& path) override { return writeToJson(this, path, getAllJsonMethods()); }
    bool write(const QStringList& path, QJsonValue& out)
    {
        return writeToJsonValue(this, path, out, getAllJsonMethods());
    }

    bool m_failWrite = false;

private:
    static const MethodTable<Partial> getAllJsonMethods()
    {
        return {
            { "a", { &Partial::parseAny, &Partial::writeA } },
            { "readOnly", { &Partial::parseAny, nullptr } },
            { "writeOnly", { nullptr, &Partial::writeWriteOnly } },
        };
    }
    bool parseAny(const QStringList&, const QJsonValue&) { return true; }
    bool writeA(const QStringList& path, const QString& key, QJsonObject& target)
    {
        if (m_failWrite) {
            // The path already ends with the key, so the expected text is "cannot write <root>.a".
            setError("cannot write " + jsonHierarchyToString(path));
            return false;
        }
        target.insert(key, 1);
        return true;
    }
    bool writeWriteOnly(const QStringList&, const QString& key, QJsonObject& target)
    {
        target.insert(key, 2);
        return true;
    }
};

} // namespace

class tst_JsonWriterParser : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void readOrderIgnoresOrderedKeys();
    void readErrors_data();
    void readErrors();
    void missingWriterIsLeftOutWithWarning();
    void failingWriterLeavesOutputUntouched();
    void unsupportedVariantType_data();
    void unsupportedVariantType();

private:
    // Shared by the test slots, so messages and settings carry over from one to the next unless a
    // test clears or restores them.
    TestLog m_log;
};

void tst_JsonWriterParser::roundTrip_data()
{
    QTest::addColumn<QString>("json");

    // A variant is stored as an object with one key that names its type, as in {"int": 42}, which
    // lets reading restore the same type.
    QTest::newRow("plain") << R"({"count": 3, "flag": true, "items": [{"name": "a"}, {"name": "b"}],
        "text": "Pump 1", "time": "2024.03.05 14:07:09.123", "variant": {"int": 42}})";
    QTest::newRow("non-ASCII text") << R"({"count": -1, "flag": false, "items": [],
        "text": "Störung 50 °C €", "time": "1999.12.31 23:59:59.999", "variant": {"QString": "Lüfter"}})";
    QTest::newRow("bool variant") << R"({"count": 0, "flag": false, "items": [], "text": "",
        "time": "2024.01.01 00:00:00.000", "variant": {"bool": false}})";
    QTest::newRow("double variant") << R"({"count": 0, "flag": false, "items": [], "text": "",
        "time": "2024.01.01 00:00:00.000", "variant": {"double": 2.5}})";
}

void tst_JsonWriterParser::roundTrip()
{
    QFETCH(QString, json);

    Document first(&m_log);
    QVERIFY2(first.parse({ "<root>" }, TestJson::fromText(json)), qPrintable(first.getError()));
    const QJsonValue written = first.toJson({ "<root>" });
    // Both sides go through the same parser and serialiser, so line breaks and spacing in the test
    // data don't affect the comparison.
    QCOMPARE(TestJson::toText(written), TestJson::toText(TestJson::fromText(json)));

    Document second(&m_log);
    QVERIFY2(second.parse({ "<root>" }, written), qPrintable(second.getError()));
    QCOMPARE(second.m_text, first.m_text);
    QCOMPARE(second.m_count, first.m_count);
    QCOMPARE(second.m_flag, first.m_flag);
    QCOMPARE(second.m_time, first.m_time);
    QCOMPARE(second.m_variant, first.m_variant);
    // QVariant's equality can convert between types, so equal values alone would not prove that
    // the type survived.
    QCOMPARE(second.m_variant.type(), first.m_variant.type());
    QCOMPARE(second.m_items.size(), first.m_items.size());
    // Also compares the contents of the items, of which only the number was checked above. The
    // empty path shows that the path does not influence the written data.
    QCOMPARE(TestJson::toText(second.toJson({})), TestJson::toText(written));
}

void tst_JsonWriterParser::readOrderIgnoresOrderedKeys()
{
    Document document(&m_log);
    // Naming "text" first must not change reading: QJsonObject keeps its keys sorted, so the
    // expected order is count, flag, text.
    document.setOrderedKeys({ "text" });
    QVERIFY(document.parse({}, TestJson::fromText(R"({"text": "x", "flag": true, "count": 1})")));
    QCOMPARE(document.m_calls.join(' '), QString("reset count flag text validate"));

    document.m_calls.clear();
    document.m_failCheck = true;
    QVERIFY(!document.parse({ "<root>" }, TestJson::fromText(R"({"text": "x"})")));
    QCOMPARE(document.m_calls.join(' '), QString("reset text validate"));
    QCOMPARE(document.getError(), QString("check failed at <root>"));
    QVERIFY(document.isValidationFailed());
}

void tst_JsonWriterParser::readErrors_data()
{
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("calls");
    QTest::addColumn<QString>("error");

    // Keys arrive sorted as count, other, text. Reading stops at "other", so neither text nor
    // validate appears in the trace. An empty path is expected to be shown as <root> in this
    // message.
    QTest::newRow("unknown key, empty path") << QStringList() << R"({"count": 1, "other": 1, "text": "x"})"
                                             << "reset count"
                                             << "Unexpected key other in <root>, no writer/parser for such value found";
    QTest::newRow("unknown key nested") << QStringList { "<root>" } << R"({"items": [{"name": "a"}, {"x": 1}]})"
                                        << "reset items"
                                        << "Unexpected key x in <root>.items.1, no writer/parser for such value found";
    // The string "1" must be rejected for an int field, not converted, and flag must not be
    // reached.
    QTest::newRow("failing key stops") << QStringList { "<root>" } << R"({"count": "1", "flag": true})"
                                       << "reset count"
                                       << "the value of <root>.count is not number";
}

void tst_JsonWriterParser::readErrors()
{
    QFETCH(QStringList, path);
    QFETCH(QString, json);

    Document document(&m_log);
    QVERIFY(!document.parse(path, TestJson::fromText(json)));
    QTEST(document.m_calls.join(' '), "calls");
    QTEST(document.getError(), "error");
    // Errors found while reading keys have to stay distinguishable from a failed
    // validateAfterParsing.
    QVERIFY(!document.isValidationFailed());
}

void tst_JsonWriterParser::missingWriterIsLeftOutWithWarning()
{
    Partial partial(&m_log);
    QVERIFY(!partial.parse({ "<root>", "p" }, TestJson::fromText(R"({"writeOnly": 1})")));
    QCOMPARE(partial.getError(), QString("NULL parser for key writeOnly in <root>.p"));

    // Drops earlier messages so that the comparison below sees just those of this write.
    m_log.clear();
    QCOMPARE(TestJson::toText(partial.toJson({ "<root>", "p" })), QString(R"({"a":1,"writeOnly":2})"));
    QCOMPARE(m_log.messages(), QStringList { "2 no JSON writer for key readOnly in <root>.p" });

    m_log.clear();
    m_log.setLogFunc(MsgLoggerEnums::ShortFuncName);
    partial.toJson({});
    // Restored before the comparison because a failing QCOMPARE leaves the function at once, and
    // the changed setting would then leak into later tests through the shared log.
    m_log.setLogFunc(MsgLoggerEnums::NoFuncName);
    QCOMPARE(
        m_log.messages(), QStringList { "2 JsonWriterParser::writeToJsonValue: no JSON writer for key readOnly in " });
}

void tst_JsonWriterParser::failingWriterLeavesOutputUntouched()
{
    Partial partial(&m_log);
    partial.m_failWrite = true;
    // Starts with a recognisable value, so that a partly built object or a null written on failure
    // would be noticed.
    QJsonValue out(QStringLiteral("untouched"));
    QVERIFY(!partial.write({ "<root>" }, out));
    QCOMPARE(out, QJsonValue(QStringLiteral("untouched")));
    QCOMPARE(partial.getError(), QString("cannot write <root>.a"));

    QVERIFY(partial.toJson({ "<root>" }).isNull());
    QVERIFY(partial.isValid()); // a failed write only sets the error text
}

void tst_JsonWriterParser::unsupportedVariantType_data()
{
    QTest::addColumn<QVariant>("variant");
    QTest::addColumn<QString>("error");

    // The current time is good enough here, since the expected message depends on the variant's
    // type and not on its value.
    QTest::newRow("date-time") << QVariant(QDateTime::currentDateTime())
                               << "writing to json value of QVariant's type QDateTime is not supoported, error at "
                                  "<root>.variant";
    QTest::newRow("unsigned") << QVariant(7u)
                              << "writing to json value of QVariant's type uint is not supoported, error at "
                                 "<root>.variant";
}

void tst_JsonWriterParser::unsupportedVariantType()
{
    QFETCH(QVariant, variant);

    Document document(&m_log);
    document.m_variant = variant;
    QVERIFY(document.toJson({ "<root>" }).isNull());
    QTEST(document.getError(), "error");
}

// Runs the tests without a GUI application. The .moc include that follows is needed because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_JsonWriterParser)
#include "tst_JsonWriterParser.moc"
