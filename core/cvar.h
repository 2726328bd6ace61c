// Console variables: the game's named settings. Each is a statically
// constructed object that registers itself; the console, the command line,
// the menus and the code read and change them by name. Flag 1 keeps a
// variable in the "ConsoleVariables" section of the configuration file; flag
// 4 marks a cheat switch, left out of Tab completion.
//
// Every variable of the game is defined in core/cvars.cpp, in the order of
// "printcvars", and declared in core/cvars.h.
//
// Values are read by worker threads (render switches, sound settings) while
// the main thread may assign them, so numbers are kept in atomics and
// strings under a lock.
#pragma once

#include "core/command.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

constexpr int CVAR_NAME_SIZE = 32;
constexpr int CVAR_VALUE_SIZE = 256;

enum CVarFlags : uint32_t {
    CVAR_SAVED = 1, // kept in the configuration file
    CVAR_CHEAT = 4, // left out of Tab completion
};

enum CVarType : uint32_t {
    CVAR_BOOL = 0,
    CVAR_INT = 1,
    CVAR_FLOAT = 2,
    CVAR_STRING = 3,
    CVAR_ANY = 4, // CVAR_FindCVar: any type
};

class CCVar {
public:
    // Runs after an assignment from the console or the command line and
    // after "toggle"; never when saved values are loaded.
    using ChangeCallback = void (*)(CCVar* var);

    CCVar(const char* name, uint32_t flags, uint32_t type, ChangeCallback callback);
    virtual ~CCVar() = default;
    CCVar(const CCVar&) = delete;
    CCVar& operator=(const CCVar&) = delete;

    const char* GetName() const { return m_name; }
    void SetName(const char* name);
    uint32_t GetFlags() const { return m_flags; }
    void SetFlags(uint32_t flags) { m_flags = flags; }
    uint32_t GetType() const { return m_type; }
    void SetType(uint32_t type) { m_type = type; }
    // bool "true"/"false", int in decimal, float with two decimals, string
    // as stored.
    virtual void GetValueString(char (&buffer)[CVAR_VALUE_SIZE]) const = 0;
    // bool: "true"/"false" (ignoring case), else a number not 0; int: "true"
    // 1, "false" 0, else the number; float: the number; string: copied. Text
    // that is no number gives 0. A saved string variable refuses a value
    // that the configuration file could not read back: it says so on the
    // console, keeps its value and answers false.
    virtual bool SetValueString(const char* text) = 0;

    ChangeCallback GetChangeCallback() const { return m_callback; }
    // Modules that own a variable's change callback attach it when they are
    // constructed.
    void SetChangeCallback(ChangeCallback callback) { m_callback = callback; }

private:
    char m_name[CVAR_NAME_SIZE];
    uint32_t m_flags;
    uint32_t m_type;
    ChangeCallback m_callback;
};

// The value and default of a bool, int or float variable.
template <class T, uint32_t TYPE> class CNumberCVar : public CCVar {
public:
    CNumberCVar(const char* name, T value, uint32_t flags, ChangeCallback callback)
        : CCVar(name, flags, TYPE, callback), m_value(value), m_default(value)
    {
    }
    T GetValue() const { return m_value.load(std::memory_order_relaxed); }
    // Stores the value; runs no callback.
    void SetValue(T value) { m_value.store(value, std::memory_order_relaxed); }
    T GetDefault() const { return m_default; }

private:
    std::atomic<T> m_value;
    T m_default;
};

class CBoolCVar : public CNumberCVar<bool, CVAR_BOOL> {
public:
    CBoolCVar(const char* name, bool value, uint32_t flags, ChangeCallback callback = nullptr)
        : CNumberCVar(name, value, flags, callback)
    {
    }
    void GetValueString(char (&buffer)[CVAR_VALUE_SIZE]) const override;
    bool SetValueString(const char* text) override;
};

class CIntCVar : public CNumberCVar<int32_t, CVAR_INT> {
public:
    CIntCVar(const char* name, int32_t value, uint32_t flags, ChangeCallback callback = nullptr)
        : CNumberCVar(name, value, flags, callback)
    {
    }
    // A measure with the range the settings offer (a field of view): text
    // that is no number is refused with a message, a number beyond the range
    // is held at its end, from the console, the command line and the
    // configuration file alike, so that no value breaks the next start.
    CIntCVar(const char* name, int32_t value, uint32_t flags, int32_t minimum, int32_t maximum,
             ChangeCallback callback = nullptr)
        : CNumberCVar(name, value, flags, callback), m_ranged(true), m_minimum(minimum), m_maximum(maximum)
    {
    }
    void GetValueString(char (&buffer)[CVAR_VALUE_SIZE]) const override;
    bool SetValueString(const char* text) override;

private:
    bool m_ranged = false;
    int32_t m_minimum = 0, m_maximum = 0;
};

class CFloatCVar : public CNumberCVar<float, CVAR_FLOAT> {
public:
    CFloatCVar(const char* name, float value, uint32_t flags, ChangeCallback callback = nullptr)
        : CNumberCVar(name, value, flags, callback)
    {
    }
    void GetValueString(char (&buffer)[CVAR_VALUE_SIZE]) const override;
    bool SetValueString(const char* text) override;
};

class CStringCVar : public CCVar {
public:
    CStringCVar(const char* name, const char* value, uint32_t flags, ChangeCallback callback = nullptr);
    void GetValueString(char (&buffer)[CVAR_VALUE_SIZE]) const override;
    bool SetValueString(const char* text) override;
    const char* GetDefault() const { return m_default; }

private:
    mutable std::mutex m_lock;
    char m_value[CVAR_VALUE_SIZE];
    char m_default[CVAR_VALUE_SIZE];
};

// The registry, in registration order.
const std::vector<CCVar*>& CVAR_GetRegistry();
// The first variable of that name (ignoring case) and type; CVAR_ANY
// matches any type. Null when none.
CCVar* CVAR_FindCVar(const char* name, uint32_t type = CVAR_ANY);
bool CVAR_Exists(const char* name);
// The console form: the name alone prints "name is value"; with a value it
// assigns it and runs the change callback.
void CVAR_RunCommand(const CommandArgs& args);
// Appends the names of the variables without the cheat flag that begin with
// the prefix, ignoring case, in registration order.
void CVAR_GetMatchingNames(const char* prefix, std::vector<std::string>& out);

// Start-up: loads the saved values when the configuration file has any
// section.
void CVAR_Construct();
// Applies the "ConsoleVariables" values of the saved variables, without
// running change callbacks.
void CVAR_LoadFromConfig();
// Stores every saved variable's value into "ConsoleVariables" and removes
// the keys of the others (shutdown).
void CVAR_SaveToConfig();
