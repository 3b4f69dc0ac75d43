/*
 * Gives neutral defaults: zero, an empty text or null. Appended properties are dropped, so a
 * subclass that needs them must override appendProperty.
 */
#include "ExternData.h"

ExternData::~ExternData() = default;

int ExternData::isA() const
{
    return 0;
}

CharString ExternData::getLocation(const CtrlThread*) const
{
    return CharString();
}

CharString ExternData::getFilename(int) const
{
    return CharString();
}

int ExternData::getScopeId() const
{
    return 0;
}

Variable* ExternData::getThisVariable() const
{
    return nullptr;
}

void ExternData::appendProperty(const CharString&, const CharString&) { }
