// Shared by the compiler tests: compiling sources held in strings, the bytes
// they give, the fatal text they end with, and a program folder whose
// scriptdefs archive holds script files.
#pragma once

#include "core/parser.h"
#include "compiler/script_compiler.h"
#include "tests/support/test_support.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A bytecode sequence built header by header.
class Code {
public:
    Code& h(uint8_t header) { return b(header); }
    Code& b(uint8_t value) { m_bytes.push_back(value); return *this; }
    Code& u16(uint16_t value) { return b(uint8_t(value)).b(uint8_t(value >> 8)); }
    Code& u32(uint32_t value) { return u16(uint16_t(value)).u16(uint16_t(value >> 16)); }
    Code& i32(int32_t value) { return u32(uint32_t(value)); }
    Code& str(const std::string& text)
    {
        b(uint8_t(text.size() + 1));
        for (char c : text)
            b(uint8_t(c));
        return b(0);
    }
    Code& push(int32_t value) { return h(24).i32(value); } // state-script numbering
    uint32_t size() const { return uint32_t(m_bytes.size()); }
    const std::vector<uint8_t>& bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

// Compiles text as the named script of the language; the bytes written.
std::vector<uint8_t> TEST_Compile(ScriptLanguageId language, const std::string& text, ScriptRecord* out = nullptr,
                                  const char* name = "test.txt");
// The fatal error text the compile ends with, or "" when it compiles.
std::string TEST_CompileError(ScriptLanguageId language, const std::string& text, const char* name = "test.txt");
// The text of a compile error: the message framed with the file and line.
std::string TEST_Framed(const std::string& message, const std::string& file, int line);

// The language's short name in test names and output ("ai", "map", ...).
const char* TEST_LanguageName(ScriptLanguageId language);

// Face-action types known to map scripts while a test runs.
bool TEST_IsFaceActionType(const char* name);

// A program folder whose scriptdefs archive holds the given files
// (archive member name to content), mounted as the package file system for
// the lifetime of the object.
class ScriptFolders {
public:
    explicit ScriptFolders(const std::map<std::string, std::string>& files);
    ScriptFolders(const ScriptFolders&) = delete;
    ~ScriptFolders();

private:
    TempFolder m_root;
};

// The members of the sample data's scriptdefs archive, read from the source tree.
std::map<std::string, std::string> TEST_SampleScriptdefs();
