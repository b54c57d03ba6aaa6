// A gpsd whose host lost power or its network: the connection stays open
// (no FIN, no RST) and nothing more comes. The real bridge, fed by a gpsd
// of the test's own on a loopback port, asks it once, gives up after a few
// silent seconds, says so on standard error and calls gpsd again; a gpsd
// that answers the question keeps its connection. A connection that is not
// answered is given up within seconds.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* Version =
    "{\"class\":\"VERSION\",\"release\":\"3.22\",\"proto_major\":3,\"proto_minor\":14}\n";
constexpr const char* Fix = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";

// gpsd as far as the bridge sees it: its greeting, then, on the first
// connection, one fix after the watch request and silence ever after, the
// connection held open; on every later one, an answer to each question.
class SilentGpsd {
  public:
    SilentGpsd() {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ < 0 ||
            bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener_, 4) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~SilentGpsd() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        for (const Client& client : clients_) {
            close(client.fd);
        }
        if (listener_ >= 0) {
            close(listener_);
        }
    }
    SilentGpsd(const SilentGpsd&) = delete;
    SilentGpsd& operator=(const SilentGpsd&) = delete;

    int Port() const { return port_; }
    int Connections() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return static_cast<int>(clients_.size());
    }
    // What the bridge sent on connection n (from 0).
    std::string Received(int n) const {
        std::lock_guard<std::mutex> lock(mutex_);
        return n < static_cast<int>(clients_.size()) ? clients_[n].received : std::string();
    }

  private:
    struct Client {
        int fd;
        std::string received;
        bool open;
    };

    void Serve() {
        while (!stop_) {
            std::vector<pollfd> waiting{{listener_, POLLIN, 0}};
            {
                std::lock_guard<std::mutex> lock(mutex_);
                for (const Client& client : clients_) {
                    waiting.push_back({client.open ? client.fd : -1, POLLIN, 0});
                }
            }
            if (poll(waiting.data(), waiting.size(), 20) <= 0) {
                continue;
            }
            std::lock_guard<std::mutex> lock(mutex_);
            if (waiting[0].revents != 0) {
                const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0) {
                    clients_.push_back({fd, "", true});
                    Send(fd, Version);
                }
            }
            for (std::size_t i = 1; i < waiting.size(); ++i) {
                if (waiting[i].revents != 0) {
                    Take(i - 1);
                }
            }
        }
    }

    void Take(std::size_t n) {
        Client& client = clients_[n];
        char buffer[512];
        const ssize_t got = read(client.fd, buffer, sizeof buffer);
        if (got <= 0) {
            client.open = false; // the bridge hung up
            return;
        }
        const std::size_t questionsBefore = Count(client.received, "?VERSION;");
        const bool watching = client.received.find("?WATCH=") != std::string::npos;
        client.received.append(buffer, static_cast<std::size_t>(got));
        if (n == 0) {
            if (!watching && client.received.find("?WATCH=") != std::string::npos) {
                Send(client.fd, Fix);
            }
            return; // the host is gone: nothing more, ever
        }
        for (std::size_t k = questionsBefore; k < Count(client.received, "?VERSION;"); ++k) {
            Send(client.fd, Version);
        }
    }

    static void Send(int fd, const char* text) {
        [[maybe_unused]] const ssize_t sent = send(fd, text, std::strlen(text), MSG_NOSIGNAL);
    }

    static std::size_t Count(const std::string& text, const std::string& what) {
        std::size_t count = 0;
        for (std::size_t at = text.find(what); at != std::string::npos;
             at = text.find(what, at + 1)) {
            ++count;
        }
        return count;
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<Client> clients_;
    std::thread thread_;
};

template <typename Condition> bool WaitUntil(Condition condition, std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

std::string ReadWhole(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// A temporary directory for the bridge's files and the bridge once
// started: both gone after the test, however it ends.
class GpsdSilence : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/tarnwheel-gpsd-silence-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
    }
    void TearDown() override {
        if (bridge > 0) {
            kill(bridge, SIGKILL);
            waitpid(bridge, nullptr, 0);
        }
        if (!directory.empty()) {
            fs::remove_all(directory);
        }
    }

    fs::path directory;
    pid_t bridge = -1; // until it has been waited for
};

TEST_F(GpsdSilence, BridgeCallsASilentGpsdAgainAndSaysSoOnStandardError) {
    SilentGpsd gpsd;
    ASSERT_GT(gpsd.Port(), 0);
    const fs::path link = directory / "COM6";
    const fs::path errors = directory / "stderr.log";
    const std::string address = "127.0.0.1:" + std::to_string(gpsd.Port());
    bridge = fork();
    ASSERT_GE(bridge, 0);
    if (bridge == 0) {
        const int out = open((directory / "stdout.log").c_str(), O_WRONLY | O_CREAT, 0600);
        const int err = open(errors.c_str(), O_WRONLY | O_CREAT, 0600);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        execl(GPS_TOOL_EXECUTABLE, GPS_TOOL_EXECUTABLE, "bridge", "--gpsd", address.c_str(),
              "--link", link.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }

    // The fix of the first connection reaches the line.
    ASSERT_TRUE(WaitUntil([&] { return fs::is_symlink(link); }, 20s));
    const int line = open(link.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(line, 0);
    std::string passed;
    EXPECT_TRUE(WaitUntil(
        [&] {
            char buffer[256];
            for (ssize_t got = 0; (got = read(line, buffer, sizeof buffer)) > 0;) {
                passed.append(buffer, static_cast<std::size_t>(got));
            }
            return passed.find("$GPGGA,123519,") != std::string::npos;
        },
        20s));
    close(line);

    // Then silence: asked once, given up, called again.
    EXPECT_TRUE(WaitUntil([&] { return gpsd.Connections() >= 2; }, 30s));
    EXPECT_NE(gpsd.Received(0).find("?VERSION;"), std::string::npos) << gpsd.Received(0);
    const std::string said = ReadWhole(errors);
    EXPECT_NE(said.find("gpsd at " + address + " sent nothing for 5 s"), std::string::npos) << said;
    EXPECT_TRUE(fs::is_symlink(link)) << "the line to the program went down";

    // A gpsd that answers, though its receiver sends nothing, is kept.
    EXPECT_TRUE(WaitUntil(
        [&] {
            const std::string received = gpsd.Received(1);
            const std::size_t first = received.find("?VERSION;");
            return first != std::string::npos &&
                   received.find("?VERSION;", first + 1) != std::string::npos;
        },
        30s))
        << gpsd.Received(1);
    EXPECT_EQ(gpsd.Connections(), 2);

    kill(bridge, SIGTERM);
    int status = 0;
    waitpid(bridge, &status, 0);
    bridge = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

// A host that is gone answers no connection either: the bridge gives up on
// it within seconds (here at the start, where that ends the bridge), not
// after the kernel's minutes of retries. A listener whose queue is full
// leaves the connection unanswered just so.
TEST_F(GpsdSilence, BridgeGivesUpOnAConnectionThatIsNotAnswered) {
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 0), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    std::vector<int> waiting;
    for (int i = 0; i < 3; ++i) {
        waiting.push_back(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        connect(waiting.back(), reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    const fs::path errors = directory / "stderr.log";
    const std::string gpsd = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    bridge = fork();
    ASSERT_GE(bridge, 0);
    if (bridge == 0) {
        const int err = open(errors.c_str(), O_WRONLY | O_CREAT, 0600);
        dup2(err, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        execl(GPS_TOOL_EXECUTABLE, GPS_TOOL_EXECUTABLE, "bridge", "--gpsd", gpsd.c_str(), "--link",
              (directory / "COM6").c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    const bool ended = WaitUntil([&] { return waitpid(bridge, &status, WNOHANG) == bridge; }, 60s);
    if (!ended) {
        kill(bridge, SIGKILL);
        waitpid(bridge, &status, 0);
    }
    bridge = -1;
    EXPECT_TRUE(ended) << "still waiting for the connection";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    const std::string said = ReadWhole(errors);
    EXPECT_NE(said.find("cannot reach gpsd at " + gpsd + ": no answer within 5 s"),
              std::string::npos)
        << said;
    for (const int fd : waiting) {
        close(fd);
    }
    close(listener);
}

} // namespace
