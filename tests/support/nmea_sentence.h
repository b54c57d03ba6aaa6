// GGA sentences for a position, as a receiver would send them, for tests
// that fly the program through received text.
#pragma once

#include <string>

// "$" body "*cs\r\n": the body framed, its checksum the XOR of its bytes.
std::string FramedSentence(const std::string& body);

// "$GPGGA,hhmmss,ddmm.mmmm,N,dddmm.mmmm,E,q,08,0.9,alt,M,46.9,M,,*cs\r\n"
std::string GgaSentence(int secondsOfDay, double latitude, double longitude, int quality = 1,
                        double altitudeMetres = 500.0);
