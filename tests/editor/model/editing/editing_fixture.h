// The editing tools without a window: the model of ModelTest with a fake
// application behind the hooks. Four fake views (Top, Front, Side: 400 x 300
// pixels, zoom 1, no scroll unless a test sets one; 3D), a grid level, a
// pointer, 3D picks, a held-keys table, scripted message-box answers, a
// clipboard of bytes, and records of the dialogs, centrings and main-window
// messages the model asked for.
#pragma once

#include "editor/model/editing/edit_commands.h"
#include "editor/model/editing/map_checks.h"
#include "editor/model/editing/view_tools.h"
#include "editor/model/map_object.h"
#include "editor/model/object.h"
#include "tests/editor/model/model_fixture.h"

#include <array>
#include <cmath>
#include <deque>
#include <set>
#include <string>
#include <vector>

// A fake view window; the hooks receive the address of one of these as the window handle.
struct FakeView {
    int kind;
    double zoom = 1.0;
    int32_t scrollH = 0; // world coordinate at the left edge
    int32_t scrollV = 0; // world coordinate at the bottom edge
    // Pixel rows count down from this height, so world values grow upward on screen.
    int32_t height = 300;
};

// All the state the hooks read or write; SetUp replaces it with a fresh instance for every test.
struct FakeApplication {
    FakeView views[4] = {{VIEWKIND_TOP}, {VIEWKIND_FRONT}, {VIEWKIND_SIDE}, {VIEWKIND_3D}};
    int32_t gridLevel = 4; // 64 units
    int32_t viewCenter[3] = {0, 0, 0};
    int32_t cursor[2] = {0, 0};
    bool cursorKnown = true;
    // −1 means the 3D pick finds no face.
    int32_t pickedFace = -1;
    CMapObject* pickedThing = nullptr;
    std::set<uint16_t> held;
    // Scripted message-box replies, taken front first, while asked records the text of each box.
    std::deque<int> answers;
    std::vector<std::string> asked;
    std::vector<int> dialogs;
    std::vector<std::array<int32_t, 3>> centred;
    int newFaceCentrings = 0, newPrismCentrings = 0;
    int keyboards = 0, mice = 0;
    bool clipboardOpen = true;
    std::vector<uint8_t> clipboard;
    std::vector<std::pair<int, int>> messages; // (message, mask)
    int resets = 0;
};

inline FakeApplication& FAKE_App()
{
    // A function-local static, reached through this accessor because the hook lambdas capture
    // nothing.
    static FakeApplication application;
    return application;
}

class EditingTest : public ModelTest {
protected:
    static constexpr int TOP = VIEWKIND_TOP, FRONT = VIEWKIND_FRONT, SIDE = VIEWKIND_SIDE, VIEW3D = VIEWKIND_3D;

    void SetUp() override
    {
        ModelTest::SetUp();
        // Fresh fake state for each test, so held keys, answers and records never carry over.
        FAKE_App() = FakeApplication();
        EditorHooks hooks{};
        // Window handles are told apart by address; any other pointer gets −1.
        hooks.viewKind = [](void* window) {
            for (int i = 0; i < 4; ++i)
                if (window == &FAKE_App().views[i])
                    return FAKE_App().views[i].kind;
            return -1;
        };
        // Pixel to world: with height 300, zoom 1 and scrollV −100, vertical pixel 200 gives (300
        // − 200) − 100 = 0.
        hooks.screenToWorld = [](void* window, bool vertical, int32_t pixel) {
            const FakeView& view = *static_cast<FakeView*>(window);
            if (vertical)
                return int32_t(double(view.height - pixel) / view.zoom) + view.scrollV;
            return int32_t(double(pixel) / view.zoom) + view.scrollH;
        };
        // The inverse of screenToWorld for the same view.
        hooks.worldToScreen = [](void* window, bool vertical, int32_t world) {
            const FakeView& view = *static_cast<FakeView*>(window);
            if (vertical)
                return view.height - int32_t(double(world - view.scrollV) * view.zoom);
            return int32_t(double(world - view.scrollH) * view.zoom);
        };
        hooks.snapToGrid = [](void*, int32_t value) { return Snap(value); };
        hooks.gridLevel = [] { return FAKE_App().gridLevel; };
        hooks.viewCenter = [](int axis) { return FAKE_App().viewCenter[axis]; };
        hooks.centerViews = [](int32_t x, int32_t y, int32_t z) { FAKE_App().centred.push_back({x, y, z}); };
        hooks.centerViewsOnNewFace = [] { ++FAKE_App().newFaceCentrings; };
        hooks.centerViewsOnNewPrism = [] { ++FAKE_App().newPrismCentrings; };
        hooks.cursorPosition = [](void*, int32_t& x, int32_t& y) {
            x = FAKE_App().cursor[0];
            y = FAKE_App().cursor[1];
            return FAKE_App().cursorKnown;
        };
        hooks.pickFace = [](int32_t, int32_t) { return FAKE_App().pickedFace; };
        hooks.pickThing = [](int32_t, int32_t) { return FAKE_App().pickedThing; };
        hooks.isKeyHeld = [](uint16_t code) { return FAKE_App().held.count(code) != 0; };
        // When no scripted answer is left, a box whose low four flag bits are MB_OK gets IDOK and
        // any other box gets IDCANCEL.
        hooks.messageBox = [](const char* text, const char* caption, unsigned flags) {
            FakeApplication& app = FAKE_App();
            app.asked.push_back(text);
            EXPECT_STREQ(caption, "QuarnEd");
            if (app.answers.empty())
                return (flags & 0xF) == MB_OK ? int(IDOK) : int(IDCANCEL);
            const int answer = app.answers.front();
            app.answers.pop_front();
            return answer;
        };
        hooks.editDialog = [](int dialog, void*) { FAKE_App().dialogs.push_back(dialog); };
        hooks.createKeyboard = [] { ++FAKE_App().keyboards; };
        hooks.createMouse = [] { ++FAKE_App().mice; };
        // A closed clipboard refuses the write and keeps its old bytes.
        hooks.setClipboard = [](const uint8_t* bytes, size_t size) {
            if (!FAKE_App().clipboardOpen)
                return false;
            FAKE_App().clipboard.assign(bytes, bytes + size);
            return true;
        };
        hooks.getClipboard = [](std::vector<uint8_t>& bytes) {
            bytes = FAKE_App().clipboard;
            // Reports failure when nothing has been copied.
            return !bytes.empty();
        };
        hooks.mainWindowMessage = [](int message, void*, int mask) { FAKE_App().messages.push_back({message, mask}); };
        hooks.resetFaces = [] { ++FAKE_App().resets; };
        EDITOR_SetHooks(hooks);
        // Default textures for new faces and for prisms' tops, bottoms and sides.
        SETTINGS_SetDefaultFaceTexture("-notexture-.png");
        SETTINGS_SetDefaultPrismTopTexture("-notexture-.png");
        SETTINGS_SetDefaultPrismBottomTexture("-notexture-.png");
        SETTINGS_SetDefaultPrismSideTexture("-notexture-.png");
    }

    static FakeApplication& App() { return FAKE_App(); }
    static void* View(int kind) { return &FAKE_App().views[kind]; }

    // The nearest multiple of the grid size, halfway going down.
    static int32_t Snap(int32_t value)
    {
        // Grid size: 1024 >> 4 = 64 at the default level.
        const int32_t grid = 1024 >> FAKE_App().gridLevel;
        const double steps = double(value) / grid;
        // 32 gives steps 0.5 and ceil(0) = 0, so 0; 33 gives 64; −32 gives ceil(−1) = −1, so −64:
        // halves go toward minus.
        return int32_t(std::ceil(steps - 0.5)) * grid;
    }

    // A pixel of the Top view at a world (x, z), with the fake zoom of 1.
    static int32_t PixelX(int32_t x) { return x; }
    // Matches worldToScreen only while the Top view keeps zoom 1, no scroll and height 300.
    static int32_t PixelZ(int32_t z) { return 300 - z; }

    static int Event(int kind, uint32_t type, uint32_t parameter = 0, int32_t x = 0, int32_t y = 0)
    {
        return MAP_HandleViewInput(View(kind), ViewEvent{type, parameter, x, y});
    }
    // Events of the Top view at a world point.
    static int TopAt(uint32_t type, int32_t x, int32_t z, uint32_t parameter = 0)
    {
        return Event(TOP, type, parameter, PixelX(x), PixelZ(z));
    }
    // The key code travels as the event's parameter.
    static int Key(int kind, uint32_t key) { return Event(kind, VIEWEVENT_KEYDOWN, key); }

    // Passing false empties the whole held-keys table, not just this one key.
    static void HoldControl(bool held)
    {
        if (held)
            FAKE_App().held.insert(29);
        else
            FAKE_App().held.clear();
    }

    static CMapObject* AddThing(const char* type, float x, float y, float z)
    {
        CMapObject* thing = dynamic_cast<CMapObject*>(OBJECT_CreateObject(OBJECTTYPE_FindType(type)));
        thing->SetPosition(x, y, z);
        return thing;
    }

    // The corners of a face, in winding order.
    static std::vector<std::array<int, 3>> Corners(uint32_t face)
    {
        std::vector<std::array<int, 3>> corners;
        for (uint32_t slot : MAP_GetFace(face)->vertices) {
            const EditorVertex* v = MAP_GetVertex(slot);
            corners.push_back({v->x, v->y, v->z});
        }
        return corners;
    }

    // A linear search by address; a null or unknown face records a test failure and gives slot 0.
    static uint32_t FaceSlot(const EditorFace* face)
    {
        for (size_t f = 0; f < MAP_GetNumFaces(); ++f)
            if (face && MAP_GetFace(f) == face)
                return uint32_t(f);
        ADD_FAILURE() << "no such face";
        return 0;
    }

    static size_t CountThings()
    {
        size_t count = 0;
        for (size_t i = 0; i < OBJECT_GetNumObjects(); ++i)
            count += dynamic_cast<CMapObject*>(OBJECT_GetObject(i)) != nullptr;
        return count;
    }

    // Slots with no face are skipped; the rest come in ascending slot order.
    static std::vector<uint32_t> UsedFaces()
    {
        std::vector<uint32_t> faces;
        for (size_t f = 0; f < MAP_GetNumFaces(); ++f)
            if (MAP_GetFace(f))
                faces.push_back(uint32_t(f));
        return faces;
    }

    // In the order they were logged.
    static std::vector<std::string> Errors()
    {
        std::vector<std::string> errors;
        for (size_t i = 0; i < ERROR_GetNumErrors(); ++i)
            errors.push_back(ERROR_GetError(i));
        return errors;
    }
};
