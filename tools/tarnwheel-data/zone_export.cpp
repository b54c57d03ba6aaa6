/*
 * Writes the zones of a map as KML or GeoJSON text and tells from a file name's ending whether it
 * is one of these exports. Both writers skip zones without vertices and choose the shape by the
 * number of vertices: a polygon from three up, a line for two, a point for one. Polygons in both
 * formats go through Ring, which turns and closes the outline.
 */
#include "zone_export.h"

#include "map_image.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cctype>

namespace {

QString Text(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

bool EndsWith(const std::string& path, const std::string& suffix) {
    // A path that is nothing but the suffix does not count, so ".kml" alone is no export name.
    // Only the path is lowered, so suffixes must be passed in lower case.
    if (path.size() <= suffix.size()) {
        return false;
    }
    std::string end = path.substr(path.size() - suffix.size());
    // tolower is undefined for negative values, which the bytes of UTF-8 names can be as plain
    // char; hence the unsigned parameter.
    std::transform(end.begin(), end.end(), end.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return end == suffix;
}

// The vertices in the order GeoJSON asks of an outer ring, anticlockwise
// (seen on a map, north up), and closed.
std::vector<MapPoint> Ring(const MapZone& zone) {
    std::vector<MapPoint> ring = zone.vertices;
    double twiceArea = 0.0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const MapPoint& a = ring[i];
        const MapPoint& b = ring[(i + 1) % ring.size()];
        // The sum is positive for an anticlockwise outline: (0,0), (1,0), (1,1) as longitude and
        // latitude give 0 + 1 + 0 = 1 and stay as they are. Only the sign is used, so plain
        // degrees will do.
        twiceArea += a.longitude * b.latitude - b.longitude * a.latitude;
    }
    if (twiceArea < 0.0) {
        std::reverse(ring.begin(), ring.end());
    }
    // The first vertex is repeated at the end, so a triangle gives four positions. front() needs a
    // vertex to be there; the callers come here with three or more.
    ring.push_back(ring.front());
    return ring;
}

QString Coordinates(const std::vector<MapPoint>& points) {
    QStringList pairs;
    for (const MapPoint& point : points) {
        // KML wants longitude before latitude. Six decimals of a degree are about 0.1 metre of
        // latitude.
        pairs << QString::number(point.longitude, 'f', 6) + "," +
                     QString::number(point.latitude, 'f', 6) + ",0";
    }
    return pairs.join(' ');
}

// KML colours are aabbggrr.
QString KmlColour(const QColor& colour, int alpha) {
    // Opaque red comes out as "ff0000ff": alpha, blue, green, then red.
    return QString::asprintf("%02x%02x%02x%02x", alpha, colour.blue(), colour.green(),
                             colour.red());
}

QString Description(const MapZone& zone) {
    return QString("Class %1, %2").arg(QChar(zone.classLetter)).arg(Text(ZoneLimitsText(zone))) +
           (zone.texts.empty() ? QString() : ", " + Text(zone.texts));
}

} // namespace

bool IsKmlName(const std::string& path) {
    return EndsWith(path, ".kml");
}

bool IsZoneExportName(const std::string& path) {
    return IsKmlName(path) || EndsWith(path, ".geojson");
}

std::string KmlOfZones(const MapData& data) {
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement("kml");
    // This belongs to the kml element just opened, so it must come before the first child.
    xml.writeDefaultNamespace("http://www.opengis.net/kml/2.2");
    xml.writeStartElement("Document");
    xml.writeTextElement("name", "Airspace zones");
    // One shared style for each letter. Placemarks refer to them as "#class-" and the letter, so a
    // class missing from this list would leave its zones pointing at no style.
    const std::string classes = "ABCDEFGMNPR";
    for (const char letter : classes) {
        xml.writeStartElement("Style");
        xml.writeAttribute("id", QString("class-%1").arg(QChar(letter)));
        xml.writeStartElement("LineStyle");
        xml.writeTextElement("color", KmlColour(ZoneClassColour(letter), 255));
        xml.writeTextElement("width", "2");
        xml.writeEndElement();
        xml.writeStartElement("PolyStyle");
        xml.writeTextElement("color", KmlColour(ZoneClassColour(letter), ZoneFillAlpha));
        xml.writeEndElement();
        xml.writeEndElement();
    }
    for (const MapZone& zone : data.zones) {
        // Skipped before the Placemark is opened, so the start and end calls stay in balance.
        if (zone.vertices.empty()) {
            continue;
        }
        xml.writeStartElement("Placemark");
        xml.writeTextElement("name", Text(zone.name));
        xml.writeTextElement("description", Description(zone));
        xml.writeTextElement("styleUrl", QString("#class-%1").arg(QChar(zone.classLetter)));
        xml.writeStartElement("ExtendedData");
        const std::pair<const char*, QString> values[] = {
            {"class", QString(QChar(zone.classLetter))},
            {"floor_ft", QString::number(zone.floorFeet)},
            {"ceiling_ft", QString::number(zone.ceilingFeet)}};
        for (const auto& [key, value] : values) {
            xml.writeStartElement("Data");
            xml.writeAttribute("name", key);
            xml.writeTextElement("value", value);
            xml.writeEndElement();
        }
        xml.writeEndElement();
        if (zone.vertices.size() >= 3) {
            xml.writeStartElement("Polygon");
            xml.writeStartElement("outerBoundaryIs");
            xml.writeStartElement("LinearRing");
            xml.writeTextElement("coordinates", Coordinates(Ring(zone)));
            xml.writeEndElement();
            xml.writeEndElement();
            xml.writeEndElement();
        } else {
            // Lines and points take the vertices as they stand, since Ring would add a closing
            // position.
            xml.writeStartElement(zone.vertices.size() == 2 ? "LineString" : "Point");
            xml.writeTextElement("coordinates", Coordinates(zone.vertices));
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    // Closes Document, then kml.
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes.toStdString();
}

std::string GeoJsonOfZones(const MapData& data) {
    QJsonArray features;
    for (const MapZone& zone : data.zones) {
        if (zone.vertices.empty()) {
            continue;
        }
        auto position = [](const MapPoint& point) {
            // GeoJSON positions, too, have longitude first.
            return QJsonArray{point.longitude, point.latitude};
        };
        QJsonObject geometry;
        if (zone.vertices.size() >= 3) {
            QJsonArray ring;
            for (const MapPoint& point : Ring(zone)) {
                ring.append(position(point));
            }
            geometry = QJsonObject{{"type", "Polygon"}, {"coordinates", QJsonArray{ring}}};
        } else if (zone.vertices.size() == 2) {
            geometry = QJsonObject{{"type", "LineString"},
                                   {"coordinates", QJsonArray{position(zone.vertices[0]),
                                                              position(zone.vertices[1])}}};
        } else {
            // Zones without vertices were skipped above, so exactly one is left here.
            geometry = QJsonObject{{"type", "Point"}, {"coordinates", position(zone.vertices[0])}};
        }
        // The limits go in as numbers here, where the KML has them as text.
        const QJsonObject properties{{"name", Text(zone.name)},
                                     {"class", QString(QChar(zone.classLetter))},
                                     {"floor_ft", zone.floorFeet},
                                     {"ceiling_ft", zone.ceilingFeet},
                                     {"text", Text(zone.texts)}};
        features.append(
            QJsonObject{{"type", "Feature"}, {"properties", properties}, {"geometry", geometry}});
    }
    const QJsonObject collection{{"type", "FeatureCollection"}, {"features", features}};
    // QJsonObject keeps its keys sorted, so the text lists them alphabetically and not in the
    // order given above.
    return QJsonDocument(collection).toJson(QJsonDocument::Indented).toStdString();
}
