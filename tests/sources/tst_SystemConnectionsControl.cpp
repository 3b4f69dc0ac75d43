/*
 * Runs scripts of wish, set, add and remove steps against a SystemConnectionsControl and compares
 * the answer of each step and the lists left at the end. Each data row gets a fresh object, so its
 * steps build only on one another. The end state is read through toString() and again through
 * getConnectedSystems(), so both views must agree. A small subclass supplies the type name that
 * toString() prints.
 */
#include "SystemConnectionsControl.h"
#include "TestLog.h"

#include <QtTest>

namespace {

class Control : public SystemConnectionsControl
{
public:
    using SystemConnectionsControl::SystemConnectionsControl;

protected:
    QString instanceTypeName() const override { return QStringLiteral("Control"); }
};

} // namespace

class tst_SystemConnectionsControl : public QObject
{
    Q_OBJECT

private slots:
    void sequences_data();
    void sequences();
    void text();

private:
    TestLog m_log;
};

void tst_SystemConnectionsControl::sequences_data()
{
    // Steps: "wish S", "set S N" (new wish N), "add S", "remove S"; each answers a number ("0"/"1" for false/true,
    // the wish for "wish"). The end state: "<requested systems> | <connected systems>".
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("end");

    QTest::newRow("asking records the system") << QStringList { "wish A" } << QStringList { "0" } << "A | ";
    QTest::newRow("add twice, remove twice")
        << QStringList { "add A", "add A", "remove A", "remove A" } << QStringList { "1", "0", "1", "0" } << "A | ";
    // Wish 2 makes the later add answer 0 and leaves the connected list empty. The row with B
    // below has the reverse order: a connection made before wish 2 stays.
    QTest::newRow("a system wished off is not added")
        << QStringList { "set A 2", "add A", "wish A" } << QStringList { "1", "0", "2" } << "A | ";
    // B already counts as wish 0, so setting 0 answers 0, yet the call still records B among the
    // requested systems.
    QTest::newRow("same wish again is no change")
        << QStringList { "set A 1", "set A 1", "set A 0", "set B 0" } << QStringList { "1", "0", "1", "0" } << "A|B | ";
    QTest::newRow("wish and connection are independent")
        << QStringList { "add B", "set B 2", "wish B", "add C" } << QStringList { "1", "1", "2", "1" } << "B|C | B|C";
    QTest::newRow("removing an unknown system") << QStringList { "remove X" } << QStringList { "0" } << " | ";
}

void tst_SystemConnectionsControl::sequences()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, answers);
    QFETCH(QString, end);

    Control control(&m_log);
    QStringList results;
    for (const QString& step : steps) {
        const QStringList parts = step.split(QLatin1Char(' '));
        const QString& system = parts.at(1);
        if (parts.first() == QLatin1String("wish"))
            results << QString::number(control.getAutoConnection(system));
        else if (parts.first() == QLatin1String("set"))
            results << QString::number(
                control.setAutoConnection(system, SystemConnectionsControl::AutoConnection(parts.at(2).toInt())));
        else if (parts.first() == QLatin1String("add"))
            results << QString::number(control.addConnectedSystem(system));
        else
            results << QString::number(control.removeConnectedSystem(system));
    }
    QCOMPARE(results, answers);
    const QString text = control.toString();
    // The text begins with the type name and the object's address, which can differ between runs,
    // so the comparison starts at the requested list.
    const int requested = text.indexOf(QStringLiteral("requested ("));
    QVERIFY(requested > 0);
    // For the end state "A | " section 0 is A and section 1 is empty, which gives "requested (A)
    // connected ()".
    QCOMPARE(text.mid(requested),
        QStringLiteral("requested (%1) connected (%2)")
            .arg(end.section(QStringLiteral(" | "), 0, 0), end.section(QStringLiteral(" | "), 1, 1)));
    QCOMPARE(control.getConnectedSystems().join(QLatin1Char('|')), end.section(QStringLiteral(" | "), 1, 1));
}

void tst_SystemConnectionsControl::text()
{
    Control control(&m_log);
    QCOMPARE(control.toString(),
        QStringLiteral("Control @%1: requested () connected ()").arg(QString::number(quintptr(&control), 16)));
}

QTEST_GUILESS_MAIN(tst_SystemConnectionsControl)
#include "tst_SystemConnectionsControl.moc"
