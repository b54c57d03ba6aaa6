// A port's settings record on a terminal device.
#pragma once

#include "platform/win_serial.h"

// Maps the settings record onto the terminal fd. Everything is checked
// before anything is applied, so a rejected record leaves the device as it
// was.
bool ApplyTerminalSettings(int fd, const DCB& settings);

// The terminal's settings as a record; DCBlength is kept. False when fd is
// no terminal.
bool ReadTerminalSettings(int fd, DCB* settings);
