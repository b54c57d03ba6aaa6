// The POSIX serial devices behind the platform's COM ports. A device name
// "COMn:" (n = 0 to 8) opens the file or link named "COMn" in the program
// directory, like an entry of a device table: a link to /dev/ttyACM0, or to a
// pseudo-terminal. Handles are slots of a fixed table; nothing is allocated.
//
// Each port has a receive queue of 1024 bytes (or the smaller size SetupComm
// asks for): bytes that arrive while it is full are dropped, so a read
// returns the oldest waiting bytes and the next read starts after them.
// A device that hangs up or vanishes (a USB receiver pulled out) is closed at
// once but its handle stays valid: every later read makes one attempt to
// reopen the device at the same COMn entry, with the settings applied to the
// handle, and fails at once while there is none. A pseudo-terminal is taken
// over again only when the COMn entry has been made anew (its number may
// have gone to someone else's terminal).
#pragma once

#include "platform/win_serial.h"

// Opens the device exclusively (a second open of the same device fails, also
// for root). Invalid-handle value when the name is not "COM0:" to "COM8:",
// the entry does not exist, cannot be opened or is held by another open.
// programDirectory is a POSIX path, with or without a trailing '/'.
HANDLE OpenComDevice(const wchar_t* deviceName, const char* programDirectory);
// Whether handle is a port opened here and not yet closed.
bool IsComDeviceHandle(HANDLE handle);
// Sets the receive queue's size, at most 1024 bytes (0: 1024).
BOOL ComDeviceSetupComm(HANDLE handle, DWORD inQueue, DWORD outQueue);
BOOL ComDeviceSetTimeouts(HANDLE handle, const COMMTIMEOUTS* timeouts);
BOOL ComDeviceGetState(HANDLE handle, DCB* settings);
BOOL ComDeviceSetState(HANDLE handle, const DCB* settings);
// PURGE_RXCLEAR empties the receive queue and the driver's input.
BOOL ComDevicePurge(HANDLE handle, DWORD flags);
// Synchronous read under the port's COMMTIMEOUTS; *bytesRead is always set.
// A hang-up or read error ends the read: bytes read before it are returned as
// a success, with nothing read the read fails. While the device is gone a
// read fails at once unless the reopen succeeds.
BOOL ComDeviceRead(HANDLE handle, void* buffer, DWORD bytesToRead, DWORD* bytesRead);
BOOL ComDeviceClose(HANDLE handle);
