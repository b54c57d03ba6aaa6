// The navigation cycle: once per tick of timer 1, read what the receiver
// sent, take the position from it and redraw the view.
#pragma once

#include "platform/win_types.h"

#include <cstdint>

inline constexpr UINT_PTR CycleTimer = 1;
inline constexpr DWORD SerialReadSize = 1024;
inline constexpr int SerialTextCapacity = 4096;
inline constexpr int CycleTextCapacity = 4096;
inline constexpr int LabelTextCapacity = 26;

extern BYTE SerialReadBuffer[SerialReadSize];
extern DWORD SerialBytesRead;
extern char SerialText[SerialTextCapacity];
// The text received in this cycle, one character per byte, at most 1023.
extern wchar_t CycleText[CycleTextCapacity];
// Scratch buffer for short labels, used and discarded at once.
extern wchar_t LabelText[LabelTextCapacity];

// Handler of WM_TIMER; the message counts as handled.
BOOL OnCycleTick(HWND dialog, UINT_PTR timerId);

void ResetNavigationCycle();
