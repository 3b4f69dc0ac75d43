/*
 * Turns the builder name in the configuration into a panel or a filter page, loading the plug-in
 * library behind it on demand. Both build methods go through findPlugin(), which looks in the
 * shared map and calls loadPlugin() on a miss. That walks the project levels and hands each bin
 * folder to loadPluginInBinDir(), where the name, the file's real location and the root object's
 * interface are checked in turn. A null pointer carries a failure back up to the caller, with the
 * reasons in the log.
 */
#include "SourceAndFiltersUiFactory.h"

#include "AlarmScreenConfiguration.h"
#include "BasicSourceAndFiltersUi.h"
#include "FilterWidgetConfiguration.h"
#include "Resources.h"
#include "SourceAndFiltersUiFactoryPlugin.h"
#include "SourcePluginConfig.h"

#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>
#include <QPointer>

SourceAndFiltersUiFactory::SourceAndFiltersUiFactory(const MsgLoggingProducer* producer)
    : MsgLoggingProducer(producer)
{
}

SourceAndFiltersUiFactory::SourceAndFiltersUiFactory(const SourceAndFiltersUiFactory& other) = default;

// A named rvalue reference is an lvalue, so the base is copied, not moved, and the source object
// keeps its logging target.
SourceAndFiltersUiFactory::SourceAndFiltersUiFactory(SourceAndFiltersUiFactory&& other)
    : MsgLoggingProducer(other)
{
}

SourceAndFiltersUiFactory& SourceAndFiltersUiFactory::operator=(const SourceAndFiltersUiFactory& other) = default;

SourceAndFiltersUiFactory& SourceAndFiltersUiFactory::operator=(SourceAndFiltersUiFactory&& other)
{
    MsgLoggingProducer::operator=(other);
    return *this;
}

SourceAndFiltersUiFactory::~SourceAndFiltersUiFactory() = default;

SourceAndFiltersUi* SourceAndFiltersUiFactory::create(const AlarmScreenConfiguration& configuration, QWidget* parent)
{
    const FilterWidgetConfiguration widgetConfig = configuration.getFilterWidgetConfig();
    // Tested before the builder name, so this setting wins even when a plug-in is named.
    if (widgetConfig.isNoSourceFiltersUi()) {
        return nullptr;
    }
    const QString name = widgetConfig.getWidgetBuilder();
    if (name.isEmpty()) {
        return new BasicSourceAndFiltersUi(configuration, parent);
    }
    const QSharedPointer<SourceAndFiltersUiFactoryPlugin> plugin = findPlugin(name);
    // Null here can mean that the plug-in was not found or that it declined to build a panel;
    // findPlugin() logs a warning only for the first.
    return plugin ? plugin->create(configuration, parent) : nullptr;
}

QWidget* SourceAndFiltersUiFactory::buildStructuredFilterPageUi(
    const AlarmScreenConfiguration& configuration, QStringList& properties)
{
    const FilterWidgetConfiguration widgetConfig = configuration.getFilterWidgetConfig();
    if (widgetConfig.isNoSourceFiltersUi()) {
        return nullptr;
    }
    const QString name = widgetConfig.getWidgetBuilder();
    // The built-in panel has no structured filter and so no page; a whole second panel per tab would only add
    // another source panel with its timer and popups.
    if (name.isEmpty()) {
        return nullptr;
    }
    // On every path that returns before the plug-in is called, `properties` stays as the caller
    // passed it.
    const QSharedPointer<SourceAndFiltersUiFactoryPlugin> plugin = findPlugin(name);
    return plugin ? plugin->buildStructuredFilterPageUi(configuration, properties) : nullptr;
}

QSharedPointer<SourceAndFiltersUiFactoryPlugin> SourceAndFiltersUiFactory::findPlugin(const QString& name)
{
    // Must be a reference: with a copy, the insert below would be lost and each request would load
    // again.
    QMap<QString, QSharedPointer<SourceAndFiltersUiFactoryPlugin>>& plugins = getAllPlugins();
    auto found = plugins.find(name);
    if (found == plugins.end()) {
        // The result is stored even when null, so a missing plug-in costs one search of the
        // folders. A file added afterwards is noticed only after a restart.
        found = plugins.insert(name, loadPlugin(name));
    }
    // Stands outside the lookup branch, so the warning comes with every request for a failed name,
    // not just the first.
    if (!found.value()) {
        MSG_WARNING(this) << "No plugin found/loaded: " << name;
    }
    return found.value();
}

QSharedPointer<SourceAndFiltersUiFactoryPlugin> SourceAndFiltersUiFactory::loadPlugin(const QString& name)
{
    MSG_DEBUG(this) << "loading plugin " << name;
    const int levels = Resources::getNumberOfProjPaths();
    // Levels count from 1 up to and including `levels`: with 3, folders 1, 2 and 3 are tried. The
    // first success ends the search, so a lower level hides a file of the same name in a higher
    // one. A file that fails to load does not end it; the next level still gets its turn.
    for (int level = 1; level <= levels; ++level) {
        const QString binDir = QString::fromLocal8Bit(Resources::getProjBinDir(level).toByteArray());
        const QSharedPointer<SourceAndFiltersUiFactoryPlugin> plugin = loadPluginInBinDir(binDir, name);
        if (plugin) {
            MSG_DEBUG(this) << "plugin " << name << " has been loaded from " << binDir;
            return plugin;
        }
    }
    MSG_WARNING(this) << "Plugin for building source & filters UI (" << name << ") is not loaded";
    return QSharedPointer<SourceAndFiltersUiFactoryPlugin>();
}

QSharedPointer<SourceAndFiltersUiFactoryPlugin> SourceAndFiltersUiFactory::loadPluginInBinDir(
    const QString& binDir, const QString& name)
{
    QDir dir(binDir);
    // An empty directory name would mean the working directory.
    if (binDir.isEmpty() || !dir.cd(QStringLiteral("plugins"))) {
        MSG_DEBUG(this) << "no plugins directory under " << binDir;
        return QSharedPointer<SourceAndFiltersUiFactoryPlugin>();
    }
    const QString fileName = name + SourcePluginConfig::pluginFileSuffix();
    const QFileInfo file(dir, fileName);
    // The name comes from the configuration: a path in it must not pick a library elsewhere.
    if (!SourcePluginConfig::isPlainFileName(name) || !file.exists()) {
        MSG_DEBUG(this) << "file " << fileName << " does not exist in " << dir.absolutePath();
        return QSharedPointer<SourceAndFiltersUiFactoryPlugin>();
    }
    const QString filePath = file.absoluteFilePath();
    // A link may point anywhere; only a file that really lies in the folder is loaded.
    const QFileInfo target(file.canonicalFilePath());
    // Both sides are canonical, so a "plugins" folder that is itself a link still matches. A link
    // to a file in another folder yields that folder's path and is refused, while a link to a
    // neighbour in the same folder passes. A dangling link gives an empty canonical path, which
    // isFile() rejects.
    if (!target.isFile() || target.absolutePath() != dir.canonicalPath()) {
        MSG_WARNING(this) << "plugin file " << filePath << " lies outside of " << dir.absolutePath();
        return QSharedPointer<SourceAndFiltersUiFactoryPlugin>();
    }
    MSG_DEBUG(this) << "trying to load " << filePath;
    QPluginLoader loader(filePath);
    QObject* const instance = loader.instance();
    if (instance == nullptr) {
        MSG_WARNING(this) << "plugin is not loaded: " << loader.errorString();
        return QSharedPointer<SourceAndFiltersUiFactoryPlugin>();
    }
    // The interface is not a QObject, so the root object cannot be cast to it directly.
    // qt_metacast() returns the address of the interface part inside the object, or null if its
    // class does not declare this identifier; only that makes the static_cast from void* valid.
    auto* const plugin
        = static_cast<SourceAndFiltersUiFactoryPlugin*>(instance->qt_metacast(SourceAndFiltersUiFactoryPlugin_iid));
    if (plugin == nullptr) {
        // Unloading also deletes the root object, so `instance` must not be used after this.
        loader.unload();
        MSG_WARNING(this) << "loaded plugin is of wrong type " << filePath;
        return QSharedPointer<SourceAndFiltersUiFactoryPlugin>();
    }
    MSG_DEBUG(this) << "plugin loaded " << filePath;
    // The loader goes without unloading, so the library stays. Qt deletes a root object still alive when the
    // process ends; whichever comes first deletes it, the other finds the guard empty.
    const QPointer<QObject> guard(instance);
    // The deleter ignores its argument and deletes through the QObject, since QPointer can track
    // only that. If Qt was first, guard.data() is null and the delete does nothing.
    return QSharedPointer<SourceAndFiltersUiFactoryPlugin>(
        plugin, [guard](SourceAndFiltersUiFactoryPlugin*) { delete guard.data(); });
}

QMap<QString, QSharedPointer<SourceAndFiltersUiFactoryPlugin>>& SourceAndFiltersUiFactory::getAllPlugins()
{
    // Built on first use, so no order of static initialisation matters; its destruction at process
    // end drops the map's references to the plug-ins.
    static QMap<QString, QSharedPointer<SourceAndFiltersUiFactoryPlugin>> plugins;
    return plugins;
}
