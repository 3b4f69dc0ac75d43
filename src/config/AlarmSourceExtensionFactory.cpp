/*
 * Defines the interface's constructors, assignment and virtual destructor in one translation unit,
 * all defaulted because the class holds no data.
 */
#include "AlarmSourceExtensionFactory.h"

AlarmSourceExtensionFactory::AlarmSourceExtensionFactory() = default;
AlarmSourceExtensionFactory::AlarmSourceExtensionFactory(const AlarmSourceExtensionFactory&) = default;
AlarmSourceExtensionFactory& AlarmSourceExtensionFactory::operator=(const AlarmSourceExtensionFactory&) = default;
AlarmSourceExtensionFactory::~AlarmSourceExtensionFactory() = default;
