/*
 * Defines the interface's virtual destructor out of line, in a single place.
 */
#include "AlertQueryHandler.h"

AlertQueryHandler::~AlertQueryHandler() = default;
