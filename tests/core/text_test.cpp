// Texts cut into fields of fixed size keep every UTF-8 character whole, and
// keep bytes that are no UTF-8 (the single-byte text of older files and of
// the game's own typing) as they are.
#include "core/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct CutCase {
    const char* what;
    const char* text;
    size_t capacity; // the field's bytes, its terminator included
    const char* kept;
};

// Each expected text is what a reader of the field sees: the characters
// before the cut that fit whole.
const CutCase text_CUTS[] = {
    {"plain letters", "abcdefgh", 6, "abcde"},
    {"a text that fits", "\xC3\xA4", 3, "\xC3\xA4"},
    {"two-byte characters, the cut after the first byte of one", "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4", 6,
     "\xC3\xA4\xC3\xA4"},
    {"two-byte characters, the cut between two", "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4", 5, "\xC3\xA4\xC3\xA4"},
    {"a three-byte character, the cut after its first byte", "abc\xE2\x82\xAC", 5, "abc"},
    {"a three-byte character, the cut after its second byte", "ab\xE2\x82\xAC", 5, "ab"},
    {"three-byte characters after a letter", "a\xE2\x82\xAC\xE2\x82\xAC", 6, "a\xE2\x82\xAC"},
    {"a four-byte character, the cut after its third byte", "a\xF0\x9F\x98\x80"
                                                            "b",
     5, "a"},
    {"a four-byte character that just fits", "a\xF0\x9F\x98\x80"
                                             "b",
     6, "a\xF0\x9F\x98\x80"},
    {"a four-byte character, the cut after its first byte", "abc\xF0\x9F\x98\x80", 5, "abc"},
    {"Latin-1 letters", "Jos\xE9 Mar\xED" "a", 5, "Jos\xE9"},
    {"Latin-1 letters at the cut", "ab\xE9\xE9\xE9", 4, "ab\xE9"},
    {"a Latin-1 letter before a plain one at the cut", "ab\xC3(", 4, "ab\xC3"},
    {"bytes that only continue", "\x80\x80\x80\x80", 3, "\x80\x80"},
    {"an overlong form", "a\xC0\xAF", 3, "a\xC0"},
    {"an encoded surrogate", "a\xED\xA0\x80", 3, "a\xED"},
    {"past the last code point", "a\xF4\x90\x80\x80", 4, "a\xF4\x90"},
};

} // namespace

TEST(Text, CopyCutsAtAWholeCharacterAndKeepsOtherBytes)
{
    for (const CutCase& c : text_CUTS) {
        char field[16];
        memset(field, 'x', sizeof(field));
        TEXT_Copy(field, c.capacity, c.text);
        EXPECT_EQ(std::string(field), std::string(c.kept)) << c.what;
        // The same text as a run of bytes without a terminator.
        char run[32];
        memset(run, 'y', sizeof(run));
        memcpy(run, c.text, strlen(c.text));
        TEXT_CopyBytes(field, c.capacity, run, strlen(c.text));
        EXPECT_EQ(std::string(field), std::string(c.kept)) << c.what << ", from a run of bytes";
        // Formatted into the field.
        TEXT_Format(field, c.capacity, "%s", c.text);
        EXPECT_EQ(std::string(field), std::string(c.kept)) << c.what << ", formatted";
    }
    char field[4] = "abc";
    TEXT_Copy(field, nullptr);
    EXPECT_STREQ(field, "");
}

TEST(Text, AppendAndFormatCutAtAWholeCharacter)
{
    char field[6] = "ab";
    TEXT_Append(field, "\xE2\x82\xAC\xE2\x82\xAC"); // "€€": room for one
    EXPECT_STREQ(field, "ab\xE2\x82\xAC");
    char formatted[5];
    TEXT_Format(formatted, sizeof(formatted), "%s-%s", "\xC3\xA4", "\xC3\xA4\xC3\xA4"); // "ä-ää"
    EXPECT_STREQ(formatted, "\xC3\xA4-");
    TEXT_Format(formatted, sizeof(formatted), "%d\xC3\xA4", 123); // "123ä"
    EXPECT_STREQ(formatted, "123");
}

namespace {

struct OlderCase {
    const char* what;
    const char* stored; // the bytes an older file holds
    size_t capacity;
    const char* shown; // UTF-8 of the characters they stand for
};

// What an older map's bytes stand for in the Western Windows code page,
// character by character as its chart has them.
const OlderCase text_OLDER[] = {
    {"plain letters", "Quarn", 16, "Quarn"},
    {"the Latin-1 name of a publisher",
     "Soci\xE9t\xE9 G\xE9n\xE9rale des \xC9" "diteurs", 64,
     "Soci\xC3\xA9t\xC3\xA9 G\xC3\xA9n\xC3\xA9rale des \xC3\x89" "diteurs"},
    {"the euro sign, quotes and a dash of the code page", "\x80 \x93" "a\x94 \x96", 32,
     "\xE2\x82\xAC \xE2\x80\x9C" "a\xE2\x80\x9D \xE2\x80\x93"},
    {"the last byte", "\xFF", 8, "\xC3\xBF"},
    {"a byte the code page leaves undefined", "a\x81" "b", 8, "a\xEF\xBF\xBD" "b"},
    {"UTF-8 kept as it is", "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80", 16, "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80"},
    {"UTF-8 beside an older byte", "\xC3\xA4\xE4", 8, "\xC3\xA4\xC3\xA4"},
    {"a lead byte without the rest of its character", "\xE2\x82" "x", 8, "\xC3\xA2\xE2\x80\x9A" "x"},
    {"the field's end before a whole character", "ab\xE9\xE9", 6, "ab\xC3\xA9"},
    {"the field's end inside a character", "ab\x80", 5, "ab"},
};

} // namespace

TEST(Text, AnOlderTextShowsAsTheCharactersItStandsFor)
{
    for (const OlderCase& c : text_OLDER) {
        char field[64];
        memset(field, 'x', sizeof(field));
        TEXT_CopyAsUtf8(field, c.capacity, c.stored);
        EXPECT_STREQ(field, c.shown) << c.what;
    }
    char none[4] = "abc";
    TEXT_CopyAsUtf8(none, sizeof(none), nullptr);
    EXPECT_STREQ(none, "");
}
