// The port file and the serial link, on real pseudo-terminals linked into
// the program directory as COMn.
#include "app/main_window.h"
#include "app/system_state.h"
#include "display/draw_surface.h"
#include "gps/serial_link.h"
#include "platform/serial_device.h"
#include "support/pseudo_terminal.h"
#include "support/test_backend.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <unistd.h>

namespace {

// Runs the port file reader and the port opener against a terminal device. The fixture points the
// program directory at the backend's own, where the tests place port.txt and a COM entry.
// ReadPortFile has to run before OpenSerialPort, because it fills the port index and settings that
// the open uses. Results are checked through return values, the message boxes the backend records
// and the handles left in SerialLink.
class SerialLinkTest : public testing::Test {
  protected:
    void SetUp() override {
        ResetSystemState();
        backend.UseRealSerial(true);
        ASSERT_TRUE(gps.IsOpen());
        const std::wstring directory = backend.PlatformProgramDir();
        std::wcsncpy(ProgramDirectory, directory.c_str(), ProgramDirectoryCapacity - 1);
        HDC none = nullptr;
        InitDrawSurface(&none, backend.Dialog());
    }
    void TearDown() override {
        for (int port = 0; port < PortCount; ++port) {
            // A null slot has no open port and INVALID_HANDLE_VALUE marks a failed open, so
            // neither is closed. The loop runs before the reset, while SerialLink still holds the
            // handles.
            if (SerialLink.portHandles[port] != nullptr &&
                SerialLink.portHandles[port] != INVALID_HANDLE_VALUE) {
                CloseSerialPort(port);
            }
        }
        ResetSystemState();
    }
    void LinkPort(const char* entry) {
        ASSERT_EQ(symlink(gps.SlavePath().c_str(), (backend.ProgramDir() + entry).c_str()), 0);
    }
    void WritePortFile(int port, int baud = 4800) {
        // Labels and values take alternate lines. Stop value 0 is ONESTOPBIT, which means one stop
        // bit.
        backend.WriteProgramFile("port.txt", "Port\n" + std::to_string(port) + "\nBaud\n" +
                                                 std::to_string(baud) +
                                                 "\nParity\n0\nBits\n8\nStop\n0\n");
    }

    TestBackend backend;
    PseudoTerminal gps;
};

TEST_F(SerialLinkTest, PortSixOpensSilentlyWithTheFilesSettings) {
    LinkPort("COM6");
    WritePortFile(6, 9600);
    ASSERT_TRUE(ReadPortFile(backend.Dialog()));
    ASSERT_TRUE(OpenSerialPort());
    EXPECT_TRUE(backend.Boxes().empty());
    HANDLE port = SerialLink.portHandles[6];
    ASSERT_TRUE(IsComDeviceHandle(port));
    DCB present{};
    // Win32 wants DCBlength set to the size of the structure before GetCommState is called.
    present.DCBlength = 28;
    ASSERT_TRUE(GetCommState(port, &present));
    EXPECT_EQ(present.BaudRate, 9600u);
    EXPECT_EQ(present.ByteSize, 8);
    EXPECT_EQ(present.StopBits, ONESTOPBIT);
    EXPECT_EQ(SerialLink.settings.DCBlength, 28u);

    // Only what arrives after the open is read.
    ASSERT_TRUE(gps.Send("$GPGGA,1\r\n"));
    char buffer[1024];
    DWORD received = 0;
    ASSERT_TRUE(ReadFile(port, buffer, 1024, &received, nullptr));
    EXPECT_EQ(std::string(buffer, received), "$GPGGA,1\r\n");
}

// Unlike port 6, port 3 makes ReadPortFile show a box on success, so the one box here is no error.
TEST_F(SerialLinkTest, PortThreeShowsItsLineThenOpens) {
    LinkPort("COM3");
    WritePortFile(3);
    ASSERT_TRUE(ReadPortFile(backend.Dialog()));
    ASSERT_EQ(backend.Boxes().size(), 1u);
    EXPECT_EQ(backend.Boxes()[0].text, L"3\n");
    EXPECT_EQ(backend.Boxes()[0].caption, L"Read port-file");
    EXPECT_TRUE(OpenSerialPort());
}

// Files from other editors: CR LF line ends read as LF (the box shows the
// line as read), and a Latin-1 byte in a label keeps every later value.
TEST_F(SerialLinkTest, LineEndsAndLatinOneBytesKeepEveryValue) {
    struct Case {
        const char* file;
        const wchar_t* box;
    };
    // The third file starts with a UTF-8 byte order mark and has no final line end. Its last
    // escape stops at the P of Port, which is no hex digit; a letter from A to F would be read as
    // part of the escape.
    const Case cases[] = {
        {"Port\r\n3\r\nBaud\r\n9600\r\nParity\r\n2\r\nBits\r\n7\r\nStop\r\n2\r\n", L"3\n"},
        {"Port \xFC\n3\nBaud \xE9\n9600\nParit\xE9\n2\nBits\n7\nStop\n2\n", L"3\n"},
        {"\xEF\xBB\xBFPort\n3\nBaud\n9600\nParity\n2\nBits\n7\nStop\n2", L"3\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Every case expects the same values, so those of the previous case are cleared, or they
        // could hide a failed read.
        ResetSerialLink();
        backend.ClearBoxes();
        backend.WriteProgramFile("port.txt", c.file);
        ASSERT_TRUE(ReadPortFile(backend.Dialog()));
        ASSERT_EQ(backend.Boxes().size(), 1u);
        EXPECT_EQ(backend.Boxes()[0].text, c.box);
        EXPECT_EQ(SerialLink.portIndex, 3);
        EXPECT_EQ(SerialLink.settings.BaudRate, 9600u);
        EXPECT_EQ(SerialLink.settings.Parity, 2);
        EXPECT_EQ(SerialLink.settings.ByteSize, 7);
        EXPECT_EQ(SerialLink.settings.StopBits, 2);
    }
}

TEST_F(SerialLinkTest, MissingPortFileIsReportedToTheCaller) {
    EXPECT_FALSE(ReadPortFile(backend.Dialog()));
    EXPECT_TRUE(backend.Boxes().empty());
}

TEST_F(SerialLinkTest, AbsentOrHeldDeviceCannotBeOpened) {
    WritePortFile(6);
    ASSERT_TRUE(ReadPortFile(backend.Dialog()));
    EXPECT_FALSE(OpenSerialPort()); // no COM6 entry
    EXPECT_EQ(SerialLink.portHandles[6], INVALID_HANDLE_VALUE);

    LinkPort("COM6");
    // This handle is not stored in SerialLink, so TearDown would not close it. The test closes it
    // itself, which also frees the device for the last open.
    HANDLE holder = OpenComDevice(L"COM6:", backend.ProgramDir().c_str());
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(OpenSerialPort());
    ComDeviceClose(holder);
    // One box for each failed open: the missing entry and the held device.
    ASSERT_EQ(backend.Boxes().size(), 2u);
    for (const auto& box : backend.Boxes()) {
        EXPECT_EQ(box.text, L"Unable to open COM port");
        EXPECT_EQ(box.caption, L"Error Port open");
        EXPECT_EQ(box.owner, backend.Dialog());
    }
    EXPECT_TRUE(OpenSerialPort()); // free again
}

TEST_F(SerialLinkTest, RefusedSettingsCloseThePortAgain) {
    // A regular file can be opened but takes no terminal settings, which brings OpenSerialPort
    // past the open to its SetCommState failure.
    backend.WriteProgramFile("COM6", "a regular file is no terminal\n");
    WritePortFile(6);
    ASSERT_TRUE(ReadPortFile(backend.Dialog()));
    EXPECT_FALSE(OpenSerialPort());
    ASSERT_EQ(backend.Boxes().size(), 1u);
    EXPECT_EQ(backend.Boxes()[0].text, L"Invalid SetCommState");
    EXPECT_EQ(backend.Boxes()[0].caption, L"COM-port SetCommState");
    // A refusal of the settings leaves the slot null, while a failed open leaves
    // INVALID_HANDLE_VALUE.
    EXPECT_EQ(SerialLink.portHandles[6], nullptr);
}

} // namespace
