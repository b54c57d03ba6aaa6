// The POSIX serial devices on real pseudo-terminals: a temporary program
// directory holds a link "COM6" to the slave side, and the test writes to the
// master side as a GPS receiver would.
#include "platform/serial_device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr DWORD kMaxDword = 0xFFFFFFFFu;

DCB Settings(DWORD baudRate, BYTE byteSize, BYTE parity, BYTE stopBits) {
    DCB settings{};
    settings.DCBlength = sizeof(DCB);
    settings.BaudRate = baudRate;
    settings.fBinary = 1;
    settings.fParity = parity != NOPARITY;
    settings.fDtrControl = DTR_CONTROL_ENABLE;
    settings.fRtsControl = RTS_CONTROL_ENABLE;
    settings.ByteSize = byteSize;
    settings.Parity = parity;
    settings.StopBits = stopBits;
    return settings;
}

struct ReadResult {
    BOOL ok;
    std::string data;
    long long ms;
};

int RemoveEntry(const char* path, const struct stat*, int, FTW*) {
    return std::remove(path);
}

class SerialDeviceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        char name[128];
        ASSERT_EQ(ptsname_r(master, name, sizeof name), 0);
        slavePath = name;
        char temporary[] = "/tmp/tarnwheel-serial-XXXXXX";
        ASSERT_NE(mkdtemp(temporary), nullptr);
        directory = temporary;
        Link("COM6");
    }

    void TearDown() override {
        if (IsComDeviceHandle(port)) {
            ComDeviceClose(port);
        }
        CloseMaster();
        nftw(directory.c_str(), RemoveEntry, 8, FTW_DEPTH | FTW_PHYS);
    }

    void Link(const std::string& name) {
        ASSERT_EQ(symlink(slavePath.c_str(), (directory + "/" + name).c_str()), 0);
    }

    void MakeFile(const std::string& path) {
        std::FILE* file = std::fopen(path.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fclose(file);
    }

    HANDLE Open(const wchar_t* name) { return OpenComDevice(name, directory.c_str()); }

    // COM6 at 4800 8N1 with the given read time-outs, as the system sets it up.
    void OpenPort(DWORD interval, DWORD multiplier, DWORD constant) {
        port = Open(L"COM6:");
        ASSERT_TRUE(IsComDeviceHandle(port));
        DCB settings = Settings(4800, 8, NOPARITY, ONESTOPBIT);
        ASSERT_TRUE(ComDeviceSetState(port, &settings));
        SetTimeouts(interval, multiplier, constant);
    }

    void SetTimeouts(DWORD interval, DWORD multiplier, DWORD constant) {
        COMMTIMEOUTS timeouts{interval, multiplier, constant, 1, 10};
        ASSERT_TRUE(ComDeviceSetTimeouts(port, &timeouts));
    }

    void Send(std::string_view text) {
        ASSERT_EQ(write(master, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    ReadResult Read(DWORD bytesToRead) {
        char buffer[2048];
        DWORD count = 12345;
        const auto start = std::chrono::steady_clock::now();
        const BOOL ok = ComDeviceRead(port, buffer, bytesToRead, &count);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        return {ok, std::string(buffer, count),
                std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()};
    }

    // Waits until the slave's input holds count bytes: everything sent has
    // passed the pty and waits for the next read.
    void WaitUntilWaiting(int count) {
        const int fd = open(slavePath.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(fd, 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int waiting = 0;
        while (ioctl(fd, FIONREAD, &waiting) == 0 && waiting < count &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        close(fd);
        ASSERT_EQ(waiting, count);
    }

    // A new pseudo-terminal as the receiver's line (master and slavePath),
    // raw from the start as a receiver's line is, so that nothing
    // translates what it sends before the port is opened again; or in the
    // cooked settings of a login's terminal.
    void NewPseudoTerminal(bool raw) {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        char name[128];
        ASSERT_EQ(ptsname_r(master, name, sizeof name), 0);
        slavePath = name;
        const int slave = open(slavePath.c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(slave, 0);
        termios settings{};
        ASSERT_EQ(tcgetattr(slave, &settings), 0);
        if (raw) {
            cfmakeraw(&settings);
        } else {
            settings.c_lflag |= ICANON | ECHO;
        }
        ASSERT_EQ(tcsetattr(slave, TCSANOW, &settings), 0);
        close(slave);
    }

    // COM6 made anew in one step, a link to target.
    void RelinkCom6(const std::string& target) {
        const std::string entry = directory + "/COM6";
        const std::string fresh = directory + "/COM6.new";
        ASSERT_EQ(symlink(target.c_str(), fresh.c_str()), 0);
        ASSERT_EQ(rename(fresh.c_str(), entry.c_str()), 0);
    }

    // A receiver plugged in again: a new pseudo-terminal linked at COM6.
    void PlugInAnotherReceiver() {
        NewPseudoTerminal(true);
        RelinkCom6(slavePath);
    }

    // Whether the slave side echoes: a cooked terminal nobody has set raw.
    bool Echoes() {
        const int slave = open(slavePath.c_str(), O_RDWR | O_NOCTTY);
        termios settings{};
        const bool echoes =
            slave >= 0 && tcgetattr(slave, &settings) == 0 && (settings.c_lflag & ECHO) != 0;
        if (slave >= 0) {
            close(slave);
        }
        return echoes;
    }

    void CloseMaster() {
        if (master >= 0) {
            close(master);
            master = -1;
        }
    }

    int master = -1;
    std::string slavePath;
    std::string directory;
    HANDLE port = INVALID_HANDLE_VALUE;
};

TEST_F(SerialDeviceTest, OpensEveryPortFromCom0ToCom8) {
    const wchar_t* names[] = {L"COM0:", L"COM1:", L"COM2:", L"COM3:", L"COM4:",
                              L"COM5:", L"COM6:", L"COM7:", L"COM8:"};
    for (int n = 0; n <= 8; ++n) {
        if (n != 6) {
            Link("COM" + std::to_string(n));
        }
    }
    for (const wchar_t* name : names) {
        SCOPED_TRACE(testing::Message() << name);
        HANDLE handle = Open(name);
        ASSERT_TRUE(IsComDeviceHandle(handle));
        EXPECT_NE(handle, nullptr);
        EXPECT_NE(handle, INVALID_HANDLE_VALUE);
        EXPECT_TRUE(ComDeviceClose(handle));
    }
}

TEST_F(SerialDeviceTest, RejectsOtherDeviceNamesEvenWhenAnEntryMatches) {
    Link("COM9");
    Link("COM10");
    Link("com6");
    const wchar_t* names[] = {L"COM9:", L"COM10:", L"com6:",  L"COM6",  L"COM6::", L"COM:",
                              L"COM",   L"",       L" COM6:", L"LPT1:", L"COM6:\\"};
    for (const wchar_t* name : names) {
        SCOPED_TRACE(testing::Message() << "\"" << name << "\"");
        EXPECT_EQ(Open(name), INVALID_HANDLE_VALUE);
    }
    EXPECT_EQ(OpenComDevice(nullptr, directory.c_str()), INVALID_HANDLE_VALUE);
}

TEST_F(SerialDeviceTest, FindsTheEntryWithOrWithoutTrailingSlash) {
    port = OpenComDevice(L"COM6:", (directory + "/").c_str());
    EXPECT_TRUE(IsComDeviceHandle(port));
}

TEST_F(SerialDeviceTest, AbsentDanglingOrUnreachableEntriesFail) {
    ASSERT_EQ(symlink((directory + "/nothing").c_str(), (directory + "/COM2").c_str()), 0);
    EXPECT_EQ(Open(L"COM5:"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(Open(L"COM2:"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(OpenComDevice(L"COM6:", nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(OpenComDevice(L"COM6:", ""), INVALID_HANDLE_VALUE);
    // A directory path too long for the path buffer fails instead of being cut.
    const std::string longDirectory = directory + std::string(5000, '/');
    EXPECT_EQ(OpenComDevice(L"COM6:", longDirectory.c_str()), INVALID_HANDLE_VALUE);
}

TEST_F(SerialDeviceTest, SecondOpenOfTheSameDeviceFailsUntilTheFirstCloses) {
    Link("COM7");
    HANDLE first = Open(L"COM6:");
    ASSERT_TRUE(IsComDeviceHandle(first));
    EXPECT_EQ(Open(L"COM6:"), INVALID_HANDLE_VALUE);
    // Another link to the same device is the same device.
    EXPECT_EQ(Open(L"COM7:"), INVALID_HANDLE_VALUE);
    EXPECT_TRUE(ComDeviceClose(first));
    EXPECT_FALSE(IsComDeviceHandle(first));
    port = Open(L"COM6:");
    EXPECT_TRUE(IsComDeviceHandle(port));
}

TEST_F(SerialDeviceTest, TableOfSixteenHandlesIsNeverOverrun) {
    // Eighteen distinct entries: COM0 to COM8 here and in a subdirectory.
    const std::string subdirectory = directory + "/more";
    ASSERT_EQ(mkdir(subdirectory.c_str(), 0700), 0);
    for (int n = 0; n <= 8; ++n) {
        if (n != 6) {
            MakeFile(directory + "/COM" + std::to_string(n));
        }
        MakeFile(subdirectory + "/COM" + std::to_string(n));
    }
    const wchar_t* names[] = {L"COM0:", L"COM1:", L"COM2:", L"COM3:", L"COM4:",
                              L"COM5:", L"COM6:", L"COM7:", L"COM8:"};
    HANDLE handles[16];
    for (int i = 0; i < 16; ++i) {
        const char* where = i < 9 ? directory.c_str() : subdirectory.c_str();
        handles[i] = OpenComDevice(names[i % 9], where);
        ASSERT_TRUE(IsComDeviceHandle(handles[i])) << i;
        for (int j = 0; j < i; ++j) {
            EXPECT_NE(handles[i], handles[j]);
        }
    }
    EXPECT_EQ(OpenComDevice(L"COM7:", subdirectory.c_str()), INVALID_HANDLE_VALUE);
    EXPECT_TRUE(ComDeviceClose(handles[3]));
    handles[3] = OpenComDevice(L"COM7:", subdirectory.c_str());
    EXPECT_TRUE(IsComDeviceHandle(handles[3]));
    for (HANDLE handle : handles) {
        EXPECT_TRUE(ComDeviceClose(handle));
    }
}

TEST_F(SerialDeviceTest, HandlesThatAreNotOpenPortsAreRefused) {
    HANDLE closed = Open(L"COM6:");
    ASSERT_TRUE(ComDeviceClose(closed));
    int somethingElse = 0;
    const HANDLE handles[] = {nullptr, INVALID_HANDLE_VALUE, &somethingElse, closed};
    for (HANDLE handle : handles) {
        SCOPED_TRACE(testing::Message() << handle);
        DCB settings = Settings(4800, 8, NOPARITY, ONESTOPBIT);
        COMMTIMEOUTS timeouts{20, 1, 1, 1, 10};
        char buffer[16];
        DWORD count = 77;
        EXPECT_FALSE(IsComDeviceHandle(handle));
        EXPECT_FALSE(ComDeviceSetupComm(handle, 2048, 2048));
        EXPECT_FALSE(ComDeviceSetTimeouts(handle, &timeouts));
        EXPECT_FALSE(ComDeviceGetState(handle, &settings));
        EXPECT_FALSE(ComDeviceSetState(handle, &settings));
        EXPECT_FALSE(ComDevicePurge(handle, PURGE_RXCLEAR));
        EXPECT_FALSE(ComDeviceRead(handle, buffer, sizeof buffer, &count));
        EXPECT_EQ(count, 0u);
        EXPECT_FALSE(ComDeviceClose(handle));
    }
}

TEST_F(SerialDeviceTest, RegularFileInPlaceOfThePortOpensButTakesNoSettings) {
    MakeFile(directory + "/COM3");
    port = Open(L"COM3:");
    ASSERT_TRUE(IsComDeviceHandle(port));
    EXPECT_TRUE(ComDeviceSetupComm(port, 2048, 2048));
    DCB settings = Settings(4800, 8, NOPARITY, ONESTOPBIT);
    EXPECT_FALSE(ComDeviceSetState(port, &settings));
    EXPECT_FALSE(ComDeviceGetState(port, &settings));
}

TEST_F(SerialDeviceTest, GpsSettingsReadBack) {
    port = Open(L"COM6:");
    ASSERT_TRUE(IsComDeviceHandle(port));
    DCB set = Settings(4800, 8, NOPARITY, ONESTOPBIT);
    ASSERT_TRUE(ComDeviceSetState(port, &set));
    DCB read{};
    read.DCBlength = sizeof(DCB);
    read.fOutX = 1;
    ASSERT_TRUE(ComDeviceGetState(port, &read));
    EXPECT_EQ(read.DCBlength, sizeof(DCB));
    EXPECT_EQ(read.BaudRate, 4800u);
    EXPECT_EQ(read.ByteSize, 8);
    EXPECT_EQ(read.Parity, NOPARITY);
    EXPECT_EQ(read.StopBits, ONESTOPBIT);
    EXPECT_EQ(read.fBinary, 1u);
    EXPECT_EQ(read.fOutX, 0u);
    EXPECT_EQ(read.fDtrControl, DTR_CONTROL_ENABLE);
    EXPECT_EQ(read.fRtsControl, RTS_CONTROL_ENABLE);
}

// The pseudo-terminal keeps rate, stop bits and flow control; its driver
// forces 8 data bits without parity, so those are not compared here.
TEST_F(SerialDeviceTest, RateStopBitsAndFlowControlReadBack) {
    port = Open(L"COM6:");
    ASSERT_TRUE(IsComDeviceHandle(port));
    struct Case {
        DCB set;
        bool flowControl;
        BYTE stopBitsRead;
    };
    const Case cases[] = {
        {Settings(9600, 7, EVENPARITY, ONESTOPBIT), false, ONESTOPBIT},
        {Settings(115200, 8, ODDPARITY, TWOSTOPBITS), true, TWOSTOPBITS},
        {Settings(38400, 5, MARKPARITY, ONE5STOPBITS), false, TWOSTOPBITS},
        {Settings(110, 6, SPACEPARITY, ONESTOPBIT), true, ONESTOPBIT},
        {Settings(4000000, 8, NOPARITY, ONESTOPBIT), false, ONESTOPBIT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.set.BaudRate << " " << int(c.set.ByteSize) << " " << int(c.set.Parity)
                     << " " << int(c.set.StopBits) << (c.flowControl ? " flow" : ""));
        DCB set = c.set;
        set.fOutxCtsFlow = set.fOutX = set.fInX = c.flowControl;
        ASSERT_TRUE(ComDeviceSetState(port, &set));
        DCB read{};
        ASSERT_TRUE(ComDeviceGetState(port, &read));
        EXPECT_EQ(read.BaudRate, c.set.BaudRate);
        EXPECT_EQ(read.StopBits, c.stopBitsRead);
        EXPECT_EQ(read.fOutxCtsFlow, c.flowControl);
        EXPECT_EQ(read.fOutX, c.flowControl);
        EXPECT_EQ(read.fInX, c.flowControl);
    }
}

TEST_F(SerialDeviceTest, RejectedSettingsLeaveThePortAsItWas) {
    port = Open(L"COM6:");
    ASSERT_TRUE(IsComDeviceHandle(port));
    DCB good = Settings(4800, 8, NOPARITY, ONESTOPBIT);
    ASSERT_TRUE(ComDeviceSetState(port, &good));
    const DCB rejected[] = {
        Settings(0, 8, NOPARITY, ONESTOPBIT),    Settings(12345, 8, NOPARITY, ONESTOPBIT),
        Settings(4800, 4, NOPARITY, ONESTOPBIT), Settings(4800, 9, NOPARITY, ONESTOPBIT),
        Settings(4800, 8, 5, ONESTOPBIT),        Settings(4800, 8, NOPARITY, 3),
        Settings(9600, 7, EVENPARITY, 3),
    };
    for (const DCB& bad : rejected) {
        SCOPED_TRACE(testing::Message() << bad.BaudRate << " " << int(bad.ByteSize) << " "
                                        << int(bad.Parity) << " " << int(bad.StopBits));
        DCB attempt = bad;
        EXPECT_FALSE(ComDeviceSetState(port, &attempt));
        DCB read{};
        ASSERT_TRUE(ComDeviceGetState(port, &read));
        EXPECT_EQ(read.BaudRate, 4800u);
        EXPECT_EQ(read.ByteSize, 8);
        EXPECT_EQ(read.Parity, NOPARITY);
        EXPECT_EQ(read.StopBits, ONESTOPBIT);
    }
}

TEST_F(SerialDeviceTest, SentBytesArriveUnchangedInOneRead) {
    OpenPort(20, 1, 1);
    const std::string sentence = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,"
                                 "003.1,W*6A\r\n\x01\x7f\xff";
    Send(sentence);
    const ReadResult result = Read(1024);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.data, sentence);
}

TEST_F(SerialDeviceTest, ReadWithNothingWaitingEndsAtTheTotalTimeOut) {
    OpenPort(20, 1, 1);
    struct Case {
        DWORD interval, multiplier, constant, bytesToRead;
        long long expectedMs;
    };
    const Case cases[] = {
        {0, 1, 100, 100, 200}, // multiplier * n + constant
        {0, 0, 150, 1024, 150},
        {0, 2, 0, 50, 100},
        // No byte arrives, so the interval timer never starts.
        {20, 1, 1, 200, 201},
        // Returns at once with what is there.
        {kMaxDword, 0, 0, 1024, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.interval << "/" << c.multiplier << "/" << c.constant
                                        << " n=" << c.bytesToRead);
        SetTimeouts(c.interval, c.multiplier, c.constant);
        const ReadResult result = Read(c.bytesToRead);
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(result.data, "");
        EXPECT_GE(result.ms, c.expectedMs * 9 / 10);
        EXPECT_LT(result.ms, c.expectedMs + 500);
    }
}

TEST_F(SerialDeviceTest, IntervalTimeOutEndsTheReadAtAGap) {
    OpenPort(20, 1, 1);
    std::thread receiver([this] {
        Send("$GPGGA,");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        Send("123519,");
    });
    const ReadResult first = Read(1024);
    const ReadResult second = Read(1024);
    receiver.join();
    EXPECT_TRUE(first.ok);
    EXPECT_EQ(first.data, "$GPGGA,");
    EXPECT_TRUE(second.ok);
    EXPECT_EQ(second.data, "123519,");
}

TEST_F(SerialDeviceTest, WithoutTimeOutsReadWaitsForAllRequestedBytes) {
    OpenPort(0, 0, 0);
    std::thread receiver([this] {
        Send("ab");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Send("cdef");
    });
    const ReadResult result = Read(4);
    receiver.join();
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.data, "abcd");
    SetTimeouts(kMaxDword, 0, 0);
    EXPECT_EQ(Read(1024).data, "ef");
}

TEST_F(SerialDeviceTest, HangUpEndsTheReadWithWhatArrived) {
    OpenPort(0, 0, 5000);
    std::thread receiver([this] {
        Send("$GP");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        CloseMaster();
    });
    const ReadResult beforeHangUp = Read(1024);
    receiver.join();
    EXPECT_TRUE(beforeHangUp.ok);
    EXPECT_EQ(beforeHangUp.data, "$GP");
    EXPECT_LT(beforeHangUp.ms, 2500);
    // Nothing more can come: the read fails at once instead of reporting an
    // empty success every time.
    const ReadResult afterHangUp = Read(1024);
    EXPECT_FALSE(afterHangUp.ok);
    EXPECT_EQ(afterHangUp.data, "");
    EXPECT_LT(afterHangUp.ms, 2500);
}

// Bytes the driver holds (not yet read into the queue) when the port is
// purged: a receive purge, alone or with the transmit purge as the system
// asks, discards them; a transmit purge alone keeps them.
TEST_F(SerialDeviceTest, PurgeDiscardsBytesAlreadyWaiting) {
    struct Case {
        DWORD flags;
        std::string read;
    };
    const Case cases[] = {
        {PURGE_RXCLEAR, "fresh"},
        {PURGE_RXCLEAR | PURGE_TXCLEAR, "fresh"},
        {PURGE_TXCLEAR, "stalefresh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        OpenPort(20, 1, 1);
        Send("stale");
        WaitUntilWaiting(5);
        EXPECT_TRUE(ComDevicePurge(port, c.flags));
        Send("fresh");
        WaitUntilWaiting(static_cast<int>(c.read.size()));
        EXPECT_EQ(Read(1024).data, c.read);
        ASSERT_TRUE(ComDeviceClose(port));
    }
}

// Bytes numbered by their position, so that any slice shows where it came
// from.
std::string Numbered(int first, int count) {
    std::string bytes;
    for (int i = first; i < first + count; ++i) {
        bytes += static_cast<char>('0' + i % 64);
    }
    return bytes;
}

TEST_F(SerialDeviceTest, QueueKeepsTheOldest1024BytesAndDropsWhatArrivesWhileItIsFull) {
    OpenPort(20, 1, 1);
    ASSERT_TRUE(ComDeviceSetupComm(port, 1024, 1024));
    const std::string sent = Numbered(0, 3000);
    for (int chunk = 0; chunk < 3; ++chunk) {
        Send(std::string_view(sent).substr(chunk * 1000, 1000));
    }
    WaitUntilWaiting(3000);
    const ReadResult first = Read(1024);
    EXPECT_TRUE(first.ok);
    EXPECT_EQ(first.data, sent.substr(0, 1024));
    // The other 1976 bytes arrived while the queue was full.
    Send("$GPGGA,after\r\n");
    const ReadResult second = Read(1024);
    EXPECT_TRUE(second.ok);
    EXPECT_EQ(second.data, "$GPGGA,after\r\n");
}

// Bytes of a second alphabet, whose period does not divide the queue's
// size: bytes left over in the ring from an earlier read never look like
// these.
std::string Lettered(int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i) {
        bytes += static_cast<char>('a' + i % 26);
    }
    return bytes;
}

TEST_F(SerialDeviceTest, ShortReadsServeTheQueueInOrderAndPurgeEmptiesIt) {
    struct Case {
        const char* name;
        DWORD queueSize; // asked of SetupComm
        int sent;
        DWORD firstRead;
        bool purge; // after the first read
        int more;   // sent after the first read
        std::string secondRead;
    };
    const Case cases[] = {
        {"rest of the queue first", 1024, 900, 100, false, 3, Numbered(100, 800) + "abc"},
        {"purged", 1024, 900, 100, true, 3, "abc"},
        {"smaller queue", 300, 900, 100, false, 3, Numbered(100, 200) + "abc"},
        {"larger queue is capped", 4096, 3000, 1000, false, 3, Numbered(1000, 24) + "abc"},
        // The queue holds 550 bytes from offset 100 of its ring: the new
        // bytes fill it to the ring's end and go on at its start.
        {"wraps around the ring", 1024, 650, 100, false, 600, Numbered(100, 550) + Lettered(474)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenPort(20, 1, 1);
        ASSERT_TRUE(ComDeviceSetupComm(port, c.queueSize, 1024));
        Send(Numbered(0, c.sent));
        WaitUntilWaiting(c.sent);
        EXPECT_EQ(Read(c.firstRead).data, Numbered(0, static_cast<int>(c.firstRead)));
        if (c.purge) {
            EXPECT_TRUE(ComDevicePurge(port, PURGE_RXCLEAR | PURGE_TXCLEAR));
        }
        Send(Lettered(c.more));
        WaitUntilWaiting(c.more);
        EXPECT_EQ(Read(2048).data, c.secondRead);
        ASSERT_TRUE(ComDeviceClose(port));
    }
}

// Whether this process has a file descriptor open on the path.
bool HoldsOpen(const std::string& path) {
    DIR* fds = opendir("/proc/self/fd");
    if (fds == nullptr) {
        return false;
    }
    bool held = false;
    while (const dirent* entry = readdir(fds)) {
        char target[PATH_MAX];
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
        held =
            held || (length > 0 && path == std::string(target, static_cast<std::size_t>(length)));
    }
    closedir(fds);
    return held;
}

// CPU time of this thread, in microseconds.
long long ThreadCpuMicroseconds() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000LL + usage.ru_utime.tv_usec +
           usage.ru_stime.tv_usec;
}

TEST_F(SerialDeviceTest, UnpluggedReceiverIsReopenedBehindTheSameHandleWithItsSettings) {
    OpenPort(20, 1, 1);
    DCB settings = Settings(9600, 8, NOPARITY, TWOSTOPBITS);
    ASSERT_TRUE(ComDeviceSetState(port, &settings));
    Send("$GPGGA,before\r\n");
    EXPECT_EQ(Read(1024).data, "$GPGGA,before\r\n");

    // Pulled out: the device and its node are gone. The read that meets the
    // hang-up closes the dead device at once, so that its name is free for
    // the device when it comes back.
    const std::string deadPath = slavePath;
    CloseMaster();
    ASSERT_EQ(unlink((directory + "/COM6").c_str()), 0);
    EXPECT_FALSE(Read(1024).ok);
    EXPECT_TRUE(IsComDeviceHandle(port));
    EXPECT_FALSE(HoldsOpen(deadPath)) << deadPath << " is still held";

    // While it is gone, reads fail at once and cost next to nothing: the
    // system reads every 4 s, and under 0.1 % of a core leaves 4 ms a read;
    // these may use 1 ms each. Spinning on the dead device until the read's
    // time-out would take about a second each.
    constexpr int Reads = 20;
    int readsWithData = 0;
    const long long cpuBefore = ThreadCpuMicroseconds();
    for (int i = 0; i < Reads; ++i) {
        const ReadResult result = Read(1024);
        readsWithData += result.ok || !result.data.empty() ? 1 : 0;
    }
    EXPECT_LT(ThreadCpuMicroseconds() - cpuBefore, Reads * 1000LL);
    EXPECT_EQ(readsWithData, 0);

    PlugInAnotherReceiver();
    Send("$GPGGA,after\r\n");
    const ReadResult resumed = Read(1024);
    EXPECT_TRUE(resumed.ok);
    EXPECT_EQ(resumed.data, "$GPGGA,after\r\n");
    DCB present{};
    present.DCBlength = sizeof(DCB);
    ASSERT_TRUE(ComDeviceGetState(port, &present));
    EXPECT_EQ(present.BaudRate, 9600u);
    EXPECT_EQ(present.StopBits, TWOSTOPBITS);
    // Held exclusively again.
    EXPECT_EQ(Open(L"COM6:"), INVALID_HANDLE_VALUE);
    // The time-outs came along: the interval time-out still ends a read at a
    // gap (without it the read would wait for 1024 bytes).
    Send("$GP");
    const ReadResult partial = Read(1024);
    EXPECT_EQ(partial.data, "$GP");
    EXPECT_LT(partial.ms, 1000);
}

// This process's open master sides of pseudo-terminals (opens of
// /dev/ptmx), but the one given.
std::vector<int> MasterSides(int except) {
    std::vector<int> found;
    DIR* fds = opendir("/proc/self/fd");
    if (fds == nullptr) {
        return found;
    }
    while (const dirent* entry = readdir(fds)) {
        char target[PATH_MAX];
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
        const std::string path(target, length > 0 ? static_cast<std::size_t>(length) : 0);
        const int fd = std::atoi(entry->d_name);
        if ((path == "/dev/ptmx" || path == "/dev/pts/ptmx") && fd != except) {
            found.push_back(fd);
        }
    }
    closedir(fds);
    return found;
}

// The slave side of a master side, opened raw: the receiver's end of the
// line.
int OpenSlaveSide(int masterSide) {
    char name[128];
    if (unlockpt(masterSide) != 0 || ptsname_r(masterSide, name, sizeof name) != 0) {
        return -1;
    }
    const int fd = open(name, O_RDWR | O_NOCTTY);
    termios settings{};
    if (fd >= 0 && tcgetattr(fd, &settings) == 0) {
        cfmakeraw(&settings);
        tcsetattr(fd, TCSANOW, &settings);
    }
    return fd;
}

// A device whose reads fail with an I/O error once the receiver is gone, as
// a USB adapter's may when it is pulled out: the master side of a
// pseudo-terminal (COM6 leads to /dev/ptmx, and every open of it is a new
// line), whose reads fail with EIO once its slave side has closed. The test
// is the receiver on the slave side.
TEST_F(SerialDeviceTest, InputOutputErrorIsAHangUp) {
    RelinkCom6("/dev/ptmx");
    OpenPort(0, 0, 10000);
    std::vector<int> opened = MasterSides(master);
    ASSERT_EQ(opened.size(), 1u);
    const int device = opened[0];
    int receiver = OpenSlaveSide(device);
    ASSERT_GE(receiver, 0);
    const std::string before = "$GPGGA,before\r\n";
    ASSERT_EQ(write(receiver, before.data(), before.size()), 15);
    EXPECT_EQ(Read(15).data, before);

    // Pulled out: the read that meets the error closes the device at once.
    close(receiver);
    EXPECT_FALSE(Read(15).ok);
    EXPECT_TRUE(IsComDeviceHandle(port));
    EXPECT_EQ(fcntl(device, F_GETFD), -1) << "the failed device is still held";

    // The entry leads to a line again: the next read reopens it behind the
    // same handle.
    SetTimeouts(kMaxDword, 0, 0);
    EXPECT_TRUE(Read(15).ok);
    opened = MasterSides(master);
    ASSERT_EQ(opened.size(), 1u);
    receiver = OpenSlaveSide(opened[0]);
    ASSERT_GE(receiver, 0);
    SetTimeouts(0, 0, 10000);
    const std::string after = "$GPGGA,after\r\n";
    ASSERT_EQ(write(receiver, after.data(), after.size()), 14);
    EXPECT_EQ(Read(14).data, after);
    close(receiver);
}

TEST_F(SerialDeviceTest, PseudoTerminalBehindAnUnchangedEntryIsNotTakenOver) {
    // COM6 leads to the line through a second link, as the name /dev/pts/N
    // leads to whoever opens a pseudo-terminal next.
    const std::string node = directory + "/node";
    ASSERT_EQ(symlink(slavePath.c_str(), node.c_str()), 0);
    RelinkCom6(node);
    OpenPort(20, 1, 1);
    CloseMaster();
    EXPECT_FALSE(Read(1024).ok);

    // Someone's new terminal behind the unchanged COM6: left alone.
    const auto strangerTakesTheNode = [&] {
        NewPseudoTerminal(false);
        ASSERT_EQ(unlink(node.c_str()), 0);
        ASSERT_EQ(symlink(slavePath.c_str(), node.c_str()), 0);
    };
    strangerTakesTheNode();
    const ReadResult refused = Read(1024);
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(Echoes()) << "someone's terminal was set raw";

    // COM6 made anew for it (a simulator's link): taken, and set raw.
    RelinkCom6(node);
    SetTimeouts(kMaxDword, 0, 0);
    EXPECT_TRUE(Read(1024).ok);
    EXPECT_FALSE(Echoes());

    // The entry it was taken behind is the one that counts from now on: when
    // that line ends too, the next stranger behind it is left alone as well.
    CloseMaster();
    EXPECT_FALSE(Read(1024).ok);
    strangerTakesTheNode();
    EXPECT_FALSE(Read(1024).ok);
    EXPECT_TRUE(Echoes()) << "someone's terminal was set raw after a reopen";
}

} // namespace
