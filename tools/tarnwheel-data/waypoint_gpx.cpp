#include "waypoint_gpx.h"

#include "geodesy.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamWriter>

namespace {

QString Text(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QString Fixed(double value, int decimals) {
    return QString::number(value, 'f', decimals);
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
    xml.writeAttribute("lat", Fixed(place.latitude, 6));
    xml.writeAttribute("lon", Fixed(place.longitude, 6));
    xml.writeTextElement("name", Text(name));
    xml.writeEndElement();
}

} // namespace

std::string GpxOfWaypoints(const MapData& data) {
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement("gpx");
    xml.writeDefaultNamespace("http://www.topografix.com/GPX/1/1");
    xml.writeAttribute("version", "1.1");
    xml.writeAttribute("creator", "tarnwheel-data " TARNWHEEL_VERSION);
    for (const MapWaypoint& waypoint : data.waypoints) {
        xml.writeStartElement("wpt");
        xml.writeAttribute("lat", Fixed(waypoint.place.latitude, 6));
        xml.writeAttribute("lon", Fixed(waypoint.place.longitude, 6));
        if (waypoint.kind != MapWaypointKind::Point) {
            xml.writeTextElement("ele", Fixed(waypoint.elevationFeet * MetresPerFoot, 1));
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
        for (std::size_t k = 0; k < route.points.size(); ++k) {
            WritePoint(xml, "rtept", route.points[k], route.names[k]);
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes.toStdString();
}
