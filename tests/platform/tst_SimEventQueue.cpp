/*
 * Feeds short text scripts to a queue that releases events by due time, and compares the log of
 * what it reports with the expected one. The rows in order_data pair a script with its log, order
 * hands the script to run, and run starts from a fresh queue, so no row depends on another.
 * Together the rows pin how snapshots hide later pushes until they end, and how nesting, removal
 * and counting treat hidden events.
 */
#include <SimEventQueue.h>

#include <QtTest>

namespace {

struct NamedEvent
{
    QString name;
};

// Runs a script of queue operations, separated by spaces, and returns what they report:
//   name@due  pushes an event          <  begins a snapshot       >  ends one
//   +         takes the first visible  *  takes every visible     -x  removes the events whose name starts with x
//   ?         reports "first due/first visible due"
QString run(const QString& script)
{
    SimEventQueue<NamedEvent> queue;
    QStringList log;
    for (const QString& step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (step.contains(QLatin1Char('@'))) {
            // The number after the @ is the due time, so b@3 pushes b with due 3. It must not be
            // negative, because a negative first visible due is read below as nothing to take.
            queue.push(
                step.section(QLatin1Char('@'), 1).toLongLong(), NamedEvent { step.section(QLatin1Char('@'), 0, 0) });
        } else if (step == QLatin1String("<")) {
            queue.beginSnapshot();
        } else if (step == QLatin1String(">")) {
            queue.endSnapshot();
        } else if (step == QLatin1String("+")) {
            log.append(queue.firstVisibleDue() < 0 ? QStringLiteral("none") : queue.takeFirstVisible().name);
        } else if (step == QLatin1String("*")) {
            while (queue.firstVisibleDue() >= 0)
                log.append(queue.takeFirstVisible().name);
        } else if (step.startsWith(QLatin1Char('-'))) {
            const QString prefix = step.mid(1);
            for (const NamedEvent& event :
                queue.removeIf([&prefix](const NamedEvent& e) { return e.name.startsWith(prefix); }))
                log.append(QLatin1Char('-') + event.name);
        } else if (step == QLatin1String("?")) {
            log.append(QStringLiteral("%1/%2").arg(queue.firstDue()).arg(queue.firstVisibleDue()));
        } else {
            // An unknown step goes into the log, so a mistyped script fails the comparison instead
            // of being passed over.
            log.append(QStringLiteral("bad step %1").arg(step));
        }
    }
    // Logged last for every script, so events left behind, visible or hidden, show up in the
    // comparison.
    log.append(QStringLiteral("left %1").arg(queue.size()));
    return log.join(QLatin1Char(' '));
}

} // namespace

class tst_SimEventQueue : public QObject
{
    Q_OBJECT

private slots:
    void order_data();
    void order();
};

void tst_SimEventQueue::order_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("log");

    QTest::newRow("empty") << "? +"
                           << "-1/-1 none left 0";
    QTest::newRow("earlier due first") << "a@7 b@3 c@5 *"
                                       << "b c a left 0";
    QTest::newRow("equal due keeps the push order") << "b@5 a@5 c@5 d@4 *"
                                                    << "d b a c left 0";
    QTest::newRow("one at a time") << "a@2 b@1 + b2@1 + +"
                                   << "b b2 a left 0";
    // While the snapshot is open, ? gives 1/5: b is the earliest event, but a is the earliest
    // visible one.
    QTest::newRow("pushed during a snapshot waits for its end, however early") << "a@5 < b@1 ? * > ? *"
                                                                               << "1/5 a 1/1 b left 0";
    QTest::newRow("equal due across a snapshot keeps the push order") << "a@5 < b@5 > c@5 *"
                                                                      << "a b c left 0";
    QTest::newRow("a snapshot sees what was pushed before it, in due order") << "a@5 b@1 < c@0 + + + > +"
                                                                             << "b a none c left 0";
    QTest::newRow("a nested snapshot sees what the outer one hid") << "a@5 < b@1 < c@0 ? * > ? * > *"
                                                                   << "0/1 b a 0/-1 c left 0";
    QTest::newRow("what a nested snapshot hid stays hidden from the outer one") << "a@5 < < b@1 > * > *"
                                                                                << "a b left 0";
    // a goes first; x is hidden until the inner snapshot begins and then leads with due 0; y waits
    // for the outer one to end, so b comes before it.
    QTest::newRow("a nested snapshot sees what was pushed during the outer one")
        << "a@1 b@2 c@3 < + x@0 < + y@0 > + > *"
        << "a x b y c left 0";
    // a2 is due at 0, a1 at 3 and a3 at 9, so that is the order reported, though each was pushed
    // at a different snapshot depth.
    QTest::newRow("removal in due order, from every band") << "a1@3 b@2 < a2@0 < a3@9 -a > > *"
                                                           << "-a2 -a1 -a3 b left 0";
    QTest::newRow("removal of nothing") << "a@1 -z *"
                                        << "a left 0";
    QTest::newRow("removal keeps the order of the rest") << "a@1 x@1 b@1 x2@0 c@1 -x *"
                                                         << "-x2 -x a b c left 0";
    QTest::newRow("size counts hidden events") << "a@1 < b@1 c@2"
                                               << "left 3";
}

void tst_SimEventQueue::order()
{
    QFETCH(QString, script);
    QFETCH(QString, log);
    QCOMPARE(run(script), log);
}

QTEST_GUILESS_MAIN(tst_SimEventQueue)
#include "tst_SimEventQueue.moc"
