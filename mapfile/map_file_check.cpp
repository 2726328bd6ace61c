/*
 * Runs the codec's full parse, discarding the parsed data, and folds its five results into three;
 * the report is copied into message only when messageSize is nonzero.
 */
#include "mapfile/map_file_check.h"

#include "core/text.h"
#include "mapfile/map_file.h"

MapFileCheck MAP_CheckMapFile(const uint8_t* bytes, size_t size, const char* caller, const char* name, char* message,
                              size_t messageSize)
{
    MapFileData data;
    char text[MAPFILE_MESSAGE_SIZE];
    const MapFileResult result = MAPFILE_Parse(bytes, size, data, caller, name, text);
    if (messageSize)
        TEXT_Copy(message, messageSize, text);
    switch (result) {
    case MapFileResult::Ok:
        return MAPCHECK_OK;
    case MapFileResult::Older:
    case MapFileResult::Newer:
    case MapFileResult::NotMap:
        return MAPCHECK_OTHER_FORMAT;
    // Only Damaged reaches the default.
    default:
        return MAPCHECK_DAMAGED;
    }
}
