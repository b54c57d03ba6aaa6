// The POSIX serial devices behind the COM ports: a fixed table of open
// terminal devices, with their settings, time-outs and receive queues. The
// terminal settings, the queue and the timed read each have a file of their
// own.
#include "platform/serial_device.h"

#include "platform/com_slot.h"
#include "platform/device_entry.h"
#include "platform/terminal_settings.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int kSlotCount = 16;

// A handle is the address of its slot: never null, never the invalid value.
ComSlot slots[kSlotCount];

ComSlot* FreeSlot() {
    for (ComSlot& slot : slots) {
        if (!slot.open) {
            return &slot;
        }
    }
    return nullptr;
}

// The port number of "COM0:" to "COM8:", or -1 for any other name.
int PortNumber(const wchar_t* name) {
    if (name == nullptr || name[0] != L'C' || name[1] != L'O' || name[2] != L'M') {
        return -1;
    }
    if (name[3] < L'0' || name[3] > L'8' || name[4] != L':' || name[5] != L'\0') {
        return -1;
    }
    return static_cast<int>(name[3] - L'0');
}

// Opens the device at path for the table: non-blocking, so that a port
// waiting for carrier cannot hang the open (it stays so, because reads only
// read what poll() reported), and locked exclusively. -1 when it cannot.
int OpenDevice(const char* path) {
    const int fd = open(path, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return -1;
    }
    // An advisory lock on the device itself: holds against any other open of
    // it through this table, whatever link was used, and also for root.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

void CloseDevice(ComSlot* slot) {
    if (slot->fd >= 0) {
        flock(slot->fd, LOCK_UN);
        close(slot->fd);
    }
    slot->fd = -1;
}

} // namespace

ComSlot* SlotOf(HANDLE handle) {
    for (ComSlot& slot : slots) {
        if (handle == static_cast<HANDLE>(&slot) && slot.open) {
            return &slot;
        }
    }
    return nullptr;
}

void Unplug(ComSlot* slot) {
    CloseDevice(slot);
}

bool Reopen(ComSlot* slot) {
    const int fd = OpenDevice(slot->path);
    if (fd < 0) {
        return false;
    }
    // A pseudo-terminal's number is given to the next one opened, whoever
    // opens it (a new login window, say): one is taken over only when the
    // COMn entry itself was made anew since, as a simulator or socat does.
    EntryIdentity entry{};
    const bool entryKnown = IdentifyEntry(slot->path, &entry);
    const bool strangePseudoTerminal =
        IsPseudoTerminal(fd) && (!entryKnown || SameEntry(entry, slot->entry));
    if (strangePseudoTerminal ||
        (slot->hasSettings && !ApplyTerminalSettings(fd, slot->settings))) {
        flock(fd, LOCK_UN);
        close(fd);
        return false;
    }
    slot->fd = fd;
    slot->terminal = isatty(fd) != 0;
    slot->entry = entry;
    return true;
}

HANDLE OpenComDevice(const wchar_t* deviceName, const char* programDirectory) {
    const int port = PortNumber(deviceName);
    if (port < 0 || programDirectory == nullptr || programDirectory[0] == '\0') {
        return INVALID_HANDLE_VALUE;
    }
    ComSlot* slot = FreeSlot();
    if (slot == nullptr) {
        return INVALID_HANDLE_VALUE;
    }
    const std::size_t directoryLength = std::strlen(programDirectory);
    const char* separator = programDirectory[directoryLength - 1] == '/' ? "" : "/";
    const int pathLength = std::snprintf(slot->path, sizeof slot->path, "%s%sCOM%d",
                                         programDirectory, separator, port);
    if (pathLength < 0 || static_cast<std::size_t>(pathLength) >= sizeof slot->path) {
        return INVALID_HANDLE_VALUE;
    }
    const int fd = OpenDevice(slot->path);
    if (fd < 0) {
        return INVALID_HANDLE_VALUE;
    }
    slot->open = true;
    slot->fd = fd;
    slot->terminal = isatty(fd) != 0;
    slot->entry = EntryIdentity{};
    IdentifyEntry(slot->path, &slot->entry);
    slot->timeouts = COMMTIMEOUTS{};
    slot->hasSettings = false;
    slot->settings = DCB{};
    slot->queueCapacity = kQueueBytes;
    slot->queueStart = 0;
    slot->queueCount = 0;
    return static_cast<HANDLE>(slot);
}

bool IsComDeviceHandle(HANDLE handle) {
    return SlotOf(handle) != nullptr;
}

BOOL ComDeviceSetupComm(HANDLE handle, DWORD inQueue, DWORD) {
    ComSlot* slot = SlotOf(handle);
    if (slot == nullptr) {
        return FALSE;
    }
    // The receive queue takes the size asked for, up to the slot's buffer;
    // bytes beyond a smaller size already waiting are dropped as overflow.
    // Nothing is ever transmitted, so the transmit size does not matter.
    slot->queueCapacity = inQueue == 0 || inQueue > kQueueBytes ? kQueueBytes : inQueue;
    if (slot->queueCount > slot->queueCapacity) {
        slot->queueCount = slot->queueCapacity;
    }
    return TRUE;
}

BOOL ComDeviceSetTimeouts(HANDLE handle, const COMMTIMEOUTS* timeouts) {
    ComSlot* slot = SlotOf(handle);
    if (slot == nullptr || timeouts == nullptr) {
        return FALSE;
    }
    slot->timeouts = *timeouts;
    return TRUE;
}

BOOL ComDeviceGetState(HANDLE handle, DCB* settings) {
    ComSlot* slot = SlotOf(handle);
    if (slot == nullptr || settings == nullptr || slot->fd < 0) {
        return FALSE;
    }
    return ReadTerminalSettings(slot->fd, settings) ? TRUE : FALSE;
}

BOOL ComDeviceSetState(HANDLE handle, const DCB* settings) {
    ComSlot* slot = SlotOf(handle);
    if (slot == nullptr || settings == nullptr || slot->fd < 0) {
        return FALSE;
    }
    if (!ApplyTerminalSettings(slot->fd, *settings)) {
        return FALSE;
    }
    slot->settings = *settings;
    slot->hasSettings = true;
    return TRUE;
}

BOOL ComDevicePurge(HANDLE handle, DWORD flags) {
    ComSlot* slot = SlotOf(handle);
    if (slot == nullptr) {
        return FALSE;
    }
    const bool received = (flags & PURGE_RXCLEAR) != 0;
    const bool sent = (flags & PURGE_TXCLEAR) != 0;
    if (received) {
        slot->queueStart = 0;
        slot->queueCount = 0;
    }
    if (slot->fd < 0) {
        return TRUE;
    }
    int queue = 0;
    if (received && sent) {
        queue = TCIOFLUSH;
    } else if (received) {
        queue = TCIFLUSH;
    } else if (sent) {
        queue = TCOFLUSH;
    } else {
        return TRUE;
    }
    return tcflush(slot->fd, queue) == 0 ? TRUE : FALSE;
}

BOOL ComDeviceClose(HANDLE handle) {
    ComSlot* slot = SlotOf(handle);
    if (slot == nullptr) {
        return FALSE;
    }
    CloseDevice(slot);
    slot->open = false;
    slot->queueCount = 0;
    return TRUE;
}
