// The serial link to the GPS receiver: the port chosen in port.txt, the
// handle of each opened port and the serial settings record, and the opening
// and closing of the port.
#pragma once

#include "platform/win_serial.h"

#include <cstdint>

inline constexpr int PortCount = 9;

struct SerialLinkRecord {
    std::int32_t portIndex;
    HANDLE portHandles[PortCount];
    DCB settings;
};

extern SerialLinkRecord SerialLink;
extern const wchar_t* const PortNames[PortCount];

// Reads port.txt into SerialLink; false only when the file cannot be opened.
bool ReadPortFile(HWND owner);
// Opens and configures the port of SerialLink.portIndex; on failure it has
// told the user why.
bool OpenSerialPort();
void CloseSerialPort(std::int32_t port);
// Closes the port this program holds open, in whichever slot it is.
void CloseOpenSerialPort();

// The handle in the slot of SerialLink.portIndex; null when the index lies
// outside the table (a port number from port.txt is not checked on reading).
HANDLE CurrentPortHandle();

void ResetSerialLink();
