/*
 * Holds the main dialog and the program icon as constant data. Both structures are private here;
 * other code reaches them through the exported table, by resource type and number. Each digit in
 * an icon row picks a palette colour, so 2 gives 0x00FFC440, the sky. Arrays are handed on as bare
 * pointers, so the counts and sizes are written by hand and must follow any change.
 */
#include "resources/dialog_resources.h"

namespace {

// Template 1001: a full-screen dialog; positions and sizes in dialog units.
const DialogItemTemplate MainDialogItems[] = {
    {1, ControlKind::PushButton, L"Exit", 140, 40, 20, 12, 0x40010000},
    {4001, ControlKind::Edit, L"GGA-panel", 0, 72, 144, 12, 0x40810080},
    {4002, ControlKind::PushButton, L"Start", 0, 40, 24, 12, 0x50010000},
    {4003, ControlKind::Static, L"LA 00 00", 0, 156, 32, 8, 0x50020000},
    {4004, ControlKind::Static, L"LO 00 00", 128, 156, 32, 8, 0x50020000},
    {4005, ControlKind::PushButton, L"Route", 0, 52, 24, 12, 0x50010000},
    {4006, ControlKind::PushButton, L"--", 0, 0, 12, 12, 0x50010000},
    {4007, ControlKind::PushButton, L"+", 148, 0, 12, 12, 0x50010000},
};

// itemCount must equal the rows of MainDialogItems, as the pointer carries no length. The plus
// button ends at 148 + 12 = 160, the full cx, so nothing fits to its right.
const DialogTemplate MainDialog = {
    .style = 0x10C800C0,
    .exStyle = 0,
    .x = 6,
    .y = 18,
    .cx = 160,
    .cy = 166,
    .className = MainWindowClass,
    .caption = MainWindowCaption,
    .pointSize = 8,
    .fontName = L"Tahoma",
    .items = MainDialogItems,
    .itemCount = 8,
};

// Icon 8001: a round moving-map view, sky over ground, with a runway running
// to the horizon and the red reference cross.
// clang-format off
const char* const MainIconRows[32] = {
    "00000000000000000000000000000000",
    "00000000000111111111100000000000",
    "00000000111222222222211100000000",
    "00000001122222222222222110000000",
    "00000012222222222222222221000000",
    "00000122222222222222222222100000",
    "00001222222222222222222222210000",
    "00012222222222222222222222221000",
    "00112222222222222222222222221100",
    "00122222222222222222222222222100",
    "00122222222222222222222222222100",
    "01555555555555555555555555555510",
    "01333333333333366333333333333310",
    "01333333333333366333333333333310",
    "01333333333333677633333333333310",
    "01333333333333666633333333333310",
    "01333333333333666633333333333310",
    "01333333333336677663333333333310",
    "01333333333336644663333333333310",
    "01333333333336644663333333333310",
    "01333333333366644666333333333310",
    "00133333333366644666333333333100",
    "00133333334444444444443333333100",
    "00113333333666644666633333331100",
    "00013333333666644666633333331000",
    "00001333336666644666663333310000",
    "00000133336666644666663333100000",
    "00000013336666666666663331000000",
    "00000001166666666666666110000000",
    "00000000111666666666611100000000",
    "00000000000111111111100000000000",
    "00000000000000000000000000000000",
};
// clang-format on

const IconImage MainIcon = {
    32,
    32,
    {0x00FFFFFF, 0x00000000, 0x00FFC440, 0x0096FF82, 0x000000FF, 0x00008000, 0x00A0A0A0, 0x00FFFFFF,
     0, 0, 0, 0, 0, 0, 0, 0},
    MainIconRows,
};

} // namespace

// The type tells a reader what the address points to, so RT_DIALOG must go with a DialogTemplate
// and RT_ICON with an IconImage.
const ResourceEntry ProgramResourceTable[] = {
    {RT_DIALOG, MainDialogResource, &MainDialog},
    {RT_ICON, MainIconResource, &MainIcon},
};
// Users of the header see an array of unknown size, so this must rise with each row added.
const int ProgramResourceTableCount = 2;
