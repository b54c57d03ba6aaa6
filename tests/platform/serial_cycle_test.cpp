// The navigation cycle reading a receiver on a real pseudo-terminal through
// the platform's serial device: the 1024-byte receive queue keeps a chatty
// receiver's bursts whole at the start of every read, and a receiver pulled
// out and plugged back in is read again without Start.
#include "app/main_window.h"
#include "app/navigation_cycle.h"
#include "app/system_state.h"
#include "app/view_scale.h"
#include "display/draw_surface.h"
#include "gps/serial_link.h"
#include "support/nmea_sentence.h"
#include "support/test_backend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <memory>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

INT_PTR CycleProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    InitDrawSurface(&WindowDc, dialog);
    return message == WM_TIMER ? OnCycleTick(dialog, wParam) : FALSE;
}

// The master side of a pseudo-terminal: the receiver's end of the line.
class Receiver {
  public:
    Receiver() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        char name[128];
        if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0 &&
            ptsname_r(master_, name, sizeof name) == 0) {
            slavePath_ = name;
        }
        // Raw from the start, as a receiver's line is: nothing translates
        // what it sends before the port is opened.
        const int slave = slavePath_.empty() ? -1 : open(name, O_RDWR | O_NOCTTY);
        termios raw{};
        if (slave >= 0 && tcgetattr(slave, &raw) == 0) {
            cfmakeraw(&raw);
            tcsetattr(slave, TCSANOW, &raw);
        }
        if (slave >= 0) {
            close(slave);
        }
    }
    ~Receiver() {
        if (master_ >= 0) {
            close(master_);
        }
    }
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

    const std::string& SlavePath() const { return slavePath_; }
    bool Send(const std::string& bytes) const {
        return write(master_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }
    // Whether count bytes wait at the slave side, the port's driver, within
    // a few seconds.
    bool WaitUntilWaiting(int count) const {
        const int fd = open(slavePath_.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) {
            return false;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int waiting = 0;
        while (ioctl(fd, FIONREAD, &waiting) == 0 && waiting < count &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        close(fd);
        return waiting >= count;
    }

  private:
    int master_ = -1;
    std::string slavePath_;
};

// One second of a chatty receiver: GGA first, then RMC, GSA and two GSV,
// padded with a proprietary sentence to exactly 350 bytes (1400 in 4 s).
std::string Burst(int second) {
    const int time = 12 * 3600 + 35 * 60 + second;
    std::string burst = GgaSentence(time, 48.1173, 11.5167, 1, 545.4);
    char line[160];
    std::snprintf(line, sizeof line,
                  "$GPRMC,1235%02d,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n",
                  second % 60);
    burst += line;
    burst += "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39\r\n";
    burst += "$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00*74\r\n";
    burst += "$GPGSV,3,2,11,14,25,170,00,16,57,208,39,18,67,296,40,19,40,246,00*74\r\n";
    burst += "$PGRME,";
    burst += std::string(350 - burst.size() - 5, '1');
    burst += "*00\r\n";
    return burst;
}

class SerialCycleTest : public testing::Test {
  protected:
    void SetUp() override {
        ResetSystemState();
        backend.UseRealSerial(true);
        backend.SetDialogProc(CycleProc);
        const std::wstring directory = backend.PlatformProgramDir();
        std::wcsncpy(ProgramDirectory, directory.c_str(), ProgramDirectoryCapacity - 1);
        backend.WriteProgramFile("port.txt", "Port\n6\nBaud\n4800\nParity\n0\nBits\n8\nStop\n0\n");
        receiver = std::make_unique<Receiver>();
        ASSERT_FALSE(receiver->SlavePath().empty());
        LinkCom6();
        ASSERT_TRUE(ReadPortFile(backend.Dialog()));
        ASSERT_TRUE(OpenSerialPort());
        WindowDc = GetDC(backend.Dialog());
        ViewScale = 8.0f;
        HorizonRow = 27;
        ViewRect = RECT{0, 0, 240, 266};
        SkyRect = RECT{0, 0, 240, HorizonRow};
        GroundRect = RECT{0, HorizonRow, 240, 266};
    }
    void TearDown() override {
        if (SerialLink.portHandles[6] != nullptr &&
            SerialLink.portHandles[6] != INVALID_HANDLE_VALUE) {
            CloseSerialPort(6);
        }
        ResetSystemState();
    }

    // COM6 replaced in one step by a link to the present receiver.
    void LinkCom6() {
        const std::string entry = backend.ProgramDir() + "COM6";
        const std::string fresh = entry + ".new";
        ASSERT_EQ(symlink(receiver->SlavePath().c_str(), fresh.c_str()), 0);
        ASSERT_EQ(std::rename(fresh.c_str(), entry.c_str()), 0);
    }

    // Four seconds of the receiver, whole in the driver, then one cycle.
    void FourSecondsThenCycle(int firstSecond) {
        std::string sent;
        for (int second = firstSecond; second < firstSecond + 4; ++second) {
            sent += Burst(second);
            ASSERT_TRUE(receiver->Send(Burst(second)));
        }
        ASSERT_TRUE(receiver->WaitUntilWaiting(static_cast<int>(sent.size())));
        backend.Send(WM_TIMER, CycleTimer);
    }

    bool CycleTextBeginsWithGga() const { return std::wcsncmp(CycleText, L"$GPGGA,", 7) == 0; }

    TestBackend backend;
    std::unique_ptr<Receiver> receiver;
};

TEST_F(SerialCycleTest, ChattyGgaFirstReceiverGivesAGgaAtTheStartOfEveryCycle) {
    ASSERT_EQ(Burst(0).size(), 350u);
    for (int cycle = 0; cycle < 5; ++cycle) {
        SCOPED_TRACE(testing::Message() << "cycle " << cycle);
        FourSecondsThenCycle(cycle * 4);
        EXPECT_EQ(SerialBytesRead, 1024u);
        EXPECT_TRUE(CycleTextBeginsWithGga()) << std::wstring(CycleText, CycleText + 40).c_str();
        EXPECT_EQ(backend.ControlText(ControlLatitudeLabel), L"LA 48 7");
    }
}

TEST_F(SerialCycleTest, ReceiverPluggedBackInIsReadWithinTwoCyclesWithoutStart) {
    FourSecondsThenCycle(0);
    ASSERT_TRUE(CycleTextBeginsWithGga());
    const std::wstring captionBefore = backend.Caption();

    receiver.reset(); // pulled out: the device and its node are gone
    ASSERT_EQ(unlink((backend.ProgramDir() + "COM6").c_str()), 0);
    for (int cycle = 0; cycle < 3; ++cycle) {
        backend.Send(WM_TIMER, CycleTimer);
        EXPECT_EQ(backend.Caption(), L"Data in Port missing!");
        EXPECT_EQ(SerialBytesRead, 0u);
    }

    receiver = std::make_unique<Receiver>();
    LinkCom6();
    bool resumed = false;
    for (int cycle = 0; cycle < 2 && !resumed; ++cycle) {
        FourSecondsThenCycle(100 + cycle * 4);
        resumed = SerialBytesRead > 0 && CycleTextBeginsWithGga();
    }
    EXPECT_TRUE(resumed);
    EXPECT_EQ(backend.ControlText(ControlLatitudeLabel), L"LA 48 7");
}

} // namespace
