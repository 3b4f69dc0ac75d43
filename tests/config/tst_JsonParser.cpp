/*
 * Checks the JSON parsing engine through Recorder, a small parser that notes each engine call in a
 * list supplied by the test. Some tests feed it whole objects and compare the order of calls, the
 * error text with its path and the validation flag; nested values go to child Recorders whose
 * errors the parent takes over. Others call the typed readers directly and look at the value as
 * well as at what a failed read leaves in the target. The rest deals with document texts, wildcard
 * lists and copies. Each parse begins with a reset, so one Recorder can be used for several
 * parses.
 */
#include "JsonParser.h"
#include "TestJson.h"
#include "TestLog.h"

#include <QJsonParseError>
#include <QtTest>

namespace {

// Records the order in which the engine calls it: "reset", a key, "ready" (orderedJsonKeysReady), "validate".
class Recorder : public JsonParser
{
public:
    // The list behind calls must outlive the Recorder, which just keeps the pointer. The parent is
    // the test's log or, for nested values, the enclosing Recorder.
    explicit Recorder(const MsgLoggingProducer* parent, QStringList* calls)
        : JsonParser(parent)
        , m_calls(calls)
    {
    }

    // Hands the table of keys to the engine, which calls back in this order: reset(), handlers of
    // ordered keys, orderedJsonKeysReady(), the remaining handlers, validateAfterParsing(). A
    // failure ends the sequence at once.
    bool parse(const QStringList& path, const QJsonValue& value)
    {
        // Built on the first call and shared by all Recorders, children included. That works
        // because it holds member function pointers and no state of a single object.
        static const ParseMethods<Recorder> methods {
            { QStringLiteral("a"), &Recorder::parseKey },
            { QStringLiteral("b"), &Recorder::parseKey },
            { QStringLiteral("w"), &Recorder::parseKey },
            { QStringLiteral("fail"), &Recorder::parseFail },
            { QStringLiteral("child"), &Recorder::parseChild },
            { QStringLiteral("list"), &Recorder::parseList },
            { QStringLiteral("wrapped"), &Recorder::parseWrapped },
            { QStringLiteral("invalid"), &Recorder::parseInvalid },
        };
        return parseJsonObject(this, path, value, methods);
    }

    // An override replaces the base version, so the base has to be called for its own state to be
    // reset. errorPaths() depends on this when it parses a second time with the same object.
    void reset() override
    {
        JsonParser::reset();
        m_calls->append(QStringLiteral("reset"));
    }

    // Has to be called before parse(). The keys survive the reset at the start of the parse,
    // otherwise they would have no effect.
    void setOrderedKeys(const QStringList& keys) { m_orderedJsonKeys = keys; }

    // Outcome that validateAfterParsing() will give. reset() leaves it alone, so it stays in force
    // for later parses.
    bool m_validateResult = true;

    using JsonParser::jsonTextToDocument;
    using JsonParser::jsonValueToArray;
    using JsonParser::jsonValueToNative;
    using JsonParser::jsonValueToObject;

protected:
    // Called once the ordered keys are done and before the other keys, but not if the list of
    // ordered keys is empty or one of their handlers fails.
    bool orderedJsonKeysReady(const QStringList&) override
    {
        m_calls->append(QStringLiteral("ready"));
        return true;
    }

    bool validateAfterParsing(const QStringList& path) override
    {
        m_calls->append(QStringLiteral("validate"));
        if (!m_validateResult) {
            // Sets the validation flag together with the text and yields the false that makes the
            // whole parse fail.
            return setValidationError(QStringLiteral("check failed at ") + jsonHierarchyToString(path));
        }
        return true;
    }

private:
    // Notes the last path element, which is the key itself because the engine appends it to the
    // path before calling the handler. The value is ignored.
    bool parseKey(const QStringList& path, const QJsonValue&)
    {
        m_calls->append(path.last());
        return true;
    }

    // Fails with an ordinary error through setError(), in contrast to parseInvalid(), which
    // reports a validation error.
    bool parseFail(const QStringList& path, const QJsonValue&)
    {
        m_calls->append(path.last());
        setError(QStringLiteral("failed"));
        return false;
    }

    // A nested object of the same kind; {"failCheck": true} inside makes its check fail.
    bool parseNested(const QStringList& path, const QJsonValue& value, Recorder& child)
    {
        // For a value that is not an object, toObject() gives an empty object, so the check is
        // then set to succeed.
        child.m_validateResult = !value.toObject().value(QStringLiteral("failCheck")).toBool();
        QJsonObject object = value.toObject();
        // The switch has no entry in the table of keys, so the child would stop at it as an
        // unexpected key if it stayed in.
        object.remove(QStringLiteral("failCheck"));
        // Anything but an object is passed on unchanged. Passing the converted object would turn a
        // 3 into {} and hide the "is not object" error.
        return child.parse(path, value.isObject() ? QJsonValue(object) : value);
    }

    bool parseChild(const QStringList& path, const QJsonValue& value)
    {
        // The child notes its calls in a list of its own, so the parent's list shows just the
        // parent's order. The list is declared before the child and so outlives it.
        QStringList childCalls;
        Recorder child(this, &childCalls);
        // The right side runs when the child has failed. It takes over the child's error text and
        // validation flag and gives false, so the parent fails as well.
        return parseNested(path, value, child) || propagateChildErrors(child);
    }

    bool parseList(const QStringList& path, const QJsonValue& value)
    {
        QJsonArray array;
        if (!jsonValueToArray(path, value, array)) {
            return false;
        }
        for (int i = 0; i < array.size(); ++i) {
            QStringList childCalls;
            Recorder child(this, &childCalls);
            // The index becomes a path element of its own, which gives places such as
            // "<root>.list.1.child".
            if (!parseNested(path + QStringList(QString::number(i)), array.at(i), child)) {
                // Stops at the first element that fails; later ones are not read. An empty array
                // skips the loop and succeeds.
                return propagateChildErrors(child);
            }
        }
        return true;
    }

    bool parseWrapped(const QStringList& path, const QJsonValue& value)
    {
        QStringList childCalls;
        Recorder child(this, &childCalls);
        if (parseNested(path, value, child)) {
            return true;
        }
        const QString place = jsonHierarchyToString(path);
        // Both texts are prepared and the kind of the child's failure decides: the first is used
        // for a parse error, the second for a validation error. The validation flag is carried
        // over in either case.
        return wrapChildErrors(child, QStringLiteral("error parsing wrapped at %1: %2").arg(place, child.getError()),
            QStringLiteral("invalid wrapped: %1").arg(child.getError()));
    }

    // Lets a single key raise a validation error while its object is still being read, before
    // validateAfterParsing() has its turn.
    bool parseInvalid(const QStringList& path, const QJsonValue&)
    {
        return setValidationError(QStringLiteral("bad value at ") + jsonHierarchyToString(path));
    }

    QStringList* m_calls; // not owned
};

// Joins the patterns with "|", so a whole list fits into one text column of the data table. An
// empty list gives an empty text.
QString regExpsToText(const QList<QRegExp>& patterns)
{
    QStringList texts;
    for (const QRegExp& pattern : patterns) {
        texts << pattern.pattern();
    }
    return texts.join(QLatin1Char('|'));
}

} // namespace

class tst_JsonParser : public QObject
{
    Q_OBJECT

private slots:
    void dispatchOrder_data();
    void dispatchOrder();
    void errorPaths_data();
    void errorPaths();
    void typedReaders_data();
    void typedReaders();
    void wildcardPatternsAppendAndIgnoreCase();
    void documentText_data();
    void documentText();
    void copyKeepsParseState();

private:
    TestLog m_log;
};

// The calls column lists the recorded calls in order, separated by spaces. What is missing from it
// matters as much: a handler that must not run after a failure must not appear.
void tst_JsonParser::dispatchOrder_data()
{
    QTest::addColumn<QStringList>("orderedKeys");
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("validateResult");
    QTest::addColumn<QString>("calls");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("error");

    const QStringList none;
    const QStringList w { "w" };
    // QJsonObject iterates in key order, so a is handled before b although b comes first in the
    // text.
    QTest::newRow("sorted keys, no ready without ordered keys")
        << none << R"({"b": 1, "a": 1})" << true << "reset a b validate" << true << "";
    // Being an ordered key, w is handled ahead of a, and it is not handled a second time with the
    // remaining keys.
    QTest::newRow("ordered key first, then ready")
        << w << R"({"a": 1, "w": 1})" << true << "reset w ready a validate" << true << "";
    // A missing ordered key is no error. orderedJsonKeysReady() still runs, so an override cannot
    // assume that each ordered key was present.
    QTest::newRow("ready also without the ordered key")
        << w << R"({"a": 1})" << true << "reset ready a validate" << true << "";
    // Ordered keys follow the list, here w before b, and not the alphabet.
    QTest::newRow("ordered keys in list order") << QStringList { "w", "b" } << R"({"a": 1, "b": 1, "w": 1})" << true
                                                << "reset w b ready a validate" << true << "";
    // In key order the members are a, fail, w. Handling ends at fail, so neither w nor the
    // validation is reached.
    QTest::newRow("failing key stops the parse")
        << none << R"({"w": 1, "fail": 1, "a": 1})" << true << "reset a fail" << false << "failed";
    QTest::newRow("failing ordered key: no ready")
        << QStringList { "fail" } << R"({"a": 1, "fail": 1})" << true << "reset fail" << false << "failed";
    // Keys are not checked up front: a is already handled when c turns out to be unknown. A failed
    // parse can therefore leave part of the content applied.
    QTest::newRow("unknown key stops the parse") << none << R"({"a": 1, "c": 1, "w": 1})" << true << "reset a" << false
                                                 << "Unexpected key c in <root>, no parser for such value found";
    // As an ordered key, c is looked up first, so here the parse fails before a is handled.
    QTest::newRow("unknown ordered key") << QStringList { "c" } << R"({"a": 1, "c": 1})" << true << "reset" << false
                                         << "Unexpected key c in <root>, no parser for such value found";
    QTest::newRow("validation runs last and decides")
        << none << R"({"a": 1})" << false << "reset a validate" << false << "check failed at <root>";
    // The reset comes before the type check, so even a value of the wrong type clears the state of
    // an earlier parse.
    QTest::newRow("no object") << none << "[1]" << true << "reset" << false << "the value of <root> is not object";
}

void tst_JsonParser::dispatchOrder()
{
    QFETCH(QStringList, orderedKeys);
    QFETCH(QString, json);
    QFETCH(bool, validateResult);

    QStringList calls;
    Recorder recorder(&m_log, &calls);
    recorder.setOrderedKeys(orderedKeys);
    recorder.m_validateResult = validateResult;

    // QTEST compares with the data column named in its second argument, which is why result, calls
    // and error are not fetched above.
    QTEST(recorder.parse({ "<root>" }, TestJson::fromText(json)), "result");
    QTEST(calls.join(QLatin1Char(' ')), "calls");
    QTEST(recorder.getError(), "error");
    QVERIFY(recorder.isValid()); // the engine never touches the valid flag
}

// Each row must fail on its first parse. The texts pin down how a path grows with each level and
// how errors travel from a child to its parent.
void tst_JsonParser::errorPaths_data()
{
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("validationFailed");

    const QStringList root { "<root>" };
    // An empty path is shown as "<root>" in the error text, the same as the explicit root path in
    // the next row.
    QTest::newRow("top, empty path") << QStringList() << R"({"x": 1})"
                                     << "Unexpected key x in <root>, no parser for such value found" << false;
    QTest::newRow("top, root path") << root << R"({"x": 1})"
                                    << "Unexpected key x in <root>, no parser for such value found" << false;
    // One level down the path is no longer empty, so the placeholder disappears and just "child"
    // is left.
    QTest::newRow("one level deeper, empty path")
        << QStringList() << R"({"child": {"x": 1}})"
        << "Unexpected key x in child, no parser for such value found" << false;
    QTest::newRow("one level deeper") << root << R"({"child": {"x": 1}})"
                                      << "Unexpected key x in <root>.child, no parser for such value found" << false;
    // Indexes count from 0. Element 0 is read without error, and the text points to the child
    // inside element 1.
    QTest::newRow("array element by index")
        << root << R"({"list": [{"a": 1}, {"child": {"x": 1}}]})"
        << "Unexpected key x in <root>.list.1.child, no parser for such value found" << false;
    QTest::newRow("array expected") << root << R"({"list": {}})"
                                    << "the value of <root>.list is not array" << false;
    QTest::newRow("child no object") << root << R"({"child": 3})"
                                     << "the value of <root>.child is not object" << false;
    // The key a is read first and then the child's own check fails. The parent passes on text and
    // flag unchanged.
    QTest::newRow("child validation propagated") << root << R"({"child": {"a": 1, "failCheck": true}})"
                                                 << "check failed at <root>.child" << true;
    // The wrapper puts its own place in front of the child's text, which already has the full
    // path, so both places appear.
    QTest::newRow("child parse error wrapped")
        << root << R"({"wrapped": {"child": {"x": 1}}})"
        << "error parsing wrapped at <root>.wrapped: Unexpected key x in <root>.wrapped.child, no parser for such "
           "value found"
        << false;
    QTest::newRow("child validation wrapped") << root << R"({"wrapped": {"invalid": 1}})"
                                              << "invalid wrapped: bad value at <root>.wrapped.invalid" << true;
    // The error starts at list element 0. The list passes it on, wrapped adds its prefix once, and
    // child passes on the result, with the validation flag kept over all levels.
    QTest::newRow("deep validation failure carried up")
        << root << R"({"child": {"wrapped": {"list": [{"invalid": 0}]}}})"
        << "invalid wrapped: bad value at <root>.child.wrapped.list.0.invalid" << true;
}

void tst_JsonParser::errorPaths()
{
    QFETCH(QStringList, path);
    QFETCH(QString, json);

    QStringList calls;
    Recorder recorder(&m_log, &calls);
    QVERIFY(!recorder.parse(path, TestJson::fromText(json)));
    QTEST(recorder.getError(), "error");
    QTEST(recorder.isValidationFailed(), "validationFailed");

    // The next parse starts from a fresh state.
    QVERIFY(recorder.parse(path, TestJson::fromText(R"({"a": 1})")));
    QCOMPARE(recorder.getError(), QString());
    QVERIFY(!recorder.isValidationFailed());
}

// Each row names a reader and expects a result, the target as text, and an error. "preset" in the
// value column means that a failed read has not touched the target.
void tst_JsonParser::typedReaders_data()
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("value"); // the target as text; failures leave the preset target
    QTest::addColumn<QString>("error");

    // Built from a local QDateTime with milliseconds, so a reader that dropped the .123 would not
    // match.
    const QString localTime
        = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 123), Qt::LocalTime).toString(Qt::ISODateWithMs);

    QTest::newRow("object") << "object"
                            << R"({"a": 1})" << true << R"({"a":1})"
                            << "";
    QTest::newRow("object wrong") << "object"
                                  << "[]" << false << "preset"
                                  << "the value of <root>.k is not object";
    QTest::newRow("array") << "array"
                           << "[1, 2]" << true << "[1,2]"
                           << "";
    QTest::newRow("array wrong") << "array"
                                 << "{}" << false << "preset"
                                 << "the value of <root>.k is not array";
    QTest::newRow("string") << "string"
                            << R"("Störung 50 °C")" << true << "Störung 50 °C"
                            << "";
    QTest::newRow("string wrong") << "string"
                                  << "1" << false << "preset"
                                  << "the value of <root>.k is not string";
    QTest::newRow("bool") << "bool"
                          << "false" << true << "false"
                          << "";
    QTest::newRow("bool wrong") << "bool"
                                << R"("true")" << false << "preset"
                                << "the value of <root>.k is not bool";
    QTest::newRow("int") << "int"
                         << "-7" << true << "-7"
                         << "";
    // A number that is not whole counts as a successful read but gives 0, as QJsonValue::toInt()
    // does with its default. The preset value is overwritten.
    QTest::newRow("int not whole") << "int"
                                   << "2.5" << true << "0"
                                   << "";
    // 1e12 does not fit into an int and also ends as 0 without an error. The variant reader
    // refuses the same number, see below.
    QTest::newRow("int out of range") << "int"
                                      << "1e12" << true << "0"
                                      << "";
    QTest::newRow("int wrong") << "int"
                               << R"("1")" << false << "preset"
                               << "the value of <root>.k is not number";
    QTest::newRow("date-time") << "datetime"
                               << R"("2024.03.05 14:07:09.123")" << true << localTime << "";
    // Dots between year, month and day are part of the expected format, so the form with hyphens
    // is refused.
    QTest::newRow("date-time other format")
        << "datetime"
        << R"("2024-03-05 14:07:09.123")" << false << "preset"
        << "failed to convert string '2024-03-05 14:07:09.123' to QDateTime for <root>.k";
    QTest::newRow("date-time wrong") << "datetime"
                                     << "5" << false << "preset"
                                     << "the value of <root>.k is not string";
    // A variant is stored as an object with a single member: the key names the type and the member
    // holds the value.
    QTest::newRow("variant bool") << "variant"
                                  << R"({"bool": true})" << true << "bool true"
                                  << "";
    // Unlike the plain int reader, this one rounds. Halves go towards the larger number, so 2.5
    // becomes 3 and -2.5 in the next row becomes -2, not -3.
    QTest::newRow("variant int half up") << "variant"
                                         << R"({"int": 2.5})" << true << "int 3"
                                         << "";
    QTest::newRow("variant negative int half up") << "variant"
                                                  << R"({"int": -2.5})" << true << "int -2"
                                                  << "";
    QTest::newRow("variant double") << "variant"
                                    << R"({"double": 1.25})" << true << "double 1.25"
                                    << "";
    QTest::newRow("variant string") << "variant"
                                    << R"({"QString": "°"})" << true << "QString °"
                                    << "";
    QTest::newRow("variant int holding string") << "variant"
                                                << R"({"int": "3"})" << false << "preset"
                                                << "value for <root>.k is not int";
    // A number outside the int range is an error here and leaves the target alone.
    QTest::newRow("variant int beyond range") << "variant"
                                              << R"({"int": 1e12})" << false << "preset"
                                              << "value for <root>.k is not int";
    QTest::newRow("variant bool holding number") << "variant"
                                                 << R"({"bool": 1})" << false << "preset"
                                                 << "value for <root>.k is not bool";
    QTest::newRow("variant QString holding bool") << "variant"
                                                  << R"({"QString": true})" << false << "preset"
                                                  << "value for <root>.k is not QString";
    // Qt knows the type uint, but the reader does not handle it. A name that is no type at all
    // gets a different text, as in the next row.
    QTest::newRow("variant unsupported type") << "variant"
                                              << R"({"uint": 1})" << false << "preset"
                                              << "<root>.k: reading JSON to variant of type uint is not supported";
    QTest::newRow("variant unknown type") << "variant"
                                          << R"({"nothing": 1})" << false << "preset"
                                          << "unknown data type nothing for <root>.k";
    // Exactly one member is required, since it decides the type. With none or with two the count
    // goes into the error text.
    QTest::newRow("variant empty object") << "variant"
                                          << "{}" << false << "preset"
                                          << "expecting JSON object with 1 entry for <root>.k, but found 0 entries";
    QTest::newRow("variant two members") << "variant"
                                         << R"({"int": 1, "bool": true})" << false << "preset"
                                         << "expecting JSON object with 1 entry for <root>.k, but found 2 entries";
    QTest::newRow("variant no object") << "variant"
                                       << "1" << false << "preset"
                                       << "the value of <root>.k is not object";
    QTest::newRow("patterns") << "patterns"
                              << R"(["a*", "b?c"])" << true << "a*|b?c"
                              << "";
    // Patterns are added one at a time, so "a*" stays in the list when item 1 fails, and "b" is
    // not read any more.
    QTest::newRow("patterns empty item keeps earlier ones") << "patterns"
                                                            << R"(["a*", "", "b"])" << false << "a*"
                                                            << "The value of item # 1 in <root>.k is empty string";
    QTest::newRow("patterns item no string") << "patterns"
                                             << "[1]" << false << ""
                                             << "The value of item # 0 in <root>.k is not string";
    // The bracket is not closed, which makes the wildcard expression invalid. The valid item
    // before it is kept.
    QTest::newRow("patterns invalid item") << "patterns"
                                           << R"(["ok", "[ab"])" << false << "ok"
                                           << "Invalid wildcard expression '[ab', item # 1 in <root>.k";
    QTest::newRow("patterns no array") << "patterns"
                                       << R"("a*")" << false << ""
                                       << "the value of <root>.k is not array";
}

// Picks the reader by name, gives it a target with a preset value and turns that target into text
// for the comparison.
void tst_JsonParser::typedReaders()
{
    QFETCH(QString, reader);
    QFETCH(QString, json);

    QStringList calls;
    Recorder recorder(&m_log, &calls);
    const QStringList path { "<root>", "k" };
    const QJsonValue value = TestJson::fromText(json);
    bool result = false;
    QString text;
    if (reader == "object") {
        // After a failure the untouched object still has the single key "preset", so joining its
        // keys gives the expected text.
        QJsonObject target { { "preset", true } };
        result = recorder.jsonValueToObject(path, value, target);
        text
            = result ? QString::fromUtf8(QJsonDocument(target).toJson(QJsonDocument::Compact)) : target.keys().join("");
    } else if (reader == "array") {
        QJsonArray target { "preset" };
        result = recorder.jsonValueToArray(path, value, target);
        // On success the whole array is compared as compact JSON. A failed read should leave the
        // one preset element, which then serves as the text.
        text = QString::fromUtf8(QJsonDocument(target).toJson(QJsonDocument::Compact));
        if (!result) {
            text = target.at(0).toString();
        }
    } else if (reader == "string") {
        QString target = "preset";
        result = recorder.jsonValueToNative(path, value, target);
        text = target;
    } else if (reader == "bool") {
        // Starts as true, so that reading false visibly changes it.
        bool target = true;
        result = recorder.jsonValueToNative(path, value, target);
        text = result ? QVariant(target).toString() : (target ? "preset" : "changed");
    } else if (reader == "int") {
        // 4711 marks an untouched target; no int row yields that number, so it cannot be mistaken
        // for a value that was read.
        int target = 4711;
        result = recorder.jsonValueToNative(path, value, target);
        text = target == 4711 ? "preset" : QString::number(target);
    } else if (reader == "datetime") {
        const QDateTime preset = QDateTime::fromSecsSinceEpoch(0);
        QDateTime target = preset;
        result = recorder.jsonValueToNative(path, value, target);
        text = target == preset ? "preset" : target.toString(Qt::ISODateWithMs);
        if (result) {
            // The time spec is checked separately, since the value has to be in local time and not
            // just show the right digits.
            QCOMPARE(target.timeSpec(), Qt::LocalTime);
        }
    } else if (reader == "variant") {
        QVariant target("preset");
        result = recorder.jsonValueToNative(path, value, target);
        // The type name is part of the text, so an int 3 and a double 3 would not pass for each
        // other.
        text = result ? QString::fromLatin1(target.typeName()) + " " + target.toString() : target.toString();
    } else if (reader == "patterns") {
        // Starts empty, without a preset, because this reader appends. After a failure the text
        // shows the patterns added before the bad item.
        QList<QRegExp> target;
        result = recorder.jsonValueToNative(path, value, target);
        text = regExpsToText(target);
    }
    QTEST(result, "result");
    QTEST(text, "value");
    QTEST(recorder.getError(), "error");
}

void tst_JsonParser::wildcardPatternsAppendAndIgnoreCase()
{
    QStringList calls;
    Recorder recorder(&m_log, &calls);
    // The list already has one entry before the read, which shows that the reader adds to it and
    // does not clear it.
    QList<QRegExp> patterns { QRegExp("first") };

    // Items are numbered by the patterns already in the list.
    QVERIFY(!recorder.jsonValueToNative({ "p" }, TestJson::fromText(R"(["Sys*:Pump\\*", ""])"), patterns));
    // "first" takes number 0 and the valid pattern number 1, so the empty text is item 2, although
    // its index in the JSON array is 1.
    QCOMPARE(recorder.getError(), QString("The value of item # 2 in p is empty string"));
    // The doubled backslash in the JSON text is an escape and arrives as a single one, which stays
    // in the pattern.
    QCOMPARE(regExpsToText(patterns), QString(R"(first|Sys*:Pump\*)"));

    const QRegExp& pattern = patterns.at(1);
    QCOMPARE(pattern.caseSensitivity(), Qt::CaseInsensitive);
    // The first star matches "TEM1" and case is ignored. The second star is escaped, so it matches
    // nothing but a star.
    QVERIFY(pattern.exactMatch("SYSTEM1:pump*"));
    QVERIFY(!pattern.exactMatch("SYSTEM1:pump1")); // an escaped star is literal
}

// The rows with special characters need this source file to be read as UTF-8, which is how Qt 5
// converts plain string literals to QString.
void tst_JsonParser::documentText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("value"); // member "t" of the document
    QTest::addColumn<QString>("error");

    QTest::newRow("ASCII") << R"({"t": "Pump 1"})" << true << "Pump 1"
                           << "";
    QTest::newRow("degree sign") << R"({"t": "Temperatur > 50 °C"})" << true << "Temperatur > 50 °C"
                                 << "";
    QTest::newRow("umlauts") << R"({"t": "Störung Lüfter"})" << true << "Störung Lüfter"
                             << "";
    // Neither the delta nor the euro sign exists in Latin-1, so these would be lost if the text
    // took a detour through that encoding.
    QTest::newRow("beyond Latin-1") << R"({"t": "Δp > 5 €"})" << true << "Δp > 5 €"
                                    << "";
    // The caller's prefix comes first, followed by Qt's description of the syntax error.
    QTest::newRow("syntax error") << R"({"t": )" << false << ""
                                  << "bad text: unterminated object";

    // A text of the longest length read, and one character more.
    const int limit = JsonParser::MaxDocumentTextLength;
    // The text around the placeholder, {"t": ""} with its space, has 9 characters, so limit - 9
    // fill characters give a document of exactly the limit.
    const QString longest = QString(limit - 9, QLatin1Char('x'));
    QTest::newRow("longest text") << QStringLiteral(R"({"t": "%1"})").arg(longest) << true << longest << "";
    // The additional x makes the text limit + 1 characters long. Up to the limit a text is read;
    // above it is refused, with both numbers in the error.
    QTest::newRow("text above the limit")
        << QStringLiteral(R"({"t": "%1x"})").arg(longest) << false << ""
        << QStringLiteral("bad text: the JSON text has %1 characters, more than the limit of %2")
               .arg(limit + 1)
               .arg(limit);
}

void tst_JsonParser::documentText()
{
    QFETCH(QString, text);

    QStringList calls;
    Recorder recorder(&m_log, &calls);
    QJsonDocument document;
    QTEST(recorder.jsonTextToDocument(text, document, "bad text: "), "result");
    // After a failed read the document has no member "t", so the lookup gives an empty text, as
    // the failure rows expect.
    QTEST(document.object().value("t").toString(), "value");
    QTEST(recorder.getError(), "error");

    // The static reader writes the caller's error text only on failure.
    QFETCH(bool, result);
    QFETCH(QString, error);
    // Filled beforehand to show that a successful read leaves the caller's text as it was and does
    // not clear it.
    QString callersError = QStringLiteral("earlier error");
    QJsonDocument direct;
    QCOMPARE(JsonParser::jsonDocumentFromText(text, direct, callersError), result);
    // The static reader takes no prefix, so the expected error is the one from the table with "bad
    // text: " cut off.
    QCOMPARE(callersError, result ? QStringLiteral("earlier error") : error.mid(QStringLiteral("bad text: ").size()));
}

void tst_JsonParser::copyKeepsParseState()
{
    QStringList calls;
    Recorder recorder(&m_log, &calls);
    recorder.setOrderedKeys({ "w" });
    // The key invalid raises a validation error, so both the text and the flag differ from their
    // initial values and a copy that lost either would be noticed.
    QVERIFY(!recorder.parse({ "<root>" }, TestJson::fromText(R"({"invalid": 1})")));

    const Recorder copy(recorder);
    QCOMPARE(copy.getError(), QString("bad value at <root>.invalid"));
    QVERIFY(copy.isValidationFailed());
    // The copy reports to the same log as its source, so both give the same log buffer.
    QCOMPARE(copy.getLogBuffer(), m_log.getLogBuffer());

    // The ordered keys travel with the copy.
    calls.clear();
    // Copying a Recorder copies the pointer to the list, so second also writes into calls. That is
    // why the list is emptied first.
    Recorder second(copy);
    QVERIFY(second.parse({}, TestJson::fromText(R"({"a": 1, "w": 1})")));
    // w comes before a and orderedJsonKeysReady() is called, which happens just when the list of
    // ordered keys was copied too.
    QCOMPARE(calls.join(' '), QString("reset w ready a validate"));
}

// Runs the tests with a QCoreApplication and no GUI. The include below brings in the meta-object
// code for the test class, which is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_JsonParser)
#include "tst_JsonParser.moc"
