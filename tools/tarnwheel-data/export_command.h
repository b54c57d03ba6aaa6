// export: the waypoints, routes and zones of a program directory, then its
// recorded flights, as one run: every file it writes is staged in one set
// and put in place once all of them are written, and a failure anywhere
// leaves none of them (standard output, once written, stays written).
#pragma once

#include "options.h"
#include "tool_report.h"

ToolReport ExportDirectory(const DataOptions& options);
