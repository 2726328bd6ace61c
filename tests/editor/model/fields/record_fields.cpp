/*
 * Describes the records the editor stores and copies, as tables of fields, and works on the fields
 * through these tables. Each table is a list of RecordField entries. FIELDS_Places turns a table
 * into FieldPlace entries, which point into one real record. A thing's list is the common table
 * followed by the table of each class its dynamic_cast matches. The other functions work only on
 * FieldPlace lists and share fields_Count and fields_Element. FIELDS_Fill writes distinct values
 * into the fields. FIELDS_Differences and FIELDS_Line read the values back by name. FIELDS_Keep
 * snapshots the bytes for later comparison. FIELDS_Uncovered and FIELDS_RecordBytes measure the
 * tables against a record's layout.
 */
#include "tests/editor/model/fields/record_fields.h"

#include "editor/model/light_object.h"
#include "editor/model/map_object.h"

#include <algorithm>
#include <cstring>
#include <sstream>

// A function-local static, built on the first call and shared by every caller after it.
const std::vector<RecordField<FaceProperties>>& FIELDS_Face()
{
    static const std::vector<RecordField<FaceProperties>> table = {
        RECORD_FIELD(FaceProperties, flags),       RECORD_FIELD(FaceProperties, texture),
        RECORD_FIELD(FaceProperties, rotation),    RECORD_FIELD(FaceProperties, scaleX),
        RECORD_FIELD(FaceProperties, scaleY),      RECORD_FIELD(FaceProperties, offsetX),
        RECORD_FIELD(FaceProperties, offsetY),     RECORD_FIELD(FaceProperties, flipX),
        RECORD_FIELD(FaceProperties, flipY),       RECORD_FIELD(FaceProperties, texturePlane),
        RECORD_FIELD(FaceProperties, light),       RECORD_FIELD(FaceProperties, ambientColor),
        RECORD_FIELD(FaceProperties, friction),    RECORD_FIELD(FaceProperties, surfaceValue),
        RECORD_FIELD(FaceProperties, action),      RECORD_FIELD(FaceProperties, activation),
        RECORD_FIELD(FaceProperties, activatedBy), RECORD_FIELD(FaceProperties, tag),
        RECORD_FIELD(FaceProperties, args),        RECORD_FIELD(FaceProperties, shaderEffects),
        RECORD_FIELD(FaceProperties, fogColor),    RECORD_FIELD(FaceProperties, fogStart),
        RECORD_FIELD(FaceProperties, fogEnd),
    };
    return table;
}

const std::vector<RecordField<EditorVertex>>& FIELDS_VertexData()
{
    static const std::vector<RecordField<EditorVertex>> table = {
        RECORD_FIELD(EditorVertex, x),
        RECORD_FIELD(EditorVertex, y),
        RECORD_FIELD(EditorVertex, z),
        RECORD_FIELD(EditorVertex, values),
    };
    return table;
}

// Kept apart from FIELDS_VertexData, so a test can compare the stored fields without the editing
// flags.
const std::vector<RecordField<EditorVertex>>& FIELDS_VertexState()
{
    static const std::vector<RecordField<EditorVertex>> table = {
        RECORD_FIELD(EditorVertex, selected), RECORD_FIELD(EditorVertex, moved),  RECORD_FIELD(EditorVertex, stepFlag),
        RECORD_FIELD(EditorVertex, dragging), RECORD_FIELD(EditorVertex, active),
    };
    return table;
}

const std::vector<RecordField<MapInfo>>& FIELDS_MapInfo()
{
    static const std::vector<RecordField<MapInfo>> table = {
        RECORD_FIELD(MapInfo, name),           RECORD_FIELD(MapInfo, storyboard), RECORD_FIELD(MapInfo, skybox),
        RECORD_FIELD(MapInfo, nextMap),        RECORD_FIELD(MapInfo, parTime),    RECORD_FIELD(MapInfo, parScore),
        RECORD_FIELD(MapInfo, quickPlayOrder), RECORD_FIELD(MapInfo, author),     RECORD_FIELD(MapInfo, description),
        RECORD_FIELD(MapInfo, music),          RECORD_FIELD(MapInfo, bossMusic),  RECORD_FIELD(MapInfo, ambientSound),
        RECORD_FIELD(MapInfo, ambientVolume),  RECORD_FIELD(MapInfo, fogEnabled), RECORD_FIELD(MapInfo, fogColor),
        RECORD_FIELD(MapInfo, fogStart),       RECORD_FIELD(MapInfo, fogEnd),     RECORD_FIELD(MapInfo, flags),
    };
    return table;
}

// The fields of every map object, then those of each class that has its own.
static const std::vector<RecordField<CMapObject>> fields_COMMON = {
    RECORD_FIELD(CMapObject, position), RECORD_FIELD(CMapObject, yaw),
    RECORD_FIELD(CMapObject, pitch),    RECORD_FIELD(CMapObject, placementFlags),
    RECORD_FIELD(CMapObject, action),   RECORD_FIELD(CMapObject, activation),
    RECORD_FIELD(CMapObject, tag),      RECORD_FIELD(CMapObject, properties),
};
// These per-class tables are used only by FIELDS_Thing, each after fields_COMMON.
static const std::vector<RecordField<CLightObject>> fields_LIGHT = {
    RECORD_FIELD(CLightObject, red),         RECORD_FIELD(CLightObject, green),
    RECORD_FIELD(CLightObject, blue),        RECORD_FIELD(CLightObject, intensity),
    RECORD_FIELD(CLightObject, lightRadius), RECORD_FIELD(CLightObject, fadeType),
};
static const std::vector<RecordField<CSpotLight>> fields_SPOT = {
    RECORD_FIELD(CSpotLight, inner),
    RECORD_FIELD(CSpotLight, outer),
};
// Written by hand rather than with RECORD_FIELD, which always sets a length word of 2. Here the
// length word is 4. Size and element are both sizeof(text), so the field holds one text, with
// alignment 1.
static const std::vector<RecordField<LightScript>> fields_SCRIPT = {
    {"script", [](LightScript& script) -> void* { return script.text; }, sizeof(LightScript::text),
     sizeof(LightScript::text), 1, FieldKind::Text, 4},
};
static const std::vector<RecordField<CCoronaObject>> fields_CORONA = {RECORD_FIELD(CCoronaObject, color)};
static const std::vector<RecordField<CSpawnerObject>> fields_SPAWNER = {RECORD_FIELD(CSpawnerObject, spawnTag)};
static const std::vector<RecordField<CSentryObject>> fields_SENTRY = {
    RECORD_FIELD(CSentryObject, amplitude),       RECORD_FIELD(CSentryObject, frequency),
    RECORD_FIELD(CSentryObject, timeOffset),      RECORD_FIELD(CSentryObject, cosine),
    RECORD_FIELD(CSentryObject, angleAdjustment),
};

// A null record means the dynamic_cast found another class, and nothing is added.
template <class R>
static void fields_Add(std::vector<FieldPlace>& places, R* record, const std::vector<RecordField<R>>& table)
{
    if (!record)
        return;
    const std::vector<FieldPlace> more = FIELDS_Places(*record, table);
    places.insert(places.end(), more.begin(), more.end());
}

// Each cast that succeeds appends its table in this fixed order, so a thing whose class matches
// several casts gets each matching table, one after another.
std::vector<FieldPlace> FIELDS_Thing(CMapObject& thing)
{
    std::vector<FieldPlace> places = FIELDS_Places(thing, fields_COMMON);
    fields_Add(places, dynamic_cast<CLightObject*>(&thing), fields_LIGHT);
    fields_Add(places, dynamic_cast<CSpotLight*>(&thing), fields_SPOT);
    // The script is a member of the light and not a base class, so its table runs over
    // &light->script.
    if (auto* light = dynamic_cast<CDynamicLight*>(&thing))
        fields_Add(places, &light->script, fields_SCRIPT);
    if (auto* light = dynamic_cast<CDynamicSpotLight*>(&thing))
        fields_Add(places, &light->script, fields_SCRIPT);
    fields_Add(places, dynamic_cast<CCoronaObject*>(&thing), fields_CORONA);
    fields_Add(places, dynamic_cast<CSpawnerObject*>(&thing), fields_SPAWNER);
    fields_Add(places, dynamic_cast<CSentryObject*>(&thing), fields_SENTRY);
    return places;
}

// ---------------------------------------------------------------------------

static size_t fields_Count(const FieldPlace& field)
{
    // The number of elements, e.g. size 12 with element 4 gives 3; an element of 0 gives 0 rather
    // than a division by zero.
    return field.element ? field.size / field.element : 0;
}

void FIELDS_Fill(const std::vector<FieldPlace>& fields, int seed)
{
    for (size_t i = 0; i < fields.size(); ++i) {
        const FieldPlace& field = fields[i];
        for (size_t e = 0; e < fields_Count(field); ++e) {
            uint8_t* at = field.at + e * field.element;
            switch (field.kind) {
            // Example: field 2, element 1, byte 0, seed 0 gives 0x21 + (14 + 3) % 90 = 0x32. The %
            // 90 keeps every byte within 0x21..0x7A.
            case FieldKind::Integer:
                // Bytes from '!' on, none 0 or 0xFF, another run for each
                // field and element.
                for (size_t k = 0; k < field.element; ++k)
                    at[k] = uint8_t(0x21 + (i * 7 + e * 3 + k + size_t(seed) * 5) % 90);
                break;
            // Steps of 0.25 and 0.5 are exact in a float. Field 3, element 2, seed 1 gives 2.5 + 3
            // + 0.5 + 0.5 = 6.5.
            case FieldKind::Real: {
                const float value = 2.5f + float(i) + 0.25f * float(e) + 0.5f * float(seed);
                memcpy(at, &value, sizeof(value));
                break;
            }
            // Example: "texture" as field 1 in a 12-byte element, seed 0: "texture-" then 'b',
            // 'c', 'd', giving "texture-bcd", 11 characters plus the terminator.
            case FieldKind::Text: {
                std::string text = field.name;
                if (fields_Count(field) > 1)
                    text += "[" + std::to_string(e) + "]";
                text += "-";
                // Letters are added until only the terminator's byte is left. If the name is
                // already too long, the loop never runs and resize cuts it.
                for (size_t k = 0; text.size() + 1 < field.element; ++k)
                    text += char('a' + (k + i + size_t(seed)) % 26);
                text.resize(field.element - 1);
                // c_str supplies the terminator at index element - 1, so all element bytes are
                // written.
                memcpy(at, text.c_str(), field.element);
                break;
            }
            }
        }
    }
}

// Precision 9 prints enough digits to tell any two floats apart.
static std::string fields_Element(const FieldPlace& field, size_t e)
{
    const uint8_t* at = field.at + e * field.element;
    std::ostringstream said;
    said.precision(9);
    switch (field.kind) {
    case FieldKind::Integer: {
        uint64_t value = 0;
        // Reads at most 8 bytes into a 64-bit value; an element larger than that shows only its
        // first 8.
        const size_t bytes = std::min<size_t>(field.element, sizeof(value));
        memcpy(&value, at, bytes);
        const unsigned bits = unsigned(bytes * 8);
        // Sign extension by hand: a 2-byte 0xFFFE reads as 65534, and 65534 - 65536 gives -2. The
        // bits < 64 test keeps the shift below the width of int64_t.
        if (field.isSigned && bits < 64 && (value >> (bits - 1) & 1))
            said << int64_t(value) - (int64_t(1) << bits);
        else
            said << value;
        break;
    }
    case FieldKind::Real: {
        float value;
        memcpy(&value, at, sizeof(value));
        said << value;
        break;
    }
    // strnlen is bounded by the element, so a text without a terminator stops at its field's end.
    case FieldKind::Text:
        said << '"'
             << std::string(reinterpret_cast<const char*>(at),
                            strnlen(reinterpret_cast<const char*>(at), field.element))
             << '"';
        break;
    }
    return said.str();
}

static std::string fields_Name(const FieldPlace& field, size_t e)
{
    return fields_Count(field) > 1 ? field.name + "[" + std::to_string(e) + "]" : field.name;
}

// Texts compare up to their terminator; numbers byte for byte.
static bool fields_Alike(const FieldPlace& a, const FieldPlace& b, size_t e)
{
    const uint8_t* x = a.at + e * a.element;
    const uint8_t* y = b.at + e * b.element;
    // strncmp stops at the first terminator, so bytes after it do not count.
    if (a.kind == FieldKind::Text)
        return strncmp(reinterpret_cast<const char*>(x), reinterpret_cast<const char*>(y), a.element) == 0;
    return memcmp(x, y, a.element) == 0;
}

// Both lists must come from the same table, matched by index. When the counts differ, one message
// is returned and no fields are compared.
std::vector<std::string> FIELDS_Differences(const std::vector<FieldPlace>& original,
                                            const std::vector<FieldPlace>& copy)
{
    std::vector<std::string> differences;
    if (original.size() != copy.size()) {
        differences.push_back("the copy has " + std::to_string(copy.size()) + " fields where the original has " +
                              std::to_string(original.size()));
        return differences;
    }
    for (size_t i = 0; i < original.size(); ++i)
        for (size_t e = 0; e < fields_Count(original[i]); ++e)
            if (!fields_Alike(original[i], copy[i], e))
                differences.push_back(fields_Name(copy[i], e) + " is " + fields_Element(copy[i], e) +
                                      " where the original has " + fields_Element(original[i], e));
    return differences;
}

std::string FIELDS_Line(const std::vector<FieldPlace>& fields)
{
    std::string line;
    for (const FieldPlace& field : fields)
        for (size_t e = 0; e < fields_Count(field); ++e)
            line += (line.empty() ? "" : " ") + fields_Name(field, e) + " " + fields_Element(field, e);
    return line;
}

// Each place is pointed at its own copy of its bytes in storage. The vector buffers move along
// when kept is returned, so the pointers still hold.
KeptFields FIELDS_Keep(const std::vector<FieldPlace>& fields)
{
    KeptFields kept;
    kept.places = fields;
    kept.storage.reserve(fields.size());
    for (FieldPlace& field : kept.places) {
        std::vector<uint8_t>& bytes = kept.storage.emplace_back(field.at, field.at + field.size);
        field.at = bytes.data();
    }
    return kept;
}

// Example: with end 5, a field at 8 of alignment 4 leaves a gap of 3, which is padding. A field at
// 9 leaves 4, and bytes 5 to 8 are reported. A trailing gap is allowed only if it is smaller than
// the record's alignment.
std::string FIELDS_Uncovered(const std::vector<FieldPlace>& fields, const void* record, size_t size, size_t align)
{
    std::vector<const FieldPlace*> sorted;
    for (const FieldPlace& field : fields)
        sorted.push_back(&field);
    // Sorted by address because the tables list fields in any order.
    std::sort(sorted.begin(), sorted.end(), [](const FieldPlace* a, const FieldPlace* b) { return a->at < b->at; });
    const uint8_t* base = static_cast<const uint8_t*>(record);
    size_t end = 0;
    std::string previous = "the start";
    for (const FieldPlace* field : sorted) {
        const size_t offset = size_t(field->at - base);
        if (offset < end)
            return field->name + " overlaps " + previous;
        // Padding is what lies before a field to its alignment, never more.
        if (offset - end >= field->align)
            return "bytes " + std::to_string(end) + " to " + std::to_string(offset - 1) + " between " + previous +
                   " and " + field->name + " are no field's";
        end = offset + field->size;
        previous = field->name;
    }
    if (size - end >= align)
        return "bytes " + std::to_string(end) + " to " + std::to_string(size - 1) + " after " + previous +
               " are no field's";
    return "";
}

// Example: "ab" in a 32-byte text field with length word 2 counts 2 + 2 = 4 bytes; a light's
// script counts 4 plus its length.
size_t FIELDS_RecordBytes(const std::vector<FieldPlace>& fields)
{
    size_t bytes = 0;
    for (const FieldPlace& field : fields) {
        if (field.kind != FieldKind::Text) {
            bytes += field.size;
            continue;
        }
        for (size_t e = 0; e < fields_Count(field); ++e)
            bytes +=
                field.lengthWord + strnlen(reinterpret_cast<const char*>(field.at + e * field.element), field.element);
    }
    return bytes;
}
