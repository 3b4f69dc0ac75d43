#include "BenchReport.h"
#include "BenchTexts.h"
#include "WildcardMatcher.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegExp>
#include <QStringList>

#include <cstdio>
#include <functional>

// Wildcard and fixed-string matching of alarm texts, WildcardMatcher against QRegExp doing the same match: the longest
// stored pattern of many stars (where QRegExp backtracks) on texts of 200 and 2,000 characters, and the patterns of
// every day on 100,000 texts. The figure is the time of one pass over the texts. Run from an optimised build.
namespace {

double timeOf(const std::function<int()>& work, int& result)
{
    QElapsedTimer timer;
    timer.start();
    result = work();
    return timer.nsecsElapsed() / 1e6;
}

QStringList texts(int count, int length)
{
    static const QStringList words { "Pump", "pump.pnl", "valve", "Störung", "Temperatur", "> 50", "°C", "motor", "M12",
        "alarm", "Sys1:", "tank_3.level", "high", "low", "Lüfter" };
    return BenchTexts::fromWords(words, count, length);
}

// exact: whole-text match (a stored rule); otherwise a match anywhere (the quick filter).
void compare(const QString& id, const QString& what, const QString& pattern, QRegExp::PatternSyntax syntax,
    const QStringList& candidates, bool exact)
{
    QRegExp expression(pattern, Qt::CaseInsensitive, syntax);
    expression.isValid();
    const WildcardMatcher matcher(pattern, Qt::CaseInsensitive, syntax);
    int ourMatches = 0;
    int baseMatches = 0;
    const double ours = timeOf(
        [&]() {
            int count = 0;
            for (const QString& text : candidates) {
                count += (exact ? matcher.exactMatch(text) : matcher.isFoundIn(text)) ? 1 : 0;
            }
            return count;
        },
        ourMatches);
    const double base = timeOf(
        [&]() {
            int count = 0;
            for (const QString& text : candidates) {
                count += (exact ? expression.exactMatch(text) : expression.indexIn(text) >= 0) ? 1 : 0;
            }
            return count;
        },
        baseMatches);
    if (ourMatches != baseMatches) {
        std::printf("%s: %d matches, QRegExp %d\n", qPrintable(id), ourMatches, baseMatches);
    }
    BenchReport::line(id, what, ours, base, "ms");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString stars;
    while (stars.size() < 4094) {
        stars += QStringLiteral("*a");
    }
    stars += QLatin1Char('*');
    compare(QStringLiteral("wildcard.stars200"), QStringLiteral("pattern *a*a*... of 4,095, 1,000 texts of 200"), stars,
        QRegExp::WildcardUnix, texts(1000, 200), true);
    compare(QStringLiteral("wildcard.stars2000"), QStringLiteral("pattern *a*a*... of 4,095, 10 texts of 2,000"), stars,
        QRegExp::WildcardUnix, texts(10, 2000), true);
    const QStringList alarms = texts(100000, 60);
    compare(QStringLiteral("wildcard.part"), QStringLiteral("pattern *pump*, 100,000 texts of 60"),
        QStringLiteral("*pump*"), QRegExp::WildcardUnix, alarms, true);
    compare(QStringLiteral("wildcard.set"), QStringLiteral("pattern *[mp]?mp.pnl*, 100,000 texts of 60"),
        QStringLiteral("*[mp]?mp.pnl*"), QRegExp::WildcardUnix, alarms, true);
    compare(QStringLiteral("wildcard.quick"), QStringLiteral("quick filter wildcard p?mp*pnl anywhere, 100,000 texts"),
        QStringLiteral("p?mp*pnl"), QRegExp::WildcardUnix, alarms, false);
    compare(QStringLiteral("wildcard.fixed"), QStringLiteral("quick filter fixed pump.pnl anywhere, 100,000 texts"),
        QStringLiteral("pump.pnl"), QRegExp::FixedString, alarms, false);
    return 0;
}
