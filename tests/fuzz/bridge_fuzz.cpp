// The bridge's reader and its pairing on any received bytes. Whatever
// arrives, every sentence passed on is a whole "$GPGGA" or "$GPRMC" sentence
// with a right checksum and CR LF, the pieces the bytes arrive in change
// nothing, and the bursts made of them (four sentences a second on the
// pairing's clock) each begin with the GGA, carry at most its RMC after it
// and come at least a second apart.
#include "bridge.h"
#include "sentences.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// "$GPGGA," or "$GPRMC," and the fields (14 of GGA, 11 to 13 of RMC) in
// printable ASCII, "*", two hex digits, CR LF.
bool IsForwardable(const std::string& sentence) {
    if (sentence.size() < 12 || sentence.compare(sentence.size() - 2, 2, "\r\n") != 0) {
        return false;
    }
    const std::string_view text = std::string_view(sentence).substr(0, sentence.size() - 2);
    const bool gga = text.compare(0, 7, "$GPGGA,") == 0;
    const auto fields = std::count(text.begin(), text.end(), ',');
    return (gga ? fields == 14
                : text.compare(0, 7, "$GPRMC,") == 0 && fields >= 11 && fields <= 13) &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~'; }) &&
           text[text.size() - 3] == '*' && HasValidChecksum(text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    GgaBridge whole;
    std::vector<std::string> forwarded;
    whole.Feed(bytes, &forwarded);
    for (const std::string& sentence : forwarded) {
        if (!IsForwardable(sentence)) {
            std::abort();
        }
    }

    // The same bytes in pieces of one to seven bytes, the sizes taken from
    // the bytes themselves.
    GgaBridge pieces;
    std::vector<std::string> forwardedInPieces;
    std::size_t at = 0;
    while (at < size) {
        const std::size_t piece = 1 + data[at] % 7;
        pieces.Feed(bytes.substr(at, piece), &forwardedInPieces);
        at += piece;
    }
    if (forwardedInPieces != forwarded || pieces.Forwarded() != whole.Forwarded() ||
        pieces.Dropped() != whole.Dropped() || pieces.Damaged() != whole.Damaged()) {
        std::abort();
    }

    BurstPairing pairing(1.0);
    double lastBurst = -1e9;
    std::string burst;
    const auto take = [&](double now) {
        while (pairing.TakeBurst(now, &burst)) {
            const std::size_t end = burst.find("\r\n");
            const bool oneOrTwo =
                end != std::string::npos &&
                (end + 2 == burst.size() || (burst.compare(end + 2, 7, "$GPRMC,") == 0 &&
                                             burst.find("\r\n", end + 2) + 2 == burst.size()));
            if (burst.compare(0, 7, "$GPGGA,") != 0 || !oneOrTwo || now - lastBurst < 1.0) {
                std::abort();
            }
            lastBurst = now;
        }
    };
    for (std::size_t i = 0; i < forwarded.size(); ++i) {
        const double now = 0.25 * static_cast<double>(i);
        pairing.Receive(forwarded[i], now);
        take(now);
    }
    take(0.25 * static_cast<double>(forwarded.size()) + 10.0);
    return 0;
}
