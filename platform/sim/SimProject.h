#pragma once

#include "DpIdentifier.h"
#include "OaStubExport.h"
#include "SimCtrlFunction.h"
#include "SimDp.h"
#include "SimDpType.h"
#include "SimSystem.h"

#include <QHash>
#include <QMap>
#include <QPair>
#include <QStringList>
#include <QVector>

// The data of a simulated project: languages, systems, types, data points with element state, project paths and
// CTRL libraries. A plain value; the runtime holds the installed one (SimRuntime::project) and guards it with
// its lock. Identifiers with system 0 mean the own system.
class OASTUB_EXPORT SimProject
{
public:
    QStringList languages { QStringLiteral("en_US.utf8") };
    int activeLanguage = 0;
    QVector<SimSystem> systems;
    QMap<DpTypeId, SimDpType> types;
    QMap<QPair<SystemNumType, DpIdType>, SimDp> dps; // add through addDp, which keeps the name index
    QStringList projectPaths; // level 1 first
    QString productPath; // level N + 1 (colour database only)
    QMap<QString, QMap<QString, SimCtrlFunction>> ctrlLibraries; // library -> function

    // Systems (0 = own).
    SystemNumType ownSystem() const;
    const SimSystem* system(SystemNumType number) const;
    SimSystem* system(SystemNumType number);
    // A trailing ":" is accepted.
    const SimSystem* systemByName(const QString& name) const;

    const SimDpType* type(DpTypeId id) const;
    const SimDpType* typeByName(const QString& name) const;

    const SimDp* dp(SystemNumType system, DpIdType number) const;
    SimDp* dp(SystemNumType system, DpIdType number);
    const SimDp* dpByName(SystemNumType system, const QString& name) const;
    // Adds or replaces the data point under its real system number and number.
    void addDp(const SimDp& dp);
    const SimDp* dp(const DpIdentifier& id) const { return dp(id.getSystem(), id.getDp()); }

    // The element's type entry; null when the data point or element does not exist.
    const SimDpType::Element* typeElement(const DpIdentifier& id) const;
    // State of an existing element (made on first use by the mutable form); null when it does not exist.
    const SimElement* element(const DpIdentifier& id) const;
    SimElement* element(const DpIdentifier& id);

    // Name to identifier, as Manager::getId: [Sys:]dp[.[a.b]][:_config.[detail].[attr]]. The system part is
    // written as the project knows it; the identifier's system is the real number, the type number is filled.
    bool resolve(const QString& name, DpIdentifier& id) const;
    // Identifier to text, as DpIdentifier::convertToString; false when the element does not exist.
    bool elementText(const DpIdentifier& id, QString& text) const;
    // "dp.a.b" ("dp." for the root, "dp" for element 0) without system; empty when it does not exist.
    QString elementName(const DpIdentifier& id) const;

    // Config and attribute names of the text form.
    static QString configName(DpConfigNrType config);
    static DpConfigNrType configNumber(const QString& name);
    static QString attributeName(DpAttributeNrType attr);
    static DpAttributeNrType attributeNumber(const QString& name);

    // Whole-text Unix wildcard match ("*", "?", "[...]", "\" escapes), case-sensitive.
    static bool wildcardMatch(const QString& pattern, const QString& text);

    DpTypeId nextTypeId() const;
    DpIdType nextDpNumber(SystemNumType system) const;

private:
    // Data point numbers by real system number and name, so that a large project loads without a scan per name.
    QHash<QPair<SystemNumType, QString>, DpIdType> m_dpNumbers;
};
