// The POSIX serial devices behind the COM ports: a fixed table of open
// terminal devices, their time-outs, and reads driven by poll() against a
// monotonic clock.
#include "platform/serial_device.h"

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

struct ComSlot {
    bool open;
    int fd;
    COMMTIMEOUTS timeouts;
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

} // namespace

HANDLE OpenComDevice(const wchar_t* deviceName, const char* programDirectory) {
    const int port = PortNumber(deviceName);
    if (port < 0 || programDirectory == nullptr || programDirectory[0] == '\0') {
        return INVALID_HANDLE_VALUE;
    }
    const std::size_t directoryLength = std::strlen(programDirectory);
    const char* separator = programDirectory[directoryLength - 1] == '/' ? "" : "/";
    char path[PATH_MAX];
    const int pathLength =
        std::snprintf(path, sizeof path, "%s%sCOM%d", programDirectory, separator, port);
    if (pathLength < 0 || static_cast<std::size_t>(pathLength) >= sizeof path) {
        return INVALID_HANDLE_VALUE;
    }
    ComSlot* slot = FreeSlot();
    if (slot == nullptr) {
        return INVALID_HANDLE_VALUE;
    }
    // Non-blocking, so that a port waiting for carrier cannot hang the open;
    // it stays so, because reads only read what poll() reported.
    const int fd = open(path, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return INVALID_HANDLE_VALUE;
    }
    // An advisory lock on the device itself: holds against any other open of
    // it through this table, whatever link was used, and also for root.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return INVALID_HANDLE_VALUE;
    }
    slot->open = true;
    slot->fd = fd;
    slot->timeouts = COMMTIMEOUTS{};
    return static_cast<HANDLE>(slot);
}

bool IsComDeviceHandle(HANDLE handle) {
    return SlotOf(handle) != nullptr;
}

BOOL ComDeviceSetupComm(HANDLE handle, DWORD, DWORD) {
    // The kernel owns the queues; their sizes are not ours to set.
    return SlotOf(handle) != nullptr ? TRUE : FALSE;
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
    if (slot == nullptr || settings == nullptr) {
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
    if (slot == nullptr || settings == nullptr) {
        return FALSE;
    }
    // Everything is checked before anything is applied, so a rejected record
    // leaves the port as it was.
    speed_t speed = B0;
    if (!SpeedOfRate(settings->BaudRate, &speed)) {
        return FALSE;
    }
    tcflag_t size = 0;
    switch (settings->ByteSize) {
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
        return FALSE;
    }
    if (settings->Parity > SPACEPARITY || settings->StopBits > TWOSTOPBITS) {
        return FALSE;
    }
    termios tio{};
    if (tcgetattr(slot->fd, &tio) != 0) {
        return FALSE;
    }
    cfmakeraw(&tio);
    tio.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CRTSCTS);
    tio.c_cflag |= CLOCAL | CREAD | size;
    tio.c_iflag &= ~(INPCK | IXON | IXOFF | IXANY);
    // Parity selects the framing; fParity turns on checking of received bytes.
    switch (settings->Parity) {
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
    if (settings->Parity != NOPARITY && settings->fParity) {
        tio.c_iflag |= INPCK;
    }
    // One and a half stop bits do not exist here; two is the nearest.
    if (settings->StopBits != ONESTOPBIT) {
        tio.c_cflag |= CSTOPB;
    }
    if (settings->fOutxCtsFlow) {
        tio.c_cflag |= CRTSCTS;
    }
    if (settings->fOutX) {
        tio.c_iflag |= IXON;
    }
    if (settings->fInX) {
        tio.c_iflag |= IXOFF;
    }
    // Reads never block in the driver; poll() does the waiting.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    if (tcsetattr(slot->fd, TCSANOW, &tio) != 0) {
        return FALSE;
    }
    // Modem lines; a device without them (a pseudo-terminal) refuses these,
    // which is no error.
    int raise = 0;
    int lower = 0;
    if (settings->fDtrControl == DTR_CONTROL_ENABLE) {
        raise |= TIOCM_DTR;
    } else if (settings->fDtrControl == DTR_CONTROL_DISABLE) {
        lower |= TIOCM_DTR;
    }
    if (settings->fRtsControl == RTS_CONTROL_ENABLE) {
        raise |= TIOCM_RTS;
    } else if (settings->fRtsControl == RTS_CONTROL_DISABLE) {
        lower |= TIOCM_RTS;
    }
    if (raise != 0) {
        ioctl(slot->fd, TIOCMBIS, &raise);
    }
    if (lower != 0) {
        ioctl(slot->fd, TIOCMBIC, &lower);
    }
    return TRUE;
}

BOOL ComDevicePurge(HANDLE handle, DWORD flags) {
    ComSlot* slot = SlotOf(handle);
    if (slot == nullptr) {
        return FALSE;
    }
    const bool received = (flags & PURGE_RXCLEAR) != 0;
    const bool sent = (flags & PURGE_TXCLEAR) != 0;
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

// Reads until bytesToRead bytes have arrived, the interval time-out passes
// after a byte without another, or the total time-out ends. A hang-up or read
// error ends the read too: with bytes already read they are returned as a
// success, otherwise the read fails.
BOOL ComDeviceRead(HANDLE handle, void* buffer, DWORD bytesToRead, DWORD* bytesRead) {
    if (bytesRead == nullptr) {
        return FALSE;
    }
    *bytesRead = 0;
    ComSlot* slot = SlotOf(handle);
    if (slot == nullptr || (buffer == nullptr && bytesToRead > 0)) {
        return FALSE;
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

    unsigned char* bytes = static_cast<unsigned char*>(buffer);
    DWORD count = 0;
    long long lastByteTime = 0;
    bool failed = false;
    while (count < bytesToRead) {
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
        // Readable, hung up or in error: read() tells which.
        const ssize_t got = read(slot->fd, bytes + count, bytesToRead - count);
        if (got > 0) {
            count += static_cast<DWORD>(got);
            lastByteTime = MonotonicNs();
            continue;
        }
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        // End of input (a hung-up terminal, the end of a regular file) or an
        // error such as EIO from a terminal whose other side went away.
        failed = true;
        break;
    }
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
    flock(slot->fd, LOCK_UN);
    close(slot->fd);
    slot->open = false;
    slot->fd = -1;
    return TRUE;
}
