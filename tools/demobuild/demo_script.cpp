/*
 * Turns a line-based demo script into a DemoScript and records it as a replay.
 * DEMOBUILD_ParseScript resets the script, strips // comments, and reads each line as a setting
 * (map, mode, skill), a checkpoint, or a tick count followed by button words and key=value inputs.
 * The map must be set before any checkpoint or tick line. Each checkpoint stores how many ticks
 * precede it. DEMOBUILD_WriteReplay applies the mode and skill, records each tick's input, an
 * optional reload and an end-of-tick mark, and writes the file.
 */
#include "tools/demobuild/demo_script.h"

#include "core/cvars.h"
#include "core/game.h"
#include "game/frontend/persistence/replay.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

struct ButtonName {
    const char* word;
    uint32_t bit;
};

// Words on one tick line OR their bits together, so "fire jump" sets both.
const ButtonName kButtons[] = {
    {"fire", PLAYERBUTTON_FIRE},       {"jump", PLAYERBUTTON_JUMP},        {"crouch", PLAYERBUTTON_CROUCH},
    {"forward", PLAYERBUTTON_FORWARD}, {"left", PLAYERBUTTON_STRAFELEFT},  {"back", PLAYERBUTTON_BACK},
    {"right", PLAYERBUTTON_STRAFERIGHT}, {"use", PLAYERBUTTON_USE},        {"aim", PLAYERBUTTON_AIM},
    {"finisher", PLAYERBUTTON_FINISHER},
};

// Base 0 accepts decimal, 0x hex and leading-zero octal: "0x10" gives 16. The whole text must be
// consumed, so "12a" fails, and the bounds are inclusive. value is changed only on success.
bool ParseInt(const std::string& text, int64_t low, int64_t high, int64_t& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const long long number = strtoll(text.c_str(), &end, 0);
    if (errno || *end || number < low || number > high)
        return false;
    value = number;
    return true;
}

// "check NAME at=X,Y,Z within=R [health=H | health=LOW..HIGH] [kills=K]".
bool ParseCheckpoint(std::istringstream& words, DemoCheckpoint& check, std::string& error)
{
    if (!(words >> check.name)) {
        error = "\"check\" needs a name";
        return false;
    }
    bool at = false, within = false;
    std::string word;
    while (words >> word) {
        const size_t equals = word.find('=');
        const std::string key = word.substr(0, equals);
        // A word without '=' gets an empty argument and is rejected as a field.
        const std::string argument = equals == std::string::npos ? "" : word.substr(equals + 1);
        int64_t value = 0, high = 0;
        bool good = equals != std::string::npos;
        if (good && key == "at") {
            std::istringstream parts(argument);
            std::string part;
            int axis = 0;
            // Exactly three comma-separated values in -32768..32767 are needed: "1,2" fails the
            // axis == 3 check and "1,2,3,4" fails axis < 3.
            while (good && std::getline(parts, part, ',')) {
                good = axis < 3 && ParseInt(part, -32768, 32767, value);
                if (good)
                    check.at[axis++] = int32_t(value);
            }
            at = good = good && axis == 3;
        } else if (good && key == "within") {
            // within= takes 0..65535.
            within = good = ParseInt(argument, 0, 65535, value);
            check.within = int32_t(value);
        } else if (good && key == "health") {
            // A single value sets low and high alike. "10..20" gives 10 and 20, and the high side
            // must be at least the low, so "20..10" fails.
            const size_t dots = argument.find("..");
            if (dots == std::string::npos) {
                good = ParseInt(argument, INT32_MIN, INT32_MAX, value);
                high = value;
            } else {
                good = ParseInt(argument.substr(0, dots), INT32_MIN, INT32_MAX, value) &&
                       ParseInt(argument.substr(dots + 2), value, INT32_MAX, high);
            }
            check.healthLow = int32_t(value);
            check.healthHigh = int32_t(high);
        } else if (good && key == "kills") {
            good = ParseInt(argument, 0, INT32_MAX, value);
            check.kills = int32_t(value);
        } else {
            good = false;
        }
        if (!good) {
            error = "\"" + word + "\" is no checkpoint field";
            return false;
        }
    }
    // at= and within= are required; repeating a field overwrites it.
    if (!at || !within) {
        error = "the checkpoint \"" + check.name + "\" needs at= and within=";
        return false;
    }
    return true;
}

} // namespace

bool DEMOBUILD_ParseScript(const std::string& text, DemoScript& script, std::string& error)
{
    // Reset first, so after a failure script holds only what the lines before the bad one
    // produced.
    script = DemoScript{};
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (const size_t comment = line.find("//"); comment != std::string::npos)
            line.erase(comment);
        std::istringstream words(line);
        std::string first;
        // Blank and comment-only lines are skipped but still counted in line numbers.
        if (!(words >> first))
            continue;
        auto fail = [&](const std::string& what) {
            error = "line " + std::to_string(number) + ": " + what;
            return false;
        };
        std::string word;
        int64_t value = 0;
        // mode takes 0..4, skill 0..255 and map any word, each with exactly one value; a repeated
        // setting line overwrites the earlier one.
        if (first == "map" || first == "mode" || first == "skill") {
            if (!(words >> word))
                return fail("\"" + first + "\" needs a value");
            if (first == "map")
                script.map = word;
            else if (!ParseInt(word, 0, first == "mode" ? 4 : 255, value))
                return fail("\"" + word + "\" is no " + first);
            else if (first == "mode")
                script.mode = uint32_t(value);
            else
                script.skill = int32_t(value);
            if (words >> word)
                return fail("\"" + word + "\" follows the " + first);
            continue;
        }
        if (script.map.empty())
            return fail("the map comes first");
        if (first == "check") {
            DemoCheckpoint check;
            // The number of ticks so far, which is the index of the next tick.
            check.tick = script.ticks.size();
            std::string what;
            if (!ParseCheckpoint(words, check, what))
                return fail(what);
            script.checkpoints.push_back(check);
            continue;
        }
        int64_t count = 0;
        // A tick line starts with a repeat count of 1..1000000.
        if (!ParseInt(first, 1, 1000000, count))
            return fail("\"" + first + "\" is no tick count");
        DemoTick tick{};
        while (words >> word) {
            const size_t equals = word.find('=');
            const std::string key = word.substr(0, equals);
            const std::string argument = equals == std::string::npos ? "" : word.substr(equals + 1);
            bool known = false;
            for (const ButtonName& button : kButtons)
                if (equals == std::string::npos && word == button.word) {
                    tick.input.buttons |= button.bit;
                    known = true;
                }
            if (known)
                continue;
            if (equals == std::string::npos && word == "reload") {
                tick.reload = true;
            } else if (key == "weapon" && !argument.empty() && argument.size() < sizeof(tick.input.weaponName)) {
                memcpy(tick.input.weaponName, argument.c_str(), argument.size() + 1);
            } else if ((key == "yaw" || key == "pitch" || key == "strafe" || key == "move") &&
                       ParseInt(argument, INT32_MIN, INT32_MAX, value)) {
                // The ternary picks which input field receives the value.
                int32_t& field = key == "yaw"      ? tick.input.yawDelta
                                 : key == "pitch"  ? tick.input.pitchDelta
                                 : key == "strafe" ? tick.input.strafe
                                                   : tick.input.forward;
                field = int32_t(value);
            } else {
                return fail("\"" + word + "\" is no input");
            }
        }
        // "3 fire weapon=x reload" gives three ticks with fire, and only the first carries the
        // weapon and the reload.
        for (int64_t i = 0; i < count; ++i) {
            script.ticks.push_back(tick);
            // The weapon and the reload belong to the first tick only.
            tick.reload = false;
            tick.input.weaponName[0] = 0;
        }
    }
    // Catches a script with no lines, or one that only sets mode or skill.
    if (script.map.empty()) {
        error = "no map";
        return false;
    }
    return true;
}

bool DEMOBUILD_WriteReplay(const DemoScript& script, const char* path)
{
    // The mode and skill are set before recording starts; if starting fails, nothing is recorded.
    GAME_SetGameMode(script.mode);
    gm_skill.SetValue(script.skill);
    if (!REPLAY_StartRecording(script.map.c_str()))
        return false;
    for (const DemoTick& tick : script.ticks) {
        REPLAY_RecordInput(tick.input);
        if (tick.reload)
            REPLAY_RecordReload();
        REPLAY_RecordEndOfTick();
    }
    REPLAY_StopRecording();
    return REPLAY_WriteRecordingToFile(path);
}
