/*
 * Reads from one JSON object who handles mouse events of the alarm table: a flag and the library
 * and function names of a CTRL handler, each stored by its own method and the overall result kept
 * in the valid flag.
 */
#include "MouseProcessorConfiguration.h"

MouseProcessorConfiguration::MouseProcessorConfiguration(const MsgLoggingProducer* producer)
    : JsonParser(producer)
{
}

MouseProcessorConfiguration::MouseProcessorConfiguration(const MouseProcessorConfiguration& other) = default;
MouseProcessorConfiguration::MouseProcessorConfiguration(MouseProcessorConfiguration&& other) = default;
MouseProcessorConfiguration& MouseProcessorConfiguration::operator=(const MouseProcessorConfiguration& other) = default;
MouseProcessorConfiguration& MouseProcessorConfiguration::operator=(MouseProcessorConfiguration&& other) = default;
MouseProcessorConfiguration::~MouseProcessorConfiguration() = default;

bool MouseProcessorConfiguration::parse(const QStringList& path, const QJsonValue& value)
{
    // The table is static and is built only once; a key's method stores the value in the member
    // whose type selects the conversion.
    static const ParseMethods<MouseProcessorConfiguration> methods {
        { QStringLiteral("ctrlFunc"), &MouseProcessorConfiguration::parseCtrlFunc },
        { QStringLiteral("ctrlLib"), &MouseProcessorConfiguration::parseCtrlLib },
        { QStringLiteral("processByEwo"), &MouseProcessorConfiguration::parseProcessByEwo },
    };
    const bool ok = parseJsonObject(this, path, value, methods);
    setValid(ok);
    return ok;
}

void MouseProcessorConfiguration::reset()
{
    JsonParser::reset();
    // Not the value a new object starts with, which is true, so reset() does not bring back the
    // constructed state.
    m_processByEwo = false;
    m_ctrlLib.clear();
    m_ctrlFunc.clear();
}

bool MouseProcessorConfiguration::parseCtrlFunc(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_ctrlFunc);
}

bool MouseProcessorConfiguration::parseCtrlLib(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_ctrlLib);
}

bool MouseProcessorConfiguration::parseProcessByEwo(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_processByEwo);
}
