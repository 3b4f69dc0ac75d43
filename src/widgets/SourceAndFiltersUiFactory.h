#pragma once

#include "AlarmModelsExport.h"
#include "MsgLoggingProducer.h"

#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

class AlarmScreenConfiguration;
class QWidget;
class SourceAndFiltersUi;
class SourceAndFiltersUiFactoryPlugin;

// Chooses the source-and-filter panel of an alarm screen and the page of value editors of a filter set: none when
// the configuration says "noSourceFiltersUi", the built-in panel (and no page) without "widgetBuilder", otherwise
// what the named panel plug-in builds. Plug-ins are searched as "plugins/<name>.so" ("<name>.dll" on Windows) under
// the bin folders of the project levels, level 1 first; only a plain file name whose file really lies inside that
// folder is loaded.
//
// Every name is looked up once per process: the loaded plug-in, or the failure, is kept in one process-wide map for
// all factories and never forgotten. The map holds the plug-ins' root objects. Factories are cheap and made where
// they are needed. UI thread only; the map is not locked.
class ALARMMODELS_EXPORT SourceAndFiltersUiFactory : public MsgLoggingProducer
{
public:
    explicit SourceAndFiltersUiFactory(const MsgLoggingProducer* producer);
    SourceAndFiltersUiFactory(const SourceAndFiltersUiFactory& other);
    SourceAndFiltersUiFactory(SourceAndFiltersUiFactory&& other);
    SourceAndFiltersUiFactory& operator=(const SourceAndFiltersUiFactory& other);
    SourceAndFiltersUiFactory& operator=(SourceAndFiltersUiFactory&& other);
    ~SourceAndFiltersUiFactory() override;

    // The panel for the configuration with Qt parent `parent`, or null; it belongs to the caller.
    SourceAndFiltersUi* create(const AlarmScreenConfiguration& configuration, QWidget* parent);
    // The page of value editors of one filter set, or null; it belongs to the caller. `properties` receives the ids
    // of the properties that want value completions. The built-in panel has no page.
    QWidget* buildStructuredFilterPageUi(const AlarmScreenConfiguration& configuration, QStringList& properties);

private:
    // The plug-in named by the configuration, loaded on the first request; null for a name that failed to load.
    QSharedPointer<SourceAndFiltersUiFactoryPlugin> findPlugin(const QString& name);
    QSharedPointer<SourceAndFiltersUiFactoryPlugin> loadPlugin(const QString& name);
    QSharedPointer<SourceAndFiltersUiFactoryPlugin> loadPluginInBinDir(const QString& binDir, const QString& name);

    // Builder name -> plug-in; a null entry remembers a failed load.
    static QMap<QString, QSharedPointer<SourceAndFiltersUiFactoryPlugin>>& getAllPlugins();
};
