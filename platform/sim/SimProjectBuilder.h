#pragma once

#include "LangText.h"
#include "OaStubExport.h"
#include "SimElementAlertConfig.h"
#include "SimProject.h"
#include "Variable.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <functional>

// Builds a simulated project in C++ (tests, the host) and installs it. Calls chain; the first failing call keeps
// its error and every later call is ignored. Element names: "[Sys:]dp.a.b" ("dp." = root element), own system
// when the system is left out. The own system's "_DistManager" data point (State.SystemNums, the numbers of the
// connected systems) is added when the project is finished. UI thread.
//
//     SimProjectBuilder()
//         .addSystem(1, "Sys1", true)
//         .addType("Pump", { { "state", INTEGER_VAR }, { "speed", FLOAT_VAR } })
//         .addDp("pump1", "Pump")
//         .setValue("pump1.state", 1)
//         .install();
class OASTUB_EXPORT SimProjectBuilder
{
public:
    SimProjectBuilder();

    SimProjectBuilder& setLanguages(const QStringList& languages, int active = 0);
    SimProjectBuilder& addSystem(SystemNumType number, const QString& name, bool own = false, bool connected = true);
    SimProjectBuilder& addType(const QString& name, const QList<QPair<QString, VariableType>>& elements,
        VariableType rootValueType = NOTYPE_VAR);
    // `number` 0: the next free number of the system.
    SimProjectBuilder& addDp(
        const QString& name, const QString& typeName, const QString& systemName = QString(), DpIdType number = 0);

    // Converted to the element's value type (SimValueCodec).
    SimProjectBuilder& setValue(const QString& element, const QVariant& value);
    // Takes `value` over; its type must be the element's.
    SimProjectBuilder& setVariable(const QString& element, Variable* value);
    SimProjectBuilder& setComment(const QString& element, const LangText& comment);
    SimProjectBuilder& setComment(const QString& element, const QString& comment);
    SimProjectBuilder& setAlias(const QString& element, const QString& alias);
    SimProjectBuilder& setFormat(const QString& element, const QString& format);
    SimProjectBuilder& setUnit(const QString& element, const QString& unit);
    SimProjectBuilder& setAlertConfig(const QString& element, const SimElementAlertConfig& config);

    SimProjectBuilder& addProjectPath(const QString& directory);
    SimProjectBuilder& setProductPath(const QString& directory);
    SimProjectBuilder& addCtrlFunction(const QString& library, const QString& function,
        std::function<Variable*(const RecVar&)> handler, int delayMs = 0);

    bool isOk() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }

    // The project as built so far (without the finishing additions).
    const SimProject& draft() const { return m_project; }
    // The finished project; check isOk() first.
    SimProject project() const;
    // The same, moved out of the builder, which holds an empty project afterwards: a large project is not copied.
    SimProject takeProject();
    // Installs into SimRuntime; false (and the error) when a call failed.
    bool install(QString* error = nullptr) const;

private:
    SimElement* element(const QString& name, DpIdentifier* id = nullptr);
    // The finishing additions: the own system's _DistManager.
    static void finish(SimProject& project);
    bool fail(const QString& error);

    SimProject m_project;
    QString m_error;
    // The element named last: a loader sets value, comment, alert etc. of one element in a row, and resolving its
    // name for each was most of the builder's share of loading a plant-size project. Names only gain elements, so it
    // stays right until a system is added or the project is taken.
    QString m_lastElement;
    DpIdentifier m_lastId;
};
