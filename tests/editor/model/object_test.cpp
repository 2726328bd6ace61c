// The editor's object array, object-type registry and definition files, and
// the map records and copy blocks of the map-object types.
#include "core/angle.h"
#include "editor/model/light_object.h"
#include "editor/model/map_object.h"
#include "mapfile/map_stream.h"
#include "editor/model/object.h"
#include "tests/editor/model/model_fixture.h"
#include "tests/support/test_support.h"

#include <cstring>

namespace {

// Builds on ModelTest's freshly reset model, where the registry holds only the built-in types.
// Define swaps in a definition file, Create makes objects in the editor's object array, and Record
// serialises one object the way a map file would.
class Objects : public ModelTest {
protected:
    // Rebuilds the registry with one definition file; answers the fatal
    // message, or "" when the definitions were read.
    std::string Define(const std::string& text)
    {
        // The text is written to disk before construction, since the registry reads definitions
        // from file paths. Each call rewrites the same objectdef.txt.
        const std::vector<std::string> files = {m_folder.Write("objectdef.txt", text).string()};
        // With the catcher in scope, a fatal error arrives here as FatalErrorThrown, so a test can
        // compare its message instead of the run ending.
        FatalErrorCatcher catcher;
        try {
            OBJECTTYPE_Construct(&files);
        } catch (const FatalErrorThrown& error) {
            return error.what();
        }
        return "";
    }

    // The name lookup ignores case, as TypesAreFoundWithoutRegardToCase shows.
    static CObject* Create(const char* type)
    {
        return OBJECT_CreateObject(OBJECTTYPE_FindType(type));
    }

    // The record is a length prefix followed by the body. Tests read the body length from the low
    // two bytes, little-endian.
    static std::vector<uint8_t> Record(CObject* object)
    {
        MapWriter writer;
        object->type->WriteMapData(object, writer);
        return writer.Data();
    }

    TempFolder m_folder;
};

// Nine objects fill slots 0 to 8, then slots 3 and 7 are freed.
TEST_F(Objects, FreeObjectSlotsAreReusedHighestFirstAndTrailingOnesTrimmed)
{
    std::vector<CObject*> objects;
    for (int i = 0; i < 9; ++i)
        objects.push_back(Create("MapObject"));
    OBJECT_Destroy(objects[3]);
    OBJECT_Destroy(objects[7]);
    // Of the free slots 3 and 7, the higher one is reused first.
    EXPECT_EQ(Create("MapObject")->index, 7u);
    // Deleting the last object trims the free slots before it.
    for (int i : {4, 5, 6})
        OBJECT_Destroy(objects[size_t(i)]);
    // Slot 7 now holds the object created on the previous check. objects[7] was already destroyed.
    OBJECT_Destroy(OBJECT_GetObject(7));
    OBJECT_Destroy(objects[8]);
    // Once slot 8 goes, slots 3 to 8 are all free and at the end, so the array shrinks to the
    // three objects in slots 0 to 2.
    EXPECT_EQ(OBJECT_GetNumObjects(), 3u);
    // No free slots are left, so new objects go on the end: first 3, then 4.
    EXPECT_EQ(Create("MapObject")->index, 3u);
    EXPECT_EQ(Create("MapObject")->index, 4u);
}

TEST_F(Objects, TypesAreFoundWithoutRegardToCase)
{
    ASSERT_NE(OBJECTTYPE_FindType("playerstart"), nullptr);
    EXPECT_STREQ(OBJECTTYPE_FindType("playerstart")->name, "PlayerStart");
    // Counts only the built-in types, because ModelTest constructs the registry with no definition
    // files.
    EXPECT_EQ(OBJECTTYPE_GetNumTypes(), 32u);
    EXPECT_EQ(OBJECTTYPE_GetBuiltinType(BUILTIN_SPOTLIGHT), OBJECTTYPE_FindType("SpotLight"));
    // The kind check follows the parent chain, so DynamicSpotLight counts as a LightObject.
    EXPECT_TRUE(OBJECTTYPE_IsKindOf(OBJECTTYPE_FindType("DynamicSpotLight"), OBJECTTYPE_FindType("LightObject")));
    EXPECT_FALSE(OBJECTTYPE_IsKindOf(OBJECTTYPE_FindType("AmmoObject"), OBJECTTYPE_FindType("MapObject")));
}

TEST_F(Objects, DefinitionsKeepWhatTheEditorUses)
{
    // An empty answer means the file parsed without a fatal error.
    ASSERT_EQ(Define(R"(
        Crate : MeshMapObject
        {
            mesh = "crate.x"
            scalex = 2
            radius = 24
            textureoverride = old.png, new.png
            renderingboundingboxoffsetmin = { -1, -2, -3 }
            editorcolor = 300 20 10
            editorcategory = "Props"
            displayname = "A very long display name of forty chars"
            health = 30
            speed = { 1, 2, 3 }
            +nogravity
            -noautoscale
            animcallback = walk, 0.5, step
        }
        Shiny : Crate { }
        Rocket : WeaponObject { killchaindelay = { 1, 2, 3 } editorcolor = 1 2 3 +noautoswitch }
        Open : FaceActionObject { editorcategory = "Doors" +notagarg arg0label = "speed" arg4label = "Delay:" }
        Spark : ParticleObject { color = 255 128 0 -additive }
        Rage : PowerupObject { poweruptype = damagemultiplier multiplier = 2 weaponshader = "rage" blurshader = true }
    )"),
              "");
    const EditorObjectType* crate = OBJECTTYPE_FindType("crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_STREQ(crate->defaults.mesh, "crate.x");
    EXPECT_EQ(crate->defaults.scale[0], 2.0f);
    EXPECT_EQ(crate->defaults.radius, 24.0f);
    // A textureoverride pair splits into a source list and a replacement list at matching
    // positions.
    EXPECT_EQ(crate->overrideSources, (std::vector<std::string>{"old.png"}));
    EXPECT_EQ(crate->overrideReplacements, (std::vector<std::string>{"new.png"}));
    // Box offsets are stored in 16.16 fixed point, so -3 becomes -3 * 65536.
    EXPECT_EQ(crate->defaults.boxOffsetMin[2], -3 * 65536);
    // Only the low byte of each colour value is kept: 300 - 256 = 44 = 0x2C, then 20 = 0x14 and 10
    // = 0x0A. color adds 0xFF in the top byte and brushColor leaves it out.
    EXPECT_EQ(crate->color, 0xFF2C140Au);
    EXPECT_EQ(crate->brushColor, 0x2C140Au);
    // The display name is cut to its first 31 characters. Lookup by display name has to use the
    // cut form.
    EXPECT_STREQ(crate->displayName, "A very long display name of for"); // 31 characters
    // Of the two flag lines, only -noautoscale shows in typeFlags.
    EXPECT_EQ(crate->defaults.typeFlags, MAPOBJECT_TYPE_NOAUTOSCALE);
    EXPECT_EQ(OBJECTTYPE_FindType("Shiny")->parent, crate);
    EXPECT_EQ(OBJECTTYPE_FindTypeByDisplayName("A very long display name of for"), crate);
    // A face action keeps the captions of its arguments for the sheets.
    const EditorObjectType* open = OBJECTTYPE_FindType("Open");
    EXPECT_STREQ(open->argLabels[0], "speed");
    // An argument with no label line reads as an empty string.
    EXPECT_STREQ(open->argLabels[1], "");
    EXPECT_STREQ(open->argLabels[4], "Delay:");

    // Categories: map objects and face actions, sorted by name.
    ASSERT_EQ(OBJECTTYPE_GetNumCategories(), 4u);
    EXPECT_STREQ(OBJECTTYPE_GetCategory(0)->name, "Doors");
    // Kind 0 marks the face-action category (Doors, from Open) and kind 1 the map-object one
    // (Props, from Crate).
    EXPECT_EQ(OBJECTTYPE_GetCategory(0)->kind, 0);
    EXPECT_STREQ(OBJECTTYPE_GetCategory(3)->name, "Props");
    EXPECT_EQ(OBJECTTYPE_GetCategory(3)->kind, 1);

    // A thing of the type starts with its defaults.
    auto* thing = dynamic_cast<CMeshMapObject*>(Create("Shiny"));
    ASSERT_NE(thing, nullptr);
    EXPECT_STREQ(thing->mesh, "crate.x");
    EXPECT_EQ(thing->radius, 24.0f);
    EXPECT_EQ(thing->replaceeTextures.size(), 1u);
}

TEST_F(Objects, DefinitionErrorsStopTheEditor)
{
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"A MapObject { }", "objecttype_ParseObjectType: Expected \":\" after object type definition, \"A\"!"},
        {"A : Nothing { }", "objecttype_ParseObjectType: Could not inherit properties for type \"A\" from type \"Nothing\"!"},
        {"A : MapObject { colour = 1 }", "objecttype_ParseObjectType: Invalid property, \"colour\", for type \"A\"!"},
        {"A : MapObject { +flying }", "objecttype_ParseObjectType: Invalid property, \"+\", for type \"A\"!"},
        {"A : MapObject { speed = 1 }", "CMapObject::ParseEntry: Expected '{' in \"speed\" definition."},
        {"A : MapObject { giveitem = ammo 5 }",
         "CMapObject::ParseEntry: Expected ',' in giveitem definition for object, \"A\"!"},
        {"A : MapObject replaces Nothing { }",
         "objecttype_ParseObjectType: Could not find type \"Nothing\" to replace by \"A\"!"},
        {"A : MapObject replaces MapObject { } B : MapObject replaces MapObject { }",
         "objecttype_ParseObjectType: Type \"MapObject\" already has a replacement!"},
        {"Door : FaceActionObject { } A : MapObject replaces Door { }",
         "objecttype_CheckReplacements: Type \"A\" cannot replace \"Door\" because they are inherited from "
         "fundamentally different types (\"MapObject\" and \"FaceActionObject\")!"},
        {"A : MapObject { editorcategory = Mixed } B : FaceActionObject { editorcategory = Mixed }",
         "objecttype_BuildCategoryList: Editor category \"Mixed\" cannot contain both map objects and face actions!"},
        {"A : PowerupObject { poweruptype = flying }",
         "CPowerupObject::ParseEntry: Unknown powerup type, \"flying\" in powerup \"A\"!"},
        {"A : MapObject { radius = 2", "objecttype_ParseObjectType: Unexpected end of file in type \"A\"!"},
    };
    // A failing case prints its definition text next to the mismatched message. Cases include a
    // stray "+", which is reported as the property "+", and a missing closing brace, which is
    // reported as end of file.
    for (const Case& c : cases)
        EXPECT_EQ(Define(c.text), c.message) << c.text;
}

TEST_F(Objects, NextFreeTagSkipsThingAndSpawnTags)
{
    // Tags 1 and 2 come from ordinary things and 3 from a spawner's spawnTag. All three count as
    // taken.
    dynamic_cast<CMapObject*>(Create("MapObject"))->tag = 1;
    dynamic_cast<CMapObject*>(Create("PlayerStart"))->tag = 2;
    dynamic_cast<CSpawnerObject*>(Create("SpawnerObject"))->spawnTag = 3;
    // Starting from 0 with tags 1 to 3 taken, the answer is 4.
    EXPECT_EQ(OBJECT_GetNextFreeTag(0), 4);
    EXPECT_EQ(OBJECT_GetNextFreeTag(65534), 65535);
    // Asking above 65535 gives 0.
    EXPECT_EQ(OBJECT_GetNextFreeTag(65535), 0);
}

TEST_F(Objects, RecordLengthsFollowTheTextsTheyHold)
{
    struct Case {
        const char* type;
        // This is the body length, without the 4-byte prefix.
        uint32_t length; // with empty texts
    } cases[] = {{"MapObject", 39},    {"SentryObject", 74}, {"SpawnerObject", 41},     {"LightObject", 63},
                 {"SpotLight", 71},    {"DynamicLight", 67}, {"DynamicSpotLight", 75}, {"CoronaObject", 43}};
    for (const Case& c : cases) {
        CMapObject* thing = dynamic_cast<CMapObject*>(Create(c.type));
        std::vector<uint8_t> record = Record(thing);
        EXPECT_EQ(record.size(), c.length + 4u) << c.type;
        EXPECT_EQ(record[0] | record[1] << 8, int(c.length)) << c.type;
        // The two texts add 2 + 3 = 5 bytes to the length. Text is stored at its own length, so
        // empty texts cost nothing beyond their fixed part.
        strcpy(thing->action, "go");
        strcpy(thing->properties[4], "xyz");
        record = Record(thing);
        EXPECT_EQ(record[0] | record[1] << 8, int(c.length + 5)) << c.type;
    }
    auto* dynamic = dynamic_cast<CDynamicLight*>(Create("DynamicLight"));
    strcpy(dynamic->script.text, "abc");
    const std::vector<uint8_t> record = Record(dynamic);
    // A dynamic light's script ends the record as a 32-bit little-endian count followed by the
    // characters, with no terminator.
    const std::vector<uint8_t> tail(record.end() - 7, record.end());
    EXPECT_EQ(tail, (std::vector<uint8_t>{3, 0, 0, 0, 'a', 'b', 'c'}));
    EXPECT_EQ(dynamic_cast<CCoronaObject*>(Create("CoronaObject"))->color, 0xFFFFFFFFu);
    EXPECT_EQ(dynamic_cast<CSentryObject*>(Create("SentryObject"))->cosine[2], 1);
}

TEST_F(Objects, ARecordWhoseObjectCannotBeCreatedIsSkippedExactly)
{
    // A type whose creator yields nothing: its reader consumes the record and
    // the next thing reads normally.
    EditorObjectType* broken = OBJECTTYPE_FindType("MapObject");
    // The real creator is kept so it can be put back on the shared type before any check can stop
    // the test.
    const CreateFn create = broken->Create;
    broken->Create = [](EditorObjectType*) -> CObject* { return nullptr; };
    MapWriter stream;
    // The body length is 6 and six bytes follow. The trailing 2 stands for the next thing's data,
    // which must stay unread.
    stream.U32(6);
    stream.Bytes("skip me", 6);
    stream.U32(2);
    MapReader reader(stream.Data().data(), stream.Data().size());
    CMapObject::ReadMapData(broken, reader);
    broken->Create = create;
    EXPECT_FALSE(reader.Failed());
    // 4 + 6 = 10: the reader skipped exactly the length prefix and the body.
    EXPECT_EQ(reader.Position(), 10u);
    EXPECT_EQ(OBJECT_GetNumObjects(), 0u);
}

TEST_F(Objects, CopyBlocksCarryTheEditableFields)
{
    auto* source = dynamic_cast<CSentryObject*>(Create("SentryObject"));
    source->SetPosition(1, 2, 3);
    source->amplitude[0] = 5;
    source->frequency[2] = 0.5f;
    source->tag = 8;
    strcpy(source->properties[1], "prop");
    EXPECT_EQ(source->type->GetCopySize(source), 272u);
    // The buffer takes the size GetCopySize reports, and the 0xEE fill makes bytes that were never
    // written stand out.
    std::vector<uint8_t> block(272, 0xEE);
    uint8_t* write = block.data();
    source->type->CopyData(source, write);
    // CopyData advances its pointer by 270 bytes. PasteData must advance by the same amount for
    // blocks to line up.
    EXPECT_EQ(write - block.data(), 270);

    auto* target = dynamic_cast<CSentryObject*>(Create("SentryObject"));
    const uint8_t* read = block.data();
    target->type->PasteData(target, read);
    EXPECT_EQ(read - block.data(), 270);
    EXPECT_EQ(target->position[2], 3.0f);
    EXPECT_EQ(target->amplitude[0], 5);
    EXPECT_EQ(target->frequency[2], 0.5f);
    EXPECT_EQ(target->tag, 8);
    EXPECT_STREQ(target->properties[1], "prop");
}

TEST_F(Objects, ChangingATypeKeepsThePlacement)
{
    auto* light = dynamic_cast<CMapObject*>(Create("LightObject"));
    light->SetPosition(4, 5, 6);
    light->selected = 1;
    // The old light is highlighted so the test can check that the highlight moves.
    MAP_SetHighlightedThing(light);
    light->SetYaw(123);
    light->tag = 42;
    strcpy(light->action, "act");
    // ChangeType deletes the old object, so light must not be used afterwards. The new object is
    // reached through the returned index.
    const uint32_t index = CMapObject::ChangeType(light, OBJECTTYPE_FindType("SpotLight"));
    auto* spot = dynamic_cast<CSpotLight*>(OBJECT_GetObject(index));
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->position[1], 5.0f);
    EXPECT_EQ(spot->yaw, 123u);
    EXPECT_EQ(spot->tag, 42);
    EXPECT_STREQ(spot->action, "act");
    EXPECT_EQ(OBJECT_GetNumObjects(), 1u);
    // The new thing stays selected, and the highlight moves to it rather
    // than staying on the deleted one.
    EXPECT_EQ(spot->selected, 1);
    EXPECT_EQ(MAP_GetHighlightedThing(), spot);
}

// The editor model reads the engine's one sine table, ready without any
// start-up step (neither the editor's threads nor the tools have one).
TEST_F(Objects, SpotLightDirectionFollowsYawAndPitch)
{
    auto* spot = dynamic_cast<CSpotLight*>(Create("SpotLight"));
    ASSERT_NE(spot, nullptr);
    spot->SetYaw(ANGLE_QUARTER_TURN);
    // With 0x20000000 as an eighth of a turn, the quarter-turn yaw and this pitch give x and y of
    // cos 45° and sin 45°.
    spot->SetPitch(0x20000000); // an eighth of a turn up
    EXPECT_NEAR(spot->direction[0], 0.7071f, 1e-4f);
    EXPECT_NEAR(spot->direction[1], 0.7071f, 1e-4f);
    EXPECT_NEAR(spot->direction[2], 0.0f, 1e-4f);
    // Turns the direction into 16.16 fixed point for ANGLE_YawFromVector. The tolerance of 1 << 20
    // is small next to an eighth of a turn.
    const int32_t vector[3] = {int32_t(spot->direction[0] * 65536.0f), int32_t(spot->direction[1] * 65536.0f),
                               int32_t(spot->direction[2] * 65536.0f)};
    EXPECT_NEAR(double(ANGLE_YawFromVector(vector)), double(ANGLE_QUARTER_TURN), 1 << 20);
}

TEST_F(Objects, ASecondEditorCameraIsNotCreated)
{
    MAP_CreateEditorCamera();
    // Asking for a second camera returns the existing one and logs a single warning, so the object
    // count stays at 1.
    CObject* again = Create("EditorCamera");
    EXPECT_EQ(again, PLAYER_GetEditorCamera());
    EXPECT_EQ(OBJECT_GetNumObjects(), 1u);
    ASSERT_EQ(ERROR_GetNumErrors(), 1u);
    EXPECT_STREQ(ERROR_GetError(0), "WARNING! Camera object already exists! This camera will not be created.");
    // Deleting all objects also clears the player's camera pointer.
    OBJECT_DeleteAllObjects();
    EXPECT_EQ(PLAYER_GetEditorCamera(), nullptr);
}

} // namespace

TEST_F(Objects, ATypedLightScriptKeepsItsTerminator)
{
    auto* light = dynamic_cast<CDynamicLight*>(Create("DynamicLight"));
    ASSERT_NE(light, nullptr);
    const std::string typed(260, 'a');
    // 260 characters are typed, and the field keeps 259 of them plus its terminator.
    light->script.Set(typed.c_str());
    EXPECT_EQ(strlen(light->script.text), 259u);
    // The record holds what the field holds, and reads back whole.
    const std::vector<uint8_t> record = Record(light);
    MapReader reader(record.data(), record.size());
    // Reading a record creates a new object at the end of the array, which is why the next line
    // takes the last index.
    light->type->ReadMapData(light->type, reader);
    EXPECT_FALSE(reader.Failed()) << reader.Reason();
    auto* read = dynamic_cast<CDynamicLight*>(OBJECT_GetObject(OBJECT_GetNumObjects() - 1));
    ASSERT_NE(read, nullptr);
    // Confirms the copy is a new object rather than the original light.
    ASSERT_NE(read, light);
    EXPECT_EQ(std::string(read->script.text), typed.substr(0, 259));
}
