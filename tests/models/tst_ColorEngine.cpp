/*
 * Tests the way from the text of colour database files to the colour shown on screen: parsing
 * lines and values, resolving aliases, stepping blinking colours and finding the files of a
 * project. Most tests parse a small text, put the resulting map straight into an engine whose
 * timer is stopped, and then call the alias resolution or the tick themselves. The tests of
 * folders and damaged files write real files below a temporary directory and let the engine search
 * for them. Results are compared as short texts, and the log is compared along with them, since
 * what is reported is part of the tested behaviour.
 */
#include "ColorEngine.h"
#include "ColorEngineInspector.h"
#include "ColorUsageCounter.h"
#include "SimTestProject.h"
#include "TestLog.h"

#include <SimAlerts.h>
#include <SimProjectLoader.h>
#include <SimRuntime.h>

#include <QApplication>
#include <QBuffer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// "#aarrggbb" of a colour, "invalid" for no colour.
QString colorText(const QColor& color)
{
    // The alpha is included because the parser sets it too: {0,0,255,128} has to come out as
    // #800000ff, not just as blue.
    return color.isValid() ? color.name(QColor::HexArgb) : QStringLiteral("invalid");
}

// "Name: <entry> <entry>", each entry its colour or its quoted alias name, then "x" and its duration.
QString describe(const QSharedPointer<Color>& color)
{
    // A line that defines no colour gives a null pointer, so the data rows can expect "none"
    // instead of crashing here.
    if (!color)
        return QStringLiteral("none");
    QStringList entries;
    for (int i = 0; i < color->entryCount(); ++i) {
        const QSharedPointer<Color::ColorEntry>& entry = color->entryAt(i);
        // The quotes keep an alias entry apart from a colour entry, so a row shows whether the
        // parser stored a name or a colour.
        const QString what = entry->isAliasEntry() ? QLatin1Char('"') + entry->getAliasName() + QLatin1Char('"')
                                                   : colorText(entry->getColor());
        entries << what + QLatin1Char('x') + QString::number(entry->getDuration());
    }
    // Without entries the text would end in a blank, so trimming makes it "Z:" for a colour named
    // Z.
    return (color->getName() + QLatin1Char(':') + QLatin1Char(' ') + entries.join(QLatin1Char(' '))).trimmed();
}

// Creates the missing parent folders first, so that tests can name deep paths directly. Comparing
// the written length also turns a short write into false, and the file is closed and flushed when
// the function returns, before a test reads it.
bool writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot with the suffix _data
// is not a test of its own: it fills the table for the slot of the same name, which then runs once
// per row.
class tst_ColorEngine : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void parseColorLine_data();
    void parseColorLine();
    void fileReader();
    void aliases_data();
    void aliases();
    void longAliasChains();
    void longLine();
    void fileAboveSizeLimit();
    void blinkTick_data();
    void blinkTick();
    void colorWithoutEntriesStaysInBounds();
    void colorChangedOnlyForNamesInUse();
    void blinkTimerRuns();
    void unknownNames_data();
    void unknownNames();
    void resolves_data();
    void resolves();
    void damagedFiles_data();
    void damagedFiles();
    void levelsSubfoldersAndPalette();
    void linkLoopInColorFolders();
    void demoProject();

private:
    QMap<QString, QSharedPointer<Color>> parse(const QByteArray& content);
    QSharedPointer<ColorEngine> newEngine();

    // Handed out by pointer to engines and colours, so it has to outlive them. One object serves
    // all tests, which is why init() empties it.
    TestLog m_log;
};

// Qt Test calls this before every test and before every data row, so each row starts with an empty
// log and a freshly installed test project.
void tst_ColorEngine::init()
{
    m_log.clear();
    SimTestProject::install();
}

// Runs after every row, also when a check failed. Without it, the engine that demoProject() gets
// from getInstance() and the state of the runtime would carry over to the next test.
void tst_ColorEngine::cleanup()
{
    ColorEngineInspector::resetInstance();
    SimRuntime::instance().reset();
}

// Parses text as if it were a file and returns the map by name, with aliases still unresolved.
// Callers assign it to the colors of an engine and call resolveAliases() when the aliases matter.
QMap<QString, QSharedPointer<Color>> tst_ColorEngine::parse(const QByteArray& content)
{
    // QBuffer works on the array it is pointed at and takes no const one, hence the local copy,
    // which lives as long as the buffer.
    QByteArray bytes = content;
    QBuffer buffer(&bytes);
    // Text mode turns "\r\n" into "\n" on reading.
    buffer.open(QIODevice::ReadOnly | QIODevice::Text);
    return ColorEngineInspector::parseColorDatabase(&m_log, buffer);
}

// An engine that has loaded nothing, with its timer stopped so that the test drives the ticks.
QSharedPointer<ColorEngine> tst_ColorEngine::newEngine()
{
    const QSharedPointer<ColorEngine> engine = ColorEngineInspector::create(&m_log);
    ColorEngineInspector::blinkTimer(*engine)->stop();
    return engine;
}

void tst_ColorEngine::parseColorLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("color");
    QTest::addColumn<QStringList>("warnings");

    // Whole messages are compared, so both texts have to match those of the engine to the letter.
    // A rejected value logs the first one with the unread rest, then the second with the whole
    // value and the same rest.
    const QString unknown = QStringLiteral("unexpected syntax: don't known how to take next color from: ");
    const QString failed = QStringLiteral("failed to parse color definition: ");

    QTest::newRow("255 based") << "\"Red\" N {255,0,0}"
                               << "Red: #ffff0000x0" << QStringList();
    QTest::newRow("255 based with alpha") << "\"Glass\" N {0,0,255,128}"
                                          << "Glass: #800000ffx0" << QStringList();
    QTest::newRow("blanks inside braces") << "\"Red\" N {255 ,0, 0 }"
                                          << "Red: #ffff0000x0" << QStringList();
    QTest::newRow("blanks around") << "  \"Red\"   N   {255,0,0}  "
                                   << "Red: #ffff0000x0" << QStringList();
    QTest::newRow("name with blanks") << "\"Alarm came 2\" N {1,2,3}"
                                      << "Alarm came 2: #ff010203x0" << QStringList();
    QTest::newRow("100 based white") << "\"White\" N [100,100,100]"
                                     << "White: #ffffffffx0" << QStringList();
    // Percentages are scaled to 255 and cut, not rounded: an alpha of 50 is 50 * 255 / 100 = 127.5
    // and becomes 127, which is 7f.
    QTest::newRow("100 based with alpha") << "\"Pale\" N [100,0,0,50]"
                                          << "Pale: #7fff0000x0" << QStringList();
    // The same cut on channels: 50 gives 7f, and 1 gives 2.55, which becomes 2. Rounding would
    // give 80 and 03.
    QTest::newRow("100 based truncates") << "\"Dim\" N [50,0,1]"
                                         << "Dim: #ff7f0002x0" << QStringList();
    QTest::newRow("alias line") << "\"A\"  \"Other name\""
                                << "A: \"Other name\"x0" << QStringList();
    QTest::newRow("alias definition") << "\"A\" N \"B\""
                                      << "A: \"B\"x0" << QStringList();
    // A list without angle brackets keeps all its colours, but with duration 0, which is why it
    // does not blink.
    QTest::newRow("fixed list") << "\"Two\" N {255,0,0}, {0,255,0}"
                                << "Two: #ffff0000x0 #ff00ff00x0" << QStringList();
    QTest::newRow("blinking") << "\"Blink\" N <{255,0,0},4,{255,255,255},4>"
                              << "Blink: #ffff0000x4 #ffffffffx4" << QStringList();
    QTest::newRow("blinking with blanks") << "\"Blink\" N <{255,0,0} , 4 , [0,0,100] ,1>"
                                          << "Blink: #ffff0000x4 #ff0000ffx1" << QStringList();
    QTest::newRow("blinking aliases") << "\"Blink\" N <\"Red\",2,\"White\",2>"
                                      << "Blink: \"Red\"x2 \"White\"x2" << QStringList();
    // A zero duration ends the reading and its own colour is not stored, so nothing remains. The
    // result is still a colour named Z without entries, not "none", and no warning is logged.
    QTest::newRow("zero duration after the first colour") << "\"Z\" N <{255,0,0},0,{0,0,0},4>"
                                                          << "Z:" << QStringList();
    // "00" counts as zero as well. Black is dropped with its duration, and blue behind it is never
    // reached although its own duration is valid.
    QTest::newRow("zero duration ends the sequence") << "\"Z\" N <{255,0,0},2,{0,0,0},00,{0,0,255},1>"
                                                     << "Z: #ffff0000x2" << QStringList();
    // The number is above 2147483647, the largest 32-bit int, and has the same effect as a zero
    // duration.
    QTest::newRow("duration too large for an int ends the sequence")
        << "\"Z\" N <{255,0,0},2,{0,0,0},99999999999,{0,0,255},1>"
        << "Z: #ffff0000x2" << QStringList();
    // Red is followed by another colour where its duration should be, so red is dropped and
    // reading goes on with black and its 3 ticks.
    QTest::newRow("missing duration drops that colour") << "\"M\" N <{255,0,0},{0,0,0},3>"
                                                        << "M: #ff000000x3" << QStringList();
    // Lines of numbers alone define no colour, yet are accepted without a warning. An empty line,
    // in the next row, gives no colour either but is reported.
    QTest::newRow("number line") << " 1  23 4 "
                                 << "none" << QStringList();
    QTest::newRow("empty line") << ""
                                << "none" << QStringList { "the syntax of color line was not recognized: " };
    QTest::newRow("name without quotes") << "Red N {255,0,0}"
                                         << "none"
                                         << QStringList {
                                                "the syntax of color line was not recognized: Red N {255,0,0}"
                                            };
    // The text has the right form but a value out of range, so it is consumed before it is refused
    // and the unread rest in both messages is empty. With only two channels, in the last row, the
    // form itself does not match and the whole text remains as the rest.
    QTest::newRow("channel above 255") << "\"Bad\" N {256,0,0}"
                                       << "none" << QStringList { unknown, failed + "{256,0,0}, stopped on: " };
    QTest::newRow("channel too large for an int")
        << "\"Bad\" N {99999999999,0,0}"
        << "none" << QStringList { unknown, failed + "{99999999999,0,0}, stopped on: " };
    QTest::newRow("100 based above 100") << "\"Bad\" N [101,0,0]"
                                         << "none" << QStringList { unknown, failed + "[101,0,0], stopped on: " };
    // One leftover character makes the whole line fail: the red already read is discarded, not
    // kept as a partial result.
    QTest::newRow("text after the colour")
        << "\"Red\" N {255,0,0} x"
        << "none" << QStringList { unknown + "x", failed + "{255,0,0} x, stopped on: x" };
    QTest::newRow("two channels") << "\"Bad\" N {255,0}"
                                  << "none"
                                  << QStringList { unknown + "{255,0}", failed + "{255,0}, stopped on: {255,0}" };
}

void tst_ColorEngine::parseColorLine()
{
    QFETCH(QString, line);
    QFETCH(QString, color);
    QFETCH(QStringList, warnings);

    // The parse has to come before the look at the log, which it fills. The log holds messages of
    // this row only, thanks to init().
    QCOMPARE(describe(ColorEngineInspector::parseColorLine(&m_log, line)), color);
    QCOMPARE(m_log.texts(MsgLoggerEnums::Warning), warnings);
}

void tst_ColorEngine::fileReader()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("colorDB");
    // Mixes a number line, a blank line, both kinds of line ends, a name defined twice and a last
    // line without a line end.
    QVERIFY(writeFile(path, "1\n\n\"Red\" N {255,0,0}\n\"Blue\" N {0,0,255}\r\n\"Red\" N {200,0,0}"));

    const QMap<QString, QSharedPointer<Color>> colors = ColorEngineInspector::parseColorDatabaseFile(&m_log, path);
    QStringList described;
    // The map iterates in order of its keys, so Blue comes before Red although the file has them
    // the other way round.
    for (const QSharedPointer<Color>& color : colors)
        described << describe(color);
    // The later definition of Red wins: 200 is c8. Blue shows that the "\r" before the line end
    // does not disturb the parser.
    QCOMPARE(described, QStringList({ "Blue: #ff0000ffx0", "Red: #ffc80000x0" }));
    QCOMPARE(m_log.texts(MsgLoggerEnums::Warning), QStringList({ "the syntax of color line was not recognized: " }));

    m_log.clear();
    // A missing file and a directory both give an empty map, without a message of any severity.
    QVERIFY(ColorEngineInspector::parseColorDatabaseFile(&m_log, dir.filePath("missing")).isEmpty());
    QVERIFY(ColorEngineInspector::parseColorDatabaseFile(&m_log, dir.path()).isEmpty());
    QCOMPARE(m_log.messages(), QStringList());
}

void tst_ColorEngine::aliases_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("color");
    QTest::addColumn<QStringList>("critical");

    // The name after this text is the one met for the second time. The stack lists the aliases
    // searched so far, beginning with the first target and not with the colour the search started
    // from.
    const QString loop = QStringLiteral("infinite loop detected while searching for alias: ");

    QTest::newRow("chain") << QByteArray("\"A\" \"B\"\n\"B\" N \"C\"\n\"C\" N {0,0,255}\n") << "A"
                           << "#ff0000ff" << QStringList();
    QTest::newRow("middle of a chain") << QByteArray("\"A\" \"B\"\n\"B\" N \"C\"\n\"C\" N {0,0,255}\n") << "B"
                                       << "#ff0000ff" << QStringList();
    // An alias of a blinking colour starts with the first entry of its target, here red.
    QTest::newRow("blinking target gives its first colour")
        << QByteArray("\"A\" \"Blink\"\n\"Blink\" N <{255,0,0},1,{0,0,0},1>\n") << "A"
        << "#ffff0000" << QStringList();
    // The entries of a sequence are resolved one by one and through several steps: W leads to
    // White, which is defined further down.
    QTest::newRow("blinking sequence of aliases")
        << QByteArray("\"Blink\" N <\"W\",1,\"R\",1>\n\"R\" N {255,0,0}\n\"W\" \"White\"\n\"White\" N {255,255,255}")
        << "Blink"
        << "#ffffffff" << QStringList();
    // Z exists, so nothing is reported, but it has no entry that could lend a colour to A.
    QTest::newRow("target without entries") << QByteArray("\"A\" \"Z\"\n\"Z\" N <{255,0,0},0>\n") << "A"
                                            << "invalid" << QStringList();
    QTest::newRow("not found") << QByteArray("\"A\" \"Missing\"\n") << "A"
                               << "invalid" << QStringList { "alias 'Missing' is not found in loaded colors" };
    // A chain that cannot be resolved is reported once, by the first search that walks it.
    QTest::newRow("chain to a missing name")
        << QByteArray("\"A\" \"B\"\n\"B\" \"Missing\"\n") << "B"
        << "invalid" << QStringList { "alias 'Missing' is not found in loaded colors" };
    // The search starts at A, looks for B, then A, then B again, hence the stack B:A. B, which the
    // row asks for, gets no colour and no second message.
    QTest::newRow("names of each other") << QByteArray("\"A\" \"B\"\n\"B\" \"A\"\n") << "B"
                                         << "invalid" << QStringList { loop + "B, search stack is B:A" };
    QTest::newRow("its own name") << QByteArray("\"A\" \"A\"\n") << "A"
                                  << "invalid" << QStringList { loop + "A, search stack is A" };
    // Starting at A, the search meets B, C and B again. A leads into the loop without being part
    // of it and does not appear in the stack.
    QTest::newRow("loop behind a chain") << QByteArray("\"A\" \"B\"\n\"B\" \"C\"\n\"C\" \"B\"\n") << "C"
                                         << "invalid" << QStringList { loop + "B, search stack is B:C" };
    // C leads into a loop that was already reported while resolving A, so it stays without colour
    // and adds no message.
    QTest::newRow("alias of a reported loop") << QByteArray("\"A\" \"B\"\n\"B\" \"A\"\n\"C\" N \"A\"\n") << "C"
                                              << "invalid" << QStringList { loop + "B, search stack is B:A" };
}

void tst_ColorEngine::aliases()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, name);
    QFETCH(QString, color);
    QFETCH(QStringList, critical);

    const QSharedPointer<ColorEngine> engine = newEngine();
    ColorEngineInspector::colors(*engine) = parse(file);
    // Parsing has to be silent, so that every message in the later comparison comes from
    // resolving.
    QCOMPARE(m_log.texts(MsgLoggerEnums::Warning), QStringList());
    ColorEngineInspector::resolveAliases(*engine);

    QCOMPARE(colorText(engine->getColor(name)->getActiveColor()), color);
    // Asking for warnings also returns more severe messages: the report of a loop, which
    // longAliasChains() reads as critical, appears here too.
    QCOMPARE(m_log.texts(MsgLoggerEnums::Warning), critical);
}

// Thousands of aliases, each naming the next: every one shows the colour at the end, and a chain that ends in a loop
// is reported once.
void tst_ColorEngine::longAliasChains()
{
    // Walking every chain anew from each name would take about 12.5 million steps (5000 * 4999 /
    // 2), and a recursive search would nest thousands of calls deep.
    const int length = 5000;
    // Padding with zeros to five digits makes the order of the names in the map equal to the order
    // of the chain, so the search begins at A00000 and the expected stack at A00001.
    const auto name = [](int index) { return QStringLiteral("A%1").arg(index, 5, 10, QLatin1Char('0')); };
    for (const bool loop : { false, true }) {
        m_log.clear();
        QByteArray file;
        for (int i = 0; i < length - 1; ++i)
            file += QStringLiteral("\"%1\" \"%2\"\n").arg(name(i), name(i + 1)).toLatin1();
        // The last name decides the case: it is either blue, which all names then share, or points
        // back to the first name and closes the loop.
        file += QStringLiteral("\"%1\" N %2\n")
                    .arg(name(length - 1), loop ? '"' + name(0) + '"' : "{0,0,255}")
                    .toLatin1();

        // Each pass gets its own engine, so nothing remembered from the open chain can affect the
        // loop.
        const QSharedPointer<ColorEngine> engine = newEngine();
        ColorEngineInspector::colors(*engine) = parse(file);
        QCOMPARE(ColorEngineInspector::colors(*engine).size(), length);
        ColorEngineInspector::resolveAliases(*engine);
        int blue = 0;
        // qAsConst keeps the loop from detaching the map, which would copy it if its data were
        // shared.
        for (const QSharedPointer<Color>& color : qAsConst(ColorEngineInspector::colors(*engine)))
            blue += color->getActiveColor() == QColor(0, 0, 255) ? 1 : 0;
        QCOMPARE(blue, loop ? 0 : length);
        const QStringList critical = m_log.texts(MsgLoggerEnums::Critical);
        QCOMPARE(critical.size(), loop ? 1 : 0);
        if (loop) {
            // The first names of the stack and its size, not all of them.
            QCOMPARE(critical.first(),
                QStringLiteral("infinite loop detected while searching for alias: A00001, search stack is "
                               "A00001:A00002:A00003:A00004:A00005:A00006:A00007:A00008:A00009:A00010:... "
                               "(%1 names)")
                    .arg(length));
        }
    }
}

// One line of a blinking colour with tens of thousands of entries is read whole.
void tst_ColorEngine::longLine()
{
    const int entries = 20000;
    QByteArray value;
    // Each step adds a blue shade and a duration of 1 and ends in a comma, so the alias "Last" can
    // follow directly.
    for (int i = 0; i < entries; ++i)
        value += QByteArray("{0,0,") + QByteArray::number(i % 256) + "}, 1, ";
    const QSharedPointer<Color> color
        = ColorEngineInspector::parseColorLine(&m_log, "\"Long\" N <" + value + "\"Last\",2>");
    QVERIFY(color);
    QCOMPARE(color->entryCount(), entries + 1);
    // The last shade is 19999 % 256 = 31, which is 1f. Together with the count it shows that no
    // entry was lost or shifted on the way.
    QCOMPARE(colorText(color->entryAt(entries - 1)->getColor()), QStringLiteral("#ff00001f"));
    QCOMPARE(color->entryAt(entries)->getAliasName(), QStringLiteral("Last"));
    QCOMPARE(color->entryAt(entries)->getDuration(), 2);
    QCOMPARE(m_log.texts(MsgLoggerEnums::Warning), QStringList());
}

void tst_ColorEngine::fileAboveSizeLimit()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("colorDB");
    QVERIFY(writeFile(path, "\"Red\" N {255,0,0}\n"));
    // The limit itself is still allowed. Growing the file keeps its first line and fills the rest
    // with zero bytes, so Red has to be found.
    QVERIFY(QFile::resize(path, ColorEngine::MaxColorDatabaseFileSize));
    QVERIFY(ColorEngineInspector::parseColorDatabaseFile(&m_log, path).contains("Red"));

    // Drops whatever reading the padded file logged, so that only the message about the size is
    // compared below.
    m_log.clear();
    QVERIFY(QFile::resize(path, ColorEngine::MaxColorDatabaseFileSize + 1));
    // One byte more and nothing is read, not even the intact first line.
    QVERIFY(ColorEngineInspector::parseColorDatabaseFile(&m_log, path).isEmpty());
    QCOMPARE(m_log.texts(MsgLoggerEnums::Warning),
        QStringList { QStringLiteral("color database file %1 has %2 bytes, more than the limit of %3, not read")
                          .arg(path)
                          .arg(ColorEngine::MaxColorDatabaseFileSize + 1)
                          .arg(ColorEngine::MaxColorDatabaseFileSize) });
}

void tst_ColorEngine::blinkTick_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("ticks"); // per tick: the entry that became active, or "."

    // A duration of 4 means that the fourth tick switches: three dots, then the new entry.
    QTest::newRow("4 and 4") << "<{255,0,0},4,{255,255,255},4>"
                             << "...1...0...1";
    // Entry 0 lasts one tick, entry 1 two and entry 2 one. So tick 1 switches to 1, tick 2 waits,
    // tick 3 switches to 2, tick 4 goes back to 0, and the same four ticks follow again.
    QTest::newRow("1, 2 and 1") << "<{1,0,0},1,{2,0,0},2,{3,0,0},1>"
                                << "1.201.20";
    QTest::newRow("fixed colour") << "{255,0,0}"
                                  << "....";
    QTest::newRow("fixed list") << "{255,0,0},{0,0,255}"
                                << "....";
    // With a single entry there is nothing to switch to, so no tick reports a change although the
    // duration runs out.
    QTest::newRow("single blinking entry") << "<{255,0,0},1>"
                                           << "....";
    QTest::newRow("without entries") << "<{255,0,0},0>"
                                     << "....";
}

// Runs as many ticks as the expected text has characters. The test keeps its own index of the
// active entry and checks two things against it: that a tick returns true just when the entry
// changes, and that the active colour is right after every tick, also after those without a
// change.
void tst_ColorEngine::blinkTick()
{
    QFETCH(QString, value);
    QFETCH(QString, ticks);

    QSharedPointer<Color> color(new Color(&m_log, QStringLiteral("C")));
    // Also true for the value whose only colour is dropped for its zero duration: parsing succeeds
    // and leaves no entries.
    QVERIFY(ColorEngineInspector::parseColorValue(&m_log, color, value));
    QString seen;
    int active = 0;
    for (int tick = 0; tick < ticks.size(); ++tick) {
        if (color->dynamicColorTick()) {
            active = (active + 1) % color->entryCount();
            // One character per tick keeps the result aligned with the expected text, which holds
            // for sequences of up to ten entries.
            seen += QString::number(active);
        } else {
            seen += QLatin1Char('.');
        }
        // Without entries the expected colour is an invalid QColor, which is also what
        // getActiveColor() has to return.
        const QColor expected = color->entryCount() ? color->entryAt(active)->getColor() : QColor();
        QCOMPARE(colorText(color->getActiveColor()), colorText(expected));
    }
    QCOMPARE(seen, ticks);
}

void tst_ColorEngine::colorWithoutEntriesStaysInBounds()
{
    Color color(&m_log, QStringLiteral("Empty"));
    QVERIFY(!color.isValid());
    // With no entries, stepping must neither divide by the count of zero nor reach into the empty
    // list. The following checks show that the colour stays unchanged and invalid.
    color.goToNextColor();
    QVERIFY(!color.dynamicColorTick());
    QVERIFY(!color.getActiveColor().isValid());
    // Adds opaque black, so a colour that was empty can be shown from here on.
    color.ensureNotEmpty();
    QVERIFY(color.isValid());
    QCOMPARE(color.getActiveColor(), QColor::fromRgb(0, 0, 0, 255));
}

void tst_ColorEngine::colorChangedOnlyForNamesInUse()
{
    const QSharedPointer<ColorEngine> engine = newEngine();
    ColorEngineInspector::colors(*engine)
        = parse("\"Blink\" N <{255,0,0},1,{0,0,255},1>\n\"Other\" N <{0,255,0},1,{0,0,0},1>\n"
                "\"Fixed\" N {1,1,1}\n");
    QSignalSpy spy(engine.data(), &ColorEngine::colorChanged);
    ColorUsageCounter model(&m_log);
    // The engine is itself a usage counter and serves as the target of the model, so names counted
    // in the model reach the engine, which signals only names in use.
    model.setFinalTarget(engine);

    ColorEngineInspector::blinkingTimeout(*engine); // Blink and Other switch to their second colour, unseen
    QCOMPARE(spy.count(), 0);

    model.incrementColorUsage(QStringLiteral("Blink"));
    model.incrementColorUsage(QStringLiteral("Fixed"));
    // Blink returns to red and is signalled. Other switches too but nobody uses it, and Fixed is
    // in use but never changes, which leaves one signal.
    ColorEngineInspector::blinkingTimeout(*engine);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("Blink"));
    QCOMPARE(spy.at(0).at(1).value<QColor>(), QColor(255, 0, 0));

    model.decrementColorUsage(QStringLiteral("Blink"));
    ColorEngineInspector::blinkingTimeout(*engine);
    QCOMPARE(spy.count(), 1);
    // Blink went on to blue in the last tick without a signal: unused colours keep their rhythm
    // and are right when they are used again.
    QCOMPARE(engine->getColor(QStringLiteral("Blink"))->getActiveColor(), QColor(0, 0, 255));
}

void tst_ColorEngine::blinkTimerRuns()
{
    // Created directly and not with newEngine(), because here the timer has to keep running.
    const QSharedPointer<ColorEngine> engine = ColorEngineInspector::create(&m_log);
    ColorEngineInspector::colors(*engine) = parse("\"Blink\" N <{255,0,0},1,{0,0,255},1>\n");
    engine->incrementColorUsage(QStringLiteral("Blink"));
    QSignalSpy spy(engine.data(), &ColorEngine::colorChanged);
    // Runs the event loop until the condition holds or the default timeout passes. With a duration
    // of 1, each tick of 125 ms switches the colour, so two signals take about a quarter of a
    // second.
    QTRY_VERIFY(spy.count() >= 2);
    QCOMPARE(ColorEngineInspector::blinkTimer(*engine)->interval(), 125);
}

void tst_ColorEngine::unknownNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("color");
    QTest::addColumn<bool>("dynamic");
    QTest::addColumn<QStringList>("warnings");

    QTest::newRow("plain name") << "No such colour"
                                << "#ff000000" << false
                                << QStringList { "unexpected syntax: don't known how to take next color from: "
                                                 "No such colour",
                                       "failed to parse color definition: No such colour, stopped on: No such colour" };
    // An empty name gives the same opaque black as an unknown one, but without a warning.
    QTest::newRow("empty name") << ""
                                << "#ff000000" << false << QStringList();
    QTest::newRow("255 based") << "{0,0,255}"
                               << "#ff0000ff" << false << QStringList();
    QTest::newRow("100 based") << "[100,0,0,100]"
                               << "#ffff0000" << false << QStringList();
    QTest::newRow("blinking") << "<{255,0,0},1,{0,0,0},1>"
                              << "#ffff0000" << true << QStringList();
}

// A name that is not in the map is parsed as a colour value, and black stands in when that fails.
// The colour keeps the name it was asked for, even when that is a value such as "{0,0,255}".
void tst_ColorEngine::unknownNames()
{
    QFETCH(QString, name);
    QFETCH(QString, color);
    QFETCH(bool, dynamic);
    QFETCH(QStringList, warnings);

    const QSharedPointer<ColorEngine> engine = newEngine();
    const QSharedPointer<Color> first = engine->getColor(name);
    QCOMPARE(first->getName(), name);
    QCOMPARE(colorText(first->getActiveColor()), color);
    QCOMPARE(first->isDynamic(), dynamic);
    QCOMPARE(m_log.texts(MsgLoggerEnums::Warning), warnings);

    m_log.clear();
    // The second request returns the same object and logs nothing, so a wrong name warns once and
    // not at every use.
    QCOMPARE(engine->getColor(name), first);
    QCOMPARE(m_log.messages(), QStringList());
}

// Which names give a colour of their own, and which come out black or without colour.
void tst_ColorEngine::resolves_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("resolves");

    QTest::newRow("defined") << "Red" << true;
    QTest::newRow("alias") << "Alias" << true;
    QTest::newRow("blinking") << "Blink" << true;
    QTest::newRow("colour value") << "{0,0,255}" << true;
    QTest::newRow("unknown") << "AlarmCameUnack" << false;
    QTest::newRow("alias of an unknown name") << "Lost" << false;
    // One missing entry is enough to count as unresolved, although the first entry, Red, does have
    // a colour.
    QTest::newRow("blinking through an unknown name") << "HalfBlink" << false;
    QTest::newRow("value out of range") << "{0,0,256}" << false;
}

void tst_ColorEngine::resolves()
{
    QFETCH(QString, name);
    QFETCH(bool, resolves);

    const QSharedPointer<ColorEngine> engine = newEngine();
    ColorEngineInspector::colors(*engine) = parse("\"Red\" N {255,0,0}\n\"Alias\" \"Red\"\n\"Lost\" \"Missing\"\n"
                                                  "\"Blink\" N <\"Red\",1,{0,0,0},1>\n"
                                                  "\"HalfBlink\" N <\"Red\",1,\"Missing\",1>\n");
    ColorEngineInspector::resolveAliases(*engine);
    QCOMPARE(engine->resolves(name), resolves);
    QCOMPARE(engine->resolves(name), resolves); // remembered alike
    // Only names that were asked for are listed, and once each: Lost and HalfBlink are in every
    // map, yet the list stays empty in the row for Red.
    QCOMPARE(engine->unresolvedNames(), resolves ? QStringList() : QStringList { name });
}

// Files that are damaged, cut or empty are reported, once per file, with what was not read; blank lines and lines
// of numbers lose nothing.
void tst_ColorEngine::damagedFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("problem"); // "%1" is the file

    QByteArray random(4096, '\0');
    quint32 state = 12345; // a fixed sequence: the same bytes every run
    for (char& byte : random) {
        state = state * 1103515245u + 12345u;
        // Takes the top eight bits, since the low bits of such a generator repeat after short
        // periods. The unsigned arithmetic wraps at 32 bits, which is well defined.
        byte = char(state >> 24);
    }
    const QByteArray good = "\"Red\" N {255,0,0}\n\"White\" N {255,255,255}\n";

    // parseColorLine() warns about an empty line, but the engine does not count it as a problem of
    // the file. A null text stands for no problem expected.
    QTest::newRow("sound") << good + "\n   \n42 7\n" << QString();
    QTest::newRow("random bytes") << random << "colour database file %1: %2 lines not read (the first: line 1)";
    QTest::newRow("cut in a line") << good + "\"Blink\" N <{255,0"
                                   << "colour database file %1: 1 line not read (the first: line 3)";
    QTest::newRow("empty") << QByteArray() << "colour database file %1 defines no colour";
}

// Puts the content where the engine looks for it, in the colorDB folder of a project path, and
// installs that project before the engine loads.
void tst_ColorEngine::damagedFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, problem);

    QTemporaryDir dir;
    const QString file = dir.path() + "/project/colorDB/colorDB";
    QVERIFY(writeFile(file, content));
    QVERIFY(SimTestProject::builder().addProjectPath(dir.path() + "/project").install());
    const QSharedPointer<ColorEngine> engine = newEngine();
    ColorEngineInspector::loadAllColorDbs(*engine);
    const QStringList problems = engine->loadProblems();
    if (problem.isEmpty()) {
        QCOMPARE(problems, QStringList());
        return;
    }
    QCOMPARE(problems.size(), 1);
    if (problem.contains(QLatin1String("%2"))) {
        // The count of lines the random bytes happen to hold.
        const QString start = problem.section(QLatin1String("%2"), 0, 0).arg(file);
        // The text before "%2" has its "%1" replaced by the file and must begin the message, and
        // the text after it must end the message. The number between them is left open.
        QVERIFY2(problems.first().startsWith(start), qPrintable(problems.first()));
        QVERIFY2(problems.first().endsWith(problem.section(QLatin1String("%2"), 1)), qPrintable(problems.first()));
    } else {
        QCOMPARE(problems.first(), problem.arg(file));
    }
}

void tst_ColorEngine::levelsSubfoldersAndPalette()
{
    QTemporaryDir dir;
    const QString root = dir.path();
    // The red channel tells which file a colour came from: 1 is b_file, 2 the other files of
    // level1, 3 is level2, and 4 and 5 belong to the product.
    QVERIFY(writeFile(root + "/level1/colorDB/b_file", "\"A\" N {1,0,0}\n\"B\" N {1,0,0}\n\"D\" N {1,0,0}\n"));
    QVERIFY(writeFile(root + "/level1/colorDB/a_sub/file", "\"A\" N {2,0,0}\n"));
    QVERIFY(writeFile(root + "/level1/colorDB/C_file", "\"D\" N {2,0,0}\n"));
    QVERIFY(writeFile(root + "/level2/colorDB/file",
        "\"B\" N {3,0,0}\n\"_Window\" N {9,9,9}\n\"Alias\" \"A\"\n\"ToPalette\" \"_Transparent\"\n"));
    // A level without a colorDB folder adds no file and causes no warning.
    QVERIFY(QDir().mkpath(root + "/level3"));
    QVERIFY(writeFile(root + "/product/colorDB/file", "\"C\" N {4,0,0}\n\"B\" N {5,0,0}\n"));
    QVERIFY(SimTestProject::builder()
                .addProjectPath(root + "/level1")
                .addProjectPath(root + "/level2")
                .addProjectPath(root + "/level3")
                .setProductPath(root + "/product")
                .install());

    const QSharedPointer<ColorEngine> engine = newEngine();
    // Files of a folder (by name, ignoring case) before its subfolders; levels in order; the product last.
    QCOMPARE(ColorEngineInspector::getColorDbs(*engine),
        QVector<QString>({ root + "/level1/colorDB/b_file", root + "/level1/colorDB/C_file",
            root + "/level1/colorDB/a_sub/file", root + "/level2/colorDB/file", root + "/product/colorDB/file" }));

    // Later files replace earlier definitions. B goes from 1 to 3 to 5, and D ends at 2 because
    // C_file is read after b_file, which a case-sensitive order would reverse.
    ColorEngineInspector::loadAllColorDbs(*engine);
    // Alias, defined in level2, shows the A of a_sub, since aliases are resolved over the merged
    // map. The palette wins over the _Window of the file. Note the roles: _Window is the Base
    // role, while the Window role belongs to _3DFace. A, B, C, D, Alias and ToPalette with ten
    // palette names, _Window among them, make the 16 counted below.
    const QMap<QString, QString> expected { { "A", "#ff020000" }, { "B", "#ff050000" }, { "C", "#ff040000" },
        { "D", "#ff020000" }, { "Alias", "#ff020000" }, { "ToPalette", "#00000000" },
        { "_Window", colorText(QGuiApplication::palette().color(QPalette::Active, QPalette::Base)) },
        { "_3DFace", colorText(QGuiApplication::palette().color(QPalette::Active, QPalette::Window)) },
        { "_ToolTipText", colorText(QGuiApplication::palette().color(QPalette::Active, QPalette::ToolTipText)) } };
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
        QCOMPARE(colorText(engine->getColor(it.key())->getActiveColor()), it.value());
    // Five names of the files, "Alias", "ToPalette" and ten of the palette.
    QCOMPARE(ColorEngineInspector::colors(*engine).size(), 16);
    // Also shows that each name looked up above was defined, since an unknown one would have been
    // parsed as a value and reported.
    QCOMPARE(m_log.texts(MsgLoggerEnums::Warning), QStringList());
}

void tst_ColorEngine::linkLoopInColorFolders()
{
    QTemporaryDir dir;
    const QString colorDb = dir.path() + "/level1/colorDB";
    QVERIFY(writeFile(colorDb + "/file", "\"A\" N {1,0,0}\n"));
    QVERIFY(writeFile(colorDb + "/sub/file", "\"B\" N {2,0,0}\n"));
    // Two links back at each depth: followed blindly, the walk would branch until the system refuses the path.
    QVERIFY(QFile::link(colorDb, colorDb + "/sub/up"));
    // QFile::link takes the target first and the new link second. This link leads to its own
    // folder, and "up" leads one level higher.
    QVERIFY(QFile::link(colorDb + "/sub", colorDb + "/sub/here"));
    // This one is no loop by itself: it is a second way to a folder that is not above it. It is
    // followed, so the file in sub is listed under both paths.
    QVERIFY(QFile::link(colorDb + "/sub", colorDb + "/elsewhere"));
    QVERIFY(SimTestProject::builder().addProjectPath(dir.path() + "/level1").install());

    const QSharedPointer<ColorEngine> engine = newEngine();
    QCOMPARE(ColorEngineInspector::getColorDbs(*engine),
        QVector<QString>({ colorDb + "/file", colorDb + "/elsewhere/file", colorDb + "/sub/file" }));
    // The folder sub is walked twice, as "elsewhere" and as "sub", and each time its two links
    // "here" and "up" are refused: 2 * 2 = 4.
    QCOMPARE(m_log.texts(MsgLoggerEnums::Warning).size(), 4);
    // The message names the link by the path walked and its target by the canonical path, which
    // differs from the former when the temporary directory itself lies behind a link. Subfolders
    // go by name, so elsewhere/here comes first.
    QCOMPARE(m_log.texts(MsgLoggerEnums::Warning).first(),
        "color database directory " + colorDb + "/elsewhere/here links back to "
            + QDir(colorDb + "/sub").canonicalPath() + ", not followed");
}

void tst_ColorEngine::demoProject()
{
    SimAlerts::instance(); // reads the demo's alarm script
    QString error;
    QVERIFY2(
        SimProjectLoader::loadFile(QFINDTESTDATA("../../platform/demo/demo-project.json"), error), qPrintable(error));

    const QSharedPointer<ColorEngine> engine = ColorEngine::getInstance(&m_log);
    TestLog other;
    // The engine is shared: a later call returns the same one, even when it passes another log.
    QCOMPARE(ColorEngine::getInstance(&other), engine);
    QCOMPARE(m_log.texts(MsgLoggerEnums::Warning), QStringList());

    const QSharedPointer<Color> came = engine->getColor(QStringLiteral("STD_alarm"));
    // The colour stays an alias after resolving and answers with the colour of its target.
    QVERIFY(came->isAlias());
    QCOMPARE(came->getActiveColor(), QColor(255, 0, 0));
    // resolves_data() uses the same name as an unknown one. Here the demo project defines it, as a
    // blinking colour.
    QVERIFY(engine->getColor(QStringLiteral("AlarmCameUnack"))->isDynamic());
    QCOMPARE(engine->getColor(QStringLiteral("Grey"))->getActiveColor(), QColor(127, 127, 127));
    QCOMPARE(engine->getColor(QStringLiteral("BlinkRedWhite"))->getActiveColor(), QColor(255, 0, 0));
    QCOMPARE(m_log.texts(MsgLoggerEnums::Warning), QStringList());
}

// Creates a GUI application, which the palette lookups in levelsSubfoldersAndPalette() need.
QTEST_MAIN(tst_ColorEngine)
#include "tst_ColorEngine.moc"
