#include "gps/gga_fix.h"

#include "display/text_output.h"
#include "gps/aircraft_state.h"

#include <cstdint>
#include <cwchar>

GgaFixRecord GgaFix{};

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
// On the way it counts the commas in front of the first '*', so the text is
// walked once: the sentence test needs no pass of its own.
struct TextWalk {
    const wchar_t* next;
    int commas;
    bool starSeen;
};

// Notes a character the walk has passed: a comma before the first '*'
// counts, a '*' ends the counting.
void Count(TextWalk& walk, wchar_t c) {
    if (c == L',') {
        walk.commas += walk.starSeen ? 0 : 1;
    } else if (c == L'*') {
        walk.starSeen = true;
    }
}

wchar_t TakeNext(TextWalk& walk) {
    const wchar_t c = *walk.next;
    if (c != L'\0') {
        ++walk.next;
        Count(walk, c);
    }
    return c;
}

void PassOver(TextWalk& walk) {
    static_cast<void>(TakeNext(walk));
}

// Counts on to the first '*' or the end of the text.
int CommasBeforeStar(TextWalk& walk) {
    while (!walk.starSeen && *walk.next != L'\0') {
        PassOver(walk);
    }
    return walk.commas;
}

// A piece of the text: the characters from first up to, not including, end.
struct Piece {
    const wchar_t* first;
    const wchar_t* end;
};

// Takes the next count characters (fewer at the end of the text).
Piece TakeFixed(TextWalk& walk, int count) {
    const wchar_t* first = walk.next;
    for (int i = 0; i < count && *walk.next != L'\0'; ++i) {
        PassOver(walk);
    }
    return Piece{first, walk.next};
}

// Takes characters up to and including the next comma, or to the end of the
// text; the first limit of them, without the comma, are the piece. Every
// character above ',' is plain field text, so the loop tests only those at
// or below it.
Piece CollectToComma(TextWalk& walk, int limit) {
    const wchar_t* first = walk.next;
    const wchar_t* c = first;
    for (;; ++c) {
        if (*c > L',') {
            continue;
        }
        if (*c == L',' || *c == L'\0') {
            break;
        }
        if (*c == L'*') {
            walk.starSeen = true;
        }
    }
    const wchar_t* end = c - first > limit ? first + limit : c;
    if (*c == L',') {
        walk.commas += walk.starSeen ? 0 : 1;
        ++c;
    }
    walk.next = c;
    return Piece{first, end};
}

// As CollectToComma, but a '.' ends the piece and the rest of the field
// (the fraction of the seconds) is passed over up to its comma.
Piece CollectTime(TextWalk& walk, int limit) {
    const wchar_t* first = walk.next;
    const wchar_t* c = first;
    while (*c != L',' && *c != L'\0' && *c != L'.') {
        Count(walk, *c);
        ++c;
    }
    const wchar_t* end = c - first > limit ? first + limit : c;
    walk.next = c;
    while (*walk.next != L',' && *walk.next != L'\0') {
        PassOver(walk);
    }
    PassOver(walk);
    return Piece{first, end};
}

// Space, tab and the line and page breaks.
bool IsBlank(wchar_t c) {
    return c == L' ' || (c >= L'\t' && c <= L'\r');
}

bool IsDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

// Optional leading blanks, optional sign, then decimal digits up to the first
// other character or the end of the piece; no digits give 0. Pieces are at
// most three characters, so the value cannot overflow.
std::int32_t ConvertInteger(Piece piece) {
    const wchar_t* c = piece.first;
    while (c < piece.end && IsBlank(*c)) {
        ++c;
    }
    bool negative = false;
    if (c < piece.end && (*c == L'+' || *c == L'-')) {
        negative = *c == L'-';
        ++c;
    }
    std::int32_t value = 0;
    while (c < piece.end && IsDigit(*c)) {
        value = value * 10 + static_cast<std::int32_t>(*c - L'0');
        ++c;
    }
    return negative ? -value : value;
}

// Powers of ten that single precision holds exactly.
constexpr float ExactPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                      1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
constexpr int ExactPowerLimit = 10;
constexpr std::uint64_t ExactMantissaLimit = std::uint64_t{1} << 24;

// The character at c, or the end of the piece as a terminator.
wchar_t At(const wchar_t* c, Piece piece) {
    return c < piece.end ? *c : L'\0';
}

// Optional leading blanks, optional sign, digits with an optional decimal
// point and fraction and an optional exponent, as far as the characters form
// such a number; none gives 0. The result is the nearest single-precision
// value. Pieces are at most MinutesLimit characters, so the digits and the
// exponent cannot overflow.
float ConvertDecimal(Piece piece) {
    const wchar_t* c = piece.first;
    while (IsBlank(At(c, piece))) {
        ++c;
    }
    const wchar_t* start = c;
    const bool negative = At(c, piece) == L'-';
    if (At(c, piece) == L'+' || At(c, piece) == L'-') {
        ++c;
    }
    std::uint64_t mantissa = 0;
    int digits = 0;
    int power = 0;
    bool point = false;
    for (; c < piece.end; ++c) {
        const auto digit = static_cast<std::uint32_t>(*c) - static_cast<std::uint32_t>(L'0');
        if (digit <= 9u) {
            mantissa = mantissa * 10 + digit;
            ++digits;
            power -= point ? 1 : 0;
        } else if (*c == L'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0) {
        return 0.0f;
    }
    // An exponent counts only with at least one digit.
    if (At(c, piece) == L'e' || At(c, piece) == L'E') {
        const wchar_t* e = c + 1;
        const bool negativeExponent = At(e, piece) == L'-';
        if (At(e, piece) == L'+' || At(e, piece) == L'-') {
            ++e;
        }
        if (IsDigit(At(e, piece))) {
            int exponent = 0;
            while (IsDigit(At(e, piece))) {
                exponent = exponent * 10 + static_cast<int>(*e - L'0');
                ++e;
            }
            power += negativeExponent ? -exponent : exponent;
            c = e;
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
    for (const wchar_t* k = start; k < c; ++k) {
        number[length] = *k;
        ++length;
    }
    number[length] = L'\0';
    return std::wcstof(number, nullptr);
}

// The pair of time digits starting at first; a pair beyond the collected
// characters counts 0.
std::int32_t TimePair(Piece time, int first) {
    const wchar_t* from = time.first + first;
    if (from >= time.end) {
        return 0;
    }
    return ConvertInteger(Piece{from, from + 1 < time.end ? from + 2 : time.end});
}

// Upper case as in the C locale: only the letters a to z change.
wchar_t UpperCase(wchar_t c) {
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

// Whole-piece equality with a terminated text.
bool SameText(Piece piece, const wchar_t* text) {
    const wchar_t* c = piece.first;
    while (c < piece.end && *text != L'\0' && *c == *text) {
        ++c;
        ++text;
    }
    return c == piece.end && *text == L'\0';
}

// The usual forms, read while they are walked; each gives way to the general
// steps above (and leaves the walk where it was) for anything else.

// A field of digits with at most one point, ended by a comma and no longer
// than its limit, whose value the exact conversion gives: the conversion
// above reads it the same.
bool TakePlainDecimal(TextWalk& walk, int limit, float* value) {
    const wchar_t* c = walk.next;
    std::uint64_t mantissa = 0;
    int digits = 0;
    int power = 0;
    bool point = false;
    for (;; ++c) {
        const auto digit = static_cast<std::uint32_t>(*c) - static_cast<std::uint32_t>(L'0');
        if (digit <= 9u) {
            mantissa = mantissa * 10 + digit;
            ++digits;
            power -= point ? 1 : 0;
        } else if (*c == L'.' && !point) {
            point = true;
        } else {
            break;
        }
        if (c - walk.next >= limit) {
            return false;
        }
    }
    if (*c != L',' || digits == 0 || mantissa > ExactMantissaLimit || power < -ExactPowerLimit) {
        return false;
    }
    *value = static_cast<float>(mantissa) / ExactPowersOfTen[-power];
    walk.commas += walk.starSeen ? 0 : 1;
    walk.next = c + 1;
    return true;
}

// count digits.
bool TakePlainInteger(TextWalk& walk, int count, std::int32_t* value) {
    std::int32_t sum = 0;
    for (int i = 0; i < count; ++i) {
        const auto digit =
            static_cast<std::uint32_t>(walk.next[i]) - static_cast<std::uint32_t>(L'0');
        if (digit > 9u) {
            return false;
        }
        sum = sum * 10 + static_cast<std::int32_t>(digit);
    }
    walk.next += count;
    *value = sum;
    return true;
}

// Six digits of hhmmss, then the fraction of the seconds, if any, up to the
// comma that ends the field.
bool TakePlainTime(TextWalk& walk, std::int32_t* timeOfDay) {
    TextWalk pairs = walk;
    std::int32_t hours = 0;
    std::int32_t minutes = 0;
    std::int32_t seconds = 0;
    if (!TakePlainInteger(pairs, 2, &hours) || !TakePlainInteger(pairs, 2, &minutes) ||
        !TakePlainInteger(pairs, 2, &seconds) || (*pairs.next != L',' && *pairs.next != L'.')) {
        return false;
    }
    while (*pairs.next != L',' && *pairs.next != L'\0') {
        PassOver(pairs);
    }
    PassOver(pairs);
    walk = pairs;
    *timeOfDay = hours * 3600 + minutes * 60 + seconds;
    return true;
}

// "$GPGGA" and its comma.
bool TakePlainIdentifier(TextWalk& walk) {
    constexpr wchar_t identifier[] = L"$GPGGA,";
    for (int i = 0; i < 7; ++i) {
        if (walk.next[i] != identifier[i]) {
            return false;
        }
    }
    walk.next += 7;
    walk.commas = 1;
    return true;
}

float TakeDecimal(TextWalk& walk, int limit) {
    float value = 0.0f;
    return TakePlainDecimal(walk, limit, &value) ? value
                                                 : ConvertDecimal(CollectToComma(walk, limit));
}

std::int32_t TakeInteger(TextWalk& walk, int count) {
    std::int32_t value = 0;
    return TakePlainInteger(walk, count, &value) ? value : ConvertInteger(TakeFixed(walk, count));
}

bool Reject(const wchar_t* message) {
    SetTextCursor(50, 50);
    DrawTextLine(message);
    AircraftState.fixState = FixStateLost;
    return false;
}

} // namespace

// The fields go into a working record that becomes GgaFix only when the
// sentence passes both tests: a rejection leaves GgaFix as it was.
bool ParseGga(const wchar_t* text) {
    TextWalk walk{text, 0, false};
    if (!TakePlainIdentifier(walk) && !SameText(CollectToComma(walk, IdentifierLimit), L"$GPGGA")) {
        // The comma count decides first which message it is.
        return Reject(CommasBeforeStar(walk) != GgaCommaCount ? L"Wrong number" : L"No GGA");
    }
    GgaFixRecord fix{};

    // hhmmss; the fraction of the seconds is dropped.
    if (!TakePlainTime(walk, &fix.timeOfDay)) {
        const Piece time = CollectTime(walk, TimeLimit);
        fix.timeOfDay = TimePair(time, 0) * 3600 + TimePair(time, 2) * 60 + TimePair(time, 4);
    }

    // ddmm.mmm
    fix.latitudeDegrees = TakeInteger(walk, 2);
    fix.latitudeMinutes = TakeDecimal(walk, MinutesLimit);
    fix.latitudeHemisphere = UpperCase(TakeNext(walk));
    PassOver(walk);

    // dddmm.mmm
    fix.longitudeDegrees = TakeInteger(walk, 3);
    fix.longitudeMinutes = TakeDecimal(walk, MinutesLimit);
    fix.longitudeHemisphere = UpperCase(TakeNext(walk));
    PassOver(walk);

    fix.quality = TakeInteger(walk, 1);
    PassOver(walk);

    // Satellites in use and the dilution of precision: not used.
    TakeInteger(walk, 2);
    PassOver(walk);
    CollectToComma(walk, HdopLimit);

    // The unit letter and the fields after the altitude are not examined.
    fix.altitudeMetres = TakeDecimal(walk, AltitudeLimit);

    if (CommasBeforeStar(walk) != GgaCommaCount) {
        return Reject(L"Wrong number");
    }
    GgaFix = fix;
    return true;
}

void ResetGgaFix() {
    GgaFix = GgaFixRecord{};
}
