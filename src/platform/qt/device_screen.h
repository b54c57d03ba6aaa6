// The device screen the window shows, its parts in device pixels, and the
// measures that place the dialog on it: dialog units, the zoom, and the
// font that fits a label.
#pragma once

#include <QFont>
#include <QStringList>

// The device screen and its parts, in device pixels.
inline constexpr int DeviceScreenWidth = 240;
inline constexpr int DeviceScreenHeight = 320;
inline constexpr int NavigationBarHeight = 26;
inline constexpr int MenuBarHeight = 26;
inline constexpr int ClientAreaWidth = DeviceScreenWidth;
inline constexpr int ClientAreaHeight = DeviceScreenHeight - NavigationBarHeight - MenuBarHeight;

// Dialog units to device pixels, as the platform converts them for the
// dialog font ("Tahoma" 8 points): 3/2 pixel across, 13/8 pixel down,
// rounded to the nearest pixel.
int DialogUnitsToPixelsX(int units);
int DialogUnitsToPixelsY(int units);

// The zoom for a screen whose available height is the given number of
// pixels: the largest whole zoom at which the device screen and a window
// manager's title bar fit, at least 1.
int DeviceZoomFor(int availableHeight);

// The pixel size of the font for a static control of the given pixel width:
// the largest, up to preferred, in which each of the widest texts the
// control shows fits with a pixel to spare.
int FittingPixelSize(const QFont& font, int preferred, int width, const QStringList& texts);
