// The field tables that the copy, paste, prefab and map file tests compare
// by are whole: a plain record's table names every byte but its padding,
// and every kind of thing writes into its map record exactly the fields its
// table names. A field added to a record, or to a thing's record, and left
// out of its table fails here, before a test could miss it.
#include "editor/model/map_object.h"
#include "editor/model/object.h"
#include "mapfile/map_stream.h"
#include "tests/editor/model/fields/record_fields.h"
#include "tests/editor/model/model_fixture.h"

namespace {

class RecordFields : public ModelTest {};

TEST_F(RecordFields, ThePlainRecordsTablesNameEveryByteButPadding)
{
    FaceProperties face{};
    EXPECT_EQ(FIELDS_Uncovered(FIELDS_Places(face, FIELDS_Face()), &face, sizeof(face), alignof(FaceProperties)), "");
    MapInfo info{};
    EXPECT_EQ(FIELDS_Uncovered(FIELDS_Places(info, FIELDS_MapInfo()), &info, sizeof(info), alignof(MapInfo)), "");
    EditorVertex vertex{};
    std::vector<FieldPlace> both = FIELDS_Places(vertex, FIELDS_VertexData());
    const std::vector<FieldPlace> state = FIELDS_Places(vertex, FIELDS_VertexState());
    both.insert(both.end(), state.begin(), state.end());
    EXPECT_EQ(FIELDS_Uncovered(both, &vertex, sizeof(vertex), alignof(EditorVertex)), "");
}

// The check itself: a table that leaves a field out, or a byte more than the
// padding, is told.
TEST_F(RecordFields, ATableWithoutOneOfItsFieldsIsTold)
{
    FaceProperties face{};
    std::vector<FieldPlace> fields = FIELDS_Places(face, FIELDS_Face());
    const auto offsetX =
        std::find_if(fields.begin(), fields.end(), [](const FieldPlace& f) { return f.name == "offsetX"; });
    ASSERT_NE(offsetX, fields.end());
    fields.erase(offsetX);
    EXPECT_EQ(FIELDS_Uncovered(fields, &face, sizeof(face), alignof(FaceProperties)),
              "bytes 48 to 51 between scaleY and offsetY are no field's");
    fields = FIELDS_Places(face, FIELDS_Face());
    fields.pop_back(); // fogEnd, the last
    EXPECT_EQ(FIELDS_Uncovered(fields, &face, sizeof(face), alignof(FaceProperties)),
              "bytes " + std::to_string(sizeof(face) - 4) + " to " + std::to_string(sizeof(face) - 1) +
                  " after fogStart are no field's");
}

// Each thing of every map-object type, its fields filled, writes a record of
// just the bytes its table's fields take.
TEST_F(RecordFields, EveryKindOfThingWritesTheFieldsOfItsTableAndNoMore)
{
    MAP_CreateEditorCamera();
    const EditorObjectType* mapObject = OBJECTTYPE_GetBuiltinType(BUILTIN_MAPOBJECT);
    size_t kinds = 0;
    for (size_t t = 0; t < OBJECTTYPE_GetNumTypes(); ++t) {
        EditorObjectType* type = OBJECTTYPE_GetType(t);
        if (!type || !type->Create || !type->WriteMapData || !OBJECTTYPE_IsKindOf(type, mapObject))
            continue;
        auto* thing = dynamic_cast<CMapObject*>(OBJECT_CreateObject(type));
        ASSERT_NE(thing, nullptr) << type->name;
        const std::vector<FieldPlace> fields = FIELDS_Thing(*thing);
        FIELDS_Fill(fields);
        MapWriter record;
        type->WriteMapData(thing, record);
        EXPECT_EQ(record.Size(), 4 + FIELDS_RecordBytes(fields)) << type->name;
        ++kinds;
    }
    EXPECT_GE(kinds, 10u);
}

} // namespace
