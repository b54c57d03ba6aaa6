// import-openair: OpenAir airspace from one file or several into zones.txt,
// chosen by the flight and drawn never smaller than it is: limits that
// cannot be read or lie above the ground are placed on the side that shows
// the zone wherever it could be, every outline is laid around its true
// boundary, and a zone near a route that does not fit fails the import.
#pragma once

#include "import_options.h"
#include "tool_report.h"
#include "zone_candidates.h"

// Zones whose written outline lies farther than this outside the true
// boundary are listed.
inline constexpr double ExcessListedMetres = MetresPerNauticalMile;

// --ground LOW[,HIGH] when given (HIGH LOW when only LOW is), else 0 and the
// highest airfield or obstacle top of the waypoint table; not known when it
// has none (LOW 0, AGL ceilings unlimited).
GroundRange GroundOf(const ImportOptions& options);

// import-openair: reads options.inputs, writes options.directory/zones.txt
// and reads it back through the system's loader.
ToolReport ImportOpenAir(const ImportOptions& options);
