/*
 * Builds older-format map files for tests, together with the data a correct conversion of them
 * holds. OLDMAP_Sample fills an OldMap of one version with values other than the defaults.
 * OLDMAP_Write lays that map out in file order, each part only in the versions that store it.
 * OLDMAP_Expected turns the same map into MapFileData, walking the same kFaceRows and kInfoRows
 * tables, so each field's version range serves both. Optional counts and sizes, when set, replace
 * the true values so that tests can build damaged files.
 */
#include "tests/tools/maplift/old_map_writer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// Little-endian fields appended to a byte string.
struct Out {
    std::string bytes;
    // Wider fields are built from narrower ones, low half first, so b32(0x12345678) appends 78 56
    // 34 12. f32 writes the float's bit pattern.
    void b8(uint32_t v) { bytes.push_back(char(v & 0xFF)); }
    void b16(uint32_t v)
    {
        b8(v);
        b8(v >> 8);
    }
    void b32(uint32_t v)
    {
        b16(v & 0xFFFF);
        b16(v >> 16);
    }
    void f32(float v)
    {
        uint32_t bits;
        memcpy(&bits, &v, 4);
        b32(bits);
    }
    // A u16 byte count and the bytes.
    void str16(const std::string& s)
    {
        b16(uint32_t(s.size()));
        bytes += s;
    }
    // A 32-byte field: the text, zero-filled, cut at 32 bytes (so a text of
    // 32 bytes or more has no terminator).
    void fixed32(const std::string& s)
    {
        std::string field = s.substr(0, 32);
        field.resize(32, '\0');
        bytes += field;
    }
};

// The last older version; a row ending at kLast is written by every version from its first one on.
constexpr int kLast = 24;

void Copy(char* field, size_t capacity, const std::string& text)
{
    // snprintf cuts the text to capacity - 1 bytes and ends it with a zero byte, so an over-long
    // text is shortened in the expectation.
    snprintf(field, capacity, "%s", text.c_str());
}
template <size_t N> void Copy(char (&field)[N], const std::string& text)
{
    Copy(field, N, text);
}

// ---------------------------------------------------------------------------
// Face fields after the vertex list, in file order: the versions that store
// each, how it is stored, and the field of the current format it fills.

struct FaceRow {
    int from, to;
    void (*write)(Out&, const OldFace&);
    void (*fill)(FaceProperties&, const OldFace&); // null: not carried over
};

uint32_t CurrentActivation(uint8_t stored)
{
    // Stored bytes 0, 1 and 2 become 1, 2 and 3, and any other byte becomes 0. The sample's second
    // face stores 7, so it expects 0.
    switch (stored) {
    case 0: return 1; // object crosses
    case 1: return 2; // object touches
    case 2: return 3; // object activates
    default: return 0;
    }
}

// A version writes every row whose range holds it, in table order. Version 0 writes only the fixed
// texture. Version 7 writes flags, texture, rotation and scales, offsets, flips, plane, light, the
// old word, and friction with surface. Texture, action and args are fixed 32-byte fields up to
// version 21 and u16-counted from 22. Version 21 stores no activatedBy.
const FaceRow kFaceRows[] = {
    {3, kLast, [](Out& o, const OldFace& f) { o.b32(f.flags); }, [](FaceProperties& p, const OldFace& f) { p.flags = f.flags; }},
    {0, 21, [](Out& o, const OldFace& f) { o.fixed32(f.texture); }, [](FaceProperties& p, const OldFace& f) { Copy(p.texture, f.texture); }},
    {22, kLast, [](Out& o, const OldFace& f) { o.str16(f.texture); }, [](FaceProperties& p, const OldFace& f) { Copy(p.texture, f.texture); }},
    {1, kLast,
     [](Out& o, const OldFace& f) {
         o.f32(f.rotation);
         o.f32(f.scaleX);
         o.f32(f.scaleY);
     },
     [](FaceProperties& p, const OldFace& f) {
         p.rotation = f.rotation;
         p.scaleX = f.scaleX;
         p.scaleY = f.scaleY;
     }},
    {1, 6,
     [](Out& o, const OldFace& f) {
         // Two words in versions 1 to 6, where later versions store the offsets. There is no fill,
         // so the expected offsets stay 0.
         o.b32(f.discarded[0]);
         o.b32(f.discarded[1]);
     },
     nullptr},
    {7, kLast,
     [](Out& o, const OldFace& f) {
         o.f32(f.offsetX);
         o.f32(f.offsetY);
     },
     [](FaceProperties& p, const OldFace& f) {
         p.offsetX = f.offsetX;
         p.offsetY = f.offsetY;
     }},
    {1, kLast,
     [](Out& o, const OldFace& f) {
         o.b8(f.flipX);
         o.b8(f.flipY);
     },
     [](FaceProperties& p, const OldFace& f) {
         p.flipX = f.flipX;
         p.flipY = f.flipY;
     }},
    {6, kLast, [](Out& o, const OldFace& f) { o.b8(f.plane); }, [](FaceProperties& p, const OldFace& f) { p.texturePlane = f.plane; }},
    {1, kLast, [](Out& o, const OldFace& f) { o.b8(f.light); }, [](FaceProperties& p, const OldFace& f) { p.light = f.light; }},
    {12, kLast, [](Out& o, const OldFace& f) { o.b32(f.ambient); }, [](FaceProperties& p, const OldFace& f) { p.ambientColor = f.ambient; }},
    {1, 14, [](Out& o, const OldFace& f) { o.b16(f.oldWord); }, nullptr},
    {15, 17, [](Out& o, const OldFace& f) { o.fixed32(f.oldText); }, nullptr},
    {1, kLast,
     [](Out& o, const OldFace& f) {
         o.f32(f.friction);
         o.f32(f.surface);
     },
     [](FaceProperties& p, const OldFace& f) {
         p.friction = f.friction;
         p.surfaceValue = f.surface;
     }},
    {8, 21, [](Out& o, const OldFace& f) { o.fixed32(f.action); }, [](FaceProperties& p, const OldFace& f) { Copy(p.action, f.action); }},
    {22, kLast, [](Out& o, const OldFace& f) { o.str16(f.action); }, [](FaceProperties& p, const OldFace& f) { Copy(p.action, f.action); }},
    {8, kLast, [](Out& o, const OldFace& f) { o.b8(f.activation); },
     [](FaceProperties& p, const OldFace& f) { p.activation = CurrentActivation(f.activation); }},
    {8, 20, [](Out& o, const OldFace& f) { o.b8(f.activatedBy); }, [](FaceProperties& p, const OldFace& f) { p.activatedBy = f.activatedBy; }},
    {22, kLast, [](Out& o, const OldFace& f) { o.b8(f.activatedBy); }, [](FaceProperties& p, const OldFace& f) { p.activatedBy = f.activatedBy; }},
    {8, kLast, [](Out& o, const OldFace& f) { o.b16(f.tag); }, [](FaceProperties& p, const OldFace& f) { p.tag = f.tag; }},
    {8, 21,
     [](Out& o, const OldFace& f) {
         // Five fixed 32-byte fields in versions 8 to 21.
         for (const std::string& arg : f.args)
             o.fixed32(arg);
     },
     [](FaceProperties& p, const OldFace& f) {
         for (int i = 0; i < 5; ++i)
             Copy(p.args[i], f.args[i]);
     }},
    {22, kLast,
     [](Out& o, const OldFace& f) {
         // From version 22 each argument has its own u16 byte count, and no terminator is written.
         for (const std::string& arg : f.args)
             o.str16(arg);
     },
     [](FaceProperties& p, const OldFace& f) {
         for (int i = 0; i < 5; ++i)
             Copy(p.args[i], f.args[i]);
     }},
    {10, kLast,
     [](Out& o, const OldFace& f) {
         o.b32(f.shaderEffects);
         o.b32(f.fogColor);
     },
     [](FaceProperties& p, const OldFace& f) {
         p.shaderEffects = f.shaderEffects;
         p.fogColor = f.fogColor;
     }},
    {11, kLast,
     [](Out& o, const OldFace& f) {
         o.f32(f.fogStart);
         o.f32(f.fogEnd);
     },
     [](FaceProperties& p, const OldFace& f) {
         p.fogStart = f.fogStart;
         p.fogEnd = f.fogEnd;
     }},
};

// ---------------------------------------------------------------------------
// Map information, in file order: every field is a u16-counted text or a
// number; versions 0 to 15 store none.

struct InfoRow {
    int from, to;
    void (*write)(Out&, const OldInfo&);
    void (*fill)(MapInfo&, const OldInfo&);
};

// Version 16 writes name, skybox, unused, nextMap, parTime and the closing block. quickPlayOrder
// joins at 19, storyboard at 20, parScore at 23, and author and description at 24; unused stops
// after 20. The unused row has no fill, so its text never reaches the expected data.
const InfoRow kInfoRows[] = {
    {16, kLast, [](Out& o, const OldInfo& i) { o.str16(i.name); }, [](MapInfo& m, const OldInfo& i) { Copy(m.name, i.name); }},
    {20, kLast, [](Out& o, const OldInfo& i) { o.str16(i.storyboard); }, [](MapInfo& m, const OldInfo& i) { Copy(m.storyboard, i.storyboard); }},
    {16, kLast, [](Out& o, const OldInfo& i) { o.str16(i.skybox); }, [](MapInfo& m, const OldInfo& i) { Copy(m.skybox, i.skybox); }},
    {16, 20, [](Out& o, const OldInfo& i) { o.str16(i.unused); }, nullptr},
    {16, kLast, [](Out& o, const OldInfo& i) { o.str16(i.nextMap); }, [](MapInfo& m, const OldInfo& i) { Copy(m.nextMap, i.nextMap); }},
    {16, kLast, [](Out& o, const OldInfo& i) { o.b16(i.parTime); }, [](MapInfo& m, const OldInfo& i) { m.parTime = i.parTime; }},
    {23, kLast, [](Out& o, const OldInfo& i) { o.b32(i.parScore); }, [](MapInfo& m, const OldInfo& i) { m.parScore = i.parScore; }},
    {19, kLast, [](Out& o, const OldInfo& i) { o.b16(i.quickPlayOrder); },
     [](MapInfo& m, const OldInfo& i) { m.quickPlayOrder = i.quickPlayOrder; }},
    {24, kLast, [](Out& o, const OldInfo& i) { o.str16(i.author); }, [](MapInfo& m, const OldInfo& i) { Copy(m.author, i.author); }},
    {24, kLast, [](Out& o, const OldInfo& i) { o.str16(i.description); },
     [](MapInfo& m, const OldInfo& i) { Copy(m.description, i.description); }},
    {16, kLast,
     [](Out& o, const OldInfo& i) {
         o.str16(i.music);
         o.str16(i.bossMusic);
         o.str16(i.ambientSound);
         o.f32(i.ambientVolume);
         o.b8(i.fogEnabled);
         o.b32(i.fogColor);
         o.f32(i.fogStart);
         o.f32(i.fogEnd);
         o.b32(i.flags);
     },
     [](MapInfo& m, const OldInfo& i) {
         Copy(m.music, i.music);
         Copy(m.bossMusic, i.bossMusic);
         Copy(m.ambientSound, i.ambientSound);
         m.ambientVolume = i.ambientVolume;
         m.fogEnabled = i.fogEnabled;
         m.fogColor = i.fogColor;
         m.fogStart = i.fogStart;
         m.fogEnd = i.fogEnd;
         m.flags = i.flags;
     }},
};

bool Stores(int version, int from, int to)
{
    // Both ends are included: Stores(16, 16, 20) and Stores(20, 16, 20) are both true.
    return version >= from && version <= to;
}

// ---------------------------------------------------------------------------
// Object records.

bool SameNoCase(const std::string& a, const char* b)
{
    // Lengths must match, then letters are compared after tolower, so SPIN_FAST matches Spin_Fast.
    return a.size() == strlen(b) && std::equal(a.begin(), a.end(), b, [](char x, char y) { return tolower(x) == tolower(y); });
}

// Version 19 stored the sizes of these types 3 bytes short.
bool SizeShortIn19(const std::string& type)
{
    for (const char* name : {"LightObject", "DynamicLight", "SpotLight", "DynamicSpotLight", "Spin_Fast"})
        if (SameNoCase(type, name))
            return true;
    return false;
}

void WriteObject(Out& o, int version, const OldObject& object)
{
    // The size starts as the data's length and is then set to what each version stored. In version
    // 14 a Sentry gets 100, and a DynamicLight gets 9 followed by its length less 244, which is 12
    // for the sample's 256 bytes. In version 19 the types in SizeShortIn19 lose 3, so SPIN_FAST's
    // 9 bytes are stored as 6.
    uint32_t stored = uint32_t(object.data.size());
    std::optional<uint32_t> extra;
    if (version == 14 && SameNoCase(object.type, "Sentry"))
        stored = 100; // the reader takes 243 bytes whatever is stored
    if (version == 14 && SameNoCase(object.type, "DynamicLight")) {
        stored = 9; // likewise: the size is 244 and the value after it
        extra = uint32_t(object.data.size() - 244);
    }
    if (version == 19 && SizeShortIn19(object.type))
        stored -= 3;
    // Overrides come last, so they replace what the version would store. An extra override adds
    // its word in any version.
    if (object.storedSize)
        stored = *object.storedSize;
    if (object.dynamicLightExtra)
        extra = object.dynamicLightExtra;

    if (version >= 22)
        o.str16(object.type);
    else
        o.fixed32(object.type);
    o.b32(stored);
    if (extra)
        o.b32(*extra);
    o.bytes += object.data;
}

// A node of two faces; with depth above 0 it has eight children, the first
// of which goes depth - 1 levels further down.
void WriteOctreeNode(Out& o, int depth)
{
    // Face count 2, faces 0 and 1, then a byte saying whether eight children follow. A tree of
    // depth d has 8 × d + 1 nodes of 13 bytes each: depth 1 gives 9 nodes and depth 40 gives 321.
    o.b32(2);
    o.b32(0);
    o.b32(1);
    o.b8(depth > 0 ? 1 : 0);
    for (int child = 0; depth > 0 && child < 8; ++child)
        WriteOctreeNode(o, child == 0 ? depth - 1 : 0);
}

// A thing record of the current format: the common map-object fields, then
// the type's tail.
std::string ThingData(float x, float y, float z, uint32_t yaw, uint32_t pitch, uint32_t flags, const std::string& action,
                      uint8_t activation, uint16_t tag, const std::string& argPrefix, const std::string& tail)
{
    // Position, yaw, pitch, flags, action, activation byte and tag, then five u16-counted
    // arguments named by prefix and digit (p0 to p4). The type's tail follows unchanged.
    Out o;
    o.f32(x);
    o.f32(y);
    o.f32(z);
    o.b32(yaw);
    o.b32(pitch);
    o.b32(flags);
    o.str16(action);
    o.b8(activation);
    o.b16(tag);
    for (int i = 0; i < 5; ++i)
        o.str16(argPrefix + char('0' + i));
    return o.bytes + tail;
}

std::string LightTail(float r, float g, float b, float intensity, float radius, uint32_t fade)
{
    Out o;
    o.f32(r);
    o.f32(g);
    o.f32(b);
    o.f32(intensity);
    o.f32(radius);
    o.b32(fade);
    return o.bytes;
}

} // namespace

std::string OLDMAP_Write(const OldMap& map)
{
    const int v = map.version;
    Out o;
    // Version 0 has no header, so its file starts straight with the counts.
    if (v >= 1) {
        o.bytes += "MMAP";
        o.b32(uint32_t(v));
    }
    for (const InfoRow& row : kInfoRows)
        if (Stores(v, row.from, row.to))
            row.write(o, map.info);

    // A count takes its override when one is set, and the true size otherwise. Versions 0 and 1
    // store only vertex and face counts; 2 and 3 add thirdCount, 4 adds things, 5 to 16 store
    // zones and things, and 17 on store zones, groups and things.
    o.b32(map.vertexCount.value_or(uint32_t(map.vertices.size())));
    o.b32(map.faceCount.value_or(uint32_t(map.faces.size())));
    const uint32_t objectCount = map.objectCount.value_or(uint32_t(map.objects.size()));
    if (v == 2 || v == 3)
        o.b32(map.thirdCount);
    if (v == 4)
        o.b32(objectCount);
    if (Stores(v, 5, 16)) {
        o.b32(uint32_t(map.zones.size()));
        o.b32(objectCount);
    }
    if (v >= 17) {
        o.b32(uint32_t(map.zones.size()));
        o.b32(uint32_t(map.groups.size()));
        o.b32(objectCount);
    }

    for (const OldVertex& vertex : map.vertices) {
        // Coordinates keep their 16-bit pattern, so -64 is written C0 FF. Up to version 11 a
        // filler word and the dropped value follow. Colours are two floats up to version 12 and
        // four from 13.
        o.b16(uint16_t(vertex.x));
        o.b16(uint16_t(vertex.y));
        o.b16(uint16_t(vertex.z));
        if (v <= 11) {
            o.b16(0xCDCD); // unused
            o.b32(vertex.dropped);
        }
        for (int i = 0; i < (v >= 13 ? 4 : 2); ++i)
            o.f32(vertex.color[i]);
    }
    for (const OldFace& face : map.faces) {
        o.b32(uint32_t(face.vertices.size()));
        for (uint32_t index : face.vertices)
            o.b32(index);
        for (const FaceRow& row : kFaceRows)
            if (Stores(v, row.from, row.to))
                row.write(o, face);
    }
    if (v >= 5) {
        for (const OldZone& zone : map.zones) {
            o.b32(uint32_t(zone.faces.size()));
            for (uint32_t index : zone.faces)
                o.b32(index);
            if (v >= 17) {
                o.b16(zone.type);
                o.b16(zone.tag);
            }
        }
    }
    if (v >= 17) {
        for (const auto& group : map.groups) {
            o.b32(uint32_t(group.size()));
            for (uint32_t index : group)
                o.b32(index);
        }
    }
    // Things are written from version 4, and the u32-counted script from version 9.
    if (v >= 4)
        for (const OldObject& object : map.objects)
            WriteObject(o, v, object);
    if (v >= 9) {
        o.b32(uint32_t(map.script.size()));
        o.bytes += map.script;
    }
    if (v >= 14) {
        // From version 14 an octree flag byte is written. With a tree, three zero words and three
        // words of 256 shifted left by 16 come before the root. The lightmap follows in both
        // cases.
        if (map.octreeDepth < 0) {
            o.b8(0);
        } else {
            o.b8(1);
            for (int i = 0; i < 3; ++i)
                o.b32(0);
            for (int i = 0; i < 3; ++i)
                o.b32(256u << 16);
            WriteOctreeNode(o, map.octreeDepth);
        }
    }
    if (v >= 13) {
        o.b32(map.lightmapSize.value_or(uint32_t(map.lightmap.size())));
        o.bytes += map.lightmap;
    }
    return o.bytes;
}

OldMap OLDMAP_Sample(int version)
{
    OldMap map;
    map.version = version;
    OldInfo& info = map.info;
    info = {"Old Town", "intro", "sky_dusk", "left over", "E1L2.map", 321, 4567, 7, "Ann", "A town of old.",
            "music/town.ogg", "music/boss.ogg", "sounds/wind.wav", 55.5f, 1, 0xFF112233, 100.0f, 900.0f, 5};

    // Vertex i is (-64 i, 32 + i, 1000 - i), so vertex 2 is (-128, 34, 998).
    for (int i = 0; i < 5; ++i) {
        const float f = float(i);
        map.vertices.push_back({int16_t(-64 * i), int16_t(32 + i), int16_t(1000 - i), 0xDEAD0000u + uint32_t(i),
                                {0.5f + f, 0.25f + f, 2.0f + f, 3.0f + f}});
    }

    OldFace face;
    face.vertices = {0, 1, 2};
    face.flags = 0x4081;
    face.texture = "walls/brick01";
    face.rotation = 45.0f;
    face.scaleX = 2.0f;
    face.scaleY = 0.5f;
    face.offsetX = 8.0f;
    face.offsetY = 16.0f;
    face.discarded[0] = 0x12345678;
    face.discarded[1] = 0x9ABCDEF0;
    face.flipX = 1;
    face.plane = 2;
    face.light = 200;
    face.ambient = 0x80112233;
    face.oldWord = 0xBEEF;
    face.oldText = "old text";
    face.friction = 0.75f;
    face.surface = 3.5f;
    face.action = "door_open";
    face.activation = 0; // crosses
    face.activatedBy = 5;
    face.tag = 12;
    for (int i = 0; i < 5; ++i)
        face.args[i] = "arg" + std::to_string(i);
    face.shaderEffects = 2;
    face.fogColor = 0xFF445566;
    face.fogStart = 10.0f;
    face.fogEnd = 20.0f;
    map.faces.push_back(face);
    // A copy of the first face with four vertices and a few changed fields, among them activation
    // 7 and an empty third argument.
    face.vertices = {4, 3, 2, 1};
    face.texture = "floors/stone";
    face.flipX = 0;
    face.flipY = 1;
    face.activation = 7; // no activation
    face.tag = 13;
    face.args[2] = "";
    map.faces.push_back(face);

    // Zone 0 holds faces 0 and 1 (type 1, tag 9), and zone 1 holds face 1 (type 2, tag 10). The
    // group holds faces 1 and 0.
    map.zones = {{{0, 1}, 1, 9}, {{1}, 2, 10}};
    map.groups = {{1, 0}};
    map.thirdCount = 3;

    const std::string light = LightTail(0.5f, 0.25f, 1.0f, 2.0f, 300.0f, 1);
    Out script;
    script.b32(7);
    script.bytes += "flicker";
    std::string dynamicLight = ThingData(64, 8, -64, 0, 0, 0x8, "", 0, 0, "d", light + script.bytes);
    dynamicLight.resize(256, '\x7F'); // a longer record than the type reads
    // 243 bytes, the length version 14 reads for a Sentry whatever size is stored.
    std::string sentry(243, '\0');
    for (size_t i = 0; i < sentry.size(); ++i)
        sentry[i] = char(i * 7);
    Out spot;
    spot.f32(20.0f);
    spot.f32(40.0f);
    // The empty braces leave storedSize and dynamicLightExtra unset, so each size is written as
    // the version asks.
    map.objects = {
        {"PlayerStart", ThingData(1.5f, -2.0f, 300.0f, 0x40000000, 0x10000000, 0x81, "start", 3, 17, "p", ""), {}, {}},
        {"LightObject", ThingData(10, 20, 30, 0, 0, 0x100, "", 0, 0, "l", light), {}, {}},
        {"SpotLight", ThingData(-10, 20, 30, 0x20000000, 0xF0000000, 0, "spot", 1, 2, "s", light + spot.bytes), {}, {}},
        {"DynamicLight", dynamicLight, {}, {}},
        {"sentry", sentry, {}, {}},
        {"SPIN_FAST", "spin data", {}, {}},
    };

    map.script = "function open()\n{\n}\n";
    map.lightmap = "BM" + std::string(60, '\x42');
    return map;
}

MapFileData OLDMAP_Expected(const OldMap& map)
{
    const int v = map.version;
    MapFileData data;
    MAPFILE_Clear(data);
    for (const InfoRow& row : kInfoRows)
        if (Stores(v, row.from, row.to) && row.fill)
            row.fill(data.info, map.info);

    for (const OldVertex& vertex : map.vertices) {
        // The last two colour values carry over only from version 13; before that they stay 0.
        MapFileVertex out{vertex.x, vertex.y, vertex.z, {vertex.color[0], vertex.color[1], 0.0f, 0.0f}};
        if (v >= 13) {
            out.values[2] = vertex.color[2];
            out.values[3] = vertex.color[3];
        }
        data.vertices.push_back(out);
    }
    for (const OldFace& face : map.faces) {
        MapFileFace out;
        out.vertices = face.vertices;
        FaceProperties& p = out.props;
        // Defaults before the rows are applied: all zero except scales 1, light 255, ambient all
        // ones and friction 1. Rows without a fill leave these values as they are.
        memset(&p, 0, sizeof(p));
        p.scaleX = p.scaleY = 1.0f;
        p.light = 255;
        p.ambientColor = 0xFFFFFFFF;
        p.friction = 1.0f;
        for (const FaceRow& row : kFaceRows)
            if (Stores(v, row.from, row.to) && row.fill)
                row.fill(p, face);
        data.faces.push_back(out);
    }
    if (v >= 5)
        for (const OldZone& zone : map.zones)
            data.zones.push_back({zone.faces, uint16_t(v >= 17 ? zone.type : 0), uint16_t(v >= 17 ? zone.tag : 0)});
    if (v >= 17)
        for (const auto& group : map.groups)
            data.groups.push_back({group});
    if (v >= 4) {
        for (const OldObject& object : map.objects) {
            MapFileThing thing;
            Copy(thing.type, object.type);
            Out record;
            // The record is the data's true length as a u32, then the data. The converter must
            // therefore undo the short, fixed or split sizes stored in versions 14 and 19.
            record.b32(uint32_t(object.data.size()));
            record.bytes += object.data;
            thing.record.assign(record.bytes.begin(), record.bytes.end());
            data.things.push_back(thing);
        }
    }
    if (v >= 9)
        data.script.assign(map.script.begin(), map.script.end());
    // The expected octree is {0} in every version, whatever tree the file stored.
    data.octree = {0};
    if (v >= 13)
        data.lightmap.assign(map.lightmap.begin(), map.lightmap.end());
    return data;
}
