// Resource lookup in the program's resource table.
#include "platform/win_resources.h"

namespace {
// Borrowed, not copied: the table must outlive every lookup and every handle, since handles point
// into it.
const ResourceEntry* ProgramResources = nullptr;
int ProgramResourceCount = 0;
} // namespace

void RegisterProgramResources(const ResourceEntry* table, int count) {
    ProgramResources = table;
    ProgramResourceCount = table != nullptr ? count : 0;
}

HRSRC FindResourceW(HMODULE /*module*/, const wchar_t* name, const wchar_t* type) {
    if (!IS_INTRESOURCE(name)) {
        return nullptr;
    }
    const auto id = static_cast<WORD>(reinterpret_cast<std::uintptr_t>(name));
    for (int i = 0; i < ProgramResourceCount; ++i) {
        // Types are compared by pointer value, not by text; of duplicate entries the first wins.
        if (ProgramResources[i].type == type && ProgramResources[i].id == id) {
            // The handle is the entry's own address, which LoadResource casts back.
            return reinterpret_cast<HRSRC>(const_cast<ResourceEntry*>(&ProgramResources[i]));
        }
    }
    return nullptr;
}

HGLOBAL LoadResource(HMODULE /*module*/, HRSRC resource) {
    if (resource == nullptr) {
        return nullptr;
    }
    return const_cast<void*>(reinterpret_cast<const ResourceEntry*>(resource)->data);
}

// The icon handle is the entry's data pointer itself, null when no entry matches.
HICON LoadIconW(HINSTANCE instance, const wchar_t* name) {
    HRSRC resource = FindResourceW(instance, name, RT_ICON);
    return reinterpret_cast<HICON>(LoadResource(instance, resource));
}
