// Object records of the older formats. Up to version 21 a record is a 32-byte
// type name, a u32 size and the data; from version 22 on it is framed as in
// the current format (u16-counted name, u32 size, data). The data is the
// type's own and is never interpreted: every record is held in the current
// framing with its data unchanged.
#include "core/text.h"
#include "mapfile/map_stream.h"
#include "tools/maplift/old_map.h"

#include <cstring>

// Version 14 stored a wrong size for two types: a "Sentry" record always
// takes 243 bytes, and a "DynamicLight" record has a further u32 after its
// size and takes 244 more bytes than that value says.
static bool objectrecords_Version14Size(MapReader& in, const char* type, uint64_t& size)
{
    if (TEXT_EqualNoCase(type, "Sentry")) {
        size = 243;
    } else if (TEXT_EqualNoCase(type, "DynamicLight")) {
        uint32_t extra;
        if (!in.U32(extra))
            return false;
        size = 244 + uint64_t(extra);
    }
    return true;
}

// Version 19 stored the sizes of the lights and of "Spin_Fast" 3 bytes short.
static void objectrecords_Version19Size(const char* type, uint64_t& size)
{
    static const char* const shortTypes[] = {"LightObject", "DynamicLight", "SpotLight", "DynamicSpotLight",
                                             "Spin_Fast"};
    for (const char* shortType : shortTypes)
        if (TEXT_EqualNoCase(type, shortType))
            size += 3;
}

bool MAP_ReadObjectRecords(MapReader& in, int version, uint32_t count, std::vector<MapFileThing>& things)
{
    const bool currentFraming = version >= 22;
    if (in.Failed())
        return false;
    if (count > in.Remaining() / (currentFraming ? 6 : 36)) {
        in.Fail("a count of %u things is more than the rest of the file holds", count);
        return false;
    }
    things.resize(count);
    for (size_t i = 0; i < things.size(); ++i) {
        MapFileThing& thing = things[i];
        // A type name that does not fit the current format's 32-byte field
        // (31 characters and the terminator) is refused, not cut: a cut name
        // would name another type, or none.
        if (currentFraming) {
            if (!in.Text(thing.type))
                return false;
        } else {
            if (!in.Bytes(thing.type, sizeof(thing.type)))
                return false;
            if (memchr(thing.type, 0, sizeof(thing.type)) == nullptr) {
                thing.type[0] = 0;
                in.Fail("the type name of thing %zu has no terminator", i);
                return false;
            }
        }
        uint32_t stored;
        if (!in.U32(stored))
            return false;
        uint64_t size = stored;
        if (version == 14 && !objectrecords_Version14Size(in, thing.type, size))
            return false;
        if (version == 19)
            objectrecords_Version19Size(thing.type, size);
        if (size > UINT32_MAX || size > in.Remaining()) {
            in.Fail("thing %zu (%s) claims %llu bytes, more than the file holds", i, thing.type,
                    (unsigned long long)size);
            return false;
        }
        // The held record: the u32 size as corrected, then the data.
        thing.record.resize(4 + size_t(size));
        for (int b = 0; b < 4; ++b)
            thing.record[size_t(b)] = uint8_t(size >> (8 * b));
        if (!in.Bytes(thing.record.data() + 4, size_t(size)))
            return false;
    }
    return true;
}
