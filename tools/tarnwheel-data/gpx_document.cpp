/*
 * Starts a GPX document and leaves its root element open for the caller to fill and close; numbers
 * come out in fixed notation, without an exponent.
 */
#include "gpx_document.h"

void BeginGpxDocument(QXmlStreamWriter& xml) {
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement("gpx");
    xml.writeDefaultNamespace("http://www.topografix.com/GPX/1/1");
    xml.writeAttribute("version", "1.1");
    xml.writeAttribute("creator", "tarnwheel-data " TARNWHEEL_VERSION);
}

QString GpxNumber(double value, int decimals) {
    return QString::number(value, 'f', decimals);
}
