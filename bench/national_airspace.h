// A national OpenAir file of many zones, made up as published ones are
// mixed: rounded polygons of 6 to 120 points with bays cut into some,
// circles, sectors and arcs of up to 30 NM, limits of every form, spread over a country of 8 by 10
// degrees; with a program directory whose route crosses it.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

inline std::string OpenAirAngle(double value, char positive, char negative) {
    const char hemisphere = value < 0.0 ? negative : positive;
    const long seconds = std::lround(std::fabs(value) * 3600.0);
    char text[32];
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld %c", seconds / 3600, seconds / 60 % 60,
                  seconds % 60, hemisphere);
    return text;
}

inline std::string OpenAirPosition(double latitude, double longitude) {
    return OpenAirAngle(latitude, 'N', 'S') + " " + OpenAirAngle(longitude, 'E', 'W');
}

inline std::string NationalOpenAirText(int zones) {
    static const char* const floors[] = {"SFC",     "GND",   "1000ft AGL", "2500ft MSL", "FL65",
                                         "4500 ft", "1500m", "FL 95",      "5500ft STD", "0"};
    static const char* const ceilings[] = {"FL95",        "FL195 AMSL", "UNL",        "4500ft AMSL",
                                           "3000 ft AGL", "FL245",      "7500ft STD", "2000m"};
    static const char* const classes[] = {"C", "D", "E", "R", "Q", "P", "CTR", "GP", "TMZ"};
    std::string text = "* A made-up national airspace file\n";
    unsigned seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return static_cast<double>((seed >> 8) & 0xFFFF) / 65536.0;
    };
    for (int i = 0; i < zones; ++i) {
        const double latitude = 44.0 + 8.0 * next();
        const double longitude = 2.0 + 10.0 * next();
        text += std::string("AC ") + classes[i % 9] + "\nAN ZONE " + std::to_string(i) +
                " NATIONAL\nAL " + floors[i % 10] + "\nAH " + ceilings[i % 8] + "\n";
        const int kind = i % 10;
        const double radiusNm = 1.0 + 29.0 * next();
        if (kind < 2) {
            text += "V X=" + OpenAirPosition(latitude, longitude) + "\nDC " +
                    std::to_string(radiusNm) + "\n";
        } else if (kind < 3) {
            text += "V X=" + OpenAirPosition(latitude, longitude) + "\nDP " +
                    OpenAirPosition(latitude, longitude) + "\nDA " + std::to_string(radiusNm) +
                    ",30,150\n";
        } else {
            const int points = 6 + static_cast<int>(114.0 * next());
            const double size = 0.05 + 0.4 * next();
            for (int p = 0; p < points; ++p) {
                const double angle = 2.0 * M_PI * p / points;
                // A rounded outline with a border's small wiggles and, now
                // and then, a bay cut into it.
                const double bay = p % 23 == 11 ? 0.7 : 1.0;
                const double reach =
                    size * bay * (0.85 + 0.1 * std::sin(3.0 * angle + i) + 0.03 * next());
                text += "DP " +
                        OpenAirPosition(latitude + reach * std::cos(angle),
                                        longitude + reach * 1.4 * std::sin(angle)) +
                        "\n";
            }
        }
        text += "\n";
    }
    return text;
}

// Waypoints and a route of 360 km across the country.
inline const char* NationalWaypoints() {
    return "TAKEOFF 46.0 4.0 A 1200\nTP1 46.8 5.2 R\nTP2 47.4 6.5 R\nGOAL 46.2 7.8 A 900\n";
}
inline const char* NationalRoute() {
    return "TAKEOFF\nTP1\nTP2\nGOAL\n";
}
