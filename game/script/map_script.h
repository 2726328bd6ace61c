// The map script runtime. A map's script is a set of functions compiled at
// map load; nothing in it runs by itself. Each call of a function (the
// map's "open" functions after a load, the executemapscript commands)
// becomes a running-function record in one running list, and every game
// tick gives each record a slice of execution that lasts until the function
// waits (a delay, or the face actions of a tag) or returns. The runtime also
// keeps the compiled map script and the map's script state, whose value
// stack, variables and function locals every record shares.
//
// Threads: the map loading thread installs the script, runs the "open"
// functions and restores the running list while the main thread ticks no
// map scripts; everything else runs on the main thread.
#pragma once

#include "compiler/script_record.h"

#include <cstdint>
#include <memory>
#include <vector>

class CObject;
class CMemoryFile;
struct ScriptState;

// One running map script function.
struct MapScriptThread {
    uint32_t programCounter = 0;
    int32_t function = -1;  // selects the function's locals
    uint32_t delay = 0;     // ticks still to wait
    uint32_t waitTag = 0;   // face tag whose face actions it waits for; 0 none
    // One entry per active call, the bottom one (0 and -1) put there when
    // the record was made; the function has ended when a return empties
    // them.
    std::vector<uint32_t> returnAddresses;
    std::vector<int32_t> returnFunctions;
    CObject* activator = nullptr; // may be null
    uint8_t allowSkip = 0;
    uint8_t skipped = 0;
    // Bookkeeping: whether the record is in the running list, and the pass
    // of MAPSCRIPT_Tick during which it was appended.
    bool listed = false;
    uint32_t pass = 0;
};

// Installs a compiled map script as the map's and resets the map's script
// state: one int -1 per script variable and, per function, one per local.
// Null leaves the map without a script. The running list is emptied.
void MAPSCRIPT_InstallMapScript(std::unique_ptr<ScriptRecord> script);
// Map loading: compiles the map's script text (malloc'ed, terminated; taken)
// under the map's name and installs it.
void MAPSCRIPT_LoadMapScript(char* text, const char* mapName);
// Map unload: stops every running function, frees the script and resets the
// map's script state.
void MAPSCRIPT_UnloadMapScript();
// The map's compiled script (null when the map has none) and script state.
const ScriptRecord* MAP_GetMapScriptBuffer();
ScriptState* MAP_GetMapScriptState();

// Calls the named function (without regard to case, first match) with up
// to four argument texts: a string parameter takes the text, any other the
// text's integer value. Runs its first slice at once. An unknown name is
// "%s: Invalid map script name, \"%s\"!"; more than four parameters "%s:
// Only map script functions with 4 or less arguments can be called by face
// actions!" (recoverable).
void MAPSCRIPT_ExecuteFunction(const char* name, const char* arg1, const char* arg2, const char* arg3,
                               const char* arg4, CObject* activator);
// Runs the first slice of every function named "open", in table order; one
// with parameters ends the program.
void MAPSCRIPT_ExecuteOpenFunctions();
// One slice for every record, including those appended during the pass;
// shows the skip hint while a skippable function runs. Answers the number
// of records afterwards. More than 4096 slices of records appended during
// one pass is the map infinite-loop error.
uint32_t MAPSCRIPT_Tick();
// Marks every skippable record skipped (its delays then pass at once);
// answers the number of records.
uint32_t MAPSCRIPT_SkipRunningFunctions();
// Ends every running function; the map's script state stays as it is.
void MAPSCRIPT_ClearRunningFunctions();
uint32_t MAPSCRIPT_GetNumRunningFunctions();
// The record at the index, or null.
const MapScriptThread* MAPSCRIPT_GetRunningFunction(uint32_t index);

// The running list in a saved game: a u32 count, then per record allow skip
// and skipped (a byte each), the function, the return addresses and return
// functions (a u32 count and 4 bytes each), the activator's object index
// (-1 none), the delay, the wait tag and the program counter.
void MAPSCRIPT_SaveState(CMemoryFile& stream);
// Appends the saved records to the running list. A record that does not fit
// the map's script (function, program counter, return stacks) or a stream
// that ends early is refused whole with the recoverable "%s: Corrupt map
// script state!".
void MAPSCRIPT_LoadState(CMemoryFile& stream);

// One slice of the record: true when the record has left the running list
// (its function ended, or the list was cleared under it).
bool mapscript_TickScript(const std::shared_ptr<MapScriptThread>& thread, const ScriptRecord& script,
                          ScriptState& state);
// Reads a string operand at pc into 128 bytes and advances pc past it.
void mapscript_ReadStringFromBuffer(const ScriptRecord& script, uint8_t* destination, uint32_t& pc);
