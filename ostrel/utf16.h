// Text between UTF-8, in which ostrel takes names and messages, and
// UTF-16, in which Windows gives a program its arguments and opens files.
//
// A Windows name is any sequence of 16-bit units: it may hold a lone
// surrogate, which is no character and has no UTF-8 form.  Such a unit is
// written in the three-byte form that UTF-8 would give its value (as the
// WTF-8 encoding does), so that every name converts, and converts back to
// the very same units.  Built everywhere, so that the tests run anywhere.
#pragma once

#include <cstddef>
#include <string>

// The UTF-8 form of `count` units.
void utf8_from_utf16(const char16_t* units, std::size_t count, std::string* text);

// The units of `length` bytes of UTF-8 (a lone surrogate in its three-byte
// form allowed); false, with `units` unspecified, for any other bytes: a
// byte that starts no character, a sequence cut short or longer than it
// need be, a value past U+10FFFF, or a surrogate pair written as two
// three-byte sequences.
bool utf16_from_utf8(const char* text, std::size_t length, std::u16string* units);

// The same for text to be shown: each byte that starts no valid sequence
// becomes U+FFFD, and the rest is read on from the next byte.
void utf16_from_utf8_replacing(const char* text, std::size_t length, std::u16string* units);
