// The state that route guidance reads: a loaded route of at least two points
// with its next point inside it. The loader keeps this; guidance checks it
// once more before indexing the tables.
#pragma once

#include "navdb/route_file.h"

inline bool RouteIsUsable() {
    return ActiveRoute.count >= 2 && ActiveRoute.count <= MaxRoutePoints &&
           ActiveRoute.nextPoint >= 1 && ActiveRoute.nextPoint <= ActiveRoute.count - 1;
}
