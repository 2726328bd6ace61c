// Journeys: a real program used as a person uses it, written as a short
// script of named steps ("press Enter", "wait until the map runs"). The
// program side (the game, the editor, the particle tool) says how one turn
// of the program runs and what its screen shows; the journey runs the steps
// in order, and when a step fails it names the step and keeps the screen of
// that moment as build/tests/journeys/<journey>-<step>.png. Once a step has
// failed, the steps after it are skipped: they would only report its
// consequences.
//
// Waits count turns of the program (its passes or event-loop turns), and the
// game's clock is the journey's own. Some things still go at the pace of
// real time, so on a slow or busy machine a wait takes more turns, and a
// very slow one can reach a cap:
// - the game's threads that its passes do not wait for (the map loading
//   thread, the services layer's worker) work while the passes turn, so the
//   number of passes a map load takes depends on the machine;
// - a Qt program's turn waits for its next event, and its events come from
//   timers of real time (QuarnEd's 16 ms main loop, sparkbench's render
//   thread and preview poll, CWhenModal's 5 ms poll);
// - QTest's waits for a window to show or become active give up after five
//   seconds, and a program run as a child (the restarted QuarnEd) is waited
//   for in milliseconds.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// A picture of a screen: ARGB words, top row first.
struct JourneyImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> pixels;
};

// The program a journey drives.
class CJourneyProgram {
public:
    virtual ~CJourneyProgram() = default;
    // One turn of the program: one pass of its loop, or one turn of its
    // event loop.
    virtual void Pump() = 0;
    // What its screen shows now; false when there is nothing to show.
    virtual bool Screen(JourneyImage& image) = 0;
};

class CJourney {
public:
    // The journey's name begins the names of the pictures it saves.
    CJourney(const char* name, CJourneyProgram& program);

    // Runs one step unless an earlier one failed. A step fails when a
    // GoogleTest expectation or assertion fails inside it; the failure then
    // names the step and its screen is saved. True when the step ran and
    // passed.
    bool Step(const char* name, const std::function<void()>& action);
    // A step that turns the program until the condition holds, at most
    // maxPumps turns; it fails, naming what it waited for, if the condition
    // never held. The turns taken, or -1.
    int WaitUntil(const char* name, const std::function<bool()>& condition, int maxPumps);
    // Turns the program that many times (inside a step, or between steps).
    void Pump(int count = 1);

    // Saves the current screen as <journey>-<moment>.png in the journeys
    // folder; the path written, or empty when the program shows nothing.
    std::filesystem::path SaveScreen(const char* moment);

    // True once a step has failed.
    bool Failed() const { return m_failed; }
    const std::string& FailedStep() const { return m_failedStep; }
    // The journey's name, as its pictures begin.
    const std::string& Name() const { return m_name; }
    // The names of the steps that ran, in order.
    const std::vector<std::string>& StepsRun() const { return m_stepsRun; }
    CJourneyProgram& Program() { return m_program; }

private:
    std::string m_name;
    CJourneyProgram& m_program;
    bool m_failed = false;
    std::string m_failedStep;
    std::vector<std::string> m_stepsRun;
};

// build/tests/journeys, or the folder QUARN_JOURNEY_FOLDER names; made on
// first use.
std::filesystem::path JOURNEY_Folder();
// A name made fit for a file name: letters and digits kept, the rest as
// single dashes.
std::string JOURNEY_FileName(const std::string& text);
// Writes the picture as a PNG file; false when it cannot.
bool JOURNEY_WritePng(const std::filesystem::path& path, const JourneyImage& image);
// Reads a PNG file written by JOURNEY_WritePng (or any 8-bit PNG); false
// when it cannot.
bool JOURNEY_ReadPng(const std::filesystem::path& path, JourneyImage& image);
// The whole file, or empty.
std::string JOURNEY_ReadFile(const std::filesystem::path& path);
