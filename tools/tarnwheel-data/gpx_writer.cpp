#include "gpx_writer.h"

#include "flight_record.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamWriter>

#include <cstdio>

namespace {

QString Iso8601(long long utc) {
    const long long day = utc >= 0 ? utc / 86400 : (utc - 86399) / 86400;
    const long long seconds = utc - day * 86400;
    char text[32];
    std::snprintf(text, sizeof text, "%sT%02lld:%02lld:%02lldZ", DateOfDay(day).c_str(),
                  seconds / 3600, seconds % 3600 / 60, seconds % 60);
    return QString::fromLatin1(text);
}

QString Fixed(double value, int decimals) {
    return QString::number(value, 'f', decimals);
}

} // namespace

std::string GpxOfFlights(const std::vector<std::vector<FlightFix>>& flights) {
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement("gpx");
    xml.writeDefaultNamespace("http://www.topografix.com/GPX/1/1");
    xml.writeAttribute("version", "1.1");
    xml.writeAttribute("creator", "tarnwheel-data " TARNWHEEL_VERSION);
    for (std::size_t k = 0; k < flights.size(); ++k) {
        const std::vector<FlightFix>& flight = flights[k];
        xml.writeStartElement("trk");
        xml.writeTextElement("name",
                             QString("Flight %1, %2").arg(k + 1).arg(Iso8601(flight.front().utc)));
        xml.writeStartElement("trkseg");
        for (const FlightFix& fix : flight) {
            xml.writeStartElement("trkpt");
            xml.writeAttribute("lat", Fixed(fix.latitude, 7));
            xml.writeAttribute("lon", Fixed(fix.longitude, 7));
            if (fix.altitudeMetres) {
                xml.writeTextElement("ele", Fixed(*fix.altitudeMetres, 1));
            }
            xml.writeTextElement("time", Iso8601(fix.utc));
            xml.writeEndElement();
        }
        xml.writeEndElement();
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes.toStdString();
}
