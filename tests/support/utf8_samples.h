// Runs of two-, three- and four-byte UTF-8 characters that tests put into
// fields of fixed size: repeated, they bring the field's end inside a
// character after each of its bytes in one field or another.
#pragma once

namespace utf8_samples {

constexpr const char* MIXED = "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80";        // "ä€😀"
constexpr const char* UMLAUT = "\xC3\xA4";                                   // "ä"
constexpr const char* KANJI = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";        // "日本語"
constexpr const char* LETTER_KANJI = "a\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"; // "a日本語"
constexpr const char* LETTER_TWO_KANJI = "x\xE6\x97\xA5\xE6\x9C\xAC";         // "x日本"
constexpr const char* GREEK_EURO = "\xCE\xA9\xE2\x82\xAC";                   // "Ω€"
constexpr const char* GREEK_EURO_UMLAUT = "\xCE\xA9\xE2\x82\xAC\xC3\xA4";     // "Ω€ä"
constexpr const char* EURO_UMLAUT = "\xE2\x82\xAC\xC3\xA4";                  // "€ä"
constexpr const char* LETTERS_EMOJI = "ab\xF0\x9F\x98\x80";                  // "ab😀"
constexpr const char* EMOJI = "\xF0\x9F\x98\x80";                            // "😀"
constexpr const char* LETTER_EURO = "a\xE2\x82\xAC";                         // "a€"

} // namespace utf8_samples
