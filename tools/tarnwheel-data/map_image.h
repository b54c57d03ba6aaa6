// The picture of a program directory's data: a plan view, north up, with a
// scale bar: zones filled lightly and outlined in the colour of their class
// with name, class and limits written inside, runways, waypoint symbols and
// names, and every route that loads (the one centred on drawn wider).
// Needs a QGuiApplication for its fonts.
#pragma once

#include "map_data.h"
#include "map_frame.h"

#include <QColor>
#include <QImage>

#include <string>

inline constexpr int ZoneFillAlpha = 48; // of 255, over the white ground
inline const QColor MapGround = QColor(255, 255, 255);
inline const QColor RouteColour = QColor(200, 0, 200);
inline const QColor RunwayColour = QColor(60, 60, 60);

// The colour of a zone class letter; grey for a letter without one.
QColor ZoneClassColour(char classLetter);

// focus: the route file drawn wider, or "" for none.
QImage DrawMap(const MapData& data, const MapFrame& frame, const std::string& focus);

// The scale bar's length: 1, 2 or 5 times a power of ten nautical miles, at
// most a fifth of the width.
double ScaleBarNm(const MapFrame& frame);
