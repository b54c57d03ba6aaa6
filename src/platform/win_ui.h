// Window, dialog, timer, shell and file-dialog services of the platform layer.
#pragma once

#include "platform/win_types.h"

// Message numbers.
inline constexpr UINT WM_SIZE = 5;
inline constexpr UINT WM_PAINT = 15;
inline constexpr UINT WM_CLOSE = 16;
inline constexpr UINT WM_SHOWWINDOW = 24;
inline constexpr UINT WM_INITDIALOG = 272;
// By Win32 convention the low word of wParam is the control's identifier, which LOWORD extracts.
inline constexpr UINT WM_COMMAND = 273;
inline constexpr UINT WM_TIMER = 275;

inline constexpr int IDOK = 1;
inline constexpr UINT MB_OK = 0;

using DLGPROC = INT_PTR (*)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
using TIMERPROC = void (*)(HWND window, UINT message, UINT_PTR id, DWORD time);

// BeginPaint takes this record writable and EndPaint takes it const, so the same record has to
// live across the pair.
struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};

// Open-file dialog record.
inline constexpr DWORD OFN_EXPLORER = 0x00080000;

// Request and result share this record. As in Win32, lpstrFile is the caller's buffer and nMaxFile
// its size in characters, not bytes.
struct OPENFILENAMEW {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    // Win32 form: pairs of description and pattern, each null-terminated, with one more null
    // ending the list.
    const wchar_t* lpstrFilter;
    wchar_t* lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;
    wchar_t* lpstrFile;
    DWORD nMaxFile;
    wchar_t* lpstrFileTitle;
    DWORD nMaxFileTitle;
    const wchar_t* lpstrInitialDir;
    const wchar_t* lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    const wchar_t* lpstrDefExt;
    LPARAM lCustData;
    void* lpfnHook;
    const wchar_t* lpTemplateName;
};

// Pocket PC shell dialog initialisation.
inline constexpr DWORD SHIDIM_FLAGS = 0x0001;
// The SHIDIF values are separate bits to be combined with |: all three together give 13.
inline constexpr DWORD SHIDIF_DONEBUTTON = 0x0001;
inline constexpr DWORD SHIDIF_SIZEDLGFULLSCREEN = 0x0004;
inline constexpr DWORD SHIDIF_SIPDOWN = 0x0008;

// In the shell's convention dwFlags counts only when dwMask contains SHIDIM_FLAGS.
struct SHINITDLGINFO {
    DWORD dwMask;
    HWND hDlg;
    DWORD dwFlags;
};

BOOL SetDlgItemTextW(HWND dialog, int controlId, const wchar_t* text);
BOOL SetWindowTextW(HWND window, const wchar_t* text);
int MessageBoxW(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type);
// elapse is in milliseconds before the platform's time scale divides it.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC callback);
BOOL KillTimer(HWND window, UINT_PTR id);
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
HDC GetDC(HWND window);
BOOL GetClientRect(HWND window, RECT* rect);
DWORD GetModuleFileNameW(HMODULE module, wchar_t* fileName, DWORD size);
BOOL GetOpenFileNameW(OPENFILENAMEW* record);
HWND FindWindowW(const wchar_t* className, const wchar_t* windowName);
BOOL SetForegroundWindow(HWND window);
BOOL EndDialog(HWND dialog, INT_PTR result);
// Divided by the time scale too: at a scale of 10, Sleep(4000) lasts about 400 ms of real time.
void Sleep(DWORD milliseconds);
BOOL SHInitExtraControls();
BOOL SHInitDialog(SHINITDLGINFO* info);

// Window classes and modal dialogs.
using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
using ATOM = WORD;

struct WNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    const wchar_t* lpszMenuName;
    const wchar_t* lpszClassName;
};

// The name alone is enough for the pointer parameter below; code that fills in a template needs
// the full type from win_resources.h.
struct DialogTemplate;

BOOL GetClassInfoW(HINSTANCE instance, const wchar_t* className, WNDCLASSW* windowClass);
ATOM RegisterClassW(const WNDCLASSW* windowClass);
// Modal, as in Win32: it returns the result given to EndDialog, and initParam reaches dialogProc
// as the lParam of WM_INITDIALOG.
INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, const DialogTemplate* dialogTemplate,
                                HWND owner, DLGPROC dialogProc, LPARAM initParam);
