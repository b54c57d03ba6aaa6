// The serial link to the GPS receiver: the port chosen in port.txt, the
// handle of each opened port and the serial settings record.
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

// The handle in the slot of SerialLink.portIndex; null when the index lies
// outside the table (a port number from port.txt is not checked on reading).
HANDLE CurrentPortHandle();

void ResetSerialLink();
