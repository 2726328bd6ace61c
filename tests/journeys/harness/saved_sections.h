// A quicksave taken apart into its sections, as the game writes and reads
// them: the header, the score, the object list one record per object, the
// statistics, the map state, the map script, the switches, the game script,
// the HUD and the sounds. A journey quicksaves, quickloads and saves again,
// and compares the two section by section, naming the one that differs.
#pragma once

#include <string>
#include <vector>

struct SavedSection {
    std::string name;  // "statistics", "object 12 (Grunt)", ...
    std::string bytes; // as the game's own writer writes it
};

// The running game's quicksave, section by section, each written by the
// game's own writer in the order the quicksave holds them. Objects already
// queued for removal are left out: the temporaries that precaching made as
// a load ended, which the first tick deletes before anything else sees
// them. Empty, with the reason in why, when the sections put back together
// are not the quicksave the game writes at the same moment (a section
// missing here, or one the game added).
std::vector<SavedSection> SAVEDSECTIONS_OfGame(std::string& why);

// Compares a quicksave file's bytes with the running game's sections:
// empty when each section is equal, else what differs, naming the first
// section that does. The file's sections are cut where the game's readers
// end them. Left out, each for its reason (saved_sections.cpp): the time
// stamp of the header, the event the game script hears as a quickload ends,
// and how far each sound had played.
std::string SAVEDSECTIONS_Compare(const std::string& saved, const std::vector<SavedSection>& game);

// The sounds the game's sound section holds (its channels' records), -1
// when it does not read.
int SAVEDSECTIONS_CountSounds(const std::vector<SavedSection>& game);
