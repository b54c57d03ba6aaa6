/*
 * Builds a GPX document in memory from a map's waypoints and routes and returns its bytes. The
 * waypoints precede the routes, and within a waypoint ele, name and type follow in that order,
 * because the GPX schema fixes the sequence.
 */
#include "waypoint_gpx.h"

#include "gpx_document.h"

#include "geodesy.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamWriter>

namespace {

QString Text(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

const char* TypeOf(MapWaypointKind kind) {
    switch (kind) {
    case MapWaypointKind::Airfield:
        return "Airfield";
    case MapWaypointKind::Obstacle:
        return "Obstacle";
    case MapWaypointKind::Point:
        break;
    }
    return "Waypoint";
}

void WritePoint(QXmlStreamWriter& xml, const char* element, const MapPoint& place,
                const std::string& name) {
    xml.writeStartElement(element);
    // Attributes must come right after the start element, before the name is written as its child.
    xml.writeAttribute("lat", GpxNumber(place.latitude, 6));
    xml.writeAttribute("lon", GpxNumber(place.longitude, 6));
    xml.writeTextElement("name", Text(name));
    xml.writeEndElement();
}

} // namespace

std::string GpxOfWaypoints(const MapData& data) {
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    BeginGpxDocument(xml);
    for (const MapWaypoint& waypoint : data.waypoints) {
        xml.writeStartElement("wpt");
        xml.writeAttribute("lat", GpxNumber(waypoint.place.latitude, 6));
        xml.writeAttribute("lon", GpxNumber(waypoint.place.longitude, 6));
        // A plain Point gets no ele. For the others feet become metres with one decimal, so 1000
        // ft is written as 304.8.
        if (waypoint.kind != MapWaypointKind::Point) {
            xml.writeTextElement("ele", GpxNumber(waypoint.elevationFeet * MetresPerFoot, 1));
        }
        xml.writeTextElement("name", Text(waypoint.name));
        xml.writeTextElement("type", TypeOf(waypoint.kind));
        xml.writeEndElement();
    }
    for (const MapRoute& route : data.routes) {
        if (route.points.empty()) {
            continue;
        }
        xml.writeStartElement("rte");
        xml.writeTextElement("name", Text(route.file));
        // names runs parallel to points and must be at least as long.
        for (std::size_t k = 0; k < route.points.size(); ++k) {
            WritePoint(xml, "rtept", route.points[k], route.names[k]);
        }
        xml.writeEndElement();
    }
    // This closes the root element that BeginGpxDocument left open.
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes.toStdString();
}
