#include "BenchReport.h"
#include "BenchTexts.h"
#include "RegExpMatcher.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegExp>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <functional>

// The regular-expression quick filter, RegExpMatcher against QRegExp doing the same search in the same run:
// "(a|aa)*c" on single cells of 1,000, 5,000 and 100,000 characters (QRegExp's cost grows with the square of the
// length; QRegExp is left out at 100,000, where it does not end in ten minutes), ordinary patterns over 100,000
// cells of 60 characters, the alarm table's pattern over the short cells of its 20 columns, searches that backtrack
// at every start of cells of 5,000 and 100,000 characters, and ordinary patterns on cells of 100,000 characters. Each
// figure is the worst of five passes (of one where QRegExp takes seconds). Run from an optimised build.
namespace {

double worstOf(int passes, const std::function<int()>& work, int& result)
{
    double worst = 0;
    for (int pass = 0; pass < passes; ++pass) {
        QElapsedTimer timer;
        timer.start();
        result = work();
        worst = std::max(worst, timer.nsecsElapsed() / 1e6);
    }
    return worst;
}

QStringList cells(int count, int length)
{
    static const QStringList words { "Pump", "pump.pnl", "valve", "Störung", "Temperatur", "> 50", "°C", "motor", "M12",
        "alarm", "Sys1:", "tank_3.level", "high", "low", "Lüfter", "fault", "12", "3.5" };
    return BenchTexts::fromWords(words, count, length);
}

// The texts of the alarm table's 20 columns (bench_alarms_proxy) for `rows` alarms, the panel's name last.
QStringList alarmCells(int rows)
{
    QStringList result;
    for (int serial = 0; serial < rows; ++serial) {
        result << QStringLiteral("Pump %1 pressure high").arg(serial % 9973) << QString::number(60 + serial % 40)
               << QStringLiteral("P%1").arg(serial % 7) << QStringLiteral("alarmCame%1").arg(serial % 3)
               << QStringLiteral("_3DText") << QStringLiteral("normal") << QStringLiteral("not acknowledged")
               << QStringLiteral("2") << QStringLiteral("true") << QStringLiteral("id-%1").arg(serial)
               << QStringLiteral("checked by shift %1").arg(serial % 3) << QStringLiteral("0") << QStringLiteral("CAME")
               << QString::number(serial % 1000) << QStringLiteral("true") << QStringLiteral("0")
               << QStringLiteral("2023-11-14 22:13:%1.000").arg(serial % 60, 2, 10, QLatin1Char('0'))
               << QString::number(serial) << QStringLiteral("Sys1:") << QStringLiteral("pump.pnl");
    }
    return result;
}

void compare(
    const QString& id, const QString& what, const QString& pattern, const QStringList& texts, bool baseline, int passes)
{
    const RegExpMatcher matcher(pattern, Qt::CaseInsensitive);
    QRegExp expression(pattern, Qt::CaseInsensitive, QRegExp::RegExp2);
    expression.isValid();
    int ourMatches = 0;
    int tooComplex = 0;
    const double ours = worstOf(
        passes,
        [&]() {
            int count = 0;
            tooComplex = 0;
            for (const QString& text : texts) {
                const RegExpMatcher::Result result = matcher.isFoundIn(text);
                count += result == RegExpMatcher::Match ? 1 : 0;
                tooComplex += result == RegExpMatcher::TooComplex ? 1 : 0;
            }
            return count;
        },
        ourMatches);
    int baseMatches = 0;
    const double base = !baseline ? 0
                                  : worstOf(
                                      passes,
                                      [&]() {
                                          int count = 0;
                                          for (const QString& text : texts) {
                                              count += expression.indexIn(text) >= 0 ? 1 : 0;
                                          }
                                          return count;
                                      },
                                      baseMatches);
    if (baseline && ourMatches + tooComplex != baseMatches && ourMatches != baseMatches) {
        std::printf("%s: %d matches, QRegExp %d\n", qPrintable(id), ourMatches, baseMatches);
    }
    if (tooComplex > 0) {
        std::printf("%s: %d of %d texts reached the step limit\n", qPrintable(id), tooComplex, int(texts.size()));
    }
    BenchReport::line(id, what, ours, base, "ms");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The descriptions name an alternative with "or": a bar separates the fields of a figure line.
    const QString nested = QStringLiteral("(a|aa)*c");
    for (const int length : { 1000, 5000, 100000 }) {
        // Only "a": QRegExp's worst case. With "bc" at the end: backtracking's worst case, where the limit stops it.
        const QString cell(length, QLatin1Char('a'));
        const bool baseline = length <= 5000;
        compare(QStringLiteral("regexp.nested%1").arg(length),
            QStringLiteral("(a or aa)*c on a cell of %1 a").arg(length), nested, { cell }, baseline, baseline ? 3 : 5);
        compare(QStringLiteral("regexp.nestedbc%1").arg(length),
            QStringLiteral("(a or aa)*c on a cell of %1 a and bc").arg(length), nested, { cell + QStringLiteral("bc") },
            baseline, baseline ? 3 : 5);
    }
    const QStringList rows = cells(100000, 60);
    compare(QStringLiteral("regexp.words"), QStringLiteral("pump.*fault or valve\\s+\\d+ on 100,000 cells of 60"),
        QStringLiteral("pump.*fault|valve\\s+\\d+"), rows, true, 5);
    compare(QStringLiteral("regexp.literal"), QStringLiteral("tank_3 on 100,000 cells of 60"), QStringLiteral("tank_3"),
        rows, true, 5);
    compare(QStringLiteral("regexp.anchored"), QStringLiteral("^m\\d+ .*(high or low)$ on 100,000 cells of 60"),
        QStringLiteral("^m\\d+ .*(high|low)$"), rows, true, 5);
    compare(QStringLiteral("regexp.set"), QStringLiteral("[0-9]+\\.[0-9] on 100,000 cells of 60"),
        QStringLiteral("[0-9]+\\.[0-9]"), rows, true, 5);
    compare(QStringLiteral("regexp.table"), QStringLiteral("pump.pnl on the 350,000 cells of 17,500 alarm rows"),
        QStringLiteral("pump.pnl"), alarmCells(17500), true, 5);

    // Searches that would backtrack again at every start: one budget for the whole cell. QRegExp only where it
    // answers within a second.
    const QString manyA(5000, QLatin1Char('a'));
    compare(QStringLiteral("regexp.part.wordDigit5000"), QStringLiteral("\\w+\\d on a cell of 5,000 CJK characters"),
        QStringLiteral("\\w+\\d"), { QString(5000, QChar(0x6F22)) }, true, 1);
    compare(QStringLiteral("regexp.part.wordSet5000"),
        QStringLiteral("\\w+[xy] on a cell of x and 5,000 full-width letters"), QStringLiteral("\\w+[xy]"),
        { QLatin1Char('x') + QString(5000, QChar(0xFF21)) }, false, 5);
    compare(QStringLiteral("regexp.part.alternatives5000"),
        QStringLiteral("(a or aa){0,14}c on a cell of 5,000 a and bc"), QStringLiteral("(a|aa){0,14}c"),
        { manyA + QStringLiteral("bc") }, true, 5);
    compare(QStringLiteral("regexp.part.reference5000"),
        QStringLiteral("(a*)\\1[xy] on a cell of 5,000 a and bx, any case"), QStringLiteral("(a*)\\1[xy]"),
        { manyA + QStringLiteral("bx") }, false, 5);
    compare(QStringLiteral("regexp.part.references5000"), QStringLiteral("(.*)\\1\\1x on a cell of 5,000 a and x"),
        QStringLiteral("(.*)\\1\\1x"), { manyA + QStringLiteral("x") }, false, 5);
    compare(QStringLiteral("regexp.part.wordRange100000"), QStringLiteral("\\w{1,1000}\\d on a cell of 100,000 a"),
        QStringLiteral("\\w{1,1000}\\d"), { QString(100000, QLatin1Char('a')) }, false, 5);

    // Ordinary patterns on long cells: a repeated atom takes no memory per character.
    const QString filler(100000, QLatin1Char(' '));
    const struct
    {
        const char* id;
        const char* pattern;
        QString cell;
    } ordinary[] = {
        { "any", ".*", filler },
        { "between", "a.*b", QLatin1Char('a') + filler + QLatin1Char('b') },
        { "set", "[a-z]*", QString(100000, QLatin1Char('q')) },
        { "words", "pump.*fault", QStringLiteral("pump") + filler + QStringLiteral("fault") },
        { "word", "\\w+", filler + QLatin1Char('x') },
        { "digits", "\\d+", QString(100000, QLatin1Char('7')) },
    };
    for (const auto& row : ordinary) {
        compare(QStringLiteral("regexp.long.%1").arg(row.id),
            QStringLiteral("%1 on a cell of 100,000 characters").arg(row.pattern), row.pattern, { row.cell }, true, 5);
    }
    return 0;
}
