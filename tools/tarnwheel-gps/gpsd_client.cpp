/*
 * Turns an address text into a connected socket on which gpsd streams NMEA, and picks the
 * sentences out of that stream. ParseGpsdAddress yields the host and port that ConnectGpsd
 * resolves, trying each address until one accepts. The order on a new socket is fixed: connect,
 * wait for the VERSION line, then send the watch request. The caller owns the returned socket and
 * hands what it reads to GpsdLines::Feed, which keeps unfinished lines between calls. Both waits
 * run against the monotonic clock and check for a stop request.
 */
#include "gpsd_client.h"

#include "line_pace.h"
#include "stop_signal.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Longer than any NMEA sentence; JSON objects may be longer and are skipped
// whatever their length.
constexpr std::size_t LongestLine = 200;
// How long the daemon may take to greet a new client.
constexpr double GreetingSeconds = 5.0;
// How long a connection may take to be made.
constexpr double ConnectSeconds = 5.0;

bool WriteAll(int fd, std::string_view text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        // send may take only part of the text, so the loop goes on from what was accepted.
        // MSG_NOSIGNAL turns a closed connection into an EPIPE error; without it SIGPIPE would by
        // default end the process.
        const ssize_t written = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(written);
    }
    return true;
}

// Connects fd within the connection time, or gives up with the reason: a
// host that is gone answers nothing, and the kernel's own retries would keep
// the bridge from calling again for minutes. A stop request ends the wait.
bool ConnectWithin(int fd, const addrinfo& address, std::string* reason) {
    // The original flags are kept to be restored after connecting; with O_NONBLOCK set, connect
    // returns at once and the wait below can be bounded.
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
        *reason = std::strerror(errno);
        return false;
    }
    if (connect(fd, address.ai_addr, address.ai_addrlen) != 0) {
        // EINPROGRESS is the normal answer of a non-blocking connect; any other error is final for
        // this address.
        if (errno != EINPROGRESS) {
            *reason = std::strerror(errno);
            return false;
        }
        const double deadline = MonotonicSeconds() + ConnectSeconds;
        for (;;) {
            const double now = MonotonicSeconds();
            if (StopRequested()) {
                *reason = "stopped";
                return false;
            }
            if (now >= deadline) {
                *reason =
                    "no answer within " + std::to_string(static_cast<int>(ConnectSeconds)) + " s";
                return false;
            }
            pollfd waiting[2] = {{fd, POLLOUT, 0}, {StopFd(), POLLIN, 0}};
            // The cast drops fractions of a millisecond, so 1 is added: with 0.4 ms left the
            // time-out is 1, not 0, which would spin until the deadline.
            const int ready = poll(waiting, 2, static_cast<int>((deadline - now) * 1000.0) + 1);
            if (ready < 0 && errno != EINTR) {
                *reason = std::strerror(errno);
                return false;
            }
            // A wake-up by the stop descriptor, a signal or the time-out goes round again, where
            // the checks at the top decide.
            if (ready > 0 && waiting[0].revents != 0) {
                break;
            }
        }
        // Readiness only says that the attempt has ended. SO_ERROR tells how: 0 for connected,
        // otherwise the error, such as a refusal.
        int failure = 0;
        socklen_t length = sizeof failure;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &length) != 0 || failure != 0) {
            *reason = std::strerror(failure != 0 ? failure : errno);
            return false;
        }
    }
    // Blocking again, as the bridge reads it: only once poll says there is
    // something.
    if (fcntl(fd, F_SETFL, flags) != 0) {
        *reason = std::strerror(errno);
        return false;
    }
    return true;
}

// Reads until a whole line that holds the VERSION object has come, within
// the greeting time.
bool AwaitVersion(int fd, std::string* error) {
    const double deadline = MonotonicSeconds() + GreetingSeconds;
    std::string received;
    char buffer[1024];
    while (!StopRequested()) {
        // Lines already received are examined before waiting for more, since one recv may bring
        // several; those without the VERSION object are dropped.
        const std::size_t end = received.find('\n');
        if (end != std::string::npos) {
            if (received.substr(0, end).find("\"class\":\"VERSION\"") != std::string::npos) {
                return true;
            }
            received.erase(0, end + 1);
            continue;
        }
        const double now = MonotonicSeconds();
        if (now >= deadline) {
            *error = "gpsd sent no VERSION object";
            return false;
        }
        pollfd waiting{fd, POLLIN, 0};
        const int ready = poll(&waiting, 1, static_cast<int>((deadline - now) * 1000.0) + 1);
        // A time-out or an interrupted wait returns to the loop's checks of the stop flag and the
        // deadline.
        if (ready <= 0) {
            continue;
        }
        const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            *error = "gpsd closed the connection before its VERSION object";
            return false;
        }
        received.append(buffer, static_cast<std::size_t>(got));
        // Bounds the memory spent on a peer that keeps sending without a line end.
        if (received.size() > 65536) {
            *error = "gpsd's greeting is not its protocol";
            return false;
        }
    }
    *error = "stopped";
    return false;
}

} // namespace

// A line may be spread over several calls: "$GPG" in one and the rest in the next still come out
// as one sentence. Text is appended to nmea, never cleared here, and a line without its LF stays
// in line_.
void GpsdLines::Feed(std::string_view bytes, std::string* nmea) {
    for (char c : bytes) {
        if (c == '\n') {
            if (!overlong_ && !line_.empty() && line_[0] == '$') {
                *nmea += line_;
                *nmea += '\n';
            }
            line_.clear();
            overlong_ = false;
        } else if (overlong_) {
            continue;
        } else if (line_.size() >= LongestLine) {
            overlong_ = true;
            line_.clear();
        } else {
            line_ += c;
        }
    }
}

const char* GpsdWatchRequest() {
    return "?WATCH={\"enable\":true,\"nmea\":true};\n";
}

bool AskGpsd(int fd) {
    return WriteAll(fd, "?VERSION;\n");
}

// host is set before the port is checked, so it may have changed even when the result is false.
bool ParseGpsdAddress(std::string_view text, std::string* host, std::string* port,
                      std::string* error) {
    std::string_view hostPart = text;
    std::string_view portPart;
    if (!text.empty() && text[0] == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos) {
            *error = "--gpsd: unclosed [ in " + std::string(text);
            return false;
        }
        // "[::1]:2947" gives the host ::1 and the port 2947; the brackets keep the address's own
        // colons apart from the port's.
        hostPart = text.substr(1, close - 1);
        std::string_view after = text.substr(close + 1);
        if (!after.empty() && after[0] != ':') {
            *error = "--gpsd: expected :PORT after ] in " + std::string(text);
            return false;
        }
        portPart = after.empty() ? after : after.substr(1);
    } else {
        // The last colon separates the port, so an IPv6 address needs its brackets: a bare "::1"
        // would split into host ":" and port 1.
        const std::size_t colon = text.rfind(':');
        if (colon != std::string_view::npos) {
            hostPart = text.substr(0, colon);
            portPart = text.substr(colon + 1);
        }
    }
    *host = hostPart.empty() ? GpsdDefaultHost : std::string(hostPart);
    if (portPart.empty()) {
        *port = GpsdDefaultPort;
        return true;
    }
    // At most five digits keep atoi far from overflow; 99999 gets this far and is refused by the
    // range check below.
    if (portPart.size() > 5 || portPart.find_first_not_of("0123456789") != std::string_view::npos) {
        *error = "--gpsd: the port must be a number from 1 to 65535: " + std::string(text);
        return false;
    }
    const int number = std::atoi(std::string(portPart).c_str());
    if (number < 1 || number > 65535) {
        *error = "--gpsd: the port must be a number from 1 to 65535: " + std::string(text);
        return false;
    }
    *port = std::to_string(number);
    return true;
}

int ConnectGpsd(const std::string& host, const std::string& port, std::string* error) {
    addrinfo hints{};
    // Both IPv6 and IPv4 addresses are asked for, as a daemon may listen on only one of them.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* addresses = nullptr;
    const int found = getaddrinfo(host.c_str(), port.c_str(), &hints, &addresses);
    if (found != 0) {
        *error = "gpsd at " + host + ":" + port + ": " + gai_strerror(found);
        return -1;
    }
    int fd = -1;
    std::string reason = "no address";
    for (addrinfo* address = addresses; address != nullptr; address = address->ai_next) {
        fd = socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
        if (fd < 0) {
            reason = std::strerror(errno);
            continue;
        }
        if (ConnectWithin(fd, *address, &reason)) {
            break;
        }
        close(fd);
        // Marks this address as failed, so that after the last one the check below sees no socket;
        // reason then holds the last failure.
        fd = -1;
    }
    // Freed only now, because ConnectWithin reads the socket address out of this list.
    freeaddrinfo(addresses);
    if (fd < 0) {
        *error = "cannot reach gpsd at " + host + ":" + port + ": " + reason;
        return -1;
    }
    std::string failure;
    // failure stays empty when the greeting came but the request could not be sent, which is how
    // the message tells the two apart.
    if (!AwaitVersion(fd, &failure) || !WriteAll(fd, GpsdWatchRequest())) {
        *error = "gpsd at " + host + ":" + port + ": " +
                 (failure.empty() ? std::string("cannot send the watch request") : failure);
        close(fd);
        return -1;
    }
    return fd;
}
