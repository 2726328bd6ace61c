// Every field of the records that the map file, a prefab, the clipboard and
// the undo snapshots carry, each by its name and its place in its record. A
// test gives each field a value of its own, as a mapper could, and compares
// what came back with the original field by field, so that a field dropped
// or mixed up on the way fails by its name. The tables are checked whole
// themselves: those of plain records name every byte of their record but its
// padding, and those of things every byte their map record holds, so a field
// added to a record and not to its table fails as well.
#pragma once

#include "mapfile/map_records.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

class CMapObject;

enum class FieldKind { Integer, Real, Text };

// One field of one record: its address, its size, and the size of one of its
// elements (an array of numbers has several; a text field holds one text of
// `element` bytes, an array of texts several).
struct FieldPlace {
    std::string name;
    uint8_t* at;
    size_t size;
    size_t element;
    size_t align;
    FieldKind kind;
    // The length word before each of its texts in a map record (2 bytes, 4
    // for a light's script).
    size_t lengthWord = 2;
    bool isSigned = false; // an integer below zero is said so
};

// A field of any record of the type R.
template <class R> struct RecordField {
    const char* name;
    void* (*at)(R&);
    size_t size;
    size_t element;
    size_t align;
    FieldKind kind;
    size_t lengthWord = 2;
    bool isSigned = false;
};

template <class T> constexpr FieldKind FIELDS_KindOf()
{
    using Element = std::remove_all_extents_t<T>;
    if constexpr (std::is_same_v<Element, char>)
        return FieldKind::Text;
    else if constexpr (std::is_floating_point_v<Element>)
        return FieldKind::Real;
    else
        return FieldKind::Integer;
}

template <class T> constexpr size_t FIELDS_ElementOf()
{
    if constexpr (FIELDS_KindOf<T>() == FieldKind::Text)
        return std::extent_v<T, std::rank_v<T> - 1>;
    else
        return sizeof(std::remove_all_extents_t<T>);
}

// The table entry of a record's member: its name, where it lies, its size,
// its elements' size and its kind, all read off the member's own type.
#define RECORD_FIELD(Record, member)                                                                                   \
    RecordField<Record>{#member,                                                                                       \
                        [](Record& record) -> void* { return &record.member; },                                        \
                        sizeof(Record::member),                                                                        \
                        FIELDS_ElementOf<decltype(Record::member)>(),                                                  \
                        alignof(decltype(Record::member)),                                                             \
                        FIELDS_KindOf<decltype(Record::member)>(),                                                     \
                        2,                                                                                             \
                        std::is_signed_v<std::remove_all_extents_t<decltype(Record::member)>>}

// The fields of one record by a table.
template <class R> std::vector<FieldPlace> FIELDS_Places(R& record, const std::vector<RecordField<R>>& table)
{
    std::vector<FieldPlace> places;
    for (const RecordField<R>& field : table)
        places.push_back({field.name, static_cast<uint8_t*>(field.at(record)), field.size, field.element, field.align,
                          field.kind, field.lengthWord, field.isSigned});
    return places;
}

// The fields of a face that the map file stores, in any order.
const std::vector<RecordField<FaceProperties>>& FIELDS_Face();
// A vertex's place and its four values, which the map file stores; and its
// editing state (selection and drag flags), which no file keeps.
const std::vector<RecordField<EditorVertex>>& FIELDS_VertexData();
const std::vector<RecordField<EditorVertex>>& FIELDS_VertexState();
// The map's properties.
const std::vector<RecordField<MapInfo>>& FIELDS_MapInfo();
// The fields of a thing that its map record carries: those every thing has,
// then its class's own.
std::vector<FieldPlace> FIELDS_Thing(CMapObject& thing);

// Gives every field a value of its own, different from the other fields'
// and from what a new record holds: numbers none of 0, 1 or all ones, texts
// filling their field (its name first). A seed gives another set.
void FIELDS_Fill(const std::vector<FieldPlace>& fields, int seed = 0);
// The fields of a copy that differ from the original's (the same table over
// two records), each said by its name with both values:
// "offsetX[0] is 0 where the original has 32".
std::vector<std::string> FIELDS_Differences(const std::vector<FieldPlace>& original,
                                            const std::vector<FieldPlace>& copy);
// The fields' values on one line, each after its name:
// "flags 33 texture \"texture-abc\" rotation 4.5 ...".
std::string FIELDS_Line(const std::vector<FieldPlace>& fields);

// The values of fields kept apart from their record, to compare with once
// the record has gone (a map cleared and read again): places points into
// its own storage.
struct KeptFields {
    std::vector<FieldPlace> places;
    std::vector<std::vector<uint8_t>> storage;
};
KeptFields FIELDS_Keep(const std::vector<FieldPlace>& fields);

// What a table leaves out of a plain record of that size and alignment: ""
// when its fields cover every byte but the padding before a field and at the
// end; else the bytes no field names, or fields that overlap.
std::string FIELDS_Uncovered(const std::vector<FieldPlace>& fields, const void* record, size_t size, size_t align);
// The bytes a map record spends on the fields: numbers at their size, each
// text as its length word and its characters.
size_t FIELDS_RecordBytes(const std::vector<FieldPlace>& fields);
