/*
 * Turns fixes into GPX text piece by piece: the XML writer writes into a small device, which
 * passes the bytes straight to the caller's sink. The calls must nest as the elements do:
 * BeginTrack, a Point per fix, EndTrack, and Finish once at the end. A failed write is remembered
 * in the device and reported by Finish.
 */
#include "gpx_writer.h"

#include "gpx_document.h"

#include "flight_record.h"

#include <QIODevice>
#include <QString>
#include <QXmlStreamWriter>

#include <cstdio>

namespace {

// Rounds the day down for times before 1970 too, so the seconds stay within 0 to 86399: utc -1
// gives day -1 and 86399 seconds, written as 23:59:59.
QString Iso8601(long long utc) {
    const long long day = utc >= 0 ? utc / 86400 : (utc - 86399) / 86400;
    const long long seconds = utc - day * 86400;
    char text[32];
    std::snprintf(text, sizeof text, "%sT%02lld:%02lld:%02lldZ", DateOfDay(day).c_str(),
                  seconds / 3600, seconds % 3600 / 60, seconds % 60);
    return QString::fromLatin1(text);
}

// What the XML writer writes, handed on to the sink.
class SinkDevice : public QIODevice {
  public:
    explicit SinkDevice(GpxStream::Sink sink) : sink_(std::move(sink)) {
        open(QIODevice::WriteOnly);
    }
    bool Failed() const { return failed_; }

  protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        // After the first failure the sink is not called again, as the test stops at failed_.
        failed_ = failed_ || !sink_(data, static_cast<std::size_t>(size));
        return failed_ ? -1 : size;
    }

  private:
    GpxStream::Sink sink_;
    bool failed_ = false;
};

} // namespace

struct GpxStream::Writer {
    // The XML writer keeps a pointer to the device, so the device is declared first: built before
    // it and destroyed after it.
    explicit Writer(Sink sink) : device(std::move(sink)), xml(&device) {}
    SinkDevice device;
    QXmlStreamWriter xml;
};

GpxStream::GpxStream(Sink sink) : writer_(std::make_unique<Writer>(std::move(sink))) {
    QXmlStreamWriter& xml = writer_->xml;
    BeginGpxDocument(xml);
}

// Defined here, where Writer is a complete type, as unique_ptr needs that to delete it.
GpxStream::~GpxStream() = default;

void GpxStream::BeginTrack(std::size_t number, const FlightFix& first) {
    QXmlStreamWriter& xml = writer_->xml;
    xml.writeStartElement("trk");
    xml.writeTextElement("name", QString("Flight %1, %2").arg(number).arg(Iso8601(first.utc)));
    xml.writeStartElement("trkseg");
}

void GpxStream::Point(const FlightFix& fix) {
    QXmlStreamWriter& xml = writer_->xml;
    xml.writeStartElement("trkpt");
    xml.writeAttribute("lat", GpxNumber(fix.latitude, 7));
    xml.writeAttribute("lon", GpxNumber(fix.longitude, 7));
    if (fix.altitudeMetres) {
        xml.writeTextElement("ele", GpxNumber(*fix.altitudeMetres, 1));
    }
    xml.writeTextElement("time", Iso8601(fix.utc));
    xml.writeEndElement();
}

void GpxStream::EndTrack() {
    QXmlStreamWriter& xml = writer_->xml;
    // Closes trkseg, then trk.
    xml.writeEndElement();
    xml.writeEndElement();
}

bool GpxStream::Finish() {
    QXmlStreamWriter& xml = writer_->xml;
    xml.writeEndElement();
    xml.writeEndDocument();
    return !writer_->device.Failed() && !xml.hasError();
}
