// Returns every global of the system to its value at program start, so that
// each test begins from a fresh program.
#pragma once

void ResetSystemState();
