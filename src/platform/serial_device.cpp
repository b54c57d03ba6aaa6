// The POSIX serial devices behind the COM ports: a fixed table of open
// terminal devices, their settings, time-outs and receive queues, and reads
// driven by poll() against a monotonic clock.
//
// The receive queue is the device's: nothing reads the driver between two
// reads, so each read first drains what the driver holds into the slot's
// queue, keeping the oldest bytes up to its size and dropping the rest,
// which arrived after the queue was full. The read is then served from the
// queue. No thread, no allocation.
#include "platform/serial_device.h"

#include "platform/device_entry.h"
#include "platform/time_scale.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int kSlotCount = 16;
constexpr DWORD kMaxDword = 0xFFFFFFFFu;
constexpr long long kNsPerMs = 1000000;
// Longer total time-outs are cut to this (about 35 years) so that the
// deadline in nanoseconds cannot overflow.
constexpr unsigned long long kForeverMs = 1ull << 40;

// Received bytes wait in the port's own queue of at most this many bytes,
// the size the system asks for with SetupComm.
constexpr DWORD kQueueBytes = 1024;
// One drain reads at most this many times (64 KiB, more than any terminal
// driver buffers), so a device that never stops sending cannot hold a read.
constexpr int kMaxDrainReads = 64;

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

// A handle is the address of its slot: never null, never the invalid value.
ComSlot slots[kSlotCount];

struct BaudRate {
    DWORD rate;
    speed_t speed;
};

constexpr BaudRate kBaudRates[] = {
    {110, B110},         {134, B134},         {150, B150},         {200, B200},
    {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},
    {38400, B38400},     {57600, B57600},     {115200, B115200},   {230400, B230400},
    {460800, B460800},   {500000, B500000},   {576000, B576000},   {921600, B921600},
    {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000}, {2000000, B2000000},
    {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

ComSlot* SlotOf(HANDLE handle) {
    for (ComSlot& slot : slots) {
        if (handle == static_cast<HANDLE>(&slot) && slot.open) {
            return &slot;
        }
    }
    return nullptr;
}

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

bool SpeedOfRate(DWORD rate, speed_t* speed) {
    for (const BaudRate& entry : kBaudRates) {
        if (entry.rate == rate) {
            *speed = entry.speed;
            return true;
        }
    }
    return false;
}

DWORD RateOfSpeed(speed_t speed) {
    for (const BaudRate& entry : kBaudRates) {
        if (entry.speed == speed) {
            return entry.rate;
        }
    }
    return 0;
}

long long MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// A time-out of the port in nanoseconds of the platform's clock: divided by
// the time scale, never below 1 ms (0 stays 0, a time-out not in use).
long long ScaledTimeoutNs(unsigned long long ms) {
    if (ms == 0) {
        return 0;
    }
    const double limit = static_cast<double>(kForeverMs) * kNsPerMs;
    double ns = static_cast<double>(ms) * kNsPerMs / PlatformTimeScale();
    if (ns > limit) {
        ns = limit;
    }
    return ns < kNsPerMs ? kNsPerMs : static_cast<long long>(ns);
}

// Milliseconds for poll() until a deadline that is still ahead; rounded up so
// that poll never wakes before the deadline.
int PollMsUntil(long long deadline, long long now) {
    const long long ms = (deadline - now + kNsPerMs - 1) / kNsPerMs;
    return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

// Maps the settings record onto the terminal fd: raw mode, rate, framing,
// flow control, then the modem lines. Everything is checked before anything
// is applied, so a rejected record leaves the device as it was.
bool ApplySettings(int fd, const DCB& settings) {
    speed_t speed = B0;
    if (!SpeedOfRate(settings.BaudRate, &speed)) {
        return false;
    }
    tcflag_t size = 0;
    switch (settings.ByteSize) {
    case 5:
        size = CS5;
        break;
    case 6:
        size = CS6;
        break;
    case 7:
        size = CS7;
        break;
    case 8:
        size = CS8;
        break;
    default:
        return false;
    }
    if (settings.Parity > SPACEPARITY || settings.StopBits > TWOSTOPBITS) {
        return false;
    }
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) {
        return false;
    }
    cfmakeraw(&tio);
    tio.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CRTSCTS);
    tio.c_cflag |= CLOCAL | CREAD | size;
    tio.c_iflag &= ~(INPCK | IXON | IXOFF | IXANY);
    // Parity selects the framing; fParity turns on checking of received bytes.
    switch (settings.Parity) {
    case ODDPARITY:
        tio.c_cflag |= PARENB | PARODD;
        break;
    case EVENPARITY:
        tio.c_cflag |= PARENB;
        break;
    case MARKPARITY:
        tio.c_cflag |= PARENB | PARODD | CMSPAR;
        break;
    case SPACEPARITY:
        tio.c_cflag |= PARENB | CMSPAR;
        break;
    default:
        break;
    }
    if (settings.Parity != NOPARITY && settings.fParity) {
        tio.c_iflag |= INPCK;
    }
    // One and a half stop bits do not exist here; two is the nearest.
    if (settings.StopBits != ONESTOPBIT) {
        tio.c_cflag |= CSTOPB;
    }
    if (settings.fOutxCtsFlow) {
        tio.c_cflag |= CRTSCTS;
    }
    if (settings.fOutX) {
        tio.c_iflag |= IXON;
    }
    if (settings.fInX) {
        tio.c_iflag |= IXOFF;
    }
    // Reads never block in the driver; poll() does the waiting.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    if (tcsetattr(fd, TCSANOW, &tio) != 0) {
        return false;
    }
    // Modem lines; a device without them (a pseudo-terminal) refuses these,
    // which is no error.
    int raise = 0;
    int lower = 0;
    if (settings.fDtrControl == DTR_CONTROL_ENABLE) {
        raise |= TIOCM_DTR;
    } else if (settings.fDtrControl == DTR_CONTROL_DISABLE) {
        lower |= TIOCM_DTR;
    }
    if (settings.fRtsControl == RTS_CONTROL_ENABLE) {
        raise |= TIOCM_RTS;
    } else if (settings.fRtsControl == RTS_CONTROL_DISABLE) {
        lower |= TIOCM_RTS;
    }
    if (raise != 0) {
        ioctl(fd, TIOCMBIS, &raise);
    }
    if (lower != 0) {
        ioctl(fd, TIOCMBIC, &lower);
    }
    return true;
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

// A device that hung up is closed at once: a USB receiver plugged back in
// gets its old name again only once nobody holds the dead one.
void Unplug(ComSlot* slot) {
    CloseDevice(slot);
}

// One attempt to reach the device behind the slot's entry again, with the
// settings that were applied to the handle.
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
    if (strangePseudoTerminal || (slot->hasSettings && !ApplySettings(fd, slot->settings))) {
        flock(fd, LOCK_UN);
        close(fd);
        return false;
    }
    slot->fd = fd;
    slot->terminal = isatty(fd) != 0;
    slot->entry = entry;
    return true;
}

bool IsHangUp(int error) {
    return error == EIO || error == ENODEV || error == ENXIO || error == EBADF;
}

// Moves what the driver holds into the receive queue, oldest first. Bytes
// for which the queue has no room arrived while it was full and are read
// and dropped, as the device drops them. After a wakeup that reported no
// hang-up, a terminal that returned less than there was room for holds
// nothing more: what comes later wakes the next poll(), so the read that
// would only find it empty (and the poll() that tells empty from hung up)
// is saved.
DrainResult Drain(ComSlot* slot, bool shortReadEmpties) {
    unsigned char dropped[kQueueBytes];
    for (int reads = 0; reads < kMaxDrainReads; ++reads) {
        unsigned char* into = dropped;
        std::size_t room = sizeof dropped;
        const bool keep = slot->queueCount < slot->queueCapacity;
        if (keep) {
            const DWORD end = (slot->queueStart + slot->queueCount) % kQueueBytes;
            const DWORD free = slot->queueCapacity - slot->queueCount;
            into = slot->queue + end;
            room = free < kQueueBytes - end ? free : kQueueBytes - end;
        }
        const ssize_t got = read(slot->fd, into, room);
        if (got > 0) {
            if (keep) {
                slot->queueCount += static_cast<DWORD>(got);
            }
            if (shortReadEmpties && slot->terminal && static_cast<std::size_t>(got) < room) {
                return DrainResult::Ok;
            }
            continue;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0 && errno == EAGAIN) {
            return DrainResult::Ok;
        }
        // A terminal in raw mode without a minimum count reads 0 bytes both
        // when nothing waits and after a hang-up; poll() tells them apart.
        if (got == 0 && slot->terminal) {
            pollfd state{slot->fd, POLLIN, 0};
            const bool hungUp =
                poll(&state, 1, 0) > 0 && (state.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
            return hungUp ? DrainResult::HungUp : DrainResult::Ok;
        }
        if (got == 0) {
            return DrainResult::EndOfInput; // a regular file at its end
        }
        return IsHangUp(errno) ? DrainResult::HungUp : DrainResult::Failed;
    }
    return DrainResult::Ok;
}

// Moves up to max bytes from the front of the queue to bytes.
DWORD Take(ComSlot* slot, unsigned char* bytes, DWORD max) {
    DWORD taken = 0;
    while (taken < max && slot->queueCount > 0) {
        const DWORD run = kQueueBytes - slot->queueStart;
        DWORD n = slot->queueCount < run ? slot->queueCount : run;
        if (n > max - taken) {
            n = max - taken;
        }
        std::memcpy(bytes + taken, slot->queue + slot->queueStart, n);
        taken += n;
        slot->queueStart = (slot->queueStart + n) % kQueueBytes;
        slot->queueCount -= n;
    }
    if (slot->queueCount == 0) {
        slot->queueStart = 0;
    }
    return taken;
}

} // namespace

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
    termios tio{};
    if (tcgetattr(slot->fd, &tio) != 0) {
        return FALSE;
    }
    const DWORD length = settings->DCBlength;
    *settings = DCB{};
    settings->DCBlength = length;
    settings->BaudRate = RateOfSpeed(cfgetispeed(&tio));
    settings->fBinary = 1;
    switch (tio.c_cflag & CSIZE) {
    case CS5:
        settings->ByteSize = 5;
        break;
    case CS6:
        settings->ByteSize = 6;
        break;
    case CS7:
        settings->ByteSize = 7;
        break;
    default:
        settings->ByteSize = 8;
        break;
    }
    if ((tio.c_cflag & PARENB) == 0) {
        settings->Parity = NOPARITY;
    } else if ((tio.c_cflag & CMSPAR) != 0) {
        settings->Parity = (tio.c_cflag & PARODD) != 0 ? MARKPARITY : SPACEPARITY;
    } else {
        settings->Parity = (tio.c_cflag & PARODD) != 0 ? ODDPARITY : EVENPARITY;
    }
    settings->fParity = (tio.c_cflag & PARENB) != 0 && (tio.c_iflag & INPCK) != 0;
    settings->StopBits = (tio.c_cflag & CSTOPB) != 0 ? TWOSTOPBITS : ONESTOPBIT;
    settings->fOutxCtsFlow = (tio.c_cflag & CRTSCTS) != 0;
    settings->fOutX = (tio.c_iflag & IXON) != 0;
    settings->fInX = (tio.c_iflag & IXOFF) != 0;
    settings->XonChar = static_cast<char>(tio.c_cc[VSTART]);
    settings->XoffChar = static_cast<char>(tio.c_cc[VSTOP]);
    // A device without modem lines (a pseudo-terminal) counts as raised.
    int lines = 0;
    if (ioctl(slot->fd, TIOCMGET, &lines) == 0) {
        settings->fDtrControl = (lines & TIOCM_DTR) != 0 ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE;
        settings->fRtsControl = (lines & TIOCM_RTS) != 0 ? RTS_CONTROL_ENABLE : RTS_CONTROL_DISABLE;
    } else {
        settings->fDtrControl = DTR_CONTROL_ENABLE;
        settings->fRtsControl = RTS_CONTROL_ENABLE;
    }
    return TRUE;
}

BOOL ComDeviceSetState(HANDLE handle, const DCB* settings) {
    ComSlot* slot = SlotOf(handle);
    if (slot == nullptr || settings == nullptr || slot->fd < 0) {
        return FALSE;
    }
    if (!ApplySettings(slot->fd, *settings)) {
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

// Serves the receive queue first, then waits for more until bytesToRead
// bytes have arrived, the interval time-out passes after a byte without
// another, or the total time-out ends. A device that hangs up is closed at
// once and the read ends: with bytes already read they are returned as a
// success, otherwise the read fails. A later read first tries once to reopen
// the device at the port's entry and fails at once when it is not there.
BOOL ComDeviceRead(HANDLE handle, void* buffer, DWORD bytesToRead, DWORD* bytesRead) {
    if (bytesRead == nullptr) {
        return FALSE;
    }
    *bytesRead = 0;
    ComSlot* slot = SlotOf(handle);
    if (slot == nullptr || (buffer == nullptr && bytesToRead > 0)) {
        return FALSE;
    }
    unsigned char* bytes = static_cast<unsigned char*>(buffer);
    if (slot->fd < 0 && !Reopen(slot)) {
        *bytesRead = Take(slot, bytes, bytesToRead);
        return *bytesRead > 0 ? TRUE : FALSE;
    }
    const COMMTIMEOUTS& timeouts = slot->timeouts;
    const DWORD interval = timeouts.ReadIntervalTimeout;
    const DWORD multiplier = timeouts.ReadTotalTimeoutMultiplier;
    const DWORD constant = timeouts.ReadTotalTimeoutConstant;
    const bool immediate = interval == kMaxDword && multiplier == 0 && constant == 0;
    const bool hasTotal = multiplier != 0 || constant != 0;
    unsigned long long totalMs =
        static_cast<unsigned long long>(multiplier) * bytesToRead + constant;
    if (totalMs > kForeverMs) {
        totalMs = kForeverMs;
    }
    const long long totalDeadline = MonotonicNs() + ScaledTimeoutNs(totalMs);
    const long long intervalNs = ScaledTimeoutNs(interval);

    // What arrived since the last read waits in the queue (or was dropped).
    DrainResult state = Drain(slot, false);
    DWORD count = Take(slot, bytes, bytesToRead);
    long long lastByteTime = count > 0 ? MonotonicNs() : 0;
    bool failed = false;
    while (count < bytesToRead && state == DrainResult::Ok) {
        int waitMs = -1;
        if (immediate) {
            waitMs = 0;
        } else {
            bool hasDeadline = hasTotal;
            long long deadline = totalDeadline;
            // The interval timer runs only once a byte has arrived.
            if (interval != 0 && count > 0) {
                const long long intervalDeadline = lastByteTime + intervalNs;
                if (!hasDeadline || intervalDeadline < deadline) {
                    deadline = intervalDeadline;
                }
                hasDeadline = true;
            }
            if (hasDeadline) {
                const long long now = MonotonicNs();
                if (now >= deadline) {
                    break;
                }
                waitMs = PollMsUntil(deadline, now);
            }
        }
        pollfd waiting{slot->fd, POLLIN, 0};
        const int ready = poll(&waiting, 1, waitMs);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            failed = true;
            break;
        }
        if (ready == 0) {
            if (immediate) {
                break;
            }
            continue;
        }
        constexpr short Ended = POLLHUP | POLLERR | POLLNVAL;
        state = Drain(slot, (waiting.revents & Ended) == 0);
        const DWORD taken = Take(slot, bytes + count, bytesToRead - count);
        if (taken > 0) {
            count += taken;
            lastByteTime = MonotonicNs();
        } else if (state == DrainResult::Ok && (waiting.revents & Ended) != 0) {
            // Hung up with nothing left to read: poll() would report it
            // again at once, for ever.
            state = DrainResult::HungUp;
        }
    }
    if (state == DrainResult::HungUp) {
        Unplug(slot);
    }
    failed = failed || state != DrainResult::Ok;
    if (failed && count == 0) {
        return FALSE;
    }
    *bytesRead = count;
    return TRUE;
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
