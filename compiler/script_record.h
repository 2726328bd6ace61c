// Compiled scripts: the value unit of the script runtimes and the record that
// one compiled script source becomes. The AI, face-action, game and weapon
// languages fill every list; a map script fills only its functions.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// Value types (variables, results, function return types).
constexpr uint32_t SCRIPT_TYPE_VOID = 0; // return types only
constexpr uint32_t SCRIPT_TYPE_BOOL = 1;
constexpr uint32_t SCRIPT_TYPE_INT = 2;
constexpr uint32_t SCRIPT_TYPE_FLOAT = 3;
constexpr uint32_t SCRIPT_TYPE_STRING = 4;

// Parameter and argument types are the value type minus one.
constexpr uint32_t SCRIPT_PARAM_BOOL = 0;
constexpr uint32_t SCRIPT_PARAM_INT = 1;
constexpr uint32_t SCRIPT_PARAM_FLOAT = 2;
constexpr uint32_t SCRIPT_PARAM_STRING = 3;

// Limits of one compiled script.
constexpr uint32_t SCRIPT_CODE_CAPACITY = 65536; // the last byte is never written
constexpr uint32_t SCRIPT_CODE_ABSENT = 0xFFFFFFFFu;
constexpr int SCRIPT_NAME_SIZE = 32;   // states, events, functions, variables, defines
constexpr int SCRIPT_STRING_MAX = 126; // characters of a string literal
constexpr int SCRIPT_TOKEN_MAX = 255;  // characters of one source token

// What the script runtimes prepare from a record's code on its first run.
struct ScriptPrepared;

// One value of a script stack, variable, argument or command result.
struct ScriptValue {
    uint32_t type;        // SCRIPT_TYPE_BOOL .. SCRIPT_TYPE_STRING
    uint8_t payload[128]; // bool: byte 0; int, float: bytes 0-3; string: NUL-terminated
};
static_assert(sizeof(ScriptValue) == 132);

// An object variable, a state local or a function parameter.
struct ScriptVariableDef {
    char name[SCRIPT_NAME_SIZE];
    uint32_t type; // value type 1-4
};

struct ScriptEventDef {
    char name[SCRIPT_NAME_SIZE];
    uint32_t code; // offset of the event body
    std::vector<ScriptVariableDef> locals; // always empty
    uint8_t instant;                       // 1 for "event_instant"
};

// A state's index in its script is its state number.
struct ScriptStateDef {
    char name[SCRIPT_NAME_SIZE];
    uint32_t onenter = SCRIPT_CODE_ABSENT;
    uint32_t mainloop = SCRIPT_CODE_ABSENT; // absent only while merely declared
    uint32_t onexit = SCRIPT_CODE_ABSENT;
    std::vector<ScriptEventDef> events;
    std::vector<ScriptVariableDef> locals;
};

// A function's index in its script is the operand of the call header.
struct ScriptFunctionDef {
    char name[SCRIPT_NAME_SIZE];
    uint32_t returnType;               // value type 0-4
    std::vector<uint32_t> parameters;  // parameter types 0-3
    uint32_t code = SCRIPT_CODE_ABSENT; // absent while only declared
    std::vector<ScriptVariableDef> locals; // one per parameter
};

struct ScriptRecord {
    char name[260] = "";   // the source's file name; scripts are looked up by it
    char folder[260] = ""; // includes are read from the same folder
    std::unique_ptr<uint8_t[]> code; // SCRIPT_CODE_CAPACITY bytes, zeroed past the code
    uint32_t capacity = 0;
    uint32_t size = 0; // bytes of code written; nothing runs beyond them
    std::vector<ScriptStateDef> states;       // in order of first appearance
    std::vector<ScriptEventDef> events;       // top-level events, in source order
    std::vector<ScriptFunctionDef> functions; // in order of first appearance
    std::vector<ScriptVariableDef> variables; // object variables
    // The runtime's decoded form of the code, made when the script first runs
    // and dropped when the record is compiled again.
    mutable std::shared_ptr<const ScriptPrepared> prepared;
};
