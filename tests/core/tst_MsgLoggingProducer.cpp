/*
 * Qt Test cases for the message logging classes, working on what a log site prints and stores. A
 * TestOwner holds the buffer and thresholds, a LogSite below it writes a message, and a
 * ConsoleCapture diverts the standard streams into files in the meantime. The usual order is to
 * configure the owner, start the capture, write, call finish(), and then compare the captured text
 * and the rows of the owner's buffer. Comparing before finish() would see empty strings, because
 * the text is read from the files there.
 */
#include "ModelTesters.h"
#include "MsgLoggerModel.h"
#include "MsgLoggingOwner.h"
#include "MsgLoggingProducer.h"

#include <QRegularExpression>
#include <QTemporaryFile>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

// A root whose buffer settings the test may change.
class TestOwner : public MsgLoggingOwner
{
public:
    // Copies share the buffer and its tester.
    TestOwner() { attachModelTesters(getLogBuffer().data()); }

    using MsgLoggingOwner::setLogAddTime;
    using MsgLoggingOwner::setLogFunc;
    using MsgLoggingOwner::setLogThreshold;
    using MsgLoggingOwner::setLogUserLogThreshold;
};

// A class of its own so that the function name of its log site is known.
class LogSite : public MsgLoggingProducer
{
public:
    explicit LogSite(const MsgLoggingProducer* parent)
        : MsgLoggingProducer(parent)
    {
    }
    // The signature is noted even when the severity is below the thresholds, so it tells nothing
    // about whether the message was logged.
    void write(MsgLoggerEnums::LogSeverity severity, const QString& text) const
    {
        // Must stand in the same function as the log site: Q_FUNC_INFO names the function that
        // encloses it, and consoleLine() compares this text with the name the log site printed.
        signature = Q_FUNC_INFO;
        MSG_LOG(this, severity) << text;
    }
    // The compiler's own text for write(), which the long function name must repeat unchanged.
    static inline const char* signature = nullptr;
};

// Redirects the process's standard output and error into files while it lives.
class ConsoleCapture
{
public:
    // Works on file descriptors rather than on Qt's message handler, so it also catches text
    // written straight to the streams.
    ConsoleCapture()
    {
        redirect(stdout, m_out, m_savedOut);
        redirect(stderr, m_err, m_savedErr);
    }
    // A failed QCOMPARE returns from the test before finish() is reached; the streams still come
    // back here.
    ~ConsoleCapture() { finish(); }

    // May be called again: the first call leaves m_savedOut at -1, so the destructor's call
    // returns at once and out and err keep their text.
    void finish()
    {
        if (m_savedOut < 0)
            return;
        // Both streams go back before anything is read, since restoring flushes the last buffered
        // text into the files.
        restore(stdout, m_savedOut);
        restore(stderr, m_savedErr);
        // The descriptors shared the file offset, which now stands at the end.
        m_out.seek(0);
        m_err.seek(0);
        out = QString::fromLocal8Bit(m_out.readAll());
        err = QString::fromLocal8Bit(m_err.readAll());
    }

    // Empty until finish() has run.
    QString out;
    QString err;

private:
    // QVERIFY leaves just this function when the file can't be opened, and saved then stays -1.
    static void redirect(FILE* stream, QTemporaryFile& file, int& saved)
    {
        QVERIFY(file.open());
        // Text buffered earlier would otherwise be flushed later into the capture file and show up
        // as output of the code under test.
        fflush(stream);
        // Keeps the real console open under a second descriptor, because dup2() closes the one it
        // replaces.
        saved = dup(fileno(stream));
        dup2(file.handle(), fileno(stream));
    }
    static void restore(FILE* stream, int& saved)
    {
        // Has to come before dup2(): text still in the stream's buffer belongs to the file, and
        // flushed later it would land on the real console and be missing from the capture.
        fflush(stream);
        dup2(saved, fileno(stream));
        close(saved);
        // Marks the stream as restored, which is what finish() tests.
        saved = -1;
    }

    QTemporaryFile m_out;
    QTemporaryFile m_err;
    // Duplicates of the original descriptors while redirected, -1 otherwise.
    int m_savedOut = -1;
    int m_savedErr = -1;
};

// Qt Test runs the private slots as tests; a slot ending in _data fills the table from which the
// slot of the same name is run once per row.
class tst_MsgLoggingProducer : public QObject
{
    Q_OBJECT

private slots:
    void newBufferDefaults();
    void destination_data();
    void destination();
    void textNotBuiltWhenNotLogged();
    void consoleLine_data();
    void consoleLine();
    void shortFunctionName_data();
    void shortFunctionName();
    void producersShareTheParentBuffer();
    void temporaryThresholdOfProducer();
    void siteInsideIfElse();
};

// Other tests here rely on these defaults, for example on both thresholds being Warning when they
// set none.
void tst_MsgLoggingProducer::newBufferDefaults()
{
    TestOwner owner;
    const QSharedPointer<MsgLoggerModel> buffer = owner.getLogBuffer();
    QVERIFY(buffer);
    QCOMPARE(owner.getLogThreshold(), MsgLoggerEnums::Warning);
    QCOMPARE(owner.getLogUserLogThreshold(), MsgLoggerEnums::Warning);
    QCOMPARE(owner.getLogFunc(), MsgLoggerEnums::NoFuncName);
    QVERIFY(!owner.isLogAddTime());
    QVERIFY(!owner.isMulti());
    QVERIFY(owner.getUniqueLogBuffers().isEmpty());
    // The two checks pin the boundary: a message exactly at the threshold is logged, the next
    // lower severity is not.
    QVERIFY(!owner.isLogged(MsgLoggerEnums::Info));
    QVERIFY(owner.isLogged(MsgLoggerEnums::Warning));
}

// Where a message goes: console stream (standard output for Debug and Info, error for Warning and Critical),
// the buffer, both or neither.
void tst_MsgLoggingProducer::destination_data()
{
    // The first two columns are the thresholds for console and buffer, the third is the severity
    // of the one message written, and stored is the number of rows it leaves in the buffer.
    QTest::addColumn<MsgLoggerEnums::LogSeverity>("console");
    QTest::addColumn<MsgLoggerEnums::LogSeverity>("user");
    QTest::addColumn<MsgLoggerEnums::LogSeverity>("severity");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::addColumn<int>("stored");

    using E = MsgLoggerEnums;
    QTest::newRow("debug below both") << E::Warning << E::Warning << E::Debug << ""
                                      << "" << 0;
    // Info reaches the console threshold Info but not the user threshold Critical, so "m" is
    // printed to standard output and no row is added.
    QTest::newRow("info console only") << E::Info << E::Critical << E::Info << "m\n"
                                       << "" << 0;
    QTest::newRow("debug console only") << E::Debug << E::Warning << E::Debug << "m\n"
                                        << "" << 0;
    // The reverse case: Warning is below the console threshold Critical but meets the user
    // threshold Warning, giving one row and no text.
    QTest::newRow("warning buffer only") << E::Critical << E::Warning << E::Warning << ""
                                         << "" << 1;
    QTest::newRow("warning both") << E::Warning << E::Warning << E::Warning << ""
                                  << "m\n"
                                  << 1;
    QTest::newRow("critical both") << E::Warning << E::Info << E::Critical << ""
                                   << "m\n"
                                   << 1;
}

void tst_MsgLoggingProducer::destination()
{
    QFETCH(MsgLoggerEnums::LogSeverity, console);
    QFETCH(MsgLoggerEnums::LogSeverity, user);
    QFETCH(MsgLoggerEnums::LogSeverity, severity);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(int, stored);

    TestOwner owner;
    owner.setLogThreshold(console);
    owner.setLogUserLogThreshold(user);
    LogSite site(&owner);
    ConsoleCapture capture;
    site.write(severity, "m");
    // Ends the capture before the comparisons, so that a failure report reaches the real console.
    capture.finish();
    QCOMPARE(capture.out, out);
    QCOMPARE(capture.err, err);
    QCOMPARE(owner.getLogBuffer()->rowCount(), stored);
    // Without a row there is no cell to look at. Column 1 gives the severity as a number under the
    // edit role.
    if (stored) {
        const QModelIndex severityCell = owner.getLogBuffer()->index(0, 1);
        QCOMPARE(severityCell.data(Qt::EditRole).toInt(), int(severity));
    }
}

namespace {
// Counts the calls of counted(); the test sets it back to 0 before using it.
int evaluations = 0;
QString counted()
{
    ++evaluations;
    return QStringLiteral("x");
}
} // namespace

// The operands of a log site may be costly, so they must not be evaluated when the message goes
// nowhere.
void tst_MsgLoggingProducer::textNotBuiltWhenNotLogged()
{
    TestOwner owner;
    evaluations = 0;
    // Debug is below both default thresholds, so the whole stream expression is skipped and the
    // counter stays 0.
    MSG_DEBUG(&owner) << counted();
    QCOMPARE(evaluations, 0);
    ConsoleCapture capture;
    // Warning goes to console and buffer, yet the operand is evaluated once. The parts are joined
    // without blanks: "x" and 42 give "x42".
    MSG_WARNING(&owner) << counted() << 42;
    capture.finish();
    QCOMPARE(evaluations, 1);
    QCOMPARE(capture.err, QString("x42\n"));
}

void tst_MsgLoggingProducer::consoleLine_data()
{
    QTest::addColumn<bool>("addTime");
    QTest::addColumn<MsgLoggerEnums::LogFunctionDetails>("func");
    QTest::addColumn<QString>("pattern");

    // Digits of a dotted date and a time with milliseconds, then a colon and a blank that separate
    // it from what follows.
    const QString time = R"(\d{4}\.\d{2}\.\d{2} \d{2}:\d{2}:\d{2}\.\d{3}: )";
    QTest::newRow("plain") << false << MsgLoggerEnums::NoFuncName << "^hello\n$";
    // With both options on, the time comes before the function name.
    QTest::newRow("time and short name") << true << MsgLoggerEnums::ShortFuncName
                                         << "^" + time + "LogSite::write: hello\n$";
    QTest::newRow("short name") << false << MsgLoggerEnums::ShortFuncName << "^LogSite::write: hello\n$";
    // The compilers spell the signature differently ("const QString&" or "const QString &"): SIGNATURE stands for
    // the one this test was compiled with.
    QTest::newRow("long name") << false << MsgLoggerEnums::LongFuncName << "^SIGNATURE: hello\n$";
    QTest::newRow("time only") << true << MsgLoggerEnums::NoFuncName << "^" + time + "hello\n$";
}

void tst_MsgLoggingProducer::consoleLine()
{
    QFETCH(bool, addTime);
    QFETCH(MsgLoggerEnums::LogFunctionDetails, func);
    QFETCH(QString, pattern);

    TestOwner owner;
    owner.setLogAddTime(addTime);
    owner.setLogFunc(func);
    LogSite site(&owner);
    ConsoleCapture capture;
    // Critical passes both default thresholds, so one call yields the line on standard error and
    // the row compared with it.
    site.write(MsgLoggerEnums::Critical, "hello");
    capture.finish();
    // Read after write(), which sets it; before the first call it is null.
    const QString signature = QString::fromLatin1(LogSite::signature);
    // Checks the compiler's spelling first, allowing either place for the blank, so that the
    // replaced pattern below is known to hold a full signature.
    QVERIFY2(QRegularExpression(R"(^void LogSite::write\(MsgLoggerEnums::LogSeverity, const QString ?&\) const$)")
                 .match(signature)
                 .hasMatch(),
        qPrintable(signature));
    // Escaped because the parentheses of a signature would act as groups in the pattern. Rows
    // without the SIGNATURE word are left unchanged.
    pattern.replace("SIGNATURE", QRegularExpression::escape(signature));
    QVERIFY2(QRegularExpression(pattern).match(capture.err).hasMatch(), qPrintable(capture.err));
    // The buffer keeps the same text, without the time stamp.
    const QString stored = owner.getLogBuffer()->index(0, 2).data().toString();
    // Comparing the end of the line allows for a time stamp in front, which the stored text lacks.
    QVERIFY(capture.err.endsWith(stored + "\n"));
    QVERIFY(stored.endsWith("hello"));
}

// Signatures as GCC and Clang spell them. The name has to survive without return type, parameters,
// qualifiers and template notes, whichever compiler built the program.
void tst_MsgLoggingProducer::shortFunctionName_data()
{
    QTest::addColumn<QString>("signature");
    QTest::addColumn<QString>("name");
    QTest::newRow("virtual") << "virtual void MsgLoggingMultiProducer::calculateLogSettings()"
                             << "MsgLoggingMultiProducer::calculateLogSettings";
    QTest::newRow("static") << "static QString Constants::getValueSourceName(Constants::ValueSource)"
                            << "Constants::getValueSourceName";
    // The return type contains a blank and the parameters contain further parentheses, so neither
    // the first blank nor the last parenthesis marks the name.
    QTest::newRow("template return") << "QMap<QString, int> A::b(const QList<int>&, int (*)(int)) const"
                                     << "A::b";
    QTest::newRow("reference return") << "const QString& A::name() const"
                                      << "A::name";
    QTest::newRow("pointer return") << "int* A::ptr()"
                                    << "A::ptr";
    QTest::newRow("constructor") << "A::A(int)"
                                 << "A::A";
    QTest::newRow("namespace") << "QVariant converter::anyVariableToVariant(const MsgLoggingProducer*, const Variable*)"
                               << "converter::anyVariableToVariant";
    QTest::newRow("template class") << "T B<T>::get() [with T = int]"
                                    << "B<T>::get";
    QTest::newRow("template class, clang") << "T B<int>::get() [T = int]"
                                           << "B<int>::get";
    // The bracketed note at the end holds parentheses and "::" of its own, which must not be taken
    // for the function's.
    QTest::newRow("template arguments with parentheses")
        << "bool J::write(T*, const QMap<QString, M<P> >&) [with T = X; P = bool (X::*)(const QString&)]"
        << "J::write";
    QTest::newRow("template arguments with parentheses, clang")
        << "bool J::write(T *, const QMap<QString, M<P>> &) [T = X, P = bool (X::*)(const QString &)]"
        << "J::write";
    // A lambda is reported under the function around it; its own part is dropped, along with a
    // trailing "mutable".
    QTest::newRow("lambda") << "A::f(int)::<lambda(double)>"
                            << "A::f";
    QTest::newRow("mutable lambda") << "void A::f(int)::<lambda()> mutable"
                                    << "A::f";
    // Clang ends a lambda's signature in operator() too, so this one must be cut while the real
    // call operator in the next row is kept.
    QTest::newRow("lambda, clang") << "auto A::f(int)::(anonymous class)::operator()(double) const"
                                   << "A::f";
    QTest::newRow("call operator") << "void A::operator()(int)"
                                   << "A::operator()";
    // The angle bracket belongs to the name here and opens no template argument list; the same
    // holds for operator> below.
    QTest::newRow("less operator") << "bool A::operator<(const A&) const"
                                   << "A::operator<";
    QTest::newRow("greater operator") << "bool A::operator>(const A&) const"
                                      << "A::operator>";
    // There is no return type, and the blank is part of the name, so cutting at the last blank
    // before the parenthesis would leave just "QString".
    QTest::newRow("conversion operator") << "A::operator QString() const"
                                         << "A::operator QString";
}

void tst_MsgLoggingProducer::shortFunctionName()
{
    QFETCH(QString, signature);
    QFETCH(QString, name);
    QCOMPARE(MsgLoggingMessage::shortFunctionName(signature.toLatin1().constData()), name);
}

void tst_MsgLoggingProducer::producersShareTheParentBuffer()
{
    TestOwner owner;
    // With the default Warning, the Info messages below would not be stored.
    owner.setLogUserLogThreshold(MsgLoggerEnums::Info);
    LogSite child(&owner);
    LogSite grandChild(&child);
    // A copy of grandChild, not a child of it: the argument is an object, not a pointer.
    LogSite copy(grandChild);
    QCOMPARE(copy.getLogBuffer(), owner.getLogBuffer());
    copy.write(MsgLoggerEnums::Info, "a");
    QCOMPARE(owner.getLogBuffer()->rowCount(), 1);
    // One message is already stored, so the second one gives 2, although it was added directly
    // rather than through a log site.
    QCOMPARE(copy.addMessage(QDateTime::currentDateTime(), MsgLoggerEnums::Info, "b"), 2);

    // An owner's copies share its buffer; the moved-from one keeps it too.
    TestOwner second(owner);
    TestOwner third(std::move(second));
    QCOMPARE(third.getLogBuffer(), owner.getLogBuffer());
    QCOMPARE(second.getLogBuffer(), owner.getLogBuffer());
    TestOwner other;
    // Shows that the buffers differ at first, so that the equality after the assignment proves
    // something.
    QVERIFY(other.getLogBuffer() != owner.getLogBuffer());
    other = owner;
    QCOMPARE(other.getLogBuffer(), owner.getLogBuffer());
}

void tst_MsgLoggingProducer::temporaryThresholdOfProducer()
{
    TestOwner owner;
    LogSite site(&owner);
    // Must exist before the change, as a spy records just the signals sent after its creation.
    QSignalSpy settings(owner.getLogBuffer().data(), &MsgLoggerModel::settingsChanged);
    site.temporaryChangeLogThreshold(MsgLoggerEnums::Debug, 60000);
    QCOMPARE(settings.count(), 1);
    // One destination is enough for isLogged(): the user threshold is still Warning, but the
    // console now takes Debug.
    QVERIFY(site.isLogged(MsgLoggerEnums::Debug));
    QCOMPARE(site.getLogThreshold(), MsgLoggerEnums::Debug);
    // The temporary threshold prints; storing still follows the user threshold.
    ConsoleCapture capture;
    site.write(MsgLoggerEnums::Debug, "d");
    capture.finish();
    QCOMPARE(capture.out, QString("d\n"));
    QCOMPARE(owner.getLogBuffer()->rowCount(), 0);
}

// The site expands to one statement, so an enclosing if/else keeps its meaning.
void tst_MsgLoggingProducer::siteInsideIfElse()
{
    TestOwner owner;
    bool elseTaken = false;
    for (bool condition : { true, false }) {
        // The missing braces are the point of the test. If the macro ended in an open "if", the
        // else would bind to that one, and elseTaken would stay false.
        if (condition)
            MSG_CRITICAL(&owner) << "taken";
        else
            elseTaken = true;
    }
    QVERIFY(elseTaken);
    // The loop runs the site once, for true, so one row is expected.
    QCOMPARE(owner.getLogBuffer()->rowCount(), 1);
}

// Supplies main(). The moc output is included after it because the Q_OBJECT class is defined in
// this source file.
QTEST_MAIN(tst_MsgLoggingProducer)
#include "tst_MsgLoggingProducer.moc"
