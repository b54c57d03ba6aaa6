/*
 * Paints a map in layers onto one QImage. DrawMap fills the ground, then runs the helpers from the
 * zones up to the scale bar, so later layers cover earlier ones and names lie over zones, routes
 * and symbols. They share one painter, whose pen, brush and font stay as the last helper left
 * them, so a new layer must set what it draws with; the font is set once, before the first label.
 * Places go through At and so through PixelOf, while the legend, scale bar and arrow are placed
 * from the picture's edges.
 */
#include "map_image.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

QPointF At(const MapFrame& frame, MapPoint point) {
    const MapPixel pixel = PixelOf(frame, point);
    return QPointF(pixel.x, pixel.y);
}

QString Text(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

void DrawZones(QPainter& painter, const MapData& data, const MapFrame& frame) {
    for (const MapZone& zone : data.zones) {
        QPolygonF outline;
        for (const MapPoint& vertex : zone.vertices) {
            outline << At(frame, vertex);
        }
        // Only the fill is made translucent, so the ground and overlapped zones show through while
        // the outline keeps the full colour.
        QColor fill = ZoneClassColour(zone.classLetter);
        fill.setAlpha(ZoneFillAlpha);
        painter.setPen(QPen(ZoneClassColour(zone.classLetter), 2));
        painter.setBrush(fill);
        painter.drawPolygon(outline);
    }
}

void DrawRunways(QPainter& painter, const MapData& data, const MapFrame& frame) {
    // A flat cap ends the stroke at the runway end itself; a square one would add 2 pixels at each
    // end.
    painter.setPen(QPen(RunwayColour, 4, Qt::SolidLine, Qt::FlatCap));
    for (const MapWaypoint& waypoint : data.waypoints) {
        if (waypoint.hasRunway) {
            painter.drawLine(At(frame, waypoint.runwayEnd[0]), At(frame, waypoint.runwayEnd[1]));
        }
    }
}

void DrawRoutes(QPainter& painter, const MapData& data, const MapFrame& frame,
                const std::string& focus) {
    for (const MapRoute& route : data.routes) {
        QPolygonF line;
        for (const MapPoint& point : route.points) {
            line << At(frame, point);
        }
        painter.setPen(QPen(RouteColour, route.file == focus ? 5 : 3, Qt::SolidLine, Qt::RoundCap,
                            Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(line);
    }
}

void DrawWaypoints(QPainter& painter, const MapData& data, const MapFrame& frame) {
    for (const MapWaypoint& waypoint : data.waypoints) {
        const QPointF at = At(frame, waypoint.place);
        // Symbols are hollow. Without this, a map with zones but no routes would fill them with
        // the last zone's brush.
        painter.setBrush(Qt::NoBrush);
        switch (waypoint.kind) {
        case MapWaypointKind::Airfield:
            painter.setPen(QPen(QColor(0, 0, 160), 2));
            painter.drawEllipse(at, 6.0, 6.0);
            break;
        case MapWaypointKind::Obstacle: {
            painter.setPen(QPen(QColor(200, 0, 0), 2));
            // Offsets are in pixels with y down, so the middle point is the peak, 7 above the
            // place.
            const QPointF spike[] = {at + QPointF(-5, 5), at + QPointF(0, -7), at + QPointF(5, 5)};
            painter.drawPolyline(spike, 3);
            break;
        }
        case MapWaypointKind::Point:
            painter.setPen(QPen(Qt::black, 2));
            painter.drawRect(QRectF(at - QPointF(3, 3), QSizeF(6, 6)));
            break;
        }
    }
}

// Text beside a point, on its left when the right would leave the picture.
void DrawBeside(QPainter& painter, const MapFrame& frame, QPointF at, const QString& label) {
    const double width = painter.fontMetrics().horizontalAdvance(label);
    // Text starts 9 pixels from the point. In a picture 800 wide, a label of 50 at x 760 would end
    // at 819, so it starts at 760 - 9 - 50 = 701 instead. The pen is the caller's.
    const double x = at.x() + 9 + width > frame.width ? at.x() - 9 - width : at.x() + 9;
    painter.drawText(QPointF(x, at.y() + 4), label);
}

// A zone's name, class and limits, centred below its northernmost vertex,
// so that the labels of zones around one airfield stand apart.
void DrawZoneLabels(QPainter& painter, const MapData& data, const MapFrame& frame) {
    for (const MapZone& zone : data.zones) {
        if (zone.vertices.empty()) {
            continue;
        }
        QPointF top = At(frame, zone.vertices.front());
        double west = top.x();
        double east = top.x();
        for (const MapPoint& vertex : zone.vertices) {
            const QPointF at = At(frame, vertex);
            // Smaller y is farther north; on a tie the earlier vertex stays.
            top = at.y() < top.y() ? at : top;
            west = std::min(west, at.x());
            east = std::max(east, at.x());
        }
        const QString label =
            Text(zone.name) + " " + QChar(zone.classLetter) + " " + Text(ZoneLimitsText(zone));
        const double width = painter.fontMetrics().horizontalAdvance(label);
        // Centred between the zone's west and east edges and kept 2 pixels inside the picture: at
        // width 800, a label of 200 for a zone from 700 to 800 would start at 650 and is moved to
        // 598. The inner max keeps the upper bound from falling below the lower, which std::clamp
        // requires, so a label too wide starts at 2.
        const double x =
            std::clamp((west + east - width) / 2.0, 2.0, std::max(frame.width - width - 2.0, 2.0));
        painter.setPen(ZoneClassColour(zone.classLetter).darker(150));
        painter.drawText(QPointF(x, top.y() + 18), label);
    }
}

void DrawLabels(QPainter& painter, const MapData& data, const MapFrame& frame) {
    DrawZoneLabels(painter, data, frame);
    painter.setPen(Qt::black);
    for (const MapWaypoint& waypoint : data.waypoints) {
        QString label = Text(waypoint.name);
        if (waypoint.kind != MapWaypointKind::Point) {
            label += QString(" %1 ft").arg(std::lround(waypoint.elevationFeet));
        }
        DrawBeside(painter, frame, At(frame, waypoint.place), label);
    }
    painter.setPen(RouteColour.darker(130));
    for (const MapRoute& route : data.routes) {
        if (!route.points.empty()) {
            // Raised 14 pixels so that it clears the name of a waypoint at the route's start.
            DrawBeside(painter, frame, At(frame, route.points.front()) - QPointF(0, 14),
                       Text(route.file));
        }
    }
}

// The classes the map shows, a swatch and the letter each, bottom right.
void DrawLegend(QPainter& painter, const MapData& data, const MapFrame& frame) {
    std::string shown;
    for (const MapZone& zone : data.zones) {
        if (shown.find(zone.classLetter) == std::string::npos) {
            shown += zone.classLetter;
        }
    }
    std::sort(shown.begin(), shown.end());
    // Rows are 18 pixels high and end 20 above the bottom: three classes in a height of 600 start
    // at 526.
    double y = frame.height - 20.0 - 18.0 * static_cast<double>(shown.size());
    for (const char letter : shown) {
        QColor fill = ZoneClassColour(letter);
        fill.setAlpha(ZoneFillAlpha);
        painter.setPen(QPen(ZoneClassColour(letter), 2));
        painter.setBrush(fill);
        painter.drawRect(QRectF(frame.width - 90.0, y, 14, 12));
        painter.setPen(Qt::black);
        painter.drawText(QPointF(frame.width - 70.0, y + 11), QString("class %1").arg(letter));
        y += 18.0;
    }
}

void DrawScaleAndNorth(QPainter& painter, const MapFrame& frame) {
    const double nm = ScaleBarNm(frame);
    const double length = nm * frame.pixelsPerNm;
    const QPointF start(20, frame.height - 24);
    painter.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::FlatCap));
    painter.setBrush(Qt::black);
    painter.drawRect(QRectF(start, QSizeF(length, 5)));
    painter.drawLine(start, start - QPointF(0, 6));
    painter.drawLine(start + QPointF(length, 0), start + QPointF(length, -6));
    // A nautical mile is 1.852 km, shown to three significant digits: 5 NM reads 9.26 km.
    painter.drawText(start + QPointF(0, -10),
                     QString("%1 NM (%2 km)").arg(nm).arg(nm * 1.852, 0, 'g', 3));
    // North is up: an arrow in the top right corner.
    const QPointF tip(frame.width - 24, 14);
    const QPointF arrow[] = {tip, tip + QPointF(-7, 20), tip + QPointF(7, 20)};
    painter.drawPolygon(arrow, 3);
    painter.drawText(tip + QPointF(-4, 36), "N");
}

} // namespace

QColor ZoneClassColour(char classLetter) {
    switch (classLetter) {
    case 'A':
        return QColor(200, 0, 0);
    case 'B':
        return QColor(150, 0, 170);
    case 'C':
        return QColor(0, 70, 200);
    case 'D':
        return QColor(0, 130, 230);
    case 'E':
        return QColor(0, 150, 80);
    case 'F':
        return QColor(160, 120, 0);
    case 'G':
        return QColor(120, 120, 120);
    case 'M':
        return QColor(220, 110, 0);
    case 'N':
        return QColor(240, 70, 0);
    case 'P':
        return QColor(170, 0, 60);
    case 'R':
        return QColor(230, 0, 120);
    default:
        return QColor(120, 120, 120);
    }
}

double ScaleBarNm(const MapFrame& frame) {
    // The longest bar allowed, in nautical miles; width and scale must be above zero for the
    // logarithm below.
    const double most = frame.width / 5.0 / frame.pixelsPerNm;
    double power = std::pow(10.0, std::floor(std::log10(most)));
    // Tried from the largest down. With most at 36 the power is 10: 50 is too long, 20 fits.
    for (const double step : {5.0, 2.0, 1.0}) {
        if (step * power <= most) {
            return step * power;
        }
    }
    // Reached when rounding leaves power just above most.
    return power;
}

QImage DrawMap(const MapData& data, const MapFrame& frame, const std::string& focus) {
    QImage image(frame.width, frame.height, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the ground is painted first.
    image.fill(MapGround);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    DrawZones(painter, data, frame);
    DrawRunways(painter, data, frame);
    DrawRoutes(painter, data, frame, focus);
    DrawWaypoints(painter, data, frame);
    QFont font("DejaVu Sans");
    // Set before the labels, since their placing measures text in the painter's font.
    font.setPixelSize(12);
    painter.setFont(font);
    DrawLabels(painter, data, frame);
    DrawLegend(painter, data, frame);
    DrawScaleAndNorth(painter, frame);
    painter.end();
    return image;
}
