// Copy and paste through the private clipboard block: its layout byte for
// byte, what a paste creates and where it lands, the create records of the
// placed copies, and damaged blocks refused whole.
#include "editor/model/editing/clipboard_block.h"
#include "editor/model/light_object.h"
#include "editor/model/map_io.h"
#include "tests/editor/model/editing/editing_fixture.h"
#include "tests/editor/model/fields/record_fields.h"
#include "tests/support/test_support.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

class Clipboard : public EditingTest {
protected:
    static uint32_t U32(size_t at)
    {
        uint32_t value;
        memcpy(&value, App().clipboard.data() + at, 4);
        return value;
    }
    static float F32(size_t at)
    {
        float value;
        memcpy(&value, App().clipboard.data() + at, 4);
        return value;
    }
    static std::string Text(size_t at) { return reinterpret_cast<const char*>(App().clipboard.data() + at); }

    // Paste at a point of the Top view (the pointer there).
    static void PasteAt(int32_t x, int32_t z)
    {
        App().cursor[0] = PixelX(x);
        App().cursor[1] = PixelZ(z);
        MAP_PasteSelection(View(TOP));
    }
};

TEST_F(Clipboard, TwoFourVertexFacesCopyAs847BytesInTheBlocksOrder)
{
    WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false);
    const uint32_t a = AddFloor(0, 0), b = AddFloor(64, 0);
    EditorFace* face = MAP_GetFace(a);
    strcpy(face->props.texture, "wall.png");
    face->props.flags = 0x41;
    face->props.rotation = 15.0f;
    face->props.light = 200;
    face->props.ambientColor = 0x80112233;
    face->props.texturePlane = 2;
    face->unsavedWord = 0xDEADBEEF;
    face->props.friction = 0.5f;
    strcpy(face->props.action, "door");
    face->props.activation = 3;
    face->props.activatedBy = 9;
    strcpy(face->props.args[4], "five");
    face->props.fogEnd = 9.0f;
    face->props.tag = 12;
    MAP_GetVertex(face->vertices[1])->selected = 1;
    face->selected = MAP_GetFace(b)->selected = 1;

    ASSERT_TRUE(MAP_CopySelection(nullptr));
    ASSERT_EQ(App().clipboard.size(), 847u);
    EXPECT_EQ(App().clipboard[0], EDITMODE_FACES);
    EXPECT_EQ(U32(1), 2u);
    EXPECT_EQ(U32(5), 4u);
    // Vertex records of 32 bytes: x, y, z, 2 bytes, four floats, the flags.
    const size_t second = 9 + 32;
    EXPECT_EQ(int16_t(App().clipboard[second] | App().clipboard[second + 1] << 8), 0);
    EXPECT_EQ(int16_t(App().clipboard[second + 4] | App().clipboard[second + 5] << 8), 64);
    EXPECT_EQ(F32(second + 8), 1.0f);
    EXPECT_EQ(App().clipboard[second + 24], 1); // selected
    const size_t fields = 9 + 4 * 32;
    EXPECT_EQ(Text(fields), "wall.png");
    EXPECT_EQ(U32(fields + 32), 0x41u);
    EXPECT_EQ(F32(fields + 36), 15.0f);
    EXPECT_EQ(App().clipboard[fields + 58], 200);         // light
    EXPECT_EQ(U32(fields + 59), 0x80112233u);             // ambient colour
    EXPECT_EQ(App().clipboard[fields + 63], 2);           // texture plane
    EXPECT_EQ(U32(fields + 64), 0xDEADBEEFu);             // the unsaved word
    EXPECT_EQ(F32(fields + 68), 0.5f);                    // friction
    EXPECT_EQ(Text(fields + 76), "door");
    EXPECT_EQ(U32(fields + 108), 3u);
    EXPECT_EQ(App().clipboard[fields + 112], 9);
    EXPECT_EQ(Text(fields + 113 + 4 * 32), "five");
    EXPECT_EQ(F32(fields + 285), 9.0f);
    EXPECT_EQ(U32(5 + 421), 4u); // the second face's vertex count
}

TEST_F(Clipboard, CopySizesAndModesWithoutACopy)
{
    // A group of no faces is its count alone.
    WINGDI_SetEditMode(EDITMODE_GROUPS, nullptr, false);
    MAP_GetGroup(MAP_CreateGroup())->selected = 1;
    ASSERT_TRUE(MAP_CopySelection(nullptr));
    EXPECT_EQ(App().clipboard.size(), 9u);
    // Vertices mode copies nothing and leaves the clipboard empty.
    WINGDI_SetEditMode(EDITMODE_VERTICES, nullptr, false);
    MAP_GetVertex(AddVertex(1, 2, 3))->selected = 1;
    EXPECT_FALSE(MAP_CopySelection(nullptr));
    EXPECT_TRUE(App().clipboard.empty());
    // A clipboard that cannot be had is left alone.
    App().clipboard = {1, 2, 3};
    App().clipboardOpen = false;
    WINGDI_SetEditMode(EDITMODE_GROUPS, nullptr, false);
    MAP_GetGroup(0)->selected = 1;
    EXPECT_FALSE(MAP_CopySelection(nullptr));
    EXPECT_EQ(App().clipboard, (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(Clipboard, ThingsCopyTheirTypeNameAndSnapshotOfTheirSnapshotSize)
{
    WINGDI_SetEditMode(EDITMODE_THINGS, nullptr, false);
    CMapObject* light = AddThing("LightObject", 10, 20, 30);
    static_cast<CLightObject*>(light)->intensity = 0.75f;
    light->selected = 1;
    ASSERT_TRUE(MAP_CopySelection(nullptr));
    EXPECT_EQ(App().clipboard.size(), 5u + 32u + 224u + 25u);
    EXPECT_EQ(Text(5), "LightObject");
    EXPECT_EQ(F32(37 + 4), 20.0f);
    EXPECT_EQ(F32(37 + 223 + 12), 0.75f);

    // Pasted: a new light at the grid point under the pointer.
    PasteAt(130, 190);
    CMapObject* pasted = MAP_GetHighlightedThing();
    ASSERT_NE(pasted, nullptr);
    ASSERT_NE(pasted, light);
    EXPECT_TRUE(pasted->selected);
    EXPECT_FALSE(light->selected);
    EXPECT_EQ(static_cast<CLightObject*>(pasted)->intensity, 0.75f);
    EXPECT_EQ(pasted->position[0], 128.0f);
    EXPECT_EQ(pasted->position[1], 20.0f);
    EXPECT_EQ(pasted->position[2], 192.0f);
    // Escape in Things mode only ends the placement.
    EXPECT_EQ(Key(TOP, 27), MAP_REDRAW);
    EXPECT_FALSE(MAP_GetDragCopies());
    EXPECT_EQ(MAP_GetHighlightedThing(), pasted);
}

TEST_F(Clipboard, APastedFaceIsNewSelectedUntaggedAndItsAnchorLandsOnTheGrid)
{
    WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false);
    const uint32_t original = AddFace({{3, 0, 5}, {3, 0, 69}, {67, 0, 69}, {67, 0, 5}});
    MAP_GetFace(original)->props.tag = 7;
    MAP_GetFace(original)->selected = 1;
    ASSERT_TRUE(MAP_CopySelection(nullptr));
    for (int level : {4, 7, 10}) {
        App().gridLevel = level;
        PasteAt(500, 100);
        const EditorFace* face = MAP_GetHighlightedFace();
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->props.tag, 0);
        EXPECT_TRUE(face->selected);
        EXPECT_FALSE(MAP_GetFace(original)->selected);
        // The anchor is the last pasted vertex: (67, 5) before the move.
        const EditorVertex* anchor = MAP_GetVertex(size_t(MAP_GetHighlightedVertex()));
        EXPECT_EQ(anchor->x, Snap(500)) << level;
        EXPECT_EQ(anchor->z, Snap(100)) << level;
        EXPECT_EQ(Corners(FaceSlot(face))[0][0] + 64, anchor->x);
        EXPECT_TRUE(MAP_GetDragCopies());
        EXPECT_EQ(Key(TOP, 27), MAP_REDRAW); // Escape: the copy goes again
        EXPECT_EQ(MAP_CountFaces(), 1u);
    }
    // A block of Faces mode is not pasted in Things mode.
    WINGDI_SetEditMode(EDITMODE_THINGS, nullptr, false);
    PasteAt(0, 0);
    EXPECT_EQ(MAP_CountFaces(), 1u);
    EXPECT_FALSE(MAP_GetDragCopies());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(Clipboard, PlacedCopiesGetCreateRecordsWithOrWithoutADragStep)
{
    WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false);
    const uint32_t a = AddFloor(0, 0), b = AddFloor(64, 0), c = AddFloor(128, 0);
    MAP_DeleteFace(b, true, false); // a free slot the paste will take
    (void)c;
    MAP_GetFace(a)->selected = 1;
    ASSERT_TRUE(MAP_CopySelection(nullptr));
    UNDOREDO_NextAction();
    PasteAt(0, 256);
    const uint32_t pasted = FaceSlot(MAP_GetHighlightedFace());
    EXPECT_EQ(pasted, b);
    EXPECT_EQ(UNDOREDO_GetUndoType(), uint32_t(UNDO_NONE));
    // The placing release, without a single drag step.
    EXPECT_EQ(TopAt(VIEWEVENT_LBUTTONUP, 0, 256), 0);
    EXPECT_FALSE(MAP_GetDragCopies());
    EXPECT_EQ(UNDOREDO_GetUndoType(), uint32_t(UNDO_CREATE_FACE));
    // One Undo takes the copy away; Redo brings it back where it was put.
    ASSERT_TRUE(UNDOREDO_Undo());
    EXPECT_EQ(MAP_GetFace(pasted), nullptr);
    ASSERT_TRUE(UNDOREDO_Redo());
    ASSERT_NE(MAP_GetFace(pasted), nullptr);
    EXPECT_EQ(Corners(pasted)[0][2], 256);
}

TEST_F(Clipboard, APlacementDragMovesTheCopiesInGridStepsWithoutMoveRecords)
{
    WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false);
    MAP_GetFace(AddFloor(0, 0))->selected = 1;
    ASSERT_TRUE(MAP_CopySelection(nullptr));
    PasteAt(256, 0);
    const uint32_t pasted = FaceSlot(MAP_GetHighlightedFace());
    const int x0 = Corners(pasted)[0][0];
    // The copies follow the pointer without a button held.
    EXPECT_EQ(TopAt(VIEWEVENT_MOUSEMOVE, 256 + 130, 0), MAP_REDRAW);
    EXPECT_EQ(Corners(pasted)[0][0], x0 + 128);
    // A left press during the placement does nothing.
    EXPECT_EQ(TopAt(VIEWEVENT_LBUTTONDOWN, 256 + 130, 0), 0);
    TopAt(VIEWEVENT_LBUTTONUP, 256 + 130, 0);
    EXPECT_EQ(UNDOREDO_GetUndoType(), uint32_t(UNDO_CREATE_FACE));
    ASSERT_TRUE(UNDOREDO_Undo());
    EXPECT_EQ(MAP_CountFaces(), 1u);
}

TEST_F(Clipboard, PastedGroupsGetRecordsForTheirFacesAndThemselves)
{
    WINGDI_SetEditMode(EDITMODE_GROUPS, nullptr, false);
    const uint32_t group = MAP_CreateGroup();
    MAP_GetGroup(group)->faces = {AddFloor(0, 0), AddFloor(64, 0)};
    MAP_GetGroup(group)->selected = 1;
    ASSERT_TRUE(MAP_CopySelection(nullptr));
    EXPECT_EQ(App().clipboard.size(), 5u + 4u + 2 * 421u);
    UNDOREDO_NextAction();
    PasteAt(0, 512);
    EXPECT_EQ(MAP_CountFaces(), 4u);
    EditorGroup* pasted = MAP_GetHighlightedGroup();
    ASSERT_NE(pasted, nullptr);
    EXPECT_TRUE(pasted->selected);
    EXPECT_FALSE(MAP_GetGroup(group)->selected);
    // Escape in Groups mode ends the placement and keeps the copies, with
    // their records.
    EXPECT_EQ(Key(TOP, 27), MAP_REDRAW);
    EXPECT_EQ(MAP_CountFaces(), 4u);
    EXPECT_EQ(UNDOREDO_GetUndoType(), uint32_t(UNDO_CREATE_GROUP));
    ASSERT_TRUE(UNDOREDO_Undo());
    EXPECT_EQ(MAP_CountFaces(), 2u);
    size_t groups = 0;
    for (size_t g = 0; g < MAP_GetNumGroups(); ++g)
        groups += MAP_GetGroup(g) != nullptr;
    EXPECT_EQ(groups, 1u);
}

TEST_F(Clipboard, AChangeOfModeDuringThePlacementPlacesTheCopies)
{
    WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false);
    MAP_GetFace(AddFloor(0, 0))->selected = 1;
    ASSERT_TRUE(MAP_CopySelection(nullptr));
    PasteAt(0, 256);
    WINGDI_SetEditMode(EDITMODE_VERTICES, nullptr, false);
    EXPECT_FALSE(MAP_GetDragCopies());
    EXPECT_EQ(UNDOREDO_GetUndoType(), uint32_t(UNDO_CREATE_FACE));
    EXPECT_EQ(MAP_CountFaces(), 2u);
}

// A block copied from two faces, then damaged.
struct Damage {
    const char* what;
    size_t at;            // offset changed, or the new size with cut
    std::vector<uint8_t> bytes;
    bool cut;
    const char* reason;
};

TEST_F(Clipboard, DamagedBlocksPasteNothingAndSayWhy)
{
    WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false);
    MAP_GetFace(AddFloor(0, 0))->selected = 1;
    MAP_GetFace(AddFloor(64, 0))->selected = 1;
    ASSERT_TRUE(MAP_CopySelection(nullptr));
    const std::vector<uint8_t> good = App().clipboard;
    const Damage cases[] = {
        {"cut in the second face", 846, {}, true, "a face item is cut short"},
        {"one face more than the bytes", 1, {3, 0, 0, 0}, false, "a face item is cut short"},
        {"a huge count", 1, {0xFF, 0xFF, 0xFF, 0xFF}, false, "a face item is cut short"},
        {"two vertices", 5, {2, 0, 0, 0}, false, "a face has 2 vertices, not 3 to 128"},
        {"129 vertices", 5, {129, 0, 0, 0}, false, "a face has 129 vertices, not 3 to 128"},
        {"a header only", 4, {}, true, "the block is shorter than its header"},
    };
    for (const Damage& damage : cases) {
        std::vector<uint8_t> block = good;
        if (damage.cut)
            block.resize(damage.at);
        else
            std::copy(damage.bytes.begin(), damage.bytes.end(), block.begin() + ptrdiff_t(damage.at));
        App().clipboard = block;
        ERROR_ClearErrors();
        MAP_PasteSelection(View(TOP));
        EXPECT_EQ(MAP_CountFaces(), 2u) << damage.what;
        EXPECT_FALSE(MAP_GetDragCopies()) << damage.what;
        EXPECT_EQ(Errors(), std::vector<std::string>{std::string("MAP_PasteSelection: The clipboard does not hold a "
                                                                 "selection that can be pasted: ") +
                                                     damage.reason + "."})
            << damage.what;
    }
}

TEST_F(Clipboard, AVertexValueThatIsNoNumberIsPastedAsTheDefault)
{
    WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false);
    const uint32_t face = AddFloor(0, 0);
    MAP_GetFace(face)->props.flags = FACE_TEXTURE_LOCKED; // keeps the values as pasted
    MAP_GetFace(face)->selected = 1;
    ASSERT_TRUE(MAP_CopySelection(nullptr));
    const uint8_t nan[4] = {0, 0, 0xC0, 0x7F};
    std::copy(nan, nan + 4, App().clipboard.begin() + 9 + 8 + 12); // the first vertex's fourth value
    MAP_PasteSelection(View(TOP));
    ASSERT_TRUE(MAP_GetDragCopies());
    const EditorVertex* first = MAP_GetVertex(MAP_GetHighlightedFace()->vertices[0]);
    EXPECT_EQ(first->values[3], 1.0f);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(Clipboard, ThingBlocksOfUnknownOrUnpastableTypesPasteNothing)
{
    WINGDI_SetEditMode(EDITMODE_THINGS, nullptr, false);
    std::vector<uint8_t> block = {EDITMODE_THINGS, 1, 0, 0, 0};
    block.resize(5 + 32 + 300, 0);
    memcpy(block.data() + 5, "NoSuchType", 10);
    App().clipboard = block;
    const size_t before = OBJECT_GetNumObjects();
    MAP_PasteSelection(View(TOP));
    EXPECT_EQ(OBJECT_GetNumObjects(), before);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("the object type \"NoSuchType\" is unknown"), std::string::npos);
    const size_t things = CountThings();
    // A snapshot cut short.
    memset(block.data() + 5, 0, 32);
    memcpy(block.data() + 5, "LightObject", 11);
    block.resize(5 + 32 + 100);
    App().clipboard = block;
    ERROR_ClearErrors();
    MAP_PasteSelection(View(TOP));
    EXPECT_EQ(CountThings(), things);
    EXPECT_EQ(Errors().size(), 1u);
}

// A copy of the camera makes no second one: its type says so, and the map's
// one camera takes the copy's settings and is placed with the paste; taken
// back, it is as it was.
TEST_F(Clipboard, ACopiedCameraLoadsIntoTheMapsOneCameraWhichThePasteMoves)
{
    WINGDI_SetEditMode(EDITMODE_THINGS, nullptr, false);
    MAP_CreateEditorCamera();
    CEditorCamera* camera = PLAYER_GetEditorCamera();
    camera->SetPosition(64, 32, 16);
    camera->SetYaw(0x40000000);
    camera->selected = 1;
    ASSERT_TRUE(MAP_CopySelection(nullptr));
    camera->SetPosition(-256, 8, -256);
    camera->SetYaw(0);
    const size_t things = CountThings();
    ERROR_ClearErrors();

    EXPECT_EQ(MAP_PasteSelection(View(TOP)), "Pasted 1 thing; a left click places it, Escape leaves it where it is.");
    EXPECT_EQ(Errors(), std::vector<std::string>{"WARNING! Camera object already exists! This camera will not be created."});
    EXPECT_EQ(PLAYER_GetEditorCamera(), camera);
    EXPECT_EQ(CountThings(), things);
    EXPECT_EQ(MAP_GetHighlightedThing(), camera);
    EXPECT_EQ(camera->yaw, 0x40000000u);
    EXPECT_EQ(camera->position[1], 32.0f);
    // Taken back (Undo while it follows the pointer): as it was.
    MAP_RemovePastedCopies();
    EXPECT_EQ(PLAYER_GetEditorCamera(), camera);
    EXPECT_EQ(CountThings(), things);
    EXPECT_EQ(std::vector<float>(camera->position, camera->position + 3), (std::vector<float>{-256, 8, -256}));
    EXPECT_EQ(camera->yaw, 0u);

    // Pasted again and placed with a click on a grid point.
    PasteAt(130, 190);
    TopAt(VIEWEVENT_LBUTTONUP, 130, 190);
    EXPECT_FALSE(MAP_GetDragCopies());
    EXPECT_EQ(PLAYER_GetEditorCamera(), camera);
    EXPECT_EQ(CountThings(), things);
    EXPECT_EQ(camera->yaw, 0x40000000u);
    EXPECT_EQ(std::vector<float>(camera->position, camera->position + 3), (std::vector<float>{128, 32, 192}));
}

} // namespace

// Every Copy and Paste says what it did, in the words the status bar shows:
// what was put on the clipboard or pasted, or why nothing was, and that a
// Copy of nothing has emptied the clipboard all the same.
TEST_F(Clipboard, CopyAndPasteSayWhatTheyDid)
{
    const uint32_t a = AddFloor(0, 0), b = AddFloor(64, 0);
    CMapObject* thing = AddThing("LightObject", 10, 20, 30);
    const struct {
        const char* what;
        int mode;
        std::vector<uint32_t> faces; // selected in the mode
        bool thing;                  // selected
        bool cut;
        const char* copySaid;
        const char* pasteSaid; // the Paste that follows, in the same mode
    } cases[] = {
        {"two faces copied", EDITMODE_FACES, {a, b}, false, false, "Copied 2 faces.",
         "Pasted 2 faces; a left click places them, Escape takes them back."},
        {"one thing copied", EDITMODE_THINGS, {}, true, false, "Copied 1 thing.",
         "Pasted 1 thing; a left click places it, Escape leaves it where it is."},
        {"Faces mode, none selected", EDITMODE_FACES, {}, false, false,
         "Nothing copied, and the clipboard is emptied: no faces are selected.",
         "Nothing pasted: nothing has been copied (Ctrl+C copies the selection)."},
        {"Vertices mode", EDITMODE_VERTICES, {a}, false, false,
         "Nothing copied, and the clipboard is emptied: the Vertices mode has no copy. Faces, groups and things are "
         "copied in their modes (F, G, T).",
         "Nothing pasted: nothing has been copied (Ctrl+C copies the selection)."},
        {"Lines mode, cut", EDITMODE_LINES, {a}, false, true,
         "Nothing cut, and the clipboard is emptied: the Lines mode has no copy. Faces, groups and things are copied "
         "in their modes (F, G, T).",
         "Nothing pasted: nothing has been copied (Ctrl+C copies the selection)."},
    };
    for (const auto& c : cases) {
        if (MAP_GetDragCopies())
            MAP_RemovePastedCopies();
        WINGDI_SetEditMode(c.mode, nullptr, false);
        MAP_DeselectAllFaces();
        for (uint32_t face : c.faces)
            MAP_GetFace(face)->selected = 1;
        thing->selected = c.thing;
        // Something copied before: a Copy of nothing must not leave it.
        App().clipboard = {EDITMODE_THINGS, 1, 0, 0, 0};
        std::string said;
        EXPECT_EQ(MAP_CopySelection(nullptr, c.cut, said), c.copySaid[0] != 'N') << c.what;
        EXPECT_EQ(said, c.copySaid) << c.what;
        if (c.copySaid[0] == 'N') {
            EXPECT_TRUE(App().clipboard.empty()) << c.what;
        }
        EXPECT_EQ(MAP_PasteSelection(View(TOP)), c.pasteSaid) << c.what;
    }
}

// Every field that the clipboard carries reaches the copy as the mapper made
// it on the original: each field of the face, the corners' places (moved by
// the paste) and values, and each field of a thing's record. The fields are
// compared whole, by the tables that name every field of the records.
namespace {

class WholeCopy : public Clipboard {
protected:
    // A face with every field given a value of its own, and its corners
    // values of their own, as a mapper could set them; its textures kept as
    // they are (Texture lock), so the corners' values travel too.
    static uint32_t MadeFace(int x, int z, int seed);
};

uint32_t WholeCopy::MadeFace(int x, int z, int seed)
{
    SETTINGS_SetTextureLock(true);
    const uint32_t slot = AddFloor(x, z);
    EditorFace* face = MAP_GetFace(slot);
    FIELDS_Fill(FIELDS_Places(face->props, FIELDS_Face()), seed);
    face->unsavedWord = 0x5EED0000u + uint32_t(seed);
    int corner = 0;
    for (uint32_t vertex : face->vertices) {
        EditorVertex* v = MAP_GetVertex(vertex);
        for (float& value : v->values)
            value = 0.125f + float(seed) + float(corner++);
    }
    return slot;
}

// What differs between the copy and the original face as it was made: the
// copy has every field of the original but its tag, which a paste never
// keeps, and each corner its original's place moved by (dx, dz) and its
// values.
std::vector<std::string> CopyDiffers(const EditorFace& original, const EditorFace& copy, int dx, int dz)
{
    FaceProperties expected = original.props;
    expected.tag = 0;
    FaceProperties shown = copy.props;
    std::vector<std::string> differences =
        FIELDS_Differences(FIELDS_Places(expected, FIELDS_Face()), FIELDS_Places(shown, FIELDS_Face()));
    if (copy.unsavedWord != original.unsavedWord)
        differences.push_back("the unsaved word differs");
    if (copy.vertices.size() != original.vertices.size()) {
        differences.push_back("the copy has " + std::to_string(copy.vertices.size()) + " corners");
        return differences;
    }
    for (size_t i = 0; i < copy.vertices.size(); ++i) {
        EditorVertex corner = *MAP_GetVertex(original.vertices[i]);
        corner.x = int16_t(corner.x + dx);
        corner.z = int16_t(corner.z + dz);
        EditorVertex copied = *MAP_GetVertex(copy.vertices[i]);
        for (const std::string& difference : FIELDS_Differences(FIELDS_Places(corner, FIELDS_VertexData()),
                                                                FIELDS_Places(copied, FIELDS_VertexData())))
            differences.push_back("corner " + std::to_string(i) + ": " + difference);
    }
    return differences;
}

// The faces of the map that were not there before, in slot order.
std::vector<const EditorFace*> NewFaces(const std::vector<uint32_t>& before)
{
    std::vector<const EditorFace*> faces;
    for (size_t f = 0; f < MAP_GetNumFaces(); ++f)
        if (const EditorFace* face = MAP_GetFace(f); face && std::find(before.begin(), before.end(), f) == before.end())
            faces.push_back(face);
    return faces;
}

struct FacePaste {
    const char* what;
    int copyMode;
    int pasteMode;
    bool undoRedo; // placed, taken back with Undo and brought back with Redo
};

TEST_F(WholeCopy, EveryFieldOfACopiedFaceReachesItsCopyInEveryModeItIsPastedIn)
{
    const FacePaste cases[] = {
        {"faces copied and pasted in the Faces mode", EDITMODE_FACES, EDITMODE_FACES, false},
        {"faces pasted in the Vertices mode", EDITMODE_FACES, EDITMODE_VERTICES, false},
        {"faces pasted in the Lines mode", EDITMODE_FACES, EDITMODE_LINES, false},
        {"faces pasted, placed, undone and redone", EDITMODE_FACES, EDITMODE_FACES, true},
        {"a group copied and pasted in the Groups mode", EDITMODE_GROUPS, EDITMODE_GROUPS, false},
        {"a group pasted in the Faces mode", EDITMODE_GROUPS, EDITMODE_FACES, false},
    };
    for (const FacePaste& c : cases) {
        MAP_ClearMap();
        UNDOREDO_Clear();
        const uint32_t a = MadeFace(0, 0, 1), b = MadeFace(64, 0, 2);
        MAP_GetFace(a)->props.offsetX = 32.0f; // the mapper's X offset
        WINGDI_SetEditMode(c.copyMode, nullptr, false);
        if (c.copyMode == EDITMODE_GROUPS) {
            const uint32_t group = MAP_CreateGroup();
            MAP_GetGroup(group)->faces = {a, b};
            MAP_GetGroup(group)->selected = 1;
        } else {
            MAP_GetFace(a)->selected = MAP_GetFace(b)->selected = 1;
        }
        ASSERT_TRUE(MAP_CopySelection(nullptr)) << c.what;
        WINGDI_SetEditMode(c.pasteMode, nullptr, false);
        const std::vector<uint32_t> before = UsedFaces();
        UNDOREDO_NextAction();
        // The anchor, b's last corner (128, 0, 0), lands on (384, 256).
        PasteAt(384, 256);
        TopAt(VIEWEVENT_LBUTTONUP, 384, 256);
        ASSERT_FALSE(MAP_GetDragCopies()) << c.what;
        if (c.undoRedo) {
            UNDOREDO_NextAction();
            ASSERT_TRUE(UNDOREDO_Undo()) << c.what;
            EXPECT_TRUE(NewFaces(before).empty()) << c.what;
            ASSERT_TRUE(UNDOREDO_Redo()) << c.what;
        }
        const std::vector<const EditorFace*> copies = NewFaces(before);
        ASSERT_EQ(copies.size(), 2u) << c.what;
        EXPECT_EQ(CopyDiffers(*MAP_GetFace(a), *copies[0], 256, 256), std::vector<std::string>{}) << c.what;
        EXPECT_EQ(CopyDiffers(*MAP_GetFace(b), *copies[1], 256, 256), std::vector<std::string>{}) << c.what;
    }
}

// Each kind of thing that can be pasted, every field of its record given a
// value of its own: the copy has them all, its place where it was put.
TEST_F(WholeCopy, EveryFieldOfACopiedThingReachesItsCopy)
{
    WINGDI_SetEditMode(EDITMODE_THINGS, nullptr, false);
    MAP_CreateEditorCamera(); // the one camera, which has a test of its own
    size_t kinds = 0;
    for (size_t t = 0; t < OBJECTTYPE_GetNumTypes(); ++t) {
        EditorObjectType* type = OBJECTTYPE_GetType(t);
        if (!type || !CLIPBOARD_SnapshotSize(type) ||
            OBJECTTYPE_IsKindOf(type, OBJECTTYPE_GetBuiltinType(BUILTIN_EDITORCAMERA)))
            continue;
        auto* original = dynamic_cast<CMapObject*>(OBJECT_CreateObject(type));
        ASSERT_NE(original, nullptr) << type->name;
        FIELDS_Fill(FIELDS_Thing(*original), int(t));
        original->SetPosition(64, 24, 128);
        original->AfterRead();
        MAP_DeselectAllThings();
        original->selected = 1;
        ASSERT_TRUE(MAP_CopySelection(nullptr)) << type->name;
        PasteAt(320, 448);
        TopAt(VIEWEVENT_LBUTTONUP, 320, 448);
        CMapObject* copy = MAP_GetHighlightedThing();
        ASSERT_NE(copy, nullptr) << type->name;
        ASSERT_NE(copy, original) << type->name;
        // Where it was put; the rest as the original.
        const float place[3] = {original->position[0], original->position[1], original->position[2]};
        original->SetPosition(320, 24, 448);
        EXPECT_EQ(FIELDS_Differences(FIELDS_Thing(*original), FIELDS_Thing(*copy)), std::vector<std::string>{})
            << type->name;
        original->SetPosition(place[0], place[1], place[2]);
        ++kinds;
    }
    EXPECT_GE(kinds, 10u);
}

} // namespace

// Copies taken back (Escape in the Faces mode, or Undo) leave the title's
// marks as the paste found them only where nothing else has set them since:
// a change made while the copies followed the pointer stays marked, and so
// does a save that wrote them into the file.
namespace {

struct Meanwhile {
    const char* what;
    int mode;                     // of the copy and the paste
    bool markedBefore;            // "*" and "+" before the paste
    std::function<void()> change; // while the copies follow the pointer
    bool undo;                    // taken back with Undo, else Escape
    bool modified, outOfDate;     // the marks once they are taken back
};

TEST_F(Clipboard, TakingCopiesBackKeepsTheMarksOfWhatChangedMeanwhile)
{
    TempFolder folder;
    const std::string saved = (folder.Path() / "saved.map").string();
    const Meanwhile cases[] = {
        {"nothing, Escape", EDITMODE_FACES, false, [] {}, false, false, false},
        {"nothing, Undo", EDITMODE_FACES, false, [] {}, true, false, false},
        {"nothing on a changed map, Escape", EDITMODE_FACES, true, [] {}, false, true, true},
        {"the map's properties (Par time) changed", EDITMODE_FACES, false, [] { WINMAIN_SetMapModified(true); }, false,
         true, false},
        {"the map's properties changed, Undo", EDITMODE_FACES, false, [] { WINMAIN_SetMapModified(true); }, true, true,
         false},
        {"a face's light changed", EDITMODE_FACES, false, [] { MAP_MarkChanged(true); }, false, true, true},
        // The file holds the copies; the lightmap, built before, does not.
        {"the map saved with the copies in it", EDITMODE_FACES, false,
         [&] {
             testing::internal::CaptureStdout();
             EXPECT_TRUE(MAP_SaveMap(saved.c_str(), false));
             testing::internal::GetCapturedStdout();
             WINMAIN_SetMapModified(false);
         },
         false, true, false},
        // The lightmap, built again with the copies, lights them.
        {"the map saved with its lightmap, the copies in it", EDITMODE_FACES, false,
         [] {
             WINMAIN_SetMapModified(false);
             WINMAIN_SetLightMapOutOfDate(false);
         },
         false, true, true},
        {"a pasted light dragged along, Undo", EDITMODE_THINGS, false,
         [] { TopAt(VIEWEVENT_MOUSEMOVE, 320, 128); }, true, false, false},
    };
    for (const Meanwhile& c : cases) {
        MAP_ClearMap();
        UNDOREDO_Clear();
        WINGDI_SetEditMode(c.mode, nullptr, false);
        if (c.mode == EDITMODE_THINGS)
            AddThing("LightObject", 64, 32, 64)->selected = 1;
        else
            MAP_GetFace(AddFloor(0, 0))->selected = 1;
        ASSERT_TRUE(MAP_CopySelection(nullptr)) << c.what;
        WINMAIN_SetMapModified(c.markedBefore);
        WINMAIN_SetLightMapOutOfDate(c.markedBefore);
        PasteAt(256, 0);
        ASSERT_TRUE(MAP_GetDragCopies()) << c.what;
        c.change();
        if (c.undo)
            EXPECT_TRUE(UNDOREDO_Undo()) << c.what;
        else
            Key(TOP, 27);
        EXPECT_FALSE(MAP_GetDragCopies()) << c.what;
        EXPECT_EQ(c.mode == EDITMODE_THINGS ? CountThings() : MAP_CountFaces(), 1u) << c.what;
        EXPECT_EQ(WINMAIN_IsMapModified(), c.modified) << c.what;
        EXPECT_EQ(WINMAIN_IsLightMapOutOfDate(), c.outOfDate) << c.what;
    }
}

// A save places copies that still follow the pointer where they are, first.
TEST_F(Clipboard, CopiesFollowingThePointerArePlacedWhereTheyAre)
{
    WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false);
    MAP_GetFace(AddFloor(0, 0))->selected = 1;
    ASSERT_TRUE(MAP_CopySelection(nullptr));
    UNDOREDO_NextAction();
    PasteAt(256, 128);
    MAP_PlaceHangingCopies();
    EXPECT_FALSE(MAP_GetDragCopies());
    ASSERT_EQ(MAP_CountFaces(), 2u);
    EXPECT_EQ(UNDOREDO_GetUndoType(), uint32_t(UNDO_CREATE_FACE));
    EXPECT_EQ(Corners(FaceSlot(MAP_GetHighlightedFace()))[3], (std::array<int, 3>{256, 0, 128}));
    // Escape then takes nothing back.
    Key(TOP, 27);
    EXPECT_EQ(MAP_CountFaces(), 2u);
    MAP_PlaceHangingCopies(); // nothing follows the pointer: nothing happens
    EXPECT_EQ(MAP_CountFaces(), 2u);
}

} // namespace

// While a pasted copy follows the pointer, what the mapper does around it
// never costs an element of the map that is no copy.
namespace {

class HangingCopy : public Clipboard {
protected:
    // A floor face posted as drawn: its corners and itself created.
    static uint32_t DrawnFloor(int x, int z)
    {
        UNDOREDO_NextAction();
        const uint32_t slot = AddFloor(x, z);
        for (uint32_t vertex : MAP_GetFace(slot)->vertices)
            UNDOREDO_AddCreateVertex(vertex);
        UNDOREDO_AddCreateFace(slot);
        UNDOREDO_NextAction();
        return slot;
    }
    // Each face of the map by its corners.
    static std::vector<std::vector<std::array<int, 3>>> Faces()
    {
        std::vector<std::vector<std::array<int, 3>>> faces;
        for (uint32_t slot : UsedFaces())
            faces.push_back(Corners(slot));
        std::sort(faces.begin(), faces.end());
        return faces;
    }
};

// A and B drawn, B copied, B's drawing undone and its copy pasted into B's
// old slots; Redo then takes the copy back and brings B back, and Escape
// takes nothing more.
TEST_F(HangingCopy, RedoTakesTheCopyBackAndBringsBBack)
{
    WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false);
    const uint32_t a = DrawnFloor(0, 0);
    const uint32_t b = DrawnFloor(128, 0);
    const auto drawn = Faces();
    MAP_DeselectAllFaces();
    MAP_GetFace(b)->selected = 1;
    ASSERT_TRUE(MAP_CopySelection(nullptr));
    ASSERT_TRUE(UNDOREDO_Undo());
    UNDOREDO_NextAction();
    PasteAt(512, 256);
    ASSERT_TRUE(MAP_GetDragCopies());
    ASSERT_NE(MAP_GetFace(b), nullptr) << "the copy took no slot of B's";
    UNDOREDO_NextAction();
    ASSERT_TRUE(UNDOREDO_Redo());
    EXPECT_FALSE(MAP_GetDragCopies());
    EXPECT_EQ(Faces(), drawn) << "after Redo";
    Key(TOP, 27);
    EXPECT_EQ(Faces(), drawn) << "after Escape";
    EXPECT_EQ(UNDOREDO_GetUndoType(), uint32_t(UNDO_CREATE_FACE));
    EXPECT_EQ(UNDOREDO_GetRedoType(), uint32_t(UNDO_NONE));
    // Undo takes back B's drawing, and only that.
    ASSERT_TRUE(UNDOREDO_Undo());
    EXPECT_EQ(UsedFaces(), std::vector<uint32_t>{a});
    // Redo with nothing to do again leaves a copy following the pointer.
    UNDOREDO_NextAction();
    PasteAt(512, 256);
    ASSERT_TRUE(UNDOREDO_Redo());
    UNDOREDO_NextAction();
    PasteAt(512, 256);
    EXPECT_FALSE(UNDOREDO_Redo());
    EXPECT_TRUE(MAP_GetDragCopies());
}

// The copy drags alone: pasted right over A and dragged off it with
// Connect vertices on, or with Ctrl held over A, A stays where it was drawn,
// also once the copy is taken back.
TEST_F(HangingCopy, TheCopyDragsAloneAndTakesNoCornerOfTheMapAlong)
{
    WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false);
    const uint32_t a = DrawnFloor(0, 0);
    const auto drawnA = Corners(a);
    MAP_GetFace(a)->selected = 1;
    ASSERT_TRUE(MAP_CopySelection(nullptr));
    for (const bool connect : {true, false}) {
        SCOPED_TRACE(connect ? "Connect vertices" : "Ctrl held");
        SETTINGS_SetToggle(SETTINGS_COMMAND_CONNECT_VERTICES, connect);
        UNDOREDO_NextAction();
        // The copy's anchor, A's last corner (64, 0), lands on itself: the
        // copy lies on A, A lit under the pointer.
        PasteAt(64, 0);
        ASSERT_TRUE(MAP_GetDragCopies());
        ASSERT_EQ(UsedFaces().size(), 2u);
        MAP_SetHighlightedFace(MAP_GetFace(a));
        HoldControl(!connect);
        TopAt(VIEWEVENT_MOUSEMOVE, 192, 128);
        HoldControl(false);
        EXPECT_EQ(Corners(a), drawnA) << "while the copy follows the pointer";
        Key(TOP, 27);
        EXPECT_EQ(UsedFaces(), std::vector<uint32_t>{a});
        EXPECT_EQ(Corners(a), drawnA) << "after Escape";
    }
    SETTINGS_SetToggle(SETTINGS_COMMAND_CONNECT_VERTICES, false);
}

// Once the copy is placed by a save (or taken back by Escape), a drag of
// another face moves that face, not the corners the copy was dragged by.
TEST_F(HangingCopy, ADragAfterTheCopyIsPlacedOrTakenBackMovesWhatIsDragged)
{
    WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false);
    const uint32_t a = DrawnFloor(0, 0);
    const uint32_t b = DrawnFloor(256, 0);
    MAP_GetFace(a)->selected = 1;
    ASSERT_TRUE(MAP_CopySelection(nullptr));
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "taken back by Escape" : "placed by a save");
        UNDOREDO_NextAction();
        PasteAt(512, 256);
        TopAt(VIEWEVENT_MOUSEMOVE, 576, 256); // the copy dragged a step
        std::vector<uint32_t> copies;
        for (uint32_t slot : UsedFaces())
            if (slot != a && slot != b)
                copies.push_back(slot);
        ASSERT_EQ(copies.size(), escape ? 2u : 1u) << "the copies, the placed one among them";
        if (escape)
            Key(TOP, 27);
        else
            MAP_PlaceHangingCopies();
        UNDOREDO_NextAction();
        std::vector<std::vector<std::array<int, 3>>> placed;
        for (uint32_t slot : UsedFaces())
            if (slot != b)
                placed.push_back(Corners(slot));
        // B pressed where it lies and dragged a step across.
        std::vector<std::array<int, 3>> moved = Corners(b);
        for (auto& corner : moved)
            corner[0] += 64;
        TopAt(VIEWEVENT_MOUSEMOVE, 288, 32);
        ASSERT_EQ(MAP_GetHighlightedFace(), MAP_GetFace(b)) << "B is not lit under the pointer";
        TopAt(VIEWEVENT_LBUTTONDOWN, 288, 32, VIEWEVENT_LEFT_HELD);
        TopAt(VIEWEVENT_MOUSEMOVE, 352, 32, VIEWEVENT_LEFT_HELD);
        TopAt(VIEWEVENT_LBUTTONUP, 352, 32);
        EXPECT_EQ(Corners(b), moved) << "B was not dragged";
        std::vector<std::vector<std::array<int, 3>>> others;
        for (uint32_t slot : UsedFaces())
            if (slot != b)
                others.push_back(Corners(slot));
        EXPECT_EQ(others, placed) << "the drag of B moved other faces";
        ASSERT_TRUE(UNDOREDO_Undo()); // B back where it was drawn
    }
}

// A click in the 3D view while the copy follows the pointer places it where
// it is and selects nothing else, so that the pointer drags nothing more.
TEST_F(HangingCopy, AClickInThe3DViewPlacesTheCopyAndSelectsNothing)
{
    WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false);
    const uint32_t a = DrawnFloor(0, 0);
    MAP_GetFace(a)->selected = 1;
    ASSERT_TRUE(MAP_CopySelection(nullptr));
    MAP_DeselectAllFaces();
    UNDOREDO_NextAction();
    PasteAt(512, 256);
    const std::vector<uint32_t> faces = UsedFaces();
    ASSERT_EQ(faces.size(), 2u);
    const auto drawnA = Corners(a);
    const auto copy = Corners(faces[1]);
    // A lit under the pointer in the 3D view, pressed and let go.
    App().pickedFace = int32_t(a);
    Event(VIEW3D, VIEWEVENT_MOUSEMOVE, 0, 10, 10);
    Event(VIEW3D, VIEWEVENT_LBUTTONDOWN, 1, 10, 10);
    Event(VIEW3D, VIEWEVENT_LBUTTONUP, 0, 10, 10);
    App().pickedFace = -1;
    EXPECT_FALSE(MAP_GetDragCopies());
    EXPECT_FALSE(MAP_GetFace(a)->selected) << "the click chose A";
    EXPECT_STREQ(UNDOREDO_GetUndoName(), "paste");
    TopAt(VIEWEVENT_MOUSEMOVE, 640, 448);
    EXPECT_EQ(Corners(a), drawnA);
    EXPECT_EQ(Corners(faces[1]), copy);
    Key(TOP, 27);
    EXPECT_EQ(UsedFaces(), faces) << "Escape took the placed copy back";
}

} // namespace
