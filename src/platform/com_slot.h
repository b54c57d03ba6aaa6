// One open port of the serial device table: the device behind a COMn
// entry, its settings and time-outs, and its receive queue. The table, the
// queue's drain and the timed read share it.
#pragma once

#include "platform/device_entry.h"
#include "platform/win_serial.h"

#include <climits>

// Received bytes wait in the port's own queue of at most this many bytes,
// the size the system asks for with SetupComm.
constexpr DWORD kQueueBytes = 1024;

struct ComSlot {
    bool open; // the handle is in use, also while its device is gone
    int fd;    // -1 while the device is gone (hung up, unplugged)
    bool terminal;
    char path[PATH_MAX]; // the COMn entry, to reopen the device behind it
    EntryIdentity entry; // the entry as it was when the device was opened
    COMMTIMEOUTS timeouts;
    bool hasSettings; // settings were applied and are reapplied on a reopen
    DCB settings;
    // The receive queue: a ring of queueCount bytes from queueStart, never
    // more than queueCapacity.
    DWORD queueCapacity;
    DWORD queueStart;
    DWORD queueCount;
    unsigned char queue[kQueueBytes];
};

enum class DrainResult {
    Ok,         // all the driver held is in the queue or dropped
    EndOfInput, // a regular file at its end
    HungUp,     // the device hung up or vanished
    Failed,     // another read error
};

// The open slot of handle, or null.
ComSlot* SlotOf(HANDLE handle);

// A device that hung up is closed at once: a USB receiver plugged back in
// gets its old name again only once nobody holds the dead one.
void Unplug(ComSlot* slot);

// One attempt to reach the device behind the slot's entry again, with the
// settings that were applied to the handle.
bool Reopen(ComSlot* slot);

// Moves what the driver holds into the receive queue, oldest first. Bytes
// for which the queue has no room arrived while it was full and are read
// and dropped, as the device drops them. After a wakeup that reported no
// hang-up, a terminal that returned less than there was room for holds
// nothing more: what comes later wakes the next poll(), so the read that
// would only find it empty (and the poll() that tells empty from hung up)
// is saved.
DrainResult DrainDevice(ComSlot* slot, bool shortReadEmpties);

// Moves up to max bytes from the front of the queue to bytes.
DWORD TakeQueued(ComSlot* slot, unsigned char* bytes, DWORD max);
