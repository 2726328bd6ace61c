// Expressions: a precedence chain of binary operators over primaries,
// compiled in one pass to stack code. Integer constants are folded as they
// meet; a constant waits on the constant stack until an operator with a
// non-constant operand, or the end of the expression, writes it.
#include "compiler/script_compiler_internal.h"

#include "core/error.h"
#include "core/text.h"

#include <climits>
#include <cstring>

struct ScriptOperator {
    const char* text;
    uint8_t header;
};

// Lowest precedence first; level 10 is the primary.
static const ScriptOperator scriptcompiler_operators[9][4] = {
    {{"||", SCRIPT_OP_LOGICAL_OR}},
    {{"&&", SCRIPT_OP_LOGICAL_AND}},
    {{"|", SCRIPT_OP_BIT_OR}},
    {{"^", SCRIPT_OP_BIT_XOR}},
    {{"&", SCRIPT_OP_BIT_AND}},
    {{"==", SCRIPT_OP_EQUAL}, {"!=", SCRIPT_OP_NOT_EQUAL}},
    {{"<", SCRIPT_OP_LESS}, {">", SCRIPT_OP_GREATER}, {"<=", SCRIPT_OP_LESS_EQUAL}, {">=", SCRIPT_OP_GREATER_EQUAL}},
    {{"+", SCRIPT_OP_ADD}, {"-", SCRIPT_OP_SUBTRACT}},
    {{"*", SCRIPT_OP_MULTIPLY}, {"/", SCRIPT_OP_DIVIDE}, {"%", SCRIPT_OP_REMAINDER}},
};

static const char* const scriptcompiler_levelSteps[10] = {
    "EvaluateLogicalOr", "EvaluateLogicalAnd", "EvaluateBitOr", "EvaluateBitXor", "EvaluateBitAnd",
    "EvaluateEquality", "EvaluateRelational", "EvaluateAdditive", "EvaluateMultiplicative", "EvaluateFinal"};

// Folds one operator on the two top constants: the left operand below, the
// right one on top; the result replaces the left operand.
static void scriptcompiler_Fold(ScriptCompiler& c, uint8_t header)
{
    // The right operand is on top and the left one below it. The caller guarantees that both
    // operands were pushed, so the stack holds at least two values here.
    const int32_t b = c.constants.back();
    c.constants.pop_back();
    const int32_t a = c.constants.back();
    // Add, subtract and multiply are done on unsigned copies so that overflow wraps instead of
    // being undefined. For example, 2147483647 + 1 folds to -2147483648.
    const uint32_t ua = uint32_t(a), ub = uint32_t(b);
    int32_t result = 0;
    switch (header) {
    case SCRIPT_OP_LOGICAL_OR: result = (a != 0 || b != 0) ? 1 : 0; break;
    case SCRIPT_OP_LOGICAL_AND: result = (a != 0 && b != 0) ? 1 : 0; break;
    case SCRIPT_OP_BIT_OR: result = a | b; break;
    case SCRIPT_OP_BIT_XOR: result = a ^ b; break;
    case SCRIPT_OP_BIT_AND: result = a & b; break;
    // Comparisons and the logical operators fold to 0 or 1.
    case SCRIPT_OP_EQUAL: result = a == b; break;
    case SCRIPT_OP_NOT_EQUAL: result = a != b; break;
    case SCRIPT_OP_LESS: result = a < b; break;
    case SCRIPT_OP_GREATER: result = a > b; break;
    case SCRIPT_OP_LESS_EQUAL: result = a <= b; break;
    case SCRIPT_OP_GREATER_EQUAL: result = a >= b; break;
    case SCRIPT_OP_ADD: result = int32_t(ua + ub); break;
    case SCRIPT_OP_SUBTRACT: result = int32_t(ua - ub); break;
    case SCRIPT_OP_MULTIPLY: result = int32_t(ua * ub); break;
    case SCRIPT_OP_DIVIDE:
    case SCRIPT_OP_REMAINDER:
        // Neither has a result that the runtimes could match: refuse them.
        if (b == 0)
            scriptcompiler_Error(c, "WriteStackExpressionToBuffer", "Division by zero in constant expression!");
        // -2147483648 / -1 has no int32 result, and neither has its remainder, so both are refused
        // before the division runs.
        if (a == INT_MIN && b == -1)
            scriptcompiler_Error(c, "WriteStackExpressionToBuffer", "Integer overflow in constant expression!");
        result = header == SCRIPT_OP_DIVIDE ? a / b : a % b;
        break;
    default:
        ERROR_ThrowError("%s%s: Unknown header, \"%d\"!", c.language.prefix, "WriteStackExpressionToBuffer", header);
    }
    // The result takes the left operand's slot, so the stack shrinks by one: [3, 4] with ADD
    // becomes [7].
    c.constants.back() = result;
}

// Precondition: the constant stack is not empty.
static int32_t scriptcompiler_PopConstant(ScriptCompiler& c)
{
    const int32_t value = c.constants.back();
    c.constants.pop_back();
    return value;
}

// A push is 5 bytes, the header and then a 4-byte value. InsertPushInt makes room for exactly this
// size.
static void scriptcompiler_WritePushInt(ScriptCompiler& c, int32_t value)
{
    scriptcompiler_WriteHeader(c, SCRIPT_OP_PUSH_INT);
    scriptcompiler_WriteDazu(c, uint32_t(value));
}

static bool scriptcompiler_EvaluateFinal(ScriptCompiler& c);

// One level of the chain (1-9); answers whether its result is constant.
bool scriptcompiler_EvaluateLevel(ScriptCompiler& c, int level)
{
    // Level 10 ends the recursion at a primary.
    if (level == 10)
        return scriptcompiler_EvaluateFinal(c);
    // The left operand is parsed one level higher, so tighter operators bind first. The loop makes
    // each level left-associative: "10 - 3 - 2" folds as (10 - 3) - 2 = 3.
    bool constant = scriptcompiler_EvaluateLevel(c, level + 1);
    for (;;) {
        // The current token is still the left operand's last token, so the operator is only
        // peeked. This match is case-sensitive, unlike TokenIs.
        const char* next = scriptcompiler_PeekToken(c);
        const ScriptOperator* op = nullptr;
        for (const ScriptOperator& candidate : scriptcompiler_operators[level - 1])
            if (candidate.text && strcmp(candidate.text, next) == 0)
                op = &candidate;
        if (!op)
            return constant;
        const uint8_t header = op->header;
        scriptcompiler_AdvanceToken(c);
        // The first advance takes the operator and the second takes the right operand's first
        // token, which EvaluateFinal reads as c.token.
        scriptcompiler_AdvanceToken(c);
        // This is where the right operand's code begins, so that a pending left constant can be
        // inserted in front of it.
        const uint32_t rightStart = c.written;
        const bool rightConstant = scriptcompiler_EvaluateLevel(c, level + 1);
        // When both sides are constant, no code is written and the result stays constant. For
        // example, "2 * 3" pushes 2 and 3, then folds them to 6.
        if (constant && rightConstant) {
            scriptcompiler_Fold(c, header);
            continue;
        }
        // The runtime stack must get the left value before the right one. "1 + x" therefore has
        // PUSH_INT 1 inserted before x's code, while "x + 1" writes its push after x's code. When
        // both sides are non-constant, both are already written.
        if (constant)
            scriptcompiler_InsertPushInt(c, rightStart, scriptcompiler_PopConstant(c));
        else if (rightConstant)
            scriptcompiler_WritePushInt(c, scriptcompiler_PopConstant(c));
        scriptcompiler_WriteHeader(c, header);
        constant = false;
    }
}

// The constant stack is measured from its depth when the expression began,
// so that an expression inside the arguments of a call that is itself the
// right operand of a constant ('1 + f(2)') sees only its own values.
void scriptcompiler_EvaluateExpression(ScriptCompiler& c)
{
    const size_t base = c.constants.size();
    // A constant result leaves exactly one value above base, which is written as a push. A
    // non-constant result must leave nothing above base.
    if (scriptcompiler_EvaluateLevel(c, 1)) {
        if (c.constants.size() != base + 1)
            scriptcompiler_Error(c, "EvaluateExpression", "Bad expression encountered!");
        scriptcompiler_WritePushInt(c, scriptcompiler_PopConstant(c));
    } else if (c.constants.size() != base) {
        scriptcompiler_Error(c, "EvaluateExpression", "Bad expression encountered!");
    }
}

int32_t scriptcompiler_EvaluateConstantExpression(ScriptCompiler& c, size_t base)
{
    // The caller has run EvaluateLevel from base. A non-constant expression leaves the stack at
    // base, so it fails here as well.
    if (c.constants.size() != base + 1)
        scriptcompiler_Error(c, "EvaluateConstantExpression", "Bad expression encountered!");
    return scriptcompiler_PopConstant(c);
}

// The argument list of a call, the current token being "(": answers the
// number of arguments written.
static int32_t scriptcompiler_ParseArguments(ScriptCompiler& c, const char* step, const char* kind, const char* name)
{
    // Each argument is compiled by EvaluateExpression, so its value is pushed at run time in
    // source order. The count is 0 for "f()".
    int32_t count = 0;
    scriptcompiler_AdvanceToken(c);
    while (!scriptcompiler_TokenIs(c, ")")) {
        scriptcompiler_EvaluateExpression(c);
        // This moves from the argument's last token onto the "," or ")" after it.
        scriptcompiler_AdvanceToken(c);
        ++count;
        if (scriptcompiler_TokenIs(c, ")"))
            break;
        if (!scriptcompiler_TokenIs(c, ","))
            scriptcompiler_Error(c, step, "Unknown token \"%s\" found in %s \"%s\"!", c.token, kind, name);
        scriptcompiler_AdvanceToken(c);
    }
    return count;
}

void scriptcompiler_ParseCommand(ScriptCompiler& c, int32_t index)
{
    const char* name = c.language.getCommandName(index);
    scriptcompiler_RequireToken(c, "(");
    const int32_t count = scriptcompiler_ParseArguments(c, "ParseCommand", "command", name);
    // The count must equal the number of arguments the language gives for the command. The index
    // is written as 2 bytes after the header.
    if (count != c.language.getNumArguments(index))
        scriptcompiler_Error(c, "ParseCommand", "Command \"%s\" does not take %d arguments!", name, count);
    scriptcompiler_WriteHeader(c, SCRIPT_OP_COMMAND);
    scriptcompiler_WriteShort(c, uint16_t(index));
}

void scriptcompiler_ParseFunction(ScriptCompiler& c)
{
    const int32_t index = scriptcompiler_FindFunction(c, c.token);
    if (index < 0)
        scriptcompiler_Error(c, "ParseFunction", "Function \"%s\" not found!", c.token);
    // The name is copied as recorded, because c.token has moved past it by the time argument
    // errors are reported.
    char name[SCRIPT_NAME_SIZE];
    TEXT_Copy(name, c.record.functions[size_t(index)].name);
    scriptcompiler_RequireToken(c, "(");
    const int32_t count = scriptcompiler_ParseArguments(c, "ParseFunction", "function", name);
    if (size_t(count) != c.record.functions[size_t(index)].parameters.size())
        scriptcompiler_Error(c, "ParseFunction", "Function \"%s\" does not take %d arguments!", name, count);
    scriptcompiler_WriteHeader(c, SCRIPT_OP_CALL);
    scriptcompiler_WriteDazu(c, uint32_t(index));
}

static bool scriptcompiler_EvaluateFinal(ScriptCompiler& c)
{
    // Parentheses recurse through EvaluateLevel(c, 1) and back here, so each nested level adds to
    // the depth that SCRIPT_NESTING_MAX limits.
    CScriptNesting nesting(c, "EvaluateFinal");
    if (scriptcompiler_TokenIs(c, "(")) {
        scriptcompiler_AdvanceToken(c);
        // Constancy passes through the parentheses, so "(2 + 3) * 4" folds to 20.
        const bool constant = scriptcompiler_EvaluateLevel(c, 1);
        scriptcompiler_RequireToken(c, ")");
        return constant;
    }
    // These words match without regard to case and fold to 1 and 0.
    if (scriptcompiler_TokenIs(c, "true") || scriptcompiler_TokenIs(c, "false")) {
        c.constants.push_back(scriptcompiler_TokenIs(c, "true") ? 1 : 0);
        return true;
    }
    // Quoting is tested before numbers and names, so "12" in quotes is a string. Strings are never
    // constant.
    if (c.quoted) {
        scriptcompiler_WriteHeader(c, SCRIPT_OP_PUSH_STRING);
        scriptcompiler_WriteString(c, c.token);
        return false;
    }
    if (scriptcompiler_IsTokenNumeric(c.token)) {
        c.constants.push_back(scriptcompiler_TokenValue(c.token));
        return true;
    }
    // The first match wins in this order: defines, states, functions, locals, object variables,
    // commands. A define therefore hides a state or function of the same name.
    if (const int32_t define = scriptcompiler_FindDefine(c, c.token); define >= 0) {
        c.constants.push_back(c.defines[size_t(define)].value);
        return true;
    }
    // A state stands for its index as a constant.
    if (const int32_t state = scriptcompiler_FindState(c, c.token); state >= 0) {
        c.constants.push_back(state);
        return true;
    }
    if (scriptcompiler_FindFunction(c, c.token) >= 0) {
        scriptcompiler_ParseFunction(c);
        return false;
    }
    // At the top level there is no scope, and the lookup answers -1.
    if (const int32_t local = scriptcompiler_FindVariable(scriptcompiler_ScopeLocals(c), c.token); local >= 0) {
        scriptcompiler_WriteHeader(c, SCRIPT_OP_PUSH_LOCAL);
        scriptcompiler_WriteDazu(c, uint32_t(local));
        return false;
    }
    if (const int32_t variable = scriptcompiler_FindObjectVariable(c, c.token); variable >= 0) {
        scriptcompiler_WriteHeader(c, SCRIPT_OP_PUSH_VARIABLE);
        scriptcompiler_WriteDazu(c, uint32_t(variable));
        return false;
    }
    if (const int32_t command = c.language.getCommandIndex(c.token); command >= 0) {
        // A command used as a value must return something.
        if (c.language.getReturnType(command) == SCRIPT_TYPE_VOID)
            scriptcompiler_Error(c, "EvaluateFinal", "Command \"%s\" has return value type void!", c.token);
        scriptcompiler_ParseCommand(c, command);
        return false;
    }
    scriptcompiler_Error(c, "EvaluateFinal", "Unknown expression, \"%s\"!", c.token);
}
