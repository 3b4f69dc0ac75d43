/*
 * Opens ColorEngine's protected members to callers through static functions. The derived class
 * below re-declares the members it needs as public with using-declarations; the functions then
 * call a static parser directly or apply a pointer to member to the engine they are given. The
 * inspector keeps no state of its own, so a change made through it is a change to the engine
 * itself.
 */
#include "ColorEngineInspector.h"

#include "ColorEngine.h"

namespace {
// The engine's protected side, reached as a derived class does; also the type of the engines the tests make.
class InspectedColorEngine : public ColorEngine
{
public:
    InspectedColorEngine(const MsgLoggingProducer* log, QObject* qparent)
        : ColorEngine(log, qparent)
    {
    }
    using ColorEngine::blinkingTimeout;
    using ColorEngine::getColorDbs;
    using ColorEngine::loadAllColorDbs;
    using ColorEngine::m_blinkTimer;
    using ColorEngine::m_colors;
    using ColorEngine::m_instance;
    using ColorEngine::parseColorDatabase;
    using ColorEngine::parseColorDatabaseFile;
    using ColorEngine::parseColorLine;
    using ColorEngine::parseColorValue;
    using ColorEngine::resoveAliases;
};
} // namespace

QSharedPointer<ColorEngine> ColorEngineInspector::create(const MsgLoggingProducer* log)
{
    // The null QObject parent leaves the shared pointer as the one owner; a parent would delete
    // the engine as well.
    return QSharedPointer<ColorEngine>(new InspectedColorEngine(log, nullptr));
}

void ColorEngineInspector::resetInstance()
{
    InspectedColorEngine::m_instance.reset();
}

QMap<QString, QSharedPointer<Color>>& ColorEngineInspector::colors(ColorEngine& engine)
{
    // A using-declaration changes the access to a member, not the class it belongs to: the pointer
    // is one to a member of ColorEngine, so it fits an engine that is not an InspectedColorEngine.
    // The reference returned points into the engine and must not outlive it.
    return engine.*(&InspectedColorEngine::m_colors);
}

QTimer* ColorEngineInspector::blinkTimer(const ColorEngine& engine)
{
    return engine.*(&InspectedColorEngine::m_blinkTimer);
}

void ColorEngineInspector::blinkingTimeout(ColorEngine& engine)
{
    (engine.*(&InspectedColorEngine::blinkingTimeout))();
}

QVector<QString> ColorEngineInspector::getColorDbs(const ColorEngine& engine)
{
    return (engine.*(&InspectedColorEngine::getColorDbs))();
}

void ColorEngineInspector::loadAllColorDbs(ColorEngine& engine)
{
    (engine.*(&InspectedColorEngine::loadAllColorDbs))();
}

void ColorEngineInspector::resolveAliases(ColorEngine& engine)
{
    (engine.*(&InspectedColorEngine::resoveAliases))();
}

QMap<QString, QSharedPointer<Color>> ColorEngineInspector::parseColorDatabaseFile(
    const MsgLoggingProducer* log, const QString& filePath)
{
    return InspectedColorEngine::parseColorDatabaseFile(log, filePath);
}

QMap<QString, QSharedPointer<Color>> ColorEngineInspector::parseColorDatabase(
    const MsgLoggingProducer* log, QIODevice& device)
{
    return InspectedColorEngine::parseColorDatabase(log, device);
}

QSharedPointer<Color> ColorEngineInspector::parseColorLine(const MsgLoggingProducer* log, const QString& line)
{
    return InspectedColorEngine::parseColorLine(log, line);
}

bool ColorEngineInspector::parseColorValue(
    const MsgLoggingProducer* log, QSharedPointer<Color>& color, const QString& value)
{
    return InspectedColorEngine::parseColorValue(log, color, value);
}
