// The GGA parser as it was before its single-pass walk, kept as the
// benchmark's reference: it counts the commas up to the '*' (a search for
// the '*', the text's length and a count) before the walk. Fills a record of
// its own. Include in exactly one source file of a benchmark program.
#pragma once

#include "gps/gga_fix.h"

#include "display/text_output.h"
#include "gps/aircraft_state.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cwchar>

namespace gga_reference {

inline GgaFixRecord ReferenceGgaFix{};

namespace {

// A complete GGA sentence has this many commas before its checksum marker.
constexpr int GgaCommaCount = 14;

// Characters of a field that take part in its value; the rest of the field is
// passed over.
constexpr int IdentifierLimit = 7;
constexpr int TimeLimit = 6;
constexpr int MinutesLimit = 11;
constexpr int HdopLimit = 8;
constexpr int AltitudeLimit = 8;

// The cursor of the walk: the next character to take. It never moves past
// the terminator, so once the end is reached every later field is empty.
struct TextWalk {
    const wchar_t* next;
};

wchar_t TakeNext(TextWalk& walk) {
    const wchar_t c = *walk.next;
    if (c != L'\0') {
        ++walk.next;
    }
    return c;
}

void PassOver(TextWalk& walk) {
    static_cast<void>(TakeNext(walk));
}

// Takes the next count characters (fewer at the end of the text) into piece,
// which holds count + 1.
void TakeFixed(TextWalk& walk, wchar_t* piece, int count) {
    int length = 0;
    while (length < count) {
        const wchar_t c = TakeNext(walk);
        if (c == L'\0') {
            break;
        }
        piece[length] = c;
        ++length;
    }
    piece[length] = L'\0';
}

// Takes characters up to and including the next comma, or to the end of the
// text; the first limit of them are kept in field (which holds limit + 1),
// without the comma.
void CollectToComma(TextWalk& walk, wchar_t* field, int limit) {
    int length = 0;
    for (wchar_t c = TakeNext(walk); c != L',' && c != L'\0'; c = TakeNext(walk)) {
        if (length < limit) {
            field[length] = c;
            ++length;
        }
    }
    field[length] = L'\0';
}

// As CollectToComma, but a '.' ends the collection and the rest of the field
// (the fraction of the seconds) is passed over up to its comma.
void CollectTime(TextWalk& walk, wchar_t* field, int limit) {
    int length = 0;
    wchar_t c = TakeNext(walk);
    while (c != L',' && c != L'\0' && c != L'.') {
        if (length < limit) {
            field[length] = c;
            ++length;
        }
        c = TakeNext(walk);
    }
    field[length] = L'\0';
    while (c != L',' && c != L'\0') {
        c = TakeNext(walk);
    }
}

// Space, tab and the line and page breaks.
bool IsBlank(wchar_t c) {
    return c == L' ' || (c >= L'\t' && c <= L'\r');
}

bool IsDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

// Optional leading blanks, optional sign, then decimal digits up to the first
// other character; no digits give 0. Pieces are at most three characters, so
// the value cannot overflow.
std::int32_t ConvertInteger(const wchar_t* piece) {
    int i = 0;
    while (IsBlank(piece[i])) {
        ++i;
    }
    bool negative = false;
    if (piece[i] == L'+' || piece[i] == L'-') {
        negative = piece[i] == L'-';
        ++i;
    }
    std::int32_t value = 0;
    while (IsDigit(piece[i])) {
        value = value * 10 + static_cast<std::int32_t>(piece[i] - L'0');
        ++i;
    }
    return negative ? -value : value;
}

// Powers of ten that single precision holds exactly.
constexpr float ExactPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                      1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
constexpr int ExactPowerLimit = 10;
constexpr std::uint64_t ExactMantissaLimit = std::uint64_t{1} << 24;

// Optional leading blanks, optional sign, digits with an optional decimal
// point and fraction and an optional exponent, as far as the characters form
// such a number; none gives 0. The result is the nearest single-precision
// value. field is a terminated working copy of at most MinutesLimit
// characters, so the digits and the exponent cannot overflow.
float ConvertDecimal(const wchar_t* field) {
    int i = 0;
    while (IsBlank(field[i])) {
        ++i;
    }
    const int start = i;
    const bool negative = field[i] == L'-';
    if (field[i] == L'+' || field[i] == L'-') {
        ++i;
    }
    std::uint64_t mantissa = 0;
    int digits = 0;
    int power = 0;
    while (IsDigit(field[i])) {
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(field[i] - L'0');
        ++digits;
        ++i;
    }
    if (field[i] == L'.') {
        ++i;
        while (IsDigit(field[i])) {
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(field[i] - L'0');
            ++digits;
            --power;
            ++i;
        }
    }
    if (digits == 0) {
        return 0.0f;
    }
    // An exponent counts only with at least one digit.
    if (field[i] == L'e' || field[i] == L'E') {
        int j = i + 1;
        const bool negativeExponent = field[j] == L'-';
        if (field[j] == L'+' || field[j] == L'-') {
            ++j;
        }
        if (IsDigit(field[j])) {
            int exponent = 0;
            while (IsDigit(field[j])) {
                exponent = exponent * 10 + static_cast<int>(field[j] - L'0');
                ++j;
            }
            power += negativeExponent ? -exponent : exponent;
            i = j;
        }
    }

    // Mantissa and power of ten both exact: one rounding gives the nearest
    // value. This covers the usual fields (7.038, 31.000, 545.4).
    if (mantissa <= ExactMantissaLimit && power >= -ExactPowerLimit && power <= ExactPowerLimit) {
        const float magnitude = power < 0 ? static_cast<float>(mantissa) / ExactPowersOfTen[-power]
                                          : static_cast<float>(mantissa) * ExactPowersOfTen[power];
        return negative ? -magnitude : magnitude;
    }
    // Otherwise the C library's conversion, on exactly the characters read.
    wchar_t number[MinutesLimit + 1];
    int length = 0;
    for (int k = start; k < i; ++k) {
        number[length] = field[k];
        ++length;
    }
    number[length] = L'\0';
    return std::wcstof(number, nullptr);
}

// The pair of time digits starting at first; a pair beyond the collected
// characters counts 0. time is zero-filled behind its characters.
std::int32_t TimePair(const wchar_t* time, int first) {
    const wchar_t pair[3] = {time[first], time[first] != L'\0' ? time[first + 1] : L'\0', L'\0'};
    return ConvertInteger(pair);
}

// Upper case as in the C locale: only the letters a to z change.
wchar_t UpperCase(wchar_t c) {
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

// Whole-text equality of a terminated working copy with a terminated text.
bool SameText(const wchar_t* copy, const wchar_t* text) {
    int i = 0;
    while (copy[i] == text[i] && copy[i] != L'\0') {
        ++i;
    }
    return copy[i] == text[i];
}

// Commas from the start of the text up to the first '*' or the end.
std::ptrdiff_t CountCommas(const wchar_t* text) {
    const wchar_t* star = std::wcschr(text, L'*');
    const wchar_t* end = star != nullptr ? star : text + std::wcslen(text);
    return std::count(text, end, L',');
}

bool Reject(const wchar_t* message) {
    SetTextCursor(50, 50);
    DrawTextLine(message);
    AircraftState.fixState = FixStateLost;
    return false;
}

} // namespace

inline bool ParseGgaReference(const wchar_t* text) {
    if (CountCommas(text) != GgaCommaCount) {
        return Reject(L"Wrong number");
    }

    TextWalk walk{text};
    wchar_t identifier[IdentifierLimit + 1];
    CollectToComma(walk, identifier, IdentifierLimit);
    if (!SameText(identifier, L"$GPGGA")) {
        return Reject(L"No GGA");
    }

    // hhmmss; the fraction of the seconds is dropped.
    wchar_t time[TimeLimit + 1] = {};
    CollectTime(walk, time, TimeLimit);
    ReferenceGgaFix.timeOfDay =
        TimePair(time, 0) * 3600 + TimePair(time, 2) * 60 + TimePair(time, 4);

    wchar_t degrees[4];
    wchar_t minutes[MinutesLimit + 1];

    // ddmm.mmm
    TakeFixed(walk, degrees, 2);
    ReferenceGgaFix.latitudeDegrees = ConvertInteger(degrees);
    CollectToComma(walk, minutes, MinutesLimit);
    ReferenceGgaFix.latitudeMinutes = ConvertDecimal(minutes);

    ReferenceGgaFix.latitudeHemisphere = UpperCase(TakeNext(walk));
    PassOver(walk);

    // dddmm.mmm
    TakeFixed(walk, degrees, 3);
    ReferenceGgaFix.longitudeDegrees = ConvertInteger(degrees);
    CollectToComma(walk, minutes, MinutesLimit);
    ReferenceGgaFix.longitudeMinutes = ConvertDecimal(minutes);

    ReferenceGgaFix.longitudeHemisphere = UpperCase(TakeNext(walk));
    PassOver(walk);

    wchar_t quality[2];
    TakeFixed(walk, quality, 1);
    ReferenceGgaFix.quality = ConvertInteger(quality);
    PassOver(walk);

    // Satellites in use and the dilution of precision: not used.
    wchar_t satellites[3];
    TakeFixed(walk, satellites, 2);
    PassOver(walk);
    wchar_t hdop[HdopLimit + 1];
    CollectToComma(walk, hdop, HdopLimit);

    // The unit letter and the fields after the altitude are not examined.
    wchar_t altitude[AltitudeLimit + 1];
    CollectToComma(walk, altitude, AltitudeLimit);
    ReferenceGgaFix.altitudeMetres = ConvertDecimal(altitude);
    return true;
}

} // namespace gga_reference
