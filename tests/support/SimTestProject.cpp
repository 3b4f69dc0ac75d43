/*
 * Describes one fixed project in a builder chain. builder() returns it without installing it, so a
 * test can extend it first, while install() puts the unchanged project into the runtime.
 */
#include "SimTestProject.h"

#include <SimRuntime.h>

#include <QtTest>

SimProjectBuilder SimTestProject::builder()
{
    SimProjectBuilder builder;
    // Names without a system belong to System1, so "pump1" exists twice, here and in System2, with
    // different states.
    builder.addSystem(1, QStringLiteral("System1"), true)
        .addSystem(2, QStringLiteral("System2"))
        .addSystem(3, QStringLiteral("System3"), false, false)
        .addType(QStringLiteral("Pump"),
            { { QStringLiteral("state"), INTEGER_VAR }, { QStringLiteral("speed"), FLOAT_VAR },
                { QStringLiteral("info.text"), TEXT_VAR } })
        .addDp(QStringLiteral("pump1"), QStringLiteral("Pump"))
        .addDp(QStringLiteral("pump2"), QStringLiteral("Pump"))
        .addDp(QStringLiteral("pump1"), QStringLiteral("Pump"), QStringLiteral("System2"))
        .addDp(QStringLiteral("pump9"), QStringLiteral("Pump"), QStringLiteral("System3"))
        .setValue(QStringLiteral("pump1.state"), 1)
        .setValue(QStringLiteral("pump1.speed"), 1450.5)
        .setValue(QStringLiteral("pump2.state"), 0)
        .setValue(QStringLiteral("System2:pump1.state"), 7);
    return builder;
}

void SimTestProject::install()
{
    SimRuntime::instance().reset();
    QString error;
    // On failure QVERIFY2 leaves only this function; the calling test runs on unless it checks
    // QTest::currentTestFailed().
    QVERIFY2(builder().install(&error), qPrintable(error));
}
