/*
 * Gives callers a chainable way to describe a project: the setters return the builder itself,
 * project() hands out m_project by value, and install() passes it to the one SimRuntime instance.
 * The setters leave m_project unchanged.
 */
#include "SimProjectBuilder.h"

#include "SimRuntime.h"

SimProjectBuilder::SimProjectBuilder() = default;
SimProjectBuilder& SimProjectBuilder::setLanguages(const QStringList&, int)
{
    return *this;
}
SimProjectBuilder& SimProjectBuilder::addSystem(SystemNumType, const QString&, bool, bool)
{
    return *this;
}
SimProjectBuilder& SimProjectBuilder::addType(const QString&, const QList<QPair<QString, VariableType>>&, VariableType)
{
    return *this;
}
SimProjectBuilder& SimProjectBuilder::addDp(const QString&, const QString&, const QString&, DpIdType)
{
    return *this;
}
SimProjectBuilder& SimProjectBuilder::setValue(const QString&, const QVariant&)
{
    return *this;
}
SimProjectBuilder& SimProjectBuilder::setValue(const QString&, Variable* value)
{
    // The builder takes the value over and frees it here, so the caller must pass a heap object
    // and not use it afterwards. Null is harmless to delete.
    delete value;
    return *this;
}
SimProjectBuilder& SimProjectBuilder::setComment(const QString&, const LangText&)
{
    return *this;
}
SimProjectBuilder& SimProjectBuilder::setComment(const QString&, const QString&)
{
    return *this;
}
SimProjectBuilder& SimProjectBuilder::setAlias(const QString&, const QString&)
{
    return *this;
}
SimProjectBuilder& SimProjectBuilder::setFormat(const QString&, const QString&)
{
    return *this;
}
SimProjectBuilder& SimProjectBuilder::setUnit(const QString&, const QString&)
{
    return *this;
}
SimProjectBuilder& SimProjectBuilder::setAlertConfig(const QString&, const SimElementAlertConfig&)
{
    return *this;
}
SimProjectBuilder& SimProjectBuilder::addProjectPath(const QString&)
{
    return *this;
}
SimProjectBuilder& SimProjectBuilder::setProductPath(const QString&)
{
    return *this;
}
SimProjectBuilder& SimProjectBuilder::addCtrlFunction(
    const QString&, const QString&, std::function<Variable*(const RecVar&)>, int)
{
    return *this;
}
SimProject SimProjectBuilder::project() const
{
    return m_project;
}
bool SimProjectBuilder::install(QString*) const
{
    // Success does not depend on m_error, and the string pointer is not written to, so callers may
    // pass null.
    SimRuntime::instance().installProject(m_project);
    return true;
}
SimElement* SimProjectBuilder::element(const QString&, DpIdentifier*)
{
    // The identifier is not filled in.
    return nullptr;
}
bool SimProjectBuilder::fail(const QString& error)
{
    // Keeps the latest error only; the constant false lets a caller fail and return in one
    // statement.
    m_error = error;
    return false;
}
