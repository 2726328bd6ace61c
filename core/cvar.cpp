/*
 * Holds every console variable in a registry that each variable's constructor appends to, and
 * gives the console, the configuration file and the commands access by name. Text enters a
 * variable through its type's SetValueString and leaves through GetValueString. CVAR_RunCommand
 * and "toggle" run the change callback after an accepted assignment; loading from the
 * configuration file does not. Saving writes each saved variable's text back under the same
 * section and drops the keys of the unsaved ones.
 */
#include "core/cvar.h"

#include "core/config_file.h"
#include "core/console.h"
#include "core/text.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static const char* const cvar_SECTION = "ConsoleVariables";

// Created on first use: the variables register from static construction.
static std::vector<CCVar*>& cvar_Registry()
{
    // A function-local static is built on its first call, so variables in other files that
    // register during their own static construction never meet it unbuilt, whatever the order the
    // files are initialised in.
    static std::vector<CCVar*> registry;
    return registry;
}

// atoi's reading of a number, with values beyond the range of an int held
// at its ends instead of left undefined.
static int32_t cvar_ToInt(const char* text)
{
    // "3000000000" reads INT32_MAX; text with no leading number reads 0.
    const long long value = strtoll(text, nullptr, 10);
    return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : int32_t(value);
}

CCVar::CCVar(const char* name, uint32_t flags, uint32_t type, ChangeCallback callback)
    : m_flags(flags), m_type(type), m_callback(callback)
{
    TEXT_Copy(m_name, name);
    cvar_Registry().push_back(this);
}

void CCVar::SetName(const char* name)
{
    TEXT_Copy(m_name, name);
}

void CBoolCVar::GetValueString(char (&buffer)[CVAR_VALUE_SIZE]) const
{
    TEXT_Copy(buffer, GetValue() ? "true" : "false");
}

bool CBoolCVar::SetValueString(const char* text)
{
    if (TEXT_EqualNoCase(text, "true"))
        SetValue(true);
    else if (TEXT_EqualNoCase(text, "false"))
        SetValue(false);
    else
        SetValue(cvar_ToInt(text) != 0);
    return true;
}

void CIntCVar::GetValueString(char (&buffer)[CVAR_VALUE_SIZE]) const
{
    TEXT_Format(buffer, sizeof(buffer), "%d", GetValue());
}

bool CIntCVar::SetValueString(const char* text)
{
    if (m_ranged) {
        char* end = nullptr;
        const long long value = strtoll(text, &end, 10);
        // strtoll skips leading blanks and this loop trailing ones, so " 90 " is accepted while
        // "90x", "" and "true" are refused.
        while (end && (*end == ' ' || *end == '\t'))
            ++end;
        if (end == text || !end || *end) {
            CONSOLE_Printf(2, "%s: %s was not set: \"%s\" is not a number (it takes %d to %d)!",
                           "CIntCVar::SetValueString", GetName(), text, m_minimum, m_maximum);
            return false;
        }
        // Clamped as long long before narrowing, so nothing wraps: with range 60 to 120, "500"
        // stores 120 and "-5" stores 60.
        SetValue(int32_t(std::clamp<long long>(value, m_minimum, m_maximum)));
        return true;
    }
    if (TEXT_EqualNoCase(text, "true"))
        SetValue(1);
    else if (TEXT_EqualNoCase(text, "false"))
        SetValue(0);
    else
        SetValue(cvar_ToInt(text));
    return true;
}

// "%3.2f", with a value exactly halfway between two hundredths rounded away
// from zero (0.125 reads 0.13), as the saved files have always had it.
void CFloatCVar::GetValueString(char (&buffer)[CVAR_VALUE_SIZE]) const
{
    const double value = double(GetValue());
    if (!std::isfinite(value)) {
        // Infinity and NaN have no digits to round; printf's own text is kept.
        TEXT_Format(buffer, sizeof(buffer), "%3.2f", value);
        return;
    }
    // Every digit of the value: a float's binary fraction ends within 60
    // decimals at any size that two decimals can tell apart.
    char digits[128];
    // The magnitude is rounded and the sign put back at the end, which rounds away from zero. The
    // widest float, about 3.4e38, has 39 integer digits, so with the point and 60 decimals it fits
    // in 128.
    TEXT_Format(digits, sizeof(digits), "%.60f", std::fabs(value));
    char* point = strchr(digits, '.');
    // The digits are exact, so the third decimal alone tells whether the rest is at least half a
    // hundredth.
    const bool roundUp = point[3] >= '5';
    point[3] = 0;
    if (roundUp) {
        // Carries leftwards from the second decimal, stepping over the point; a carry out of the
        // first digit prepends a 1. Example: 9.996 cuts to "9.99", the carry turns all three nines
        // to 0 and prepends 1, giving "10.00".
        char* at = point + 2;
        for (;; --at) {
            if (at == point)
                continue;
            if (at < digits) {
                memmove(digits + 1, digits, strlen(digits) + 1);
                digits[0] = '1';
                break;
            }
            if (*at != '9') {
                ++*at;
                break;
            }
            *at = '0';
        }
    }
    // signbit rather than a test below zero, so -0.0 and -0.001 both print "-0.00".
    TEXT_Format(buffer, sizeof(buffer), "%s%s", std::signbit(value) ? "-" : "", digits);
}

bool CFloatCVar::SetValueString(const char* text)
{
    // atof gives 0 for text with no leading number; every value is accepted.
    SetValue(float(atof(text)));
    return true;
}

CStringCVar::CStringCVar(const char* name, const char* value, uint32_t flags, ChangeCallback callback)
    : CCVar(name, flags, CVAR_STRING, callback)
{
    TEXT_Copy(m_value, value);
    TEXT_Copy(m_default, value);
}

void CStringCVar::GetValueString(char (&buffer)[CVAR_VALUE_SIZE]) const
{
    std::lock_guard lock(m_lock);
    TEXT_Copy(buffer, m_value);
}

bool CStringCVar::SetValueString(const char* text)
{
    char value[CVAR_VALUE_SIZE];
    // The copy is both what is checked and what is stored, and CONFIGFILE_CanHold runs outside the
    // lock.
    TEXT_Copy(value, text);
    // A value that would not read back from the configuration file would
    // stop every later start; it is refused here, where the user sees why.
    if ((GetFlags() & CVAR_SAVED) && !CONFIGFILE_CanHold(GetName(), value)) {
        CONSOLE_Printf(2, "%s: %s was not set: the configuration file could not read that value back!",
                       "CStringCVar::SetValueString", GetName());
        return false;
    }
    // GetValueString copies under the same lock, so a reader on another thread never sees half a
    // value.
    std::lock_guard lock(m_lock);
    TEXT_Copy(m_value, value);
    return true;
}

const std::vector<CCVar*>& CVAR_GetRegistry()
{
    return cvar_Registry();
}

CCVar* CVAR_FindCVar(const char* name, uint32_t type)
{
    // The first of two same-named variables, in registration order, is the one found.
    for (CCVar* var : cvar_Registry())
        if (TEXT_EqualNoCase(var->GetName(), name) && (type == CVAR_ANY || var->GetType() == type))
            return var;
    return nullptr;
}

bool CVAR_Exists(const char* name)
{
    return CVAR_FindCVar(name, CVAR_ANY) != nullptr;
}

static void cvar_RunChangeCallback(CCVar* var)
{
    // A type past CVAR_STRING, which SetType could set, gets no callback.
    if (var->GetType() <= CVAR_STRING && var->GetChangeCallback())
        var->GetChangeCallback()(var);
}

void CVAR_RunCommand(const CommandArgs& args)
{
    // An empty line or an unknown name does nothing and prints nothing.
    if (args.empty())
        return;
    CCVar* var = CVAR_FindCVar(args[0], CVAR_ANY);
    if (!var)
        return;
    if (args.size() == 1) {
        char value[CVAR_VALUE_SIZE];
        var->GetValueString(value);
        CONSOLE_Printf(2, "%s is %s", args[0], value);
        return;
    }
    // A refused value keeps the old one and skips the callback.
    if (var->SetValueString(args[1]))
        cvar_RunChangeCallback(var);
}

void CVAR_GetMatchingNames(const char* prefix, std::vector<std::string>& out)
{
    const size_t length = strlen(prefix);
    for (const CCVar* var : cvar_Registry())
        if (!(var->GetFlags() & CVAR_CHEAT) && TEXT_CompareNoCaseN(var->GetName(), prefix, length) == 0)
            out.emplace_back(var->GetName());
}

void CVAR_Construct()
{
    if (CONFIGFILE_IsLoaded())
        CVAR_LoadFromConfig();
}

void CVAR_LoadFromConfig()
{
    for (CCVar* var : cvar_Registry())
        if (var->GetFlags() & CVAR_SAVED)
            if (const char* value = CONFIGFILE_GetValue(cvar_SECTION, var->GetName()))
                var->SetValueString(value);
}

void CVAR_SaveToConfig()
{
    for (CCVar* var : cvar_Registry()) {
        if (var->GetFlags() & CVAR_SAVED) {
            char value[CVAR_VALUE_SIZE];
            var->GetValueString(value);
            CONFIGFILE_SetValue(cvar_SECTION, var->GetName(), value);
        } else {
            // A variable whose saved flag was cleared leaves no stale value behind; keys of no
            // registered variable are left alone.
            CONFIGFILE_RemoveKey(cvar_SECTION, var->GetName());
        }
    }
}

static void cvar_PrintCVars(const CommandArgs&)
{
    for (const CCVar* var : cvar_Registry())
        CONSOLE_Printf(2, "%s\n", var->GetName());
}

static void cvar_Toggle(const CommandArgs& args)
{
    // args[0] is the command name, so the variable is args[1].
    if (args.size() < 2)
        return;
    CCVar* var = CVAR_FindCVar(args[1], CVAR_ANY);
    if (!var) {
        CONSOLE_Printf(2, "Unknown cvar: \"%s\"!\n", args[1]);
        return;
    }
    if (var->GetType() == CVAR_BOOL) {
        CBoolCVar* flag = static_cast<CBoolCVar*>(var);
        flag->SetValue(!flag->GetValue());
    } else if (var->GetType() == CVAR_INT) {
        CIntCVar* number = static_cast<CIntCVar*>(var);
        // Any value above 0 becomes 0, and 0 or below becomes 1: 5 turns to 0, -3 to 1.
        number->SetValue(number->GetValue() > 0 ? 0 : 1);
    } else {
        CONSOLE_Printf(2, "Toggle can only be used on bool or int cvars.\n");
        return;
    }
    cvar_RunChangeCallback(var);
    char value[CVAR_VALUE_SIZE];
    var->GetValueString(value);
    CONSOLE_Printf(2, "%s is now: %s", var->GetName(), value);
}

static ConsoleCommand cvar_printCVars("printcvars", cvar_PrintCVars);
static ConsoleCommand cvar_toggle("toggle", cvar_Toggle);
