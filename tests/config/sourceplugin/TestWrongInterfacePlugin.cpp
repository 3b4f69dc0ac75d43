#include "TestWrongInterfacePlugin.h"
