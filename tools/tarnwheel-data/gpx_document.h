// What every GPX file of tarnwheel-data starts with, and how it writes its
// numbers: shared by the flights' tracks and the waypoints.
#pragma once

#include <QString>
#include <QXmlStreamWriter>

// The XML declaration and the opening gpx element of GPX 1.1, naming this
// tool as the creator.
void BeginGpxDocument(QXmlStreamWriter& xml);

// A number with that many decimals, as GPX writes coordinates and heights.
QString GpxNumber(double value, int decimals);
