// Resources of the program: dialog templates and icons, found by identifier
// and type. The resource table itself belongs to the program (src/resources);
// the platform looks identifiers up in it, as a loader looks them up in an
// executable.
#pragma once

#include "platform/win_types.h"

// An integer resource identifier passed where a name is expected.
inline const wchar_t* MAKEINTRESOURCEW(WORD id) {
    return reinterpret_cast<const wchar_t*>(static_cast<std::uintptr_t>(id));
}
inline bool IS_INTRESOURCE(const wchar_t* name) {
    return (reinterpret_cast<std::uintptr_t>(name) >> 16) == 0;
}

inline const wchar_t* const RT_ICON = MAKEINTRESOURCEW(3);
inline const wchar_t* const RT_DIALOG = MAKEINTRESOURCEW(5);

// Window and control styles used by dialog templates.
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_GROUP = 0x00020000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;
inline constexpr DWORD DS_MODALFRAME = 0x00000080;
inline constexpr DWORD DS_SETFONT = 0x00000040;
inline constexpr DWORD ES_AUTOHSCROLL = 0x00000080;
inline constexpr DWORD SS_LEFT = 0x00000000;
inline constexpr DWORD BS_PUSHBUTTON = 0x00000000;

enum class ControlKind { PushButton, Edit, Static };

struct DialogItemTemplate {
    WORD id;
    ControlKind kind;
    const wchar_t* text;
    short x; // dialog units
    short y;
    short cx;
    short cy;
    DWORD style;
};

struct DialogTemplate {
    DWORD style;
    DWORD exStyle;
    short x; // dialog units
    short y;
    short cx;
    short cy;
    const wchar_t* className;
    const wchar_t* caption;
    WORD pointSize;
    const wchar_t* fontName;
    const DialogItemTemplate* items;
    WORD itemCount;
};

// A 16-colour icon: one palette index (a hexadecimal digit) per pixel.
struct IconImage {
    int width;
    int height;
    COLORREF palette[16];
    const char* const* rows;
};

struct ResourceEntry {
    const wchar_t* type;
    WORD id;
    const void* data;
};

// The host entry hands the program's resource table to the platform before
// the program runs, as a loader maps an executable's resources.
void RegisterProgramResources(const ResourceEntry* table, int count);

HRSRC FindResourceW(HMODULE module, const wchar_t* name, const wchar_t* type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
HICON LoadIconW(HINSTANCE instance, const wchar_t* name);

// The icon behind a handle from LoadIconW, or null.
inline const IconImage* IconOfHandle(HICON icon) {
    return reinterpret_cast<const IconImage*>(icon);
}
