// The synchronous read of a port under its COMMTIMEOUTS, driven by poll()
// against a monotonic clock.
#include "platform/com_slot.h"
#include "platform/serial_device.h"
#include "platform/time_scale.h"

#include <cerrno>
#include <climits>
#include <ctime>

#include <poll.h>

namespace {

constexpr DWORD kMaxDword = 0xFFFFFFFFu;
constexpr long long kNsPerMs = 1000000;
// Longer total time-outs are cut to this (about 35 years) so that the
// deadline in nanoseconds cannot overflow.
constexpr unsigned long long kForeverMs = 1ull << 40;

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
        *bytesRead = TakeQueued(slot, bytes, bytesToRead);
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
    DrainResult state = DrainDevice(slot, false);
    DWORD count = TakeQueued(slot, bytes, bytesToRead);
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
        state = DrainDevice(slot, (waiting.revents & Ended) == 0);
        const DWORD taken = TakeQueued(slot, bytes + count, bytesToRead - count);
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
