/*
 * Checks the play map dialog's layout and input handling without a window. PLAYMAPDIALOG_Open
 * takes a choice, the skill names and the screen's usable rectangle, and computes a layout that
 * these tests read. One parameterised suite opens the dialog on four screens and checks centring,
 * fit and wrapping, then draws the window and saves it as a PNG under the build folder. Another
 * feeds sequences of keys and clicks to PLAYMAPDIALOG_HandleEvent and compares the last result
 * with the choice the dialog's state shows. The PNG writer is compiled with static linkage into
 * this test only.
 */
#include "platform/play_map_dialog.h"

#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> kSkills = {"Casual", "Normal", "Hard", "Insane"};

// True when the rectangle lies between 0 and the given width and height; called with the window
// size less the margin, it checks the right and bottom margins, but the left and top only against
// the window's edge.
bool Within(const SDL_Rect& inner, int width, int height)
{
    return inner.x >= 0 && inner.y >= 0 && inner.x + inner.w <= width && inner.y + inner.h <= height;
}

// The window drawn as it stands, kept as build/tests/play_map_dialog-<name>.png.
void SaveWindow(const std::string& name)
{
    // Draws the dialog last opened, at its window's size, in 32-bit ARGB, so PLAYMAPDIALOG_Open
    // must come first.
    const SDL_Rect& window = PLAYMAPDIALOG_GetLayout().window;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, window.w, window.h, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr);
    PLAYMAPDIALOG_Draw(surface);
    // The file's bytes are red, green, blue, alpha.
    SDL_Surface* bytes = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(surface);
    ASSERT_NE(bytes, nullptr);
    // QUARN_BUILD_DIR comes from the build; the file takes the screen's name, e.g.
    // play_map_dialog-800.png.
    const std::filesystem::path path =
        std::filesystem::path(QUARN_BUILD_DIR) / "tests" / ("play_map_dialog-" + name + ".png");
    // Four channels a pixel, with the converted surface's pitch as the row stride.
    EXPECT_TRUE(stbi_write_png(path.c_str(), window.w, window.h, 4, bytes->pixels, bytes->pitch));
    SDL_FreeSurface(bytes);
}

struct Screen {
    const char* name;
    SDL_Rect area;     // the display's usable bounds
    bool textWraps;    // too narrow for the longest line
};

// gtest prints a parameter through PrintTo, so failures name the screen instead of dumping its
// bytes.
void PrintTo(const Screen& screen, std::ostream* out)
{
    *out << screen.name;
}

class PlayMapDialogScreens : public testing::TestWithParam<Screen> {};

// The question is as wide as its widest row, never wider than the screen,
// and centred on it; on a narrow screen its lines wrap and stay inside.
TEST_P(PlayMapDialogScreens, TheWindowFitsItsTextAndTheScreenCentred)
{
    // Settings first with row 1, so the skill box is live when measured and drawn.
    const Screen& screen = GetParam();
    PlayMapChoice choice;
    choice.option = PLAYMAP_SETTINGS_FIRST;
    choice.skillRow = 1;
    PLAYMAPDIALOG_Open(choice, kSkills, screen.area);
    const PlayMapLayout& layout = PLAYMAPDIALOG_GetLayout();
    const SDL_Rect& window = layout.window;

    // The window must lie within the usable bounds, also on the second display whose area starts
    // at x 1600.
    EXPECT_GE(window.x, screen.area.x);
    EXPECT_LE(window.x + window.w, screen.area.x + screen.area.w);
    EXPECT_GE(window.y, screen.area.y);
    EXPECT_LE(window.y + window.h, screen.area.y + screen.area.h);
    // Opposite gaps may differ by one pixel, left over when the spare size is odd: a window 601
    // wide on 1600 leaves 999, split 499 and 500.
    const int leftGap = window.x - screen.area.x;
    const int rightGap = screen.area.x + screen.area.w - (window.x + window.w);
    EXPECT_LE(std::abs(leftGap - rightGap), 1);
    const int topGap = window.y - screen.area.y;
    const int bottomGap = screen.area.y + screen.area.h - (window.y + window.h);
    EXPECT_LE(std::abs(topGap - bottomGap), 1);

    // Every control and every line of text inside the window's margins;
    // unless the text wraps, the widest row reaches the right margin (the
    // window is no wider than its content). OK and Cancel stand at the
    // right: their row counts by its width.
    const int margin = layout.question.x;
    const SDL_Rect& ok = layout.controls[PLAYMAPCONTROL_OK];
    const SDL_Rect& cancel = layout.controls[PLAYMAPCONTROL_CANCEL];
    // OK and Cancel stand at the right, so their row is counted as if it began at the margin: OK
    // at 300 and Cancel ending at 480 give a right edge of margin + 180.
    int right = margin + (cancel.x + cancel.w - ok.x);
    bool wrapped = false;
    // Every control must sit inside the margins; all but OK and Cancel push the right edge to
    // where they end.
    for (int control = 0; control < PLAYMAPCONTROL_COUNT; ++control) {
        const SDL_Rect& rect = layout.controls[control];
        EXPECT_TRUE(Within(rect, window.w - margin, window.h - margin)) << "control " << control;
        if (control != PLAYMAPCONTROL_OK && control != PLAYMAPCONTROL_CANCEL)
            right = std::max(right, rect.x + rect.w);
    }
    // Empty labels are skipped; any text of more than one line counts as wrapped.
    std::vector<const PlayMapText*> texts = {&layout.question};
    for (const PlayMapText& label : layout.labels)
        if (!label.lines.empty())
            texts.push_back(&label);
    for (const PlayMapText* text : texts) {
        wrapped = wrapped || text->lines.size() > 1;
        for (const std::string& line : text->lines) {
            const int width = PLAYMAPDIALOG_TextWidth(line.c_str());
            EXPECT_LE(text->x + width, window.w - margin) << line;
            right = std::max(right, text->x + width);
        }
    }
    EXPECT_EQ(wrapped, screen.textWraps);
    // When the text wraps, the window comes within 32 pixels of the screen's width; otherwise the
    // widest row ends exactly at the right margin, leaving no spare width.
    if (screen.textWraps)
        EXPECT_LE(screen.area.w - window.w, 32); // as wide as the screen allows
    else
        EXPECT_EQ(right, window.w - margin);
    SaveWindow(screen.name);
}

// The 320 screen, offset 24 from the top, is the only one expected to wrap.
INSTANTIATE_TEST_SUITE_P(Screens, PlayMapDialogScreens,
                         testing::Values(Screen{"1600", {0, 0, 1600, 900}, false},
                                         Screen{"800", {0, 0, 800, 600}, false},
                                         Screen{"second-display", {1600, 0, 1280, 1024}, false},
                                         Screen{"320", {0, 24, 320, 456}, true}),
                         [](const testing::TestParamInfo<Screen>& info) {
                             // gtest accepts only letters, digits and underscores in test names:
                             // "second-display" becomes "Wsecond_display" and "1600" becomes
                             // "W1600".
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return "W" + name;
                         });

// One thing the player does: a key, or a click on a control (on the skill
// box, its left or right arrow).
struct Action {
    // code is read only for KEY, SHIFT_KEY and CLICK; the arrow clicks use the skill box's arrow
    // rectangles, and CLOSE sends a window close event.
    enum Kind { KEY, SHIFT_KEY, CLICK, CLICK_LESS, CLICK_MORE, CLOSE } kind;
    int code; // the key, or the control clicked
};

struct AnswerCase {
    const char* name;
    std::vector<Action> actions;
    // What PLAYMAPDIALOG_HandleEvent returned for the last action.
    int result; // of the last action
    int32_t option;
    int32_t skillRow;
    bool dontAskAgain;
};

void PrintTo(const AnswerCase& answer, std::ostream* out)
{
    *out << answer.name;
}

class PlayMapDialogAnswers : public testing::TestWithParam<AnswerCase> {};

SDL_Event Key(SDL_Keycode key, bool shift)
{
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    event.key.keysym.mod = shift ? KMOD_LSHIFT : KMOD_NONE;
    return event;
}

// A left button press or release at a point; a click is both at the same point.
SDL_Event Button(bool down, int x, int y)
{
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = x;
    event.button.y = y;
    return event;
}

// Keys and clicks work the controls as a desktop dialog's do, and the
// answer is what the controls show when OK is pressed.
TEST_P(PlayMapDialogAnswers, KeysAndClicksGiveTheAnswer)
{
    const AnswerCase& answer = GetParam();
    // A default choice, which the Enter case shows is play now, with skill row 1, on a 1600 x 900
    // screen.
    PlayMapChoice choice;
    choice.skillRow = 1;
    PLAYMAPDIALOG_Open(choice, kSkills, {0, 0, 1600, 900});
    const PlayMapLayout& layout = PLAYMAPDIALOG_GetLayout();
    // Starts at -100, and only each action's return replaces it, so the check below is of the last
    // one.
    int result = -100;
    for (const Action& action : answer.actions) {
        if (action.kind == Action::KEY || action.kind == Action::SHIFT_KEY) {
            result = PLAYMAPDIALOG_HandleEvent(Key(action.code, action.kind == Action::SHIFT_KEY));
            continue;
        }
        if (action.kind == Action::CLOSE) {
            SDL_Event event{};
            event.type = SDL_WINDOWEVENT;
            event.window.event = SDL_WINDOWEVENT_CLOSE;
            result = PLAYMAPDIALOG_HandleEvent(event);
            continue;
        }
        // Clicks land at the centre of the control, or of the skill box's left or right arrow.
        const SDL_Rect& rect = action.kind == Action::CLICK_LESS   ? layout.skillLess
                               : action.kind == Action::CLICK_MORE ? layout.skillMore
                                                                   : layout.controls[action.code];
        const int x = rect.x + rect.w / 2, y = rect.y + rect.h / 2;
        // The press alone answers 0; the release gives the click's result.
        EXPECT_EQ(PLAYMAPDIALOG_HandleEvent(Button(true, x, y)), 0);
        result = PLAYMAPDIALOG_HandleEvent(Button(false, x, y));
    }
    EXPECT_EQ(result, answer.result);
    // The state's choice is checked as well as the result, so a cancelled dialog still shows what
    // its controls held, e.g. the ticked box in EscapeCancels.
    const PlayMapChoice& shown = PLAYMAPDIALOG_GetState().choice;
    EXPECT_EQ(shown.option, answer.option);
    EXPECT_EQ(shown.skillRow, answer.skillRow);
    EXPECT_EQ(shown.dontAskAgain, answer.dontAskAgain);
}

using A = Action;
// In ClicksChooseSkillAndTickTheBox the row goes 1, 2, 3, stays at 3, the last of the four skills,
// and comes back to 2. Two Left keys from row 1 end at row 0. A click on the arrow while play now
// is chosen leaves the row at 1. In the Tab case three Downs choose the title screen, Tab and
// Space tick the box, and two more Tabs reach Cancel, so the last Space closes the dialog.
INSTANTIATE_TEST_SUITE_P(
    Answers, PlayMapDialogAnswers,
    testing::Values(
        AnswerCase{"EnterPlaysAtOnce", {{A::KEY, SDLK_RETURN}}, PLAYMAP_RESULT_PLAY, PLAYMAP_PLAY_NOW, 1, false},
        AnswerCase{"ClicksChooseSkillAndTickTheBox",
                   {{A::CLICK, PLAYMAPCONTROL_SETTINGS_FIRST},
                    {A::CLICK_MORE, 0},
                    {A::CLICK_MORE, 0},
                    {A::CLICK_MORE, 0},
                    {A::CLICK_LESS, 0},
                    {A::CLICK, PLAYMAPCONTROL_DONT_ASK},
                    {A::CLICK, PLAYMAPCONTROL_OK}},
                   PLAYMAP_RESULT_PLAY, PLAYMAP_SETTINGS_FIRST, 2, true},
        AnswerCase{"TheSkillBoxIsDeadUntilItsAnswerIsChosen",
                   {{A::CLICK_MORE, 0}, {A::CLICK, PLAYMAPCONTROL_TITLE_SCREEN}, {A::KEY, SDLK_KP_ENTER}},
                   PLAYMAP_RESULT_PLAY, PLAYMAP_TITLE_SCREEN, 1, false},
        AnswerCase{"ArrowKeysChooseAndChangeTheSkill",
                   {{A::KEY, SDLK_DOWN}, {A::KEY, SDLK_DOWN}, {A::KEY, SDLK_LEFT}, {A::KEY, SDLK_LEFT},
                    {A::KEY, SDLK_RETURN}},
                   PLAYMAP_RESULT_PLAY, PLAYMAP_SETTINGS_FIRST, 0, false},
        AnswerCase{"TabAndSpaceTickTheBoxAndPressCancel",
                   {{A::KEY, SDLK_DOWN}, {A::KEY, SDLK_DOWN}, {A::KEY, SDLK_DOWN}, {A::KEY, SDLK_TAB},
                    {A::KEY, SDLK_SPACE}, {A::KEY, SDLK_TAB}, {A::KEY, SDLK_TAB}, {A::KEY, SDLK_SPACE}},
                   PLAYMAP_RESULT_CLOSED, PLAYMAP_TITLE_SCREEN, 1, true},
        AnswerCase{"ShiftTabWrapsToCancelAndEnterCancels",
                   {{A::SHIFT_KEY, SDLK_TAB}, {A::KEY, SDLK_RETURN}}, PLAYMAP_RESULT_CLOSED, PLAYMAP_PLAY_NOW, 1,
                   false},
        AnswerCase{"EscapeCancels", {{A::CLICK, PLAYMAPCONTROL_DONT_ASK}, {A::KEY, SDLK_ESCAPE}},
                   PLAYMAP_RESULT_CLOSED, PLAYMAP_PLAY_NOW, 1, true},
        AnswerCase{"ClosingTheWindowCancels", {{A::CLOSE, 0}}, PLAYMAP_RESULT_CLOSED, PLAYMAP_PLAY_NOW, 1, false}),
    [](const testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

} // namespace
