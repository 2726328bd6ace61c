// Instruction headers of the compiled scripts. Every instruction is one
// header byte followed by its operands, little-endian and unaligned; code
// offsets and jump targets are absolute offsets into the script's buffer.
#pragma once

#include <cstdint>

// The bytecode of the AI, face-action, game and weapon languages.
enum ScriptHeader : uint8_t {
    SCRIPT_OP_COMMAND = 0,       // u16 command index
    SCRIPT_OP_END_EVENT = 1,
    SCRIPT_OP_CALL = 2,          // u32 function index
    SCRIPT_OP_RETURN = 3,
    SCRIPT_OP_END_ONENTER = 4,
    SCRIPT_OP_END_MAINLOOP = 5,
    SCRIPT_OP_END_ONEXIT = 6,
    SCRIPT_OP_LOGICAL_OR = 7,    // 7-22: the binary operators
    SCRIPT_OP_LOGICAL_AND = 8,
    SCRIPT_OP_BIT_OR = 9,
    SCRIPT_OP_BIT_XOR = 10,
    SCRIPT_OP_BIT_AND = 11,
    SCRIPT_OP_EQUAL = 12,
    SCRIPT_OP_NOT_EQUAL = 13,
    SCRIPT_OP_LESS = 14,
    SCRIPT_OP_GREATER = 15,
    SCRIPT_OP_LESS_EQUAL = 16,
    SCRIPT_OP_GREATER_EQUAL = 17,
    SCRIPT_OP_ADD = 18,
    SCRIPT_OP_SUBTRACT = 19,
    SCRIPT_OP_MULTIPLY = 20,
    SCRIPT_OP_DIVIDE = 21,
    SCRIPT_OP_REMAINDER = 22,
    SCRIPT_OP_PUSH_BOOL = 23,    // u8; never emitted by the compilers
    SCRIPT_OP_PUSH_INT = 24,     // i32
    SCRIPT_OP_PUSH_FLOAT = 25,   // 32 bits; never emitted by the compilers
    SCRIPT_OP_PUSH_STRING = 26,  // u8 n, n-1 characters, a 0 byte
    SCRIPT_OP_PUSH_VARIABLE = 27, // u32 object variable index
    SCRIPT_OP_PUSH_LOCAL = 28,   // u32 local index
    SCRIPT_OP_POP = 29,
    SCRIPT_OP_JUMP_IF_FALSE = 30, // u32 target
    SCRIPT_OP_JUMP = 31,         // u32 target
    SCRIPT_OP_SWITCH = 32,       // u32 count, count x (i32 value, u32 target)
    SCRIPT_OP_ASSIGN_VARIABLE = 33, // 33-40: = += -= *= /= %= ++ -- on a variable
    SCRIPT_OP_ASSIGN_LOCAL = 41,    // 41-48: the same on a local
    SCRIPT_OP_LAST = 48,
};

// The map script bytecode numbers its headers differently: no state headers,
// header 1 starts a face action, and every header from the binary operators
// on sits three lower than in the state-script bytecode.
enum MapScriptHeader : uint8_t {
    MAPSCRIPT_OP_COMMAND = 0,
    MAPSCRIPT_OP_FACE_ACTION = 1, // string: the face-action type's name
    MAPSCRIPT_OP_CALL = 2,
    MAPSCRIPT_OP_RETURN = 3,
    MAPSCRIPT_OP_LOGICAL_OR = 4,  // 4-19: the binary operators
    MAPSCRIPT_OP_PUSH_INT = 21,
    MAPSCRIPT_OP_PUSH_STRING = 23,
    MAPSCRIPT_OP_PUSH_VARIABLE = 24, // never emitted
    MAPSCRIPT_OP_PUSH_LOCAL = 25,    // a parameter of the running function
    MAPSCRIPT_OP_POP = 26,
    MAPSCRIPT_OP_JUMP_IF_FALSE = 27,
    MAPSCRIPT_OP_JUMP = 28,
    MAPSCRIPT_OP_SWITCH = 29,
    MAPSCRIPT_OP_ASSIGN_VARIABLE = 30, // 30-37, never emitted
    MAPSCRIPT_OP_ASSIGN_LOCAL = 38,    // 38-45: = += -= *= /= %= ++ --
    MAPSCRIPT_OP_LAST = 45,
};

// The map header of a state-script header from the binary operators on.
constexpr uint8_t MAPSCRIPT_HEADER_SHIFT = 3;
