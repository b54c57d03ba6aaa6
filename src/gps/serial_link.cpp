#include "gps/serial_link.h"

SerialLinkRecord SerialLink{};

const wchar_t* const PortNames[PortCount] = {L"COM0:", L"COM1:", L"COM2:", L"COM3:", L"COM4:",
                                             L"COM5:", L"COM6:", L"COM7:", L"COM8:"};

HANDLE CurrentPortHandle() {
    if (SerialLink.portIndex < 0 || SerialLink.portIndex >= PortCount) {
        return nullptr;
    }
    return SerialLink.portHandles[SerialLink.portIndex];
}

void ResetSerialLink() { SerialLink = SerialLinkRecord{}; }
