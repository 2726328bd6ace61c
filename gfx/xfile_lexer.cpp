// Tokens of .x file bodies in text and binary form.
#include "gfx/xfile_lexer.h"

#include <charconv>
#include <cstring>

// Binary token codes.
enum : u16 {
    XB_NAME = 1,
    XB_STRING = 2,
    XB_INTEGER = 3,
    XB_GUID = 5,
    XB_INTEGER_LIST = 6,
    XB_FLOAT_LIST = 7,
    XB_OPEN_BRACE = 0x0a,
    XB_CLOSE_BRACE = 0x0b,
    XB_OPEN_PAREN = 0x0c,
    XB_CLOSE_PAREN = 0x0d,
    XB_OPEN_BRACKET = 0x0e,
    XB_CLOSE_BRACKET = 0x0f,
    XB_OPEN_ANGLE = 0x10,
    XB_CLOSE_ANGLE = 0x11,
    XB_DOT = 0x12,
    XB_COMMA = 0x13,
    XB_SEMICOLON = 0x14,
    XB_TEMPLATE = 0x1f,
    XB_FIRST_KEYWORD = 0x28,
    XB_LAST_KEYWORD = 0x34,
};

// Keyword tokens 0x28 to 0x34 as their text spelling.
static const char* const KEYWORDS[] = {"WORD",    "DWORD", "FLOAT",   "DOUBLE",  "CHAR",    "UCHAR", "SWORD",
                                       "SDWORD",  "VOID",  "STRING",  "UNICODE", "CSTRING", "array"};

// The lexer keeps only the pointer it is given, and the text of name, string and GUID tokens is a
// view into those bytes, so the data must outlive the lexer and every token it hands out.
XFileLexer::XFileLexer(const u8* data, size_t size, bool binary, u32 floatBits)
    : m_data(data), m_size(size), m_binary(binary), m_floatBits(floatBits) {}

// Reads at most one token ahead: repeated calls return the same token until Next consumes it.
const XToken& XFileLexer::Peek() {
    if (!m_peeked) {
        m_peek = m_binary ? ReadBinary() : ReadText();
        m_peeked = true;
    }
    return m_peek;
}

// Returns the peeked token and clears the flag, so the following Peek or Next reads a fresh one.
XToken XFileLexer::Next() {
    Peek();
    m_peeked = false;
    return m_peek;
}

// m_tokenStart and m_tokenLine are set at the start of each token, so errors name where the
// offending token began, not where reading stopped.
std::string XFileLexer::Where() const {
    if (m_binary)
        return "byte " + std::to_string(m_tokenStart);
    return "line " + std::to_string(m_tokenLine);
}

void XFileLexer::Fail(const std::string& what) const { throw XFileError(Where() + ": " + what); }

static bool text_is_delimiter(u8 c) {
    switch (c) {
    case ' ':
    case '\t':
    case '\r':
    case '\n':
    case '\f':
    case '\v':
    case '{':
    case '}':
    case '[':
    case ']':
    case '(':
    case ')':
    case ',':
    case ';':
    case '"':
    case '<':
    case '>':
        return true;
    default:
        // A NUL byte ends a word as well, since ReadText skips NULs as whitespace.
        return c == 0;
    }
}

// A word is a number when all of it reads as one.
static void text_classify(XToken& token) {
    const char* begin = token.text.data();
    const char* end = begin + token.text.size();
    // Only a word starting with a digit, sign or dot is tried; "-abc" stays a name because neither
    // parse consumes all of it.
    const char c = *begin;
    if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.'))
        return;
    // from_chars rejects a leading '+', so it is stepped over; "+3" reads as 3.
    const char* from = c == '+' ? begin + 1 : begin;
    i64 integer = 0;
    auto [intEnd, intError] = std::from_chars(from, end, integer);
    // The integer case sets number too, so callers wanting a float can take an integer token. "-0"
    // gives integer 0 and number -0.0, keeping the sign.
    if (intError == std::errc() && intEnd == end) {
        token.kind = XT_INTEGER;
        token.integer = integer;
        token.number = integer == 0 && c == '-' ? -0.0 : (double)integer;
        return;
    }
    // Read as the single-precision number it stands for (a detour through
    // double could round twice).
    float single = 0.0f;
    // Words the integer parse cannot finish fall through to here: "1.5" stops at the dot as an
    // integer; "99999999999999999999" overflows i64 and becomes the float 1e20.
    auto [floatEnd, floatError] = std::from_chars(from, end, single);
    if (floatEnd == end && floatError == std::errc()) {
        token.kind = XT_FLOAT;
        token.number = single;
    } else if (floatEnd == end && floatError == std::errc::result_out_of_range) {
        double wide = 0.0;
        std::from_chars(from, end, wide);
        token.kind = XT_FLOAT;
        token.number = wide;
    }
}

XToken XFileLexer::ReadText() {
    for (;;) {
        while (m_pos < m_size) {
            const u8 c = m_data[m_pos];
            if (c == '\n')
                m_line++;
            // NUL bytes count as whitespace here; newlines are counted as they are skipped so
            // Where reports the right line.
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' || c == 0)
                m_pos++;
            else
                break;
        }
        // Both '#' and '//' comments run to the end of the line; the loop then goes back to skip
        // whitespace after them.
        if (m_pos < m_size &&
            (m_data[m_pos] == '#' || (m_data[m_pos] == '/' && m_pos + 1 < m_size && m_data[m_pos + 1] == '/'))) {
            while (m_pos < m_size && m_data[m_pos] != '\n')
                m_pos++;
            continue;
        }
        break;
    }
    m_tokenStart = m_pos;
    m_tokenLine = m_line;
    XToken token;
    // At the end of the data the token goes back as constructed, with no kind set here.
    if (m_pos >= m_size)
        return token;
    const u8 c = m_data[m_pos];
    switch (c) {
    case '{':
        m_pos++;
        token.kind = XT_OPEN_BRACE;
        return token;
    case '}':
        m_pos++;
        token.kind = XT_CLOSE_BRACE;
        return token;
    case '[':
        m_pos++;
        token.kind = XT_OPEN_BRACKET;
        return token;
    case ']':
        m_pos++;
        token.kind = XT_CLOSE_BRACKET;
        return token;
    case ',':
    case ';':
        m_pos++;
        token.kind = XT_SEPARATOR;
        return token;
    case '(':
    case ')':
    case '>':
        m_pos++;
        token.kind = XT_OTHER;
        return token;
    // The GUID's text excludes both angle brackets and allows only hex digits, dashes and spaces.
    case '<': {
        const size_t start = ++m_pos;
        while (m_pos < m_size && m_data[m_pos] != '>') {
            const u8 g = m_data[m_pos];
            if (!((g >= '0' && g <= '9') || (g >= 'a' && g <= 'f') || (g >= 'A' && g <= 'F') || g == '-' || g == ' '))
                Fail("bad character in a GUID");
            m_pos++;
        }
        if (m_pos >= m_size)
            Fail("GUID without its closing '>'");
        token.kind = XT_GUID;
        token.text = std::string_view((const char*)m_data + start, m_pos - start);
        m_pos++;
        return token;
    }
    case '"': {
        const size_t start = ++m_pos;
        while (m_pos < m_size && m_data[m_pos] != '"') {
            // A backslash steps over the next byte, so an escaped quote does not end the string;
            // the view keeps the escapes as written.
            if (m_data[m_pos] == '\\' && m_pos + 1 < m_size)
                m_pos++;
            // Newlines inside strings are counted so later line numbers stay correct.
            if (m_data[m_pos] == '\n')
                m_line++;
            m_pos++;
        }
        if (m_pos >= m_size)
            Fail("string without its closing quote");
        token.kind = XT_STRING;
        token.text = std::string_view((const char*)m_data + start, m_pos - start);
        m_pos++;
        return token;
    }
    default:
        break;
    }
    const size_t start = m_pos;
    while (m_pos < m_size && !text_is_delimiter(m_data[m_pos]))
        m_pos++;
    token.kind = XT_NAME;
    token.text = std::string_view((const char*)m_data + start, m_pos - start);
    text_classify(token);
    return token;
}

u32 XFileLexer::ReadU32() {
    // Subtraction form avoids overflow and relies on m_pos never passing m_size; the bytes are
    // copied in the machine's byte order.
    if (m_size - m_pos < 4)
        Fail("file ends inside a token");
    u32 value;
    std::memcpy(&value, m_data + m_pos, 4);
    m_pos += 4;
    return value;
}

u16 XFileLexer::ReadU16() {
    if (m_size - m_pos < 2)
        Fail("file ends inside a token");
    u16 value;
    std::memcpy(&value, m_data + m_pos, 2);
    m_pos += 2;
    return value;
}

XToken XFileLexer::ReadBinary() {
    XToken token;
    for (;;) {
        m_tokenStart = m_pos;
        // Inside an integer or float list each element comes out as its own number token with no
        // separators between them; m_tokenStart still moves per element.
        if (m_listLeft > 0) {
            m_listLeft--;
            token.kind = m_listKind;
            if (m_listKind == XT_INTEGER) {
                token.integer = ReadU32();
                token.number = (double)token.integer;
            } else if (m_floatBits == 64) {
                double value;
                std::memcpy(&value, m_data + m_pos, 8);
                m_pos += 8;
                token.number = value;
            } else {
                float value;
                std::memcpy(&value, m_data + m_pos, 4);
                m_pos += 4;
                token.number = value;
            }
            return token;
        }
        if (m_pos >= m_size)
            return token;
        // A single trailing byte cannot hold a two-byte token code.
        if (m_size - m_pos == 1)
            Fail("file ends inside a token");
        const u16 code = ReadU16();
        switch (code) {
        case XB_NAME:
        case XB_STRING: {
            const u32 length = ReadU32();
            // Length is compared against the bytes left rather than added to m_pos, so a huge
            // length cannot wrap the sum.
            if (length > m_size - m_pos)
                Fail("name or string runs past the end of the file");
            token.kind = code == XB_NAME ? XT_NAME : XT_STRING;
            token.text = std::string_view((const char*)m_data + m_pos, length);
            m_pos += length;
            return token;
        }
        case XB_INTEGER:
            token.kind = XT_INTEGER;
            token.integer = ReadU32();
            token.number = (double)token.integer;
            return token;
        case XB_GUID:
            if (m_size - m_pos < 16)
                Fail("file ends inside a GUID");
            token.kind = XT_GUID;
            token.text = std::string_view((const char*)m_data + m_pos, 16);
            m_pos += 16;
            return token;
        case XB_INTEGER_LIST:
        case XB_FLOAT_LIST: {
            const u32 count = ReadU32();
            const size_t bytes = code == XB_INTEGER_LIST ? 4 : m_floatBits / 8;
            // The product is taken in 64 bits so a count near 4G times 8 bytes cannot wrap; e.g. 3
            // floats at 32 bits need 12 bytes after the count.
            if ((u64)count * bytes > m_size - m_pos)
                Fail("list runs past the end of the file");
            m_listKind = code == XB_INTEGER_LIST ? XT_INTEGER : XT_FLOAT;
            m_listLeft = count;
            // The loop restarts so the first element, or the next token for a count of 0, is
            // returned by this same call.
            continue; // an empty list yields nothing
        }
        case XB_OPEN_BRACE:
            token.kind = XT_OPEN_BRACE;
            return token;
        case XB_CLOSE_BRACE:
            token.kind = XT_CLOSE_BRACE;
            return token;
        case XB_OPEN_BRACKET:
            token.kind = XT_OPEN_BRACKET;
            return token;
        case XB_CLOSE_BRACKET:
            token.kind = XT_CLOSE_BRACKET;
            return token;
        case XB_COMMA:
        case XB_SEMICOLON:
            token.kind = XT_SEPARATOR;
            return token;
        case XB_OPEN_PAREN:
        case XB_CLOSE_PAREN:
        case XB_OPEN_ANGLE:
        case XB_CLOSE_ANGLE:
        case XB_DOT:
            token.kind = XT_OTHER;
            return token;
        // The template keyword and the type keywords come back as names spelled as in text files,
        // so the parser sees both forms alike.
        case XB_TEMPLATE:
            token.kind = XT_NAME;
            token.text = "template";
            return token;
        default:
            // Codes 0x28 to 0x34 index the 13 spellings: 0x28 is "WORD", 0x34 is "array".
            if (code >= XB_FIRST_KEYWORD && code <= XB_LAST_KEYWORD) {
                token.kind = XT_NAME;
                token.text = KEYWORDS[code - XB_FIRST_KEYWORD];
                return token;
            }
            Fail("unknown token " + std::to_string(code));
        }
    }
}
