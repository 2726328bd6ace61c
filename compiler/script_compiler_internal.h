// Shared by the compiler's source files only: the compile context and the
// steps that the reading, expression, statement and declaration parts call
// in one another. Step names in messages are the language's prefix followed
// by the step ("aiscriptparse_" "RequireToken").
#pragma once

#include "core/parser.h"
#include "compiler/script_bytecode.h"
#include "compiler/script_compiler.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct ScriptFreeDeleter {
    void operator()(char* text) const { free(text); }
};

// One open source file: the script, or a ".h" file it includes.
struct ScriptFileFrame {
    char name[260];
    std::unique_ptr<char, ScriptFreeDeleter> text; // followed by one 0 byte
    const char* cursor;
    uint32_t resume; // where reading goes on when this frame is on top again
    int32_t line;    // saved while another file is above this one
    bool header;     // opened by "#include"
};

struct ScriptDefine {
    char name[SCRIPT_NAME_SIZE];
    int32_t value;
};

struct ScriptCaseLabel {
    int32_t value;
    bool isDefault;
    uint32_t offset;
};

// Where a function was first declared, for the report of functions that are
// declared and never defined.
struct ScriptFunctionSite {
    char file[260];
    int32_t line;
};

// Names to the index of their first entry in a list, without regard to
// case; lookups by name are the compiler's most frequent work.
class CScriptNameIndex {
public:
    // cut: the names keep 31 characters, so a longer name is looked up by those.
    explicit CScriptNameIndex(bool cut) : m_cut(cut) {}
    int32_t Find(const char* name) const;
    void Add(const char* name, int32_t index); // keeps the first index of a name

private:
    std::string Key(const char* name) const;
    std::unordered_map<std::string, int32_t> m_first;
    bool m_cut;
};

struct ScriptCompiler {
    const ScriptLanguage& language;
    ScriptRecord& record;

    char token[SCRIPT_TOKEN_MAX + 1] = "";
    bool quoted = false;
    char peek[SCRIPT_TOKEN_MAX + 1] = "";

    uint8_t* code = nullptr;
    uint32_t written = 0;

    // The open scope: at most one is set.
    ScriptStateDef* state = nullptr;
    ScriptFunctionDef* function = nullptr;
    ScriptEventDef* event = nullptr;

    std::vector<int32_t> constants;
    std::vector<ScriptDefine> defines;
    std::vector<ScriptFileFrame> files;
    std::vector<std::vector<ScriptCaseLabel>> cases;
    std::vector<std::vector<uint32_t>> breaks;
    std::vector<std::vector<uint32_t>> continues;
    std::vector<ScriptFunctionSite> functionSites; // parallel to record.functions

    CScriptNameIndex defineNames{false};
    CScriptNameIndex stateNames{false};
    CScriptNameIndex functionNames{true};
    CScriptNameIndex variableNames{true}; // the record's object variables

    // A switch body whose end can be reached runs into its case table; these
    // two tell whether it can (see scriptcompiler_EndReachable).
    uint32_t lastUnconditionalEnd = 0; // offset after the latest jump or return
    uint32_t lastTarget = 0;           // highest jump target or label offset given

    int32_t depth = 0; // nesting of statements and primary expressions

    // The tokenizer's messages name the file being read (the top of the file
    // stack); the name it gave before is given back when the compile ends.
    const char* outerFileName;

    ScriptCompiler(const ScriptLanguage& l, ScriptRecord& r) : language(l), record(r), outerFileName(PARSER_GetFileName()) {}
    ~ScriptCompiler() { PARSER_SetFileName(outerFileName); }
    ScriptCompiler(const ScriptCompiler&) = delete;
    ScriptCompiler& operator=(const ScriptCompiler&) = delete;
};

// Expressions and statements may nest this deep; deeper source would
// exhaust the stack of the thread that compiles it.
constexpr int32_t SCRIPT_NESTING_MAX = 200;

// Errors. scriptcompiler_Error frames the message with the file and line and
// ends the program; scriptcompiler_Fatal ends it with the message alone. A
// null step gives a message without the step name.
[[noreturn]] void scriptcompiler_Error(ScriptCompiler& c, const char* step, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
[[noreturn]] void scriptcompiler_ErrorAt(ScriptCompiler& c, const char* file, int32_t line, const char* step,
                                         const char* format, ...) __attribute__((format(printf, 5, 6)));
[[noreturn]] void scriptcompiler_Fatal(ScriptCompiler& c, const char* step, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
constexpr const char* SCRIPT_STEP_ENTRY = ""; // the language's entry name

// Source reading.
void scriptcompiler_PushFile(ScriptCompiler& c, bool header, const char* name, const char* folder);
void scriptcompiler_PushText(ScriptCompiler& c, const char* name, char* text);
void scriptcompiler_PopFile(ScriptCompiler& c);
ScriptFileFrame& scriptcompiler_TopFile(ScriptCompiler& c);
void scriptcompiler_AdvanceToken(ScriptCompiler& c);
bool scriptcompiler_ReadToken(ScriptCompiler& c);
void scriptcompiler_RequireToken(ScriptCompiler& c, const char* text);
const char* scriptcompiler_PeekToken(ScriptCompiler& c);
bool scriptcompiler_TokenIs(const ScriptCompiler& c, const char* text);
bool scriptcompiler_IsTokenNumeric(const char* token);
int32_t scriptcompiler_TokenValue(const char* token);
void scriptcompiler_ParseDefine(ScriptCompiler& c);
void scriptcompiler_ParseInclude(ScriptCompiler& c);
int32_t scriptcompiler_FindDefine(const ScriptCompiler& c, const char* name);

// Bytecode writers. Headers are given in the state-script numbering and
// written in the language's own.
uint8_t scriptcompiler_Header(const ScriptCompiler& c, uint8_t header);
void scriptcompiler_WriteHeader(ScriptCompiler& c, uint8_t header);
void scriptcompiler_WriteByte(ScriptCompiler& c, uint8_t value);
void scriptcompiler_WriteShort(ScriptCompiler& c, uint16_t value);
void scriptcompiler_WriteDazu(ScriptCompiler& c, uint32_t value);
void scriptcompiler_WriteString(ScriptCompiler& c, const char* text);
void scriptcompiler_InsertPushInt(ScriptCompiler& c, uint32_t position, int32_t value);
// A jump with the placeholder target; answers the operand's position.
uint32_t scriptcompiler_WriteJump(ScriptCompiler& c, uint8_t header);
void scriptcompiler_WriteJumpTo(ScriptCompiler& c, uint8_t header, uint32_t target);
void scriptcompiler_Patch(ScriptCompiler& c, uint32_t position, uint32_t target);
void scriptcompiler_MarkUnconditional(ScriptCompiler& c);
void scriptcompiler_MarkTarget(ScriptCompiler& c, uint32_t target);

// Name lookups (first match, without regard to case).
int32_t scriptcompiler_FindState(const ScriptCompiler& c, const char* name);
int32_t scriptcompiler_FindFunction(const ScriptCompiler& c, const char* name);
// The open scope's locals, or null at the top level.
std::vector<ScriptVariableDef>* scriptcompiler_ScopeLocals(ScriptCompiler& c);
int32_t scriptcompiler_FindVariable(const std::vector<ScriptVariableDef>* list, const char* name);
int32_t scriptcompiler_FindObjectVariable(const ScriptCompiler& c, const char* name);

// Expressions.
void scriptcompiler_EvaluateExpression(ScriptCompiler& c);
bool scriptcompiler_EvaluateLevel(ScriptCompiler& c, int level);
int32_t scriptcompiler_EvaluateConstantExpression(ScriptCompiler& c, size_t base);
void scriptcompiler_ParseCommand(ScriptCompiler& c, int32_t index);
void scriptcompiler_ParseFunction(ScriptCompiler& c);

// Statements.
void scriptcompiler_ParseStatement(ScriptCompiler& c);
void scriptcompiler_ParseBlock(ScriptCompiler& c);

// Declarations.
void scriptcompiler_ParseFile(ScriptCompiler& c);

// Counts one level of nesting for as long as it lives.
class CScriptNesting {
public:
    CScriptNesting(ScriptCompiler& c, const char* step);
    ~CScriptNesting() { --m_compiler.depth; }

private:
    ScriptCompiler& m_compiler;
};
