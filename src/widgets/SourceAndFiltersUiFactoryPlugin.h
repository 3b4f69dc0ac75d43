#pragma once

#include "AlarmModelsExport.h"

#include <QStringList>
#include <QtPlugin>

class AlarmScreenConfiguration;
class QWidget;
class SourceAndFiltersUi;

// The interface identifier under which a panel plug-in declares its root object.
#define SourceAndFiltersUiFactoryPlugin_iid "Tavik.Qrt.Mvk.Morlen.AlarmScreen.SourceAndFiltersUiFactoryPlugin"

// Interface of the root object of a panel plug-in, which builds the source-and-filter panel above the alarm table
// and the page of value editors of one filter set. The plug-in's root class derives from QObject and from this
// class, and declares:
//     Q_OBJECT
//     Q_PLUGIN_METADATA(IID SourceAndFiltersUiFactoryPlugin_iid)
//     Q_INTERFACES(SourceAndFiltersUiFactoryPlugin)
// The root object is kept by SourceAndFiltersUiFactory for the life of the process; what the operations return
// belongs to the caller.
//
// Threads: every call comes from the UI thread.
class ALARMMODELS_EXPORT SourceAndFiltersUiFactoryPlugin
{
public:
    SourceAndFiltersUiFactoryPlugin();
    SourceAndFiltersUiFactoryPlugin(const SourceAndFiltersUiFactoryPlugin& other);
    SourceAndFiltersUiFactoryPlugin& operator=(const SourceAndFiltersUiFactoryPlugin& other);
    virtual ~SourceAndFiltersUiFactoryPlugin();

    // A new panel for the configuration with Qt parent `parent`, or null.
    virtual SourceAndFiltersUi* create(const AlarmScreenConfiguration& configuration, QWidget* parent) = 0;
    // A new page of value editors (WFilter) for one filter set, or null; appends to `properties` the ids of the
    // properties whose editors want value completions.
    virtual QWidget* buildStructuredFilterPageUi(const AlarmScreenConfiguration& configuration, QStringList& properties)
        = 0;
};

Q_DECLARE_INTERFACE(SourceAndFiltersUiFactoryPlugin, SourceAndFiltersUiFactoryPlugin_iid)
