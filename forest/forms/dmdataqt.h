// The inventory data module (db/forest/dmdata.h) for window code: Qt's logging macro qInfo
// would rename the module's member of that name when a Qt header came first.
#pragma once

#ifdef qInfo
#pragma push_macro("qInfo")
#undef qInfo
#include "db/forest/dmdata.h"
#pragma pop_macro("qInfo")
#else
#include "db/forest/dmdata.h"
#endif
