// A port's receive queue: what the driver holds drained into it, oldest
// first, and served from it.
//
// The receive queue is the device's: nothing reads the driver between two
// reads, so each read first drains what the driver holds into the slot's
// queue, keeping the oldest bytes up to its size and dropping the rest,
// which arrived after the queue was full. The read is then served from the
// queue. No thread, no allocation.
#include "platform/com_slot.h"

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <unistd.h>

namespace {

// One drain reads at most this many times (64 KiB, more than any terminal
// driver buffers), so a device that never stops sending cannot hold a read.
constexpr int kMaxDrainReads = 64;

bool IsHangUp(int error) {
    return error == EIO || error == ENODEV || error == ENXIO || error == EBADF;
}

} // namespace

DrainResult DrainDevice(ComSlot* slot, bool shortReadEmpties) {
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
DWORD TakeQueued(ComSlot* slot, unsigned char* bytes, DWORD max) {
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
