#pragma once

#include "CharString.h"
#include "DpIdentifier.h"
#include "OaStubExport.h"

class LangText;

// Result of the DpIdentification calls: 0 = found.
enum DpIdentificationResult { DpIdentOK = 0, DpIdentNotFound = 1, DpIdentError = 2 };

// Names and numbers of the simulated project, reached through Manager::dpIdentificationPtr(). Every call reads the
// project's name tables under their read lock and may run on any thread. A failure leaves the text empty.
class OASTUB_EXPORT DpIdentification
{
public:
    // Sentinel meaning "the own system".
    static constexpr SystemNumType defaultSystem = 0;

    SystemNumType getDefaultSystem() const;
    DpIdentificationResult getSystemName(SystemNumType system, CharString& name) const;
    // Plain data point name: no system, no element.
    DpIdentificationResult getDpName(DpIdType dp, CharString& name, SystemNumType system = defaultSystem) const;
    // Alias of the element (element 1: the data point's alias); empty alias is success.
    DpIdentificationResult getDpAlias(const DpIdentifier& id, CharString& alias, int flags = 0) const;
    // Fills the data point type number into `id`.
    DpIdentificationResult fillInTypeId(DpIdentifier& id) const;
    DpIdentificationResult getTypeName(
        DpTypeId type, CharString& name, SystemNumType system = defaultSystem, int flags = 0) const;
    // Parallel arrays made with new[]; the caller delete[]s both.
    DpIdentificationResult getAllSystems(SystemNumType*& numbers, CharString*& names, int& count) const;
    // `path` with or without leading ".", e.g. "type" or ".State.SystemNums".
    DpIdentificationResult getElementId(
        DpTypeId type, const char* path, DpElementId& element, SystemNumType system = defaultSystem) const;
};
