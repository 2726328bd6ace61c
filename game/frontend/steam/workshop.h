// Workshop subscriptions: lists the user's subscribed items, asks for each
// item's details, downloads an item's file into remote storage when no
// up-to-date copy is there, and hands every map (".map") and mod package
// (".qpk") to the subscribed maps and mods menus. Items go one after another
// through a chain of requests; every end of the chain tells the menus the
// list is complete.
//
// An item's file name becomes a remote storage name, so only a plain file
// name, or "workshop\" followed by one (as the editor's publishing records
// it), is taken; any other item is skipped with a console line.
#pragma once

#include <cstdint>

void WORKSHOP_Construct();
void WORKSHOP_Destruct();
// Starts the chain again from the list of subscriptions.
void WORKSHOP_Refresh();

// Whether a Workshop file name may be used as a storage name.
bool WORKSHOP_IsUsableFileName(const char* fileName);
// A Workshop download larger than this is refused.
constexpr int32_t WORKSHOP_MAX_DOWNLOAD = 256 << 20;
