/*
 * Defines the interface's special members out of line, so their code lives in this library and
 * plug-ins link to it.
 */
#include "SourceAndFiltersUiFactoryPlugin.h"

SourceAndFiltersUiFactoryPlugin::SourceAndFiltersUiFactoryPlugin() = default;

SourceAndFiltersUiFactoryPlugin::SourceAndFiltersUiFactoryPlugin(const SourceAndFiltersUiFactoryPlugin&) = default;

SourceAndFiltersUiFactoryPlugin& SourceAndFiltersUiFactoryPlugin::operator=(const SourceAndFiltersUiFactoryPlugin&)
    = default;

SourceAndFiltersUiFactoryPlugin::~SourceAndFiltersUiFactoryPlugin() = default;
