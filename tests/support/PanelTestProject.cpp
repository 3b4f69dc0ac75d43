/*
 * Collects levels, configurations and CTRL functions, and passes them to a SimProjectBuilder when
 * install() is called. Only addLevel() acts at once: it makes folders and copies plug-ins, and
 * keeps a failure in m_error for install() to report. The temporary folder is deleted with this
 * object, so it has to live as long as the installed project's files are used.
 */
#include "PanelTestProject.h"

#include <SimProjectBuilder.h>

#include <QDir>
#include <QFile>

PanelTestProject::PanelTestProject()
    : m_dir(new QTemporaryDir)
{
}

PanelTestProject::~PanelTestProject() = default;

QString PanelTestProject::addLevel(const QVector<PluginFile>& plugins, bool withFolder)
{
    const QString level = m_dir->filePath(QStringLiteral("level%1").arg(m_levels.size() + 1));
    m_levels.append(level);
    const QString folder = level + QStringLiteral("/bin/plugins");
    // Without the plugins folder a copy has no place to go, so plug-ins passed together with
    // withFolder = false end in a copy error.
    if (!QDir().mkpath(withFolder ? folder : level + QStringLiteral("/bin"))) {
        m_error = QStringLiteral("cannot make ") + level;
    }
    for (const PluginFile& plugin : plugins) {
        const QString target = folder + QLatin1Char('/') + plugin.first + QStringLiteral(".so");
        // QFile::copy does not overwrite, so a name used twice in one level fails. A later error
        // replaces an earlier one in m_error.
        if (!QFile::copy(plugin.second, target)) {
            m_error = QStringLiteral("cannot copy ") + plugin.second + QStringLiteral(" to ") + target;
        }
    }
    return folder;
}

void PanelTestProject::addConfig(const QString& dpName, const QString& json)
{
    m_configs.append({ dpName, json });
}

void PanelTestProject::addCtrlFunction(
    const QString& library, const QString& function, const std::function<Variable*(const RecVar&)>& handler)
{
    m_functions.append({ library, function, handler });
}

bool PanelTestProject::install(QString* error)
{
    if (!m_dir->isValid() || !m_error.isEmpty()) {
        *error = m_error.isEmpty() ? QStringLiteral("no temporary folder") : m_error;
        return false;
    }
    const QString type = QStringLiteral("AlarmScreenConfig");
    SimProjectBuilder builder;
    // The type has a single text element, which each configuration below fills by its full name,
    // e.g. "panel1.ConfigJSON" for "panel1".
    builder.addSystem(1, QStringLiteral("System1"), true).addType(type, { { QStringLiteral("ConfigJSON"), TEXT_VAR } });
    for (const auto& config : qAsConst(m_configs)) {
        builder.addDp(config.first, type).setValue(config.first + QStringLiteral(".ConfigJSON"), config.second);
    }
    for (const CtrlFunction& function : qAsConst(m_functions)) {
        builder.addCtrlFunction(function.library, function.function, function.handler);
    }
    for (const QString& level : qAsConst(m_levels)) {
        builder.addProjectPath(level);
    }
    return builder.install(error);
}

QString PanelTestProject::rootPath() const
{
    return m_dir->path();
}
