/*
 * Reads a library name and a function name from a JSON object and accepts them only as a pair. A
 * table maps the two keys to member parse methods, and the pair is checked once the object has
 * been read. The outcome is kept in the valid flag inherited from JsonParser and is also returned.
 */
#include "CtrlFunctionSpec.h"

CtrlFunctionSpec::CtrlFunctionSpec(const MsgLoggingProducer* producer)
    : JsonParser(producer)
{
}

CtrlFunctionSpec::CtrlFunctionSpec(const CtrlFunctionSpec& other) = default;
CtrlFunctionSpec::CtrlFunctionSpec(CtrlFunctionSpec&& other) = default;
CtrlFunctionSpec& CtrlFunctionSpec::operator=(const CtrlFunctionSpec& other) = default;
CtrlFunctionSpec& CtrlFunctionSpec::operator=(CtrlFunctionSpec&& other) = default;
CtrlFunctionSpec::~CtrlFunctionSpec() = default;

bool CtrlFunctionSpec::parse(const QStringList& path, const QJsonValue& value)
{
    static const ParseMethods<CtrlFunctionSpec> methods {
        { QStringLiteral("ctrlFunc"), &CtrlFunctionSpec::parseCtrlFunc },
        { QStringLiteral("ctrlLib"), &CtrlFunctionSpec::parseCtrlLib },
    };
    setValid(parseJsonObject(this, path, value, methods));
    if (!isValid()) {
        return false;
    }
    // The check waits until both keys have had their turn, so their order does not matter. Two
    // empty names pass. Names are not cleared first, so call reset() before parsing into a used
    // object.
    if (m_ctrlLib.isEmpty() && !m_ctrlFunc.isEmpty()) {
        setValid(false);
        setError(QStringLiteral("empty ctrlLib for non-empty ctrlFunc at %1").arg(jsonHierarchyToString(path)));
    } else if (!m_ctrlLib.isEmpty() && m_ctrlFunc.isEmpty()) {
        setValid(false);
        setError(QStringLiteral("empty ctrlFunc for non-empty ctrlLib at %1").arg(jsonHierarchyToString(path)));
    }
    return isValid();
}

void CtrlFunctionSpec::reset()
{
    JsonParser::reset();
    m_ctrlLib.clear();
    m_ctrlFunc.clear();
}

bool CtrlFunctionSpec::parseCtrlFunc(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_ctrlFunc);
}

bool CtrlFunctionSpec::parseCtrlLib(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_ctrlLib);
}
