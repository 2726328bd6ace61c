// Statements of state handlers, events and function bodies. Jumps are
// written with a placeholder target and patched once the target is known.
#include "compiler/script_compiler_internal.h"

#include "core/text.h"

#include <cstring>

// Declared ahead because the parsers below call back into it through ParseStatement, which is
// defined after them.
static void scriptcompiler_ParseStatementBody(ScriptCompiler& c);

// "(" expression ")" and the first token after it: the head of if, while
// and switch.
static void scriptcompiler_ParseCondition(ScriptCompiler& c)
{
    scriptcompiler_RequireToken(c, "(");
    scriptcompiler_AdvanceToken(c);
    scriptcompiler_EvaluateExpression(c);
    scriptcompiler_RequireToken(c, ")");
    scriptcompiler_AdvanceToken(c);
}

// Points every placeholder jump collected for a loop or switch at one target; an empty list writes
// nothing.
static void scriptcompiler_PatchAll(ScriptCompiler& c, const std::vector<uint32_t>& positions, uint32_t target)
{
    for (uint32_t position : positions)
        scriptcompiler_Patch(c, position, target);
}

// Entered with "{" as the current token. "{}" returns at once with "}" current; otherwise
// statements are parsed one after another until the token after a statement is "}".
void scriptcompiler_ParseBlock(ScriptCompiler& c)
{
    scriptcompiler_AdvanceToken(c);
    if (scriptcompiler_TokenIs(c, "}"))
        return;
    for (;;) {
        scriptcompiler_ParseStatement(c);
        scriptcompiler_AdvanceToken(c);
        if (scriptcompiler_TokenIs(c, "{")) {
            scriptcompiler_ParseStatement(c);
            scriptcompiler_ReadToken(c);
        }
        if (scriptcompiler_TokenIs(c, "}"))
            return;
    }
}

static void scriptcompiler_ParseIf(ScriptCompiler& c)
{
    scriptcompiler_ParseCondition(c);
    // Placeholder jump over the then-branch, taken when the condition is false; its target is set
    // below, once the branch's end or the else-branch's start is known.
    const uint32_t skipThen = scriptcompiler_WriteJump(c, SCRIPT_OP_JUMP_IF_FALSE);
    scriptcompiler_ParseStatement(c);
    // PeekToken looks ahead without consuming, so the statement after an if without else is left
    // for the caller; "else" is compared without regard to case.
    if (!TEXT_EqualNoCase(scriptcompiler_PeekToken(c), "else")) {
        scriptcompiler_Patch(c, skipThen, c.written);
        return;
    }
    // With else, the jump that ends the then-branch is written before skipThen is patched. A false
    // condition therefore lands at the else code and a true one jumps past it: if that jump ends
    // at 45, skipThen gets 45 and skipElse the end of the else code.
    scriptcompiler_AdvanceToken(c);
    const uint32_t skipElse = scriptcompiler_WriteJump(c, SCRIPT_OP_JUMP);
    scriptcompiler_AdvanceToken(c);
    scriptcompiler_Patch(c, skipThen, c.written);
    scriptcompiler_ParseStatement(c);
    scriptcompiler_Patch(c, skipElse, c.written);
}

static void scriptcompiler_ParseWhile(ScriptCompiler& c)
{
    // Taken before the condition's code, so the back-jump and every continue evaluate the
    // condition again.
    const uint32_t start = c.written;
    scriptcompiler_ParseCondition(c);
    const uint32_t exit = scriptcompiler_WriteJump(c, SCRIPT_OP_JUMP_IF_FALSE);
    // New frames catch the break and continue jumps of this body; a nested loop or switch pushes
    // its own frames on top.
    c.breaks.emplace_back();
    c.continues.emplace_back();
    scriptcompiler_ParseStatement(c);
    // Moved out before pop_back, which would destroy the lists.
    const std::vector<uint32_t> breaks = std::move(c.breaks.back());
    const std::vector<uint32_t> continues = std::move(c.continues.back());
    c.breaks.pop_back();
    c.continues.pop_back();
    scriptcompiler_WriteJumpTo(c, SCRIPT_OP_JUMP, start);
    // The exit and every break land after the back-jump, on the first byte past the loop.
    scriptcompiler_Patch(c, exit, c.written);
    scriptcompiler_PatchAll(c, breaks, c.written);
    scriptcompiler_PatchAll(c, continues, start);
}

// Whether control can fall off the end of the code written last: it can
// unless the last instruction is a jump or a return and no jump or label
// leads to the end.
static bool scriptcompiler_EndReachable(const ScriptCompiler& c)
{
    return c.lastUnconditionalEnd != c.written || c.lastTarget == c.written;
}

static void scriptcompiler_ParseSwitch(ScriptCompiler& c)
{
    scriptcompiler_ParseCondition(c);
    // The condition's value stays for the case table. The table can only be written once the body
    // is parsed and every label is known, so this jump skips the body to reach it.
    const uint32_t toTable = scriptcompiler_WriteJump(c, SCRIPT_OP_JUMP);
    c.cases.emplace_back();
    // Only a break frame is pushed, so a continue inside a switch joins the enclosing loop's
    // frame, and is an error if there is none.
    c.breaks.emplace_back();
    scriptcompiler_ParseStatement(c);
    // A body whose end can be reached would run into the case table with
    // nothing on the stack to compare; it leaves the switch instead.
    if (scriptcompiler_EndReachable(c))
        c.breaks.back().push_back(scriptcompiler_WriteJump(c, SCRIPT_OP_JUMP));
    const std::vector<ScriptCaseLabel> labels = std::move(c.cases.back());
    const std::vector<uint32_t> breaks = std::move(c.breaks.back());
    c.cases.pop_back();
    c.breaks.pop_back();

    // The table is SWITCH, the count of non-default labels, one value/offset pair per such label
    // in source order, then POP and a jump to any default. Example: case 1 at 10, default at 20
    // and case 3 at 30 give count 2, pairs (1,10) (3,30), then a jump to 20.
    scriptcompiler_Patch(c, toTable, c.written);
    uint32_t count = 0;
    // ParseDefault rejects a second default, so at most one label can be the fallback.
    const ScriptCaseLabel* fallback = nullptr;
    for (const ScriptCaseLabel& label : labels) {
        if (!label.isDefault)
            ++count;
        else if (!fallback)
            fallback = &label;
    }
    scriptcompiler_WriteHeader(c, SCRIPT_OP_SWITCH);
    scriptcompiler_WriteDazu(c, count);
    for (const ScriptCaseLabel& label : labels) {
        if (label.isDefault)
            continue;
        // A negative case value is stored as its two's-complement bits.
        scriptcompiler_WriteDazu(c, uint32_t(label.value));
        scriptcompiler_WriteDazu(c, label.offset);
    }
    scriptcompiler_WriteHeader(c, SCRIPT_OP_POP);
    if (fallback)
        scriptcompiler_WriteJumpTo(c, SCRIPT_OP_JUMP, fallback->offset);
    // Breaks, including the one added for a reachable end, land after the table; control falls
    // through to the same spot when there is no default.
    scriptcompiler_PatchAll(c, breaks, c.written);
}

static void scriptcompiler_ParseCase(ScriptCompiler& c)
{
    // Error ends the compile, so a label is recorded only inside a switch.
    if (c.cases.empty())
        scriptcompiler_Error(c, "ParseStatement", "Illegal \"case\" found!");
    scriptcompiler_AdvanceToken(c);
    // base marks where the constants of this label's expression begin.
    const size_t base = c.constants.size();
    scriptcompiler_EvaluateLevel(c, 1);
    const int32_t value = scriptcompiler_EvaluateConstantExpression(c, base);
    // The label points at the current end of code, where the statements after the colon start.
    // MarkTarget tells EndReachable that a jump can lead here.
    c.cases.back().push_back({value, false, c.written});
    scriptcompiler_MarkTarget(c, c.written);
    scriptcompiler_RequireToken(c, ":");
}

static void scriptcompiler_ParseDefault(ScriptCompiler& c)
{
    if (c.cases.empty())
        scriptcompiler_Error(c, "ParseStatement", "Illegal \"default\" found!");
    scriptcompiler_RequireToken(c, ":");
    // The search covers only the innermost switch's labels, so nested switches each get their own
    // default.
    for (const ScriptCaseLabel& label : c.cases.back())
        if (label.isDefault)
            scriptcompiler_Error(c, "ParseDefault", "Found duplicate \"default\" in switch!");
    c.cases.back().push_back({0, true, c.written});
    scriptcompiler_MarkTarget(c, c.written);
}

static void scriptcompiler_ParseJumpOut(ScriptCompiler& c, std::vector<std::vector<uint32_t>>& stack, const char* word)
{
    if (stack.empty())
        scriptcompiler_Error(c, "ParseStatement", "Illegal \"%s\" found!", word);
    // The placeholder joins the innermost frame of the chosen stack and is patched when that loop
    // or switch finishes.
    stack.back().push_back(scriptcompiler_WriteJump(c, SCRIPT_OP_JUMP));
    scriptcompiler_RequireToken(c, ";");
}

static void scriptcompiler_ParseReturn(ScriptCompiler& c)
{
    // Error names the state or event being compiled and ends the compile, so c.function is set
    // below.
    if (!c.function) {
        const char* scope = c.state ? c.state->name : c.event ? c.event->name : "";
        scriptcompiler_Error(c, "ParseStatement", "Illegal \"return\" found in \"%s\"!", scope);
    }
    // A void function returns no value, so its "return" is followed directly by ";".
    if (c.function->returnType != SCRIPT_TYPE_VOID) {
        scriptcompiler_AdvanceToken(c);
        scriptcompiler_EvaluateExpression(c);
    }
    scriptcompiler_WriteHeader(c, SCRIPT_OP_RETURN);
    // Records that the code ends unconditionally, so EndReachable is false until more code or a
    // jump target follows.
    scriptcompiler_MarkUnconditional(c);
    scriptcompiler_RequireToken(c, ";");
}

// "restart" (map scripts): back to the first instruction of the function.
static void scriptcompiler_ParseRestart(ScriptCompiler& c)
{
    // c.function->code is the offset of the current function's first instruction.
    scriptcompiler_WriteJumpTo(c, SCRIPT_OP_JUMP, c.function->code);
    scriptcompiler_RequireToken(c, ";");
}

// Order matters: an operator's index is added to the assign opcode base, and only the first six
// take a right-hand expression. Example: "-=" is index 2, giving base + 2.
static const char* const scriptcompiler_assignments[] = {"=", "+=", "-=", "*=", "/=", "%=", "++", "--"};

static void scriptcompiler_ParseVariableAssignment(ScriptCompiler& c)
{
    // Locals of the current scope are searched first, so a local hides an object variable of the
    // same name; the opcode base and the index follow whichever one matched.
    uint8_t base = SCRIPT_OP_ASSIGN_LOCAL;
    int32_t index = scriptcompiler_FindVariable(scriptcompiler_ScopeLocals(c), c.token);
    if (index < 0) {
        base = SCRIPT_OP_ASSIGN_VARIABLE;
        index = scriptcompiler_FindObjectVariable(c, c.token);
    }
    if (index < 0)
        scriptcompiler_Error(c, "ParseVariableAssignment", "Variable \"%s\" not found!", c.token);
    scriptcompiler_AdvanceToken(c);
    // A name alone ('x;') is a statement that writes nothing.
    if (scriptcompiler_TokenIs(c, ";"))
        return;
    for (uint8_t op = 0; op < 8; ++op) {
        if (!scriptcompiler_TokenIs(c, scriptcompiler_assignments[op]))
            continue;
        if (op < 6) {
            scriptcompiler_AdvanceToken(c);
            scriptcompiler_EvaluateExpression(c);
        }
        scriptcompiler_WriteHeader(c, uint8_t(base + op));
        scriptcompiler_WriteDazu(c, uint32_t(index));
        return;
    }
    scriptcompiler_Error(c, "ParseVariableAssignment", "Unknown assignment operator, \"%s\"!", c.token);
}

// The face-action call of map scripts: five values, then header 1 with the
// face-action type's name.
static void scriptcompiler_ParseFaceAction(ScriptCompiler& c)
{
    // Copied because c.token is overwritten as the arguments are read.
    char name[SCRIPT_STRING_MAX + 2];
    TEXT_Copy(name, c.token);
    scriptcompiler_RequireToken(c, "(");
    // Counts comma-separated argument expressions up to ")"; "()" gives 0, and any count other
    // than 5 is an error.
    int32_t count = 0;
    scriptcompiler_AdvanceToken(c);
    while (!scriptcompiler_TokenIs(c, ")")) {
        scriptcompiler_EvaluateExpression(c);
        ++count;
        scriptcompiler_AdvanceToken(c);
        if (scriptcompiler_TokenIs(c, ")"))
            break;
        if (!scriptcompiler_TokenIs(c, ","))
            scriptcompiler_Error(c, "ParseFaceAction", "Unknown token \"%s\" found in command \"%s\"!", c.token, name);
        scriptcompiler_AdvanceToken(c);
    }
    if (count != 5)
        scriptcompiler_Error(c, "ParseFaceAction", "Face action \"%s\" does not take %d arguments (must take 5)!", name,
                             count);
    scriptcompiler_WriteHeader(c, MAPSCRIPT_OP_FACE_ACTION);
    scriptcompiler_WriteString(c, name);
}

void scriptcompiler_ParseStatement(ScriptCompiler& c)
{
    // The guard spans this statement and every statement nested in it, since nested statements
    // come back through here.
    CScriptNesting nesting(c, "ParseStatement");
    scriptcompiler_ParseStatementBody(c);
}

static void scriptcompiler_ParseStatementBody(ScriptCompiler& c)
{
    const ScriptLanguage& language = c.language;
    // Keywords are checked before commands, functions and variables, so a command or variable name
    // cannot shadow a keyword.
    if (scriptcompiler_TokenIs(c, "{"))
        return scriptcompiler_ParseBlock(c);
    if (scriptcompiler_TokenIs(c, "if"))
        return scriptcompiler_ParseIf(c);
    if (scriptcompiler_TokenIs(c, "while"))
        return scriptcompiler_ParseWhile(c);
    // Without hasSwitch, "switch" is no keyword and goes on to the lookups below. "case" and
    // "default" stay keywords but fail outside a switch.
    if (language.hasSwitch && scriptcompiler_TokenIs(c, "switch"))
        return scriptcompiler_ParseSwitch(c);
    if (scriptcompiler_TokenIs(c, "case"))
        return scriptcompiler_ParseCase(c);
    if (scriptcompiler_TokenIs(c, "default"))
        return scriptcompiler_ParseDefault(c);
    if (scriptcompiler_TokenIs(c, "break"))
        return scriptcompiler_ParseJumpOut(c, c.breaks, "break");
    if (scriptcompiler_TokenIs(c, "continue"))
        return scriptcompiler_ParseJumpOut(c, c.continues, "continue");
    if (scriptcompiler_TokenIs(c, "return"))
        return scriptcompiler_ParseReturn(c);
    if (language.isMap && scriptcompiler_TokenIs(c, "restart"))
        return scriptcompiler_ParseRestart(c);

    // A command or function whose result is not void leaves a value that nothing uses; POP drops
    // it.
    if (const int32_t command = language.getCommandIndex(c.token); command >= 0) {
        scriptcompiler_ParseCommand(c, command);
        scriptcompiler_RequireToken(c, ";");
        if (language.getReturnType(command) != SCRIPT_TYPE_VOID)
            scriptcompiler_WriteHeader(c, SCRIPT_OP_POP);
        return;
    }
    if (const int32_t function = scriptcompiler_FindFunction(c, c.token); function >= 0) {
        scriptcompiler_ParseFunction(c);
        scriptcompiler_RequireToken(c, ";");
        if (c.record.functions[size_t(function)].returnType != SCRIPT_TYPE_VOID)
            scriptcompiler_WriteHeader(c, SCRIPT_OP_POP);
        return;
    }
    // isFaceActionType may be null and is consulted only for map scripts.
    if (language.isMap && language.isFaceActionType && language.isFaceActionType(c.token)) {
        scriptcompiler_ParseFaceAction(c);
        scriptcompiler_RequireToken(c, ";");
        return;
    }
    // Only names already known as variables reach the assignment parser; anything else is an
    // unknown command.
    if (scriptcompiler_FindVariable(scriptcompiler_ScopeLocals(c), c.token) >= 0 ||
        scriptcompiler_FindObjectVariable(c, c.token) >= 0) {
        scriptcompiler_ParseVariableAssignment(c);
        scriptcompiler_RequireToken(c, ";");
        return;
    }
    scriptcompiler_Error(c, "ParseStatement", "Unknown command, \"%s\"!", c.token);
}
