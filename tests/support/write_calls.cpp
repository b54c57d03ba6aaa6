/*
 * Looks up one labelled counter in the calling thread's proc entry.
 */
#include "support/write_calls.h"

#include <fstream>
#include <string>

long WriteCalls() {
    std::ifstream io("/proc/thread-self/io");
    std::string name;
    long value = -1;
    // If the file did not open, the first read fails.
    while (io >> name >> value) {
        if (name == "syscw:") {
            return value;
        }
    }
    return -1;
}
