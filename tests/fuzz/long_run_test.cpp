// A fuzz target runs for millions of inputs in one process: what one input
// leaves behind must not pile up. A map whose thing has a type no editor
// knows is refused with an entry in the error list, input after input.
#include "editor/model/editor_services.h"
#include "mapfile/map_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

TEST(MapFuzzTarget, RefusedMapsLeaveNoErrorsBehind)
{
    MapFileData map;
    MAPFILE_Clear(map);
    MapFileThing thing;
    strcpy(thing.type, "NoSuchThingType");
    thing.record = {12, 0, 0, 0}; // the record's length, then its bytes
    thing.record.resize(16);
    map.things.push_back(thing);
    std::vector<uint8_t> bytes;
    char message[MAPFILE_MESSAGE_SIZE];
    ASSERT_TRUE(MAPFILE_Encode(map, bytes, "test", message)) << message;

    size_t most = 0;
    for (int input = 0; input < 1000; ++input) {
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        most = std::max(most, ERROR_GetNumErrors());
    }
    EXPECT_GE(most, 1u); // the map is refused with a message each time
    EXPECT_LE(ERROR_GetNumErrors(), 1u);
}
