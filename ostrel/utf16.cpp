// UTF-8 and UTF-16, a lone surrogate kept in its three-byte form.
#include "utf16.h"

namespace {

// Only the replacing conversion puts this in; where it does, the strict one returns false.
constexpr char32_t replacement_character = 0xFFFD;

bool is_high_surrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool is_low_surrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

void append_byte(char32_t value, std::string* text) {
    text->push_back(static_cast<char>(value));
}

// Surrogate values are not singled out: 0xD800 takes the three-byte branch and becomes ED A0 80,
// which is how a lone surrogate survives the trip.
void append_utf8(char32_t point, std::string* text) {
    if (point < 0x80) {
        append_byte(point, text);
    } else if (point < 0x800) {
        append_byte(0xC0 | point >> 6, text);
        append_byte(0x80 | (point & 0x3F), text);
    } else if (point < 0x10000) {
        append_byte(0xE0 | point >> 12, text);
        append_byte(0x80 | (point >> 6 & 0x3F), text);
        append_byte(0x80 | (point & 0x3F), text);
    } else {
        append_byte(0xF0 | point >> 18, text);
        append_byte(0x80 | (point >> 12 & 0x3F), text);
        append_byte(0x80 | (point >> 6 & 0x3F), text);
        append_byte(0x80 | (point & 0x3F), text);
    }
}

void append_utf16(char32_t point, std::u16string* units) {
    if (point < 0x10000) {
        units->push_back(static_cast<char16_t>(point));
    } else {
        // U+1F600 leaves 0xF600: its top ten bits, 0x3D, give 0xD83D and its low ten, 0x200, give
        // 0xDE00.
        point -= 0x10000;
        units->push_back(static_cast<char16_t>(0xD800 + (point >> 10)));
        units->push_back(static_cast<char16_t>(0xDC00 + (point & 0x3FF)));
    }
}

// Reads the code point that starts at text[*at] and moves *at past it;
// false, leaving *at, when the bytes there are not its shortest UTF-8 form
// (surrogate values allowed).
bool next_point(const unsigned char* text, std::size_t length, std::size_t* at, char32_t* point) {
    char32_t lead = text[*at];
    std::size_t more = 0;
    char32_t value = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        *point = lead;
        ++*at;
        return true;
    }
    // C0 and C1 could only begin overlong forms of values below 0x80, and F5 upwards only values
    // past U+10FFFF, so neither counts as a lead byte.
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
        value = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        value = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        value = lead & 0x07;
        least = 0x10000;
    } else {
        return false;
    }
    // Callers keep *at below length, so the subtraction cannot wrap, and no byte past the end is
    // read.
    if (length - *at - 1 < more) return false;
    for (std::size_t i = 1; i <= more; ++i) {
        char32_t next = text[*at + i];
        if ((next & 0xC0) != 0x80) return false;
        value = value << 6 | (next & 0x3F);
    }
    // The lead byte alone does not settle the range: E0 80 80 decodes to 0, below 0x800, and F4 90
    // 80 80 to 0x110000.
    if (value < least || value > 0x10FFFF) return false;
    *point = value;
    *at += more + 1;
    return true;
}

} // namespace

void utf8_from_utf16(const char16_t* units, std::size_t count, std::string* text) {
    text->clear();
    for (std::size_t i = 0; i < count; ++i) {
        char32_t unit = units[i];
        // A high surrogate that is last, or has no low one after it, is passed on as it stands.
        if (is_high_surrogate(unit) && i + 1 < count && is_low_surrogate(units[i + 1])) {
            unit = 0x10000 + ((unit - 0xD800) << 10) + (char32_t{units[i + 1]} - 0xDC00);
            ++i;
        }
        append_utf8(unit, text);
    }
}

bool utf16_from_utf8(const char* text, std::size_t length, std::u16string* units) {
    // Unsigned, because a negative char would widen to a huge char32_t and match no lead range.
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    units->clear();
    bool after_high_surrogate = false;
    // next_point does the advancing, by at least one byte whenever it succeeds.
    for (std::size_t at = 0; at < length;) {
        char32_t point = 0;
        if (!next_point(bytes, length, &at, &point)) return false;
        // A pair has one four-byte form; two three-byte halves would be a
        // second spelling of the same name.
        if (after_high_surrogate && is_low_surrogate(point)) return false;
        // Renewed for every point, so only directly adjacent halves are refused; ED A0 80, 'A', ED
        // B0 80 passes.
        after_high_surrogate = is_high_surrogate(point);
        append_utf16(point, units);
    }
    return true;
}

void utf16_from_utf8_replacing(const char* text, std::size_t length, std::u16string* units) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    units->clear();
    for (std::size_t at = 0; at < length;) {
        char32_t point = 0;
        if (!next_point(bytes, length, &at, &point)) {
            point = replacement_character;
            // next_point left `at` in place, so this step keeps the loop moving; a cut-short E2 82
            // yields two U+FFFD.
            ++at;
        }
        append_utf16(point, units);
    }
}
