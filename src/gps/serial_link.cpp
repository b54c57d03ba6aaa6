/*
 * Reads the serial port's number and line settings from port.txt, opens and configures that port,
 * and hands out its handle. The shared state is SerialLink: ReadPortFile fills its port index and
 * settings, and OpenSerialPort uses them, so the file has to be read first. Handles are kept in
 * one slot per port number, which lets an open port still be found and closed after the index has
 * changed.
 */
#include "gps/serial_link.h"

#include "app/program_directory.h"
#include "display/draw_surface.h"
#include "platform/win_crt.h"
#include "platform/win_ui.h"

#include <cstdio>
#include <cwchar>

SerialLinkRecord SerialLink{};

// Indexed by port number, in step with the handle slots in SerialLink.
const wchar_t* const PortNames[PortCount] = {L"COM0:", L"COM1:", L"COM2:", L"COM3:", L"COM4:",
                                             L"COM5:", L"COM6:", L"COM7:", L"COM8:"};

namespace {

constexpr int PortLineCapacity = 400;
constexpr DWORD DcbLength = 28;

// The number comes unchecked from port.txt, so this test guards each use of it as an array index.
bool IsPortNumber(std::int32_t port) {
    return port >= 0 && port < PortCount;
}

// The next line of port.txt; a missing line reads as empty. A CR LF line
// end reads as LF, as in the other data files.
void ReadPortLine(std::FILE* file, wchar_t* line) {
    // A line of 400 characters or more is returned in parts, which would shift the pairs that
    // ReadPortFile counts on.
    if (std::fgetws(line, PortLineCapacity, file) == nullptr) {
        line[0] = L'\0';
        return;
    }
    const std::size_t length = std::wcslen(line);
    if (length >= 2 && line[length - 2] == L'\r' && line[length - 1] == L'\n') {
        line[length - 2] = L'\n';
        line[length - 1] = L'\0';
    }
}

// The main window owns the port's boxes.
void ShowPortBox(const wchar_t* text, const wchar_t* caption) {
    MessageBoxW(DrawSurface.window, text, caption, MB_OK);
}

} // namespace

bool ReadPortFile(HWND owner) {
    wchar_t path[DataFilePathCapacity];
    if (!BuildDataFilePath(L"port.txt", path)) {
        return false;
    }
    std::FILE* file = _wfopen(path, L"r");
    if (file == nullptr) {
        return false;
    }
    wchar_t line[PortLineCapacity];
    // The file is read in pairs of lines: the first is passed over and the second holds the value.
    // The order is port, baud rate, parity, byte size, stop bits. A missing value reads as empty
    // and converts to 0.
    ReadPortLine(file, line);
    ReadPortLine(file, line);
    // The cycles that run while the box is open go on reading the port
    // that is open now; the new number takes effect after the box.
    const std::int32_t portIndex = _wtol(line);
    if (portIndex != 6) {
        MessageBoxW(owner, line, L"Read port-file", MB_OK);
    }
    SerialLink.portIndex = portIndex;
    ReadPortLine(file, line);
    ReadPortLine(file, line);
    SerialLink.settings.BaudRate = static_cast<DWORD>(_wtol(line));
    ReadPortLine(file, line);
    ReadPortLine(file, line);
    SerialLink.settings.Parity = static_cast<BYTE>(_wtol(line) & 0xFF);
    ReadPortLine(file, line);
    ReadPortLine(file, line);
    SerialLink.settings.ByteSize = static_cast<BYTE>(_wtol(line) & 0xFF);
    ReadPortLine(file, line);
    ReadPortLine(file, line);
    SerialLink.settings.StopBits = static_cast<BYTE>(_wtol(line) & 0xFF);
    std::fclose(file);
    return true;
}

bool OpenSerialPort() {
    const std::int32_t port = SerialLink.portIndex;
    if (!IsPortNumber(port)) {
        ShowPortBox(L"Unable to open COM port", L"Error Port open");
        return false;
    }
    // The result is stored before it is tested, so after a failed open the slot holds
    // INVALID_HANDLE_VALUE, not null.
    SerialLink.portHandles[port] = CreateFileW(PortNames[port], GENERIC_READ | GENERIC_WRITE, 0,
                                               nullptr, OPEN_EXISTING, 0, nullptr);
    HANDLE handle = SerialLink.portHandles[port];
    if (handle == INVALID_HANDLE_VALUE) {
        ShowPortBox(L"Unable to open COM port", L"Error Port open");
        return false;
    }
    SetupComm(handle, 1024, 1024);

    SerialLink.settings.DCBlength = DcbLength;
    // In milliseconds: a read ends after a gap of 20 between characters, or after 1 per byte
    // requested plus 1, so 101 for 100 bytes. A write gets 1 per byte plus 10.
    COMMTIMEOUTS timeouts{20, 1, 1, 1, 10};
    SetCommTimeouts(handle, &timeouts);

    // The line settings of port.txt take effect over the port's present ones.
    const DWORD baudRate = SerialLink.settings.BaudRate;
    const BYTE parity = SerialLink.settings.Parity;
    const BYTE byteSize = SerialLink.settings.ByteSize;
    const BYTE stopBits = SerialLink.settings.StopBits;
    SerialLink.settings.DCBlength = DcbLength;
    // This call overwrites the whole structure, which is why the four values from port.txt are
    // saved before it and put back after it.
    GetCommState(handle, &SerialLink.settings);
    SerialLink.settings.BaudRate = baudRate;
    SerialLink.settings.Parity = parity;
    SerialLink.settings.ByteSize = byteSize;
    SerialLink.settings.StopBits = stopBits;

    DCB& settings = SerialLink.settings;
    // Windows supports only binary mode, so this has to be 1. The lines below turn off hardware
    // and XON/XOFF flow control and hold DTR and RTS on.
    settings.fBinary = 1;
    settings.fParity = 1;
    settings.fOutxCtsFlow = 0;
    settings.fOutxDsrFlow = 0;
    settings.fDtrControl = DTR_CONTROL_ENABLE;
    settings.fDsrSensitivity = 0;
    settings.fTXContinueOnXoff = 1;
    settings.fErrorChar = 0;
    settings.fNull = 0;
    settings.fAbortOnError = 0;
    settings.fOutxCtsFlow = 0;
    settings.fRtsControl = RTS_CONTROL_ENABLE;
    settings.fOutX = 0;
    settings.fInX = 0;
    if (!SetCommState(handle, &settings)) {
        // Closing comes before the box, so cycles that run while it is shown find a null handle in
        // this slot.
        CloseSerialPort(port);
        ShowPortBox(L"Invalid SetCommState", L"COM-port SetCommState");
        return false;
    }
    // Drops bytes buffered while the port was being set up, since they may have arrived under the
    // earlier line settings.
    PurgeComm(handle, PURGE_TXCLEAR | PURGE_RXCLEAR);
    return true;
}

void CloseSerialPort(std::int32_t port) {
    if (!IsPortNumber(port)) {
        return;
    }
    CloseHandle(SerialLink.portHandles[port]);
    // A null slot marks the port as closed and keeps CloseOpenSerialPort from closing the same
    // handle twice.
    SerialLink.portHandles[port] = nullptr;
}

void CloseOpenSerialPort() {
    // A port.txt read again may name another port than the open one, so
    // every slot is looked at.
    for (std::int32_t port = 0; port < PortCount; ++port) {
        HANDLE handle = SerialLink.portHandles[port];
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
            CloseSerialPort(port);
        }
    }
}

// Follows the present port index, even when another port is the open one. Callers can get null, or
// INVALID_HANDLE_VALUE after a failed open.
HANDLE CurrentPortHandle() {
    if (!IsPortNumber(SerialLink.portIndex)) {
        return nullptr;
    }
    return SerialLink.portHandles[SerialLink.portIndex];
}

// Forgets the handles without closing them, so CloseOpenSerialPort has to run first if a port is
// open.
void ResetSerialLink() {
    SerialLink = SerialLinkRecord{};
}
