/*
 * Converts between UTF-8 bytes and code points, one character per call, with no state kept between
 * calls. The decoder takes length and first payload bits from the lead byte, narrows the range of
 * the second byte, then shifts in six bits per following byte. The encoder picks the shortest form
 * by the size of the value, so encoding a decoded character gives back the same bytes.
 */
#include "platform/utf8.h"

namespace {

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

} // namespace

int DecodeUtf8(const unsigned char* bytes, std::size_t available, char32_t* character) {
    if (available == 0) {
        return -1;
    }
    const unsigned char lead = bytes[0];
    if (lead < 0x80) {
        *character = lead;
        return 1;
    }
    int length = 0;
    char32_t value = 0;
    // The range the second byte must fall in rules out overlong forms,
    // surrogates and values beyond U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0 and C1 are refused as leads: they could only spell values below 0x80.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        // E0 80 would start a value below 0x800, which two bytes can hold.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        // ED A0 would start the surrogates at U+D800.
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    for (int i = 1; i < length; ++i) {
        // Earlier bytes are already checked here, so E2 82 alone gives -1 while E2 41 gives 0.
        if (static_cast<std::size_t>(i) >= available) {
            return -1;
        }
        const unsigned char next = bytes[i];
        if (i == 1 ? (next < low || next > high) : !IsContinuation(next)) {
            return 0;
        }
        // E2 82 AC grows from 0x2 to 0x82 to 0x20AC.
        value = (value << 6) | (next & 0x3F);
    }
    *character = value;
    return length;
}

int EncodeUtf8(char32_t character, unsigned char* bytes) {
    if (character < 0x80) {
        bytes[0] = static_cast<unsigned char>(character);
        return 1;
    }
    if (character < 0x800) {
        bytes[0] = static_cast<unsigned char>(0xC0 | (character >> 6));
        bytes[1] = static_cast<unsigned char>(0x80 | (character & 0x3F));
        return 2;
    }
    // Must precede the three-byte branch, whose range includes the surrogates.
    if (character >= 0xD800 && character <= 0xDFFF) {
        return 0;
    }
    if (character < 0x10000) {
        bytes[0] = static_cast<unsigned char>(0xE0 | (character >> 12));
        bytes[1] = static_cast<unsigned char>(0x80 | ((character >> 6) & 0x3F));
        bytes[2] = static_cast<unsigned char>(0x80 | (character & 0x3F));
        return 3;
    }
    if (character < 0x110000) {
        bytes[0] = static_cast<unsigned char>(0xF0 | (character >> 18));
        bytes[1] = static_cast<unsigned char>(0x80 | ((character >> 12) & 0x3F));
        bytes[2] = static_cast<unsigned char>(0x80 | ((character >> 6) & 0x3F));
        bytes[3] = static_cast<unsigned char>(0x80 | (character & 0x3F));
        return 4;
    }
    return 0;
}
