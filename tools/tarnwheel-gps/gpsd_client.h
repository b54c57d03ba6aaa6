// gpsd as the bridge's receiver, through gpsd's own protocol: a TCP
// connection to the daemon, its VERSION object, then a ?WATCH request for
// NMEA output, after which the daemon sends the sentences of its devices one
// per line, among JSON objects of its own.
//
// The watch asks for "nmea":true, the output gpspipe -r asks for: gpsd passes
// an NMEA receiver's own sentences through as they arrive, and for a receiver
// that speaks a binary protocol it writes NMEA sentences (GGA and RMC among
// them) from the fixes it decodes, so both kinds reach the system. "raw":1
// would pass binary packets on as hex dumps, which carry no NMEA.
#pragma once

#include <string>
#include <string_view>

inline constexpr const char* GpsdDefaultHost = "localhost";
inline constexpr const char* GpsdDefaultPort = "2947";

// The line reader of a gpsd watch stream: splits the bytes into lines and
// keeps those that are NMEA sentences.
class GpsdLines {
  public:
    // Takes bytes in any pieces; appends to nmea each line they complete that
    // begins with '$' (with its line ending as LF, or CR LF as sent). JSON
    // objects, other lines and lines longer than any sentence are skipped.
    void Feed(std::string_view bytes, std::string* nmea);

  private:
    std::string line_;
    bool overlong_ = false;
};

// "HOST", "HOST:PORT", ":PORT", "[IPv6]" or "[IPv6]:PORT"; an empty text or
// part is the default (localhost, 2947). False, with a message, for a port
// that is not a number from 1 to 65535 or an unclosed bracket.
bool ParseGpsdAddress(std::string_view text, std::string* host, std::string* port,
                      std::string* error);

// Connects to the daemon (an address that does not answer within a few
// seconds counts as unreachable), waits (a few seconds at most) for its VERSION
// object and sends the watch request. The connected socket, or -1 with a
// message in error.
int ConnectGpsd(const std::string& host, const std::string& port, std::string* error);

// The watch request sent to the daemon, with its line end.
const char* GpsdWatchRequest();

// Asks the connected daemon for its VERSION object, which it answers at any
// time. False, with errno set, when the request cannot be sent.
bool AskGpsd(int fd);
