// The top level of a source file (variables, functions, states, events,
// "#define" and "#include"), the parts of a state, and the compile driver.
#include "compiler/script_compiler_internal.h"

#include "core/error.h"
#include "core/parser.h"
#include "core/text.h"

#include <cstring>
#include <new>

// Value type of a type keyword, or -1.
static int32_t scriptcompiler_TypeKeyword(const char* token)
{
    // The keyword's position is the value type it names, so "int" answers 2 and an unknown word
    // answers -1; the comparison ignores case, so "INT" counts as a type too.
    static const char* const keywords[] = {"void", "bool", "int", "float", "string"};
    for (int32_t type = 0; type < 5; ++type)
        if (TEXT_EqualNoCase(token, keywords[type]))
            return type;
    return -1;
}

static void scriptcompiler_CheckNameLength(ScriptCompiler& c, const char* step, const char* kind)
{
    // The limit counts the terminating 0: a name of SCRIPT_NAME_SIZE - 1 characters passes, and
    // anything longer stops the compile.
    if (strlen(c.token) >= size_t(SCRIPT_NAME_SIZE))
        scriptcompiler_Error(c, step, "%s name \"%s\" exceeds %d characters!", kind, c.token, SCRIPT_NAME_SIZE - 1);
}

// Appends a function, remembering where it first appeared.
static void scriptcompiler_AppendFunction(ScriptCompiler& c, ScriptFunctionDef&& function)
{
    // functionSites runs parallel to record.functions, one site per entry, so
    // CheckFunctionsDefined can report a missing body at the place where the declaration stood.
    ScriptFunctionSite site;
    TEXT_Copy(site.file, scriptcompiler_TopFile(c).name);
    site.line = PARSER_GetLine();
    c.functionSites.push_back(site);
    // The name maps to the size before push_back, which is the index the function is about to
    // take.
    c.functionNames.Add(function.name, int32_t(c.record.functions.size()));
    c.record.functions.push_back(std::move(function));
}

static void scriptcompiler_AppendState(ScriptCompiler& c, ScriptStateDef&& state)
{
    c.stateNames.Add(state.name, int32_t(c.record.states.size()));
    c.record.states.push_back(std::move(state));
}

static void scriptcompiler_ParseVariableDeclaration(ScriptCompiler& c, uint32_t type)
{
    // A declaration inside a function or state goes to that scope's locals, and one at file level
    // goes to the object variables. Either way the name must be new in both sets, so a local
    // cannot hide an object variable.
    ScriptVariableDef variable;
    TEXT_Copy(variable.name, c.token);
    variable.type = type;
    std::vector<ScriptVariableDef>* locals = scriptcompiler_ScopeLocals(c);
    if (scriptcompiler_FindVariable(locals, variable.name) >= 0 ||
        scriptcompiler_FindObjectVariable(c, variable.name) >= 0)
        scriptcompiler_Error(c, "ParseVariableDeclaration", "Variable \"%s\" already exists!", variable.name);
    if (locals) {
        locals->push_back(variable);
    } else {
        c.variableNames.Add(variable.name, int32_t(c.record.variables.size()));
        c.record.variables.push_back(variable);
    }
}

static void scriptcompiler_ParseFunctionDeclaration(ScriptCompiler& c, uint32_t returnType)
{
    const char* step = "ParseFunctionDeclaration";
    // c.function points at this local while the parameters and body are parsed, and it is cleared
    // before the function is moved, in both the prototype path and the definition path.
    ScriptFunctionDef function;
    TEXT_Copy(function.name, c.token);
    function.returnType = returnType;
    scriptcompiler_RequireToken(c, "(");
    c.function = &function;

    scriptcompiler_AdvanceToken(c);
    for (;;) {
        // "void" is accepted only as the first parameter word: "(void)" gives an empty list, while
        // "(int a, void)" reaches here with one parameter and stops the compile.
        if (scriptcompiler_TokenIs(c, "void")) {
            if (!function.parameters.empty())
                scriptcompiler_Error(c, step, "Parameter type \"void\" cannot be used with other types!");
            scriptcompiler_RequireToken(c, ")");
            break;
        }
        const int32_t type = scriptcompiler_TypeKeyword(c.token);
        // Any word whose value type is not above void's stops the compile, and an unknown word's
        // -1 is among them.
        if (type <= int32_t(SCRIPT_TYPE_VOID))
            scriptcompiler_Error(c, step, "Unknown paramater type, \"%s\"!", c.token);
        scriptcompiler_AdvanceToken(c);
        ScriptVariableDef parameter;
        TEXT_Copy(parameter.name, c.token);
        parameter.type = uint32_t(type);
        if (scriptcompiler_FindVariable(&function.locals, parameter.name) >= 0)
            scriptcompiler_Error(c, step, "Variable \"%s\" already exists!", parameter.name);
        function.locals.push_back(parameter);
        // Parameter types sit one below value types: "int", value type 2, is stored as parameter
        // type 1.
        function.parameters.push_back(uint32_t(type) - 1);
        scriptcompiler_AdvanceToken(c);
        if (scriptcompiler_TokenIs(c, ")"))
            break;
        scriptcompiler_AdvanceToken(c); // past the separator, whatever it is
    }

    scriptcompiler_AdvanceToken(c);
    // A ";" after the list makes a prototype: its parameter types are kept, its locals dropped,
    // and its code left unset until a body arrives.
    if (scriptcompiler_TokenIs(c, ";")) {
        function.locals.clear();
        c.function = nullptr;
        scriptcompiler_AppendFunction(c, std::move(function));
        return;
    }
    if (!scriptcompiler_TokenIs(c, "{"))
        scriptcompiler_Error(c, step, "Expected '{'!");
    // Calls enter at the body's first byte, so the offset is taken before the block is written.
    function.code = c.written;
    scriptcompiler_ParseBlock(c);
    // A closing return ends every body, so control that falls off the last statement still
    // returns.
    scriptcompiler_WriteHeader(c, SCRIPT_OP_RETURN);
    scriptcompiler_MarkUnconditional(c);

    // A prior prototype of the name is overwritten in place, keeping its index and its recorded
    // site; a name that already has code is a duplicate.
    const int32_t index = scriptcompiler_FindFunction(c, function.name);
    if (index >= 0 && c.record.functions[size_t(index)].code != SCRIPT_CODE_ABSENT)
        scriptcompiler_Error(c, step, "Found duplicate function \"%s\"!", function.name);
    c.function = nullptr;
    if (index >= 0) {
        c.record.functions[size_t(index)] = std::move(function);
    } else {
        scriptcompiler_AppendFunction(c, std::move(function));
    }
}

static void scriptcompiler_ParseVariableOrFunction(ScriptCompiler& c, uint32_t type)
{
    const char* step = "ParseVariableOrFunction";
    scriptcompiler_AdvanceToken(c);
    // One token of lookahead decides: "int x;" is a variable and "int f(" is a function, while
    // "int x = 5;" stops the compile because a declaration takes no initialiser.
    const char* next = scriptcompiler_PeekToken(c);
    if (strcmp(next, ";") == 0) {
        if (scriptcompiler_TopFile(c).header)
            scriptcompiler_Error(c, step, "Variable declarations are illegal in .h files!");
        if (c.language.isMap)
            scriptcompiler_Error(c, step, "Global variable declarations are illegal in map scripts!");
        if (type == SCRIPT_TYPE_VOID)
            scriptcompiler_Error(c, step, "Found illegal type \"void\" for variable \"%s\"!", c.token);
        scriptcompiler_ParseVariableDeclaration(c, type);
        scriptcompiler_RequireToken(c, ";");
    } else if (strcmp(next, "(") == 0) {
        // Functions may only be declared at file level. ParseState also reaches this path for its
        // members, so a function inside a state is refused here.
        if (c.state || c.function || c.event)
            scriptcompiler_Error(c, step, "Function declaration \"%s\" illegal within state, function, or event!", c.token);
        scriptcompiler_ParseFunctionDeclaration(c, type);
    } else {
        scriptcompiler_Error(c, step, "Expected variable or function after \"%s\"!", c.token);
    }
}

static bool scriptcompiler_IsEventKeyword(const ScriptCompiler& c, uint8_t& instant)
{
    // The out value tells an instant event (1) from a plain one (0) and matters only when the
    // answer is true. In a language without instant events, "event_instant" answers false and
    // falls through to the caller's error.
    instant = 0;
    if (scriptcompiler_TokenIs(c, "event"))
        return true;
    instant = 1;
    return c.language.hasInstantEvents && scriptcompiler_TokenIs(c, "event_instant");
}

// "(" name ")" of an event, into the event's name.
static void scriptcompiler_ParseEventName(ScriptCompiler& c, const char* step, ScriptEventDef& event)
{
    scriptcompiler_RequireToken(c, "(");
    scriptcompiler_AdvanceToken(c);
    scriptcompiler_CheckNameLength(c, step, "Event");
    TEXT_Copy(event.name, c.token);
    scriptcompiler_RequireToken(c, ")");
}

// A handler of a state: its block, then its closing header. Answers the
// offset of the block.
static uint32_t scriptcompiler_ParseHandler(ScriptCompiler& c, uint8_t closing)
{
    scriptcompiler_RequireToken(c, "{");
    const uint32_t offset = c.written;
    if (closing == SCRIPT_OP_END_MAINLOOP) {
        // "continue" in a mainloop ends the tick: it jumps to the closing header.
        c.continues.emplace_back();
        scriptcompiler_ParseBlock(c);
        // Each position gathered in this list while the block was parsed is patched to the current
        // write position. The closing header is written there next, so a continue lands on
        // END_MAINLOOP.
        const std::vector<uint32_t> continues = std::move(c.continues.back());
        c.continues.pop_back();
        for (uint32_t position : continues)
            scriptcompiler_Patch(c, position, c.written);
    } else {
        scriptcompiler_ParseBlock(c);
    }
    scriptcompiler_WriteHeader(c, closing);
    return offset;
}

static void scriptcompiler_ParseState(ScriptCompiler& c)
{
    const char* step = "ParseState";
    scriptcompiler_AdvanceToken(c);
    scriptcompiler_CheckNameLength(c, step, "State");
    ScriptStateDef state;
    TEXT_Copy(state.name, c.token);
    scriptcompiler_AdvanceToken(c);
    // "state name;" declares the state without a mainloop, so a later full definition may replace
    // it.
    if (scriptcompiler_TokenIs(c, ";")) {
        scriptcompiler_AppendState(c, std::move(state));
        return;
    }
    if (!scriptcompiler_TokenIs(c, "{"))
        scriptcompiler_Error(c, step, "Expected '{'!");
    c.state = &state;

    scriptcompiler_AdvanceToken(c);
    while (!scriptcompiler_TokenIs(c, "}")) {
        const int32_t type = scriptcompiler_TypeKeyword(c.token);
        uint8_t instant;
        if (type > int32_t(SCRIPT_TYPE_VOID)) {
            scriptcompiler_ParseVariableOrFunction(c, uint32_t(type));
        } else if (scriptcompiler_TokenIs(c, "onenter")) {
            state.onenter = scriptcompiler_ParseHandler(c, SCRIPT_OP_END_ONENTER);
        } else if (scriptcompiler_TokenIs(c, "mainloop")) {
            state.mainloop = scriptcompiler_ParseHandler(c, SCRIPT_OP_END_MAINLOOP);
        } else if (scriptcompiler_TokenIs(c, "onexit")) {
            state.onexit = scriptcompiler_ParseHandler(c, SCRIPT_OP_END_ONEXIT);
        } else if (scriptcompiler_IsEventKeyword(c, instant)) {
            // An event inside a state is one statement followed by END_EVENT, and its code offset
            // is the write position before that statement.
            ScriptEventDef event;
            scriptcompiler_ParseEventName(c, step, event);
            event.code = c.written;
            event.instant = instant;
            scriptcompiler_AdvanceToken(c);
            scriptcompiler_ParseStatement(c);
            scriptcompiler_WriteHeader(c, SCRIPT_OP_END_EVENT);
            state.events.push_back(std::move(event));
        } else {
            scriptcompiler_Error(c, step, "Expected onenter, mainloop, or onexit in state definition!");
        }
        scriptcompiler_AdvanceToken(c);
    }

    // Every defined state needs a mainloop, and an absent mainloop offset is also how a forward
    // declaration is told apart from a definition.
    if (state.mainloop == SCRIPT_CODE_ABSENT)
        scriptcompiler_Error(c, step, "No mainloop found in state \"%s\"!", state.name);
    const int32_t index = scriptcompiler_FindState(c, state.name);
    if (index >= 0 && c.record.states[size_t(index)].mainloop != SCRIPT_CODE_ABSENT)
        scriptcompiler_Error(c, step, "Found duplicate state \"%s\"!", state.name);
    c.state = nullptr;
    // Replacing the forward-declared entry keeps the index that the name was given when it first
    // appeared.
    if (index >= 0)
        c.record.states[size_t(index)] = std::move(state);
    else
        scriptcompiler_AppendState(c, std::move(state));
}

static void scriptcompiler_ParseEvent(ScriptCompiler& c, uint8_t instant)
{
    ScriptEventDef event;
    scriptcompiler_ParseEventName(c, "ParseEvent", event);
    event.code = c.written;
    event.instant = instant;
    c.event = &event;
    scriptcompiler_AdvanceToken(c);
    scriptcompiler_ParseStatement(c);
    scriptcompiler_WriteHeader(c, SCRIPT_OP_END_EVENT);
    c.event = nullptr;
    c.record.events.push_back(std::move(event));
}

void scriptcompiler_ParseFile(ScriptCompiler& c)
{
    const char* step = "ParseFile";
    const bool header = scriptcompiler_TopFile(c).header;
    // Map scripts have no states or events, so in that language those words fall to the
    // invalid-token error.
    const bool states = !c.language.isMap;
    while (scriptcompiler_ReadToken(c)) {
        uint8_t instant;
        if (states && scriptcompiler_TokenIs(c, "state")) {
            if (header)
                scriptcompiler_Error(c, step, "States are illegal in .h files!");
            scriptcompiler_ParseState(c);
        } else if (states && scriptcompiler_IsEventKeyword(c, instant)) {
            if (header)
                scriptcompiler_Error(c, step, "Events are illegal in .h files!");
            scriptcompiler_ParseEvent(c, instant);
        } else if (scriptcompiler_TokenIs(c, "#define")) {
            scriptcompiler_ParseDefine(c);
        } else if (scriptcompiler_TokenIs(c, "#include")) {
            if (header)
                scriptcompiler_Error(c, step, "\"#include\" statements are illegal in .h files!");
            scriptcompiler_ParseInclude(c);
        } else if (const int32_t type = scriptcompiler_TypeKeyword(c.token); type >= 0) {
            scriptcompiler_ParseVariableOrFunction(c, uint32_t(type));
        } else {
            scriptcompiler_Error(c, step, "Invalid token, \"%s\", found!", c.token);
        }
    }
}

// A function that is declared and never defined would be called at offset
// -1; such a script is refused where the declaration stands.
static void scriptcompiler_CheckFunctionsDefined(ScriptCompiler& c)
{
    const std::vector<ScriptFunctionDef>& functions = c.record.functions;
    for (size_t i = 0; i < functions.size(); ++i) {
        // An entry is checked only when it has no code and is the one its name resolves to.
        // Repeated prototypes of one name each append an entry, and only the one found by name is
        // reported.
        if (functions[i].code != SCRIPT_CODE_ABSENT || scriptcompiler_FindFunction(c, functions[i].name) != int32_t(i))
            continue;
        const ScriptFunctionSite& site = c.functionSites[i];
        scriptcompiler_ErrorAt(c, site.file, site.line, SCRIPT_STEP_ENTRY, "Function \"%s\" is declared but never defined!",
                               functions[i].name);
    }
}

static uint32_t scriptcompiler_Compile(const ScriptLanguage& language, ScriptRecord& record, char* text)
{
    // The text is owned from here: the unique_ptr releases it with ScriptFreeDeleter unless it is
    // handed on to the include stack below.
    std::unique_ptr<char, ScriptFreeDeleter> source(text);
    ScriptCompiler c(language, record);
    // Each compile starts the record afresh, with a zeroed buffer of fixed capacity, size 0 and
    // empty lists, so recompiling into a used record keeps nothing of the old script.
    record.code.reset(new (std::nothrow) uint8_t[SCRIPT_CODE_CAPACITY]());
    if (!record.code)
        scriptcompiler_Fatal(c, SCRIPT_STEP_ENTRY, "Failed to allocate %d bytes!", int(SCRIPT_CODE_CAPACITY));
    record.capacity = SCRIPT_CODE_CAPACITY;
    record.size = 0;
    record.prepared.reset();
    record.states.clear();
    record.events.clear();
    record.functions.clear();
    record.variables.clear();
    c.code = record.code.get();

    // A null text means the source is the file named by the record, in the record's folder.
    if (source)
        scriptcompiler_PushText(c, record.name, source.release());
    else
        scriptcompiler_PushFile(c, false, record.name, record.folder);
    PARSER_SetLine(1);
    scriptcompiler_ParseFile(c);
    // The check runs after the whole file and its includes, so a function may be defined anywhere
    // after its prototype.
    scriptcompiler_CheckFunctionsDefined(c);
    scriptcompiler_PopFile(c);
    // The number of bytes written is both the record's size and the result.
    record.size = c.written;
    return c.written;
}

uint32_t SCRIPTCOMPILER_CompileFile(const ScriptLanguage& language, ScriptRecord& record)
{
    return scriptcompiler_Compile(language, record, nullptr);
}

uint32_t SCRIPTCOMPILER_CompileText(const ScriptLanguage& language, ScriptRecord& record, char* text)
{
    if (!text) {
        // A null text becomes a one-byte empty string, so the compile takes the in-memory path
        // instead of opening a file named after the record.
        text = static_cast<char*>(calloc(1, 1));
        if (!text)
            ERROR_FatalError("%s: Failed to allocate %d bytes!", language.entryName, 1);
    }
    return scriptcompiler_Compile(language, record, text);
}
