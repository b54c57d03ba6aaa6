/*
 * Joins count and noun with a space, taking the singular for exactly 1 only.
 */
#include "counted.h"

std::string Counted(std::size_t count, const std::string& noun) {
    return Counted(count, noun, noun + "s");
}

std::string Counted(std::size_t count, const std::string& noun, const std::string& plural) {
    return std::to_string(count) + " " + (count == 1 ? noun : plural);
}
