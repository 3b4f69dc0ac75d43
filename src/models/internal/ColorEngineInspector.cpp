#include "ColorEngineInspector.h"

#include "ColorEngine.h"

QSharedPointer<ColorEngine> ColorEngineInspector::create(const MsgLoggingProducer* log)
{
    return QSharedPointer<ColorEngine>(new ColorEngine(log, nullptr));
}

void ColorEngineInspector::resetInstance()
{
    ColorEngine::m_instance.reset();
}

QMap<QString, QSharedPointer<Color>>& ColorEngineInspector::colors(ColorEngine& engine)
{
    return engine.m_colors;
}

QTimer* ColorEngineInspector::blinkTimer(const ColorEngine& engine)
{
    return engine.m_blinkTimer;
}

void ColorEngineInspector::blinkingTimeout(ColorEngine& engine)
{
    engine.blinkingTimeout();
}

QVector<QString> ColorEngineInspector::getColorDbs(const ColorEngine& engine)
{
    return engine.getColorDbs();
}

void ColorEngineInspector::loadAllColorDbs(ColorEngine& engine)
{
    engine.loadAllColorDbs();
}

void ColorEngineInspector::resolveAliases(ColorEngine& engine)
{
    engine.resoveAliases();
}

QMap<QString, QSharedPointer<Color>> ColorEngineInspector::parseColorDatabaseFile(
    const MsgLoggingProducer* log, const QString& filePath)
{
    return ColorEngine::parseColorDatabaseFile(log, filePath);
}

QMap<QString, QSharedPointer<Color>> ColorEngineInspector::parseColorDatabase(
    const MsgLoggingProducer* log, QIODevice& device)
{
    return ColorEngine::parseColorDatabase(log, device);
}

QSharedPointer<Color> ColorEngineInspector::parseColorLine(const MsgLoggingProducer* log, const QString& line)
{
    return ColorEngine::parseColorLine(log, line);
}

bool ColorEngineInspector::parseColorValue(
    const MsgLoggingProducer* log, QSharedPointer<Color>& color, const QString& value)
{
    return ColorEngine::parseColorValue(log, color, value);
}
