/*
 * Tells the CTRL runtime which file and location started a script, from two texts fixed at
 * construction.
 */
#include "CCodeExternData.h"

namespace {
const int CCodeExternDataType = 1001;
}

CCodeExternData::CCodeExternData(const QString& fileName, const QString& location)
    : m_fileName(fileName)
    , m_location(location)
{
}

CCodeExternData::~CCodeExternData() = default;

int CCodeExternData::isA() const
{
    return CCodeExternDataType;
}

CharString CCodeExternData::getLocation(const CtrlThread* thread) const
{
    // The answer is the same for whichever thread asks.
    Q_UNUSED(thread)
    return CharString(m_location.toLatin1());
}

CharString CCodeExternData::getFilename(int index) const
{
    // One file name is kept, so the index makes no difference.
    Q_UNUSED(index)
    return CharString(m_fileName.toLatin1());
}
