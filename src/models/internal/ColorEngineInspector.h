#pragma once

#include "AlarmModelsExport.h"

#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QVector>

class Color;
class ColorEngine;
class MsgLoggingProducer;
class QIODevice;
class QTimer;

// What the tests and fuzz targets reach of the colour engine's private side: an engine of their own, its colours
// and timer, the loading steps and the file reader, which otherwise only the engine itself calls.
class ALARMMODELS_INTERNAL_EXPORT ColorEngineInspector
{
public:
    // An engine that has loaded nothing, outside the process-wide instance; its timer runs.
    static QSharedPointer<ColorEngine> create(const MsgLoggingProducer* log);
    // Drops the process-wide engine, so that the next getInstance loads afresh.
    static void resetInstance();

    static QMap<QString, QSharedPointer<Color>>& colors(ColorEngine& engine);
    static QTimer* blinkTimer(const ColorEngine& engine);
    static void blinkingTimeout(ColorEngine& engine);
    static QVector<QString> getColorDbs(const ColorEngine& engine);
    static void loadAllColorDbs(ColorEngine& engine);
    static void resolveAliases(ColorEngine& engine);

    static QMap<QString, QSharedPointer<Color>> parseColorDatabaseFile(
        const MsgLoggingProducer* log, const QString& filePath);
    static QMap<QString, QSharedPointer<Color>> parseColorDatabase(const MsgLoggingProducer* log, QIODevice& device);
    static QSharedPointer<Color> parseColorLine(const MsgLoggingProducer* log, const QString& line);
    static bool parseColorValue(const MsgLoggingProducer* log, QSharedPointer<Color>& color, const QString& value);
};
