#pragma once

#include "AlarmModelsExport.h"

#include <ExternData.h>

#include <QString>

// Origin record of a CTRL script or function that the library starts: names the place in the library's code that
// started it, so that the CTRL runtime can report where a call came from. A value class; any thread.
class ALARMMODELS_EXPORT CCodeExternData : public ExternData
{
public:
    CCodeExternData(const QString& fileName, const QString& location);
    CCodeExternData(const CCodeExternData& other) = default;
    CCodeExternData(CCodeExternData&& other) = default;
    CCodeExternData& operator=(const CCodeExternData& other) = default;
    CCodeExternData& operator=(CCodeExternData&& other) = default;
    ~CCodeExternData() override;

    int isA() const override;
    // Both texts cross into the platform as Latin-1.
    CharString getLocation(const CtrlThread* thread = nullptr) const override;
    CharString getFilename(int index = 0) const override;

private:
    QString m_fileName;
    QString m_location;
};
