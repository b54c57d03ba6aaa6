// The known name an unknown one was most likely meant to be: a typing slip
// (letters added, dropped, changed or swapped), a name cut short, or a long
// option typed with one dash. Shared by the program's command line and the
// tools' option grammar.
#pragma once

#include <cstddef>
#include <string>

// The name of names[0..count) nearest to typed, or "" when none is near
// enough to be a slip: at most two edits, or a third of a longer name's
// letters.
std::string NearestName(const std::string& typed, const char* const* names, std::size_t count);
