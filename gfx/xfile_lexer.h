// The tokens of a .x file body, text or binary, as one stream: the parser
// does not see which form it reads. Binary integer and float lists come out
// one number at a time; binary keyword tokens (template, array, DWORD, ...)
// come out as names spelled as in text. Part of the .x reader only.
#pragma once

#include "gfx/types.h"

#include <stdexcept>
#include <string>
#include <string_view>

// Why a file is refused; the reader turns it into its error text.
struct XFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum XTokenKind : u32 {
    XT_END,
    XT_NAME,
    XT_STRING,
    XT_INTEGER,
    XT_FLOAT,
    XT_GUID,
    XT_OPEN_BRACE,
    XT_CLOSE_BRACE,
    XT_OPEN_BRACKET,
    XT_CLOSE_BRACKET,
    XT_SEPARATOR, // comma or semicolon
    XT_OTHER,     // parentheses, angle brackets and dots outside GUIDs
};

struct XToken {
    XTokenKind kind = XT_END;
    std::string_view text; // names and strings (points into the file or a static keyword)
    i64 integer = 0;
    double number = 0.0;   // floats; integers too
};

class XFileLexer {
public:
    XFileLexer(const u8* data, size_t size, bool binary, u32 floatBits);
    const XToken& Peek();
    XToken Next();
    // Bytes not yet read: bounds the counts a file may claim.
    size_t Remaining() const { return m_size - m_pos; }
    // Smallest number of bytes a number can take in this form.
    size_t BytesPerNumber() const { return m_binary ? 4 : 1; }
    // Where the next token starts, for error texts ("line 12", "byte 345").
    std::string Where() const;
    [[noreturn]] void Fail(const std::string& what) const;

private:
    XToken ReadText();
    XToken ReadBinary();
    u32 ReadU32();
    u16 ReadU16();

    const u8* m_data;
    size_t m_size;
    size_t m_pos = 0;
    size_t m_tokenStart = 0;
    u32 m_line = 1, m_tokenLine = 1;
    bool m_binary;
    u32 m_floatBits;
    bool m_peeked = false;
    XToken m_peek;
    // The binary list being read: its kind and how many numbers are left.
    XTokenKind m_listKind = XT_END;
    u32 m_listLeft = 0;
};
