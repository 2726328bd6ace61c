/*
 * Asks, in a window of its own, whether to play a map right now, to set some settings first, or to
 * go to the title screen, with a skill selector, a "don't ask again" box and OK and Cancel
 * buttons. PLAYMAPDIALOG_Open copies the caller's choice and the skill names into the file's
 * shared state and lays out every control for the given screen. PLAYMAPDIALOG_HandleEvent then
 * changes that state from keys and clicks and returns a nonzero result once the question is
 * answered, and PLAYMAPDIALOG_Draw paints the state over the layout onto a 32-bit ARGB surface.
 * Open must run first, because the other two read the layout it builds. PLAYMAPDIALOG_Show ties
 * these together in its own event loop and hands the choice back only when the answer is to play.
 */
#include "platform/play_map_dialog.h"

#include "platform/dialog_font.h"
#include "platform/main_window.h"

#include <algorithm>
#include <cmath>

// Shared by every function below and rebuilt by PLAYMAPDIALOG_Open, so only one question is laid
// out at a time.
static PlayMapLayout playmap_layout;
static PlayMapDialogState playmap_state;

static const char* const playmap_QUESTION = "Do you want to play this map right now?";
// Indexed by the PLAYMAPCONTROL values. Only the entries of the four mark rows and the two buttons
// are laid out as labels.
static const char* const playmap_LABELS[PLAYMAPCONTROL_COUNT] = {
    "Yes! RIGHT now!",
    "Yes, but let me set some settings first.",
    "",
    "No, let me go to the title screen.",
    "Don't ask me this again",
    "OK",
    "Cancel",
};
static const char* const playmap_SKILL = "Skill:";

// Sizes in pixels.
constexpr int playmap_MARGIN = 14;       // inside the window's edges
constexpr int playmap_SCREEN_MARGIN = 16; // kept clear at the screen's edges
constexpr int playmap_MARK = 13;          // a radio button's or the box's mark
constexpr int playmap_INDENT = 20;        // from a mark to its label
constexpr int playmap_ROW_GAP = 6;
constexpr int playmap_ARROW = 18;         // a skill arrow's width
constexpr int playmap_BUTTON_WIDTH = 80;

// Colours, 0xAARRGGBB.
constexpr uint32_t playmap_FACE = 0xFFF0F0F0;
constexpr uint32_t playmap_INK = 0xFF1E1E1E;
constexpr uint32_t playmap_GREY_INK = 0xFF8C8C8C;
constexpr uint32_t playmap_WHITE = 0xFFFFFFFF;
constexpr uint32_t playmap_EDGE = 0xFF7A7A7A;
constexpr uint32_t playmap_ETCH = 0xFFA0A0A0;
constexpr uint32_t playmap_BUTTON = 0xFFE1E1E1;
constexpr uint32_t playmap_DEFAULT_EDGE = 0xFF2A6FB8;

static const DialogGlyph& playmap_Glyph(char c)
{
    // A character outside the font's range takes the glyph of '?' instead.
    const int code = c >= DIALOG_FONT_FIRST && c <= DIALOG_FONT_LAST ? c : '?';
    return DIALOG_FONT.glyphs[code - DIALOG_FONT_FIRST];
}

int PLAYMAPDIALOG_TextWidth(const char* text)
{
    // Glyph advances are in sixteenths of a pixel, and the total is rounded up. For example,
    // advances adding up to 100 give (100 + 15) / 16 = 7 pixels.
    int advance = 0;
    for (const char* c = text; *c; ++c)
        advance += playmap_Glyph(*c).advance;
    return (advance + 15) / 16;
}

// The text in lines no wider than width, broken at blanks; a word wider
// than the width stands on a line of its own.
static std::vector<std::string> playmap_Wrap(const std::string& text, int width)
{
    std::vector<std::string> lines;
    std::string line;
    size_t at = 0;
    while (at < text.size()) {
        // When no blank is left, find gives npos and the word runs to the text's end. Two blanks
        // in a row give an empty word, which keeps the extra blank in the line.
        const size_t end = std::min(text.find(' ', at), text.size());
        const std::string word = text.substr(at, end - at);
        const std::string longer = line.empty() ? word : line + " " + word;
        // The first word of a line is taken even when it is too wide, so the loop always moves on.
        // Empty text still yields one empty line, one line high.
        if (!line.empty() && PLAYMAPDIALOG_TextWidth(longer.c_str()) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = longer;
        }
        // Skips the blank. After the last word this steps past the text's end and ends the loop.
        at = end + 1;
    }
    lines.push_back(line);
    return lines;
}

static int playmap_WidestLine(const PlayMapText& text)
{
    int widest = 0;
    for (const std::string& line : text.lines)
        widest = std::max(widest, PLAYMAPDIALOG_TextWidth(line.c_str()));
    return widest;
}

static bool playmap_SkillEnabled()
{
    // The skill control works only while "settings first" is the chosen answer and there is at
    // least one skill to pick.
    return playmap_state.choice.option == PLAYMAP_SETTINGS_FIRST && !playmap_state.skills.empty();
}

static bool playmap_IsAnswer(int control)
{
    return control == PLAYMAPCONTROL_PLAY_NOW || control == PLAYMAPCONTROL_SETTINGS_FIRST ||
           control == PLAYMAPCONTROL_TITLE_SCREEN;
}

static int32_t playmap_AnswerOf(int control)
{
    return control == PLAYMAPCONTROL_PLAY_NOW         ? PLAYMAP_PLAY_NOW
           : control == PLAYMAPCONTROL_SETTINGS_FIRST ? PLAYMAP_SETTINGS_FIRST
                                                      : PLAYMAP_TITLE_SCREEN;
}

// The layout: the widest line the rows need sets the window's width, unless
// the screen is narrower; the text then wraps.
static void playmap_Lay(const SDL_Rect& screen)
{
    PlayMapLayout& layout = playmap_layout;
    layout = {};
    const int line = DIALOG_FONT.lineHeight;
    int skillWidth = 0;
    for (const std::string& skill : playmap_state.skills)
        skillWidth = std::max(skillWidth, PLAYMAPDIALOG_TextWidth(skill.c_str()));
    // The selector is the widest skill name plus both arrows and 12 pixels, but at least 100
    // pixels. For example, a widest name of 50 gives 50 + 36 + 12 = 98, which is raised to 100.
    const int selector = std::max(100, skillWidth + 2 * playmap_ARROW + 12);
    const int skillRow = playmap_INDENT + PLAYMAPDIALOG_TextWidth(playmap_SKILL) + 8 + selector;
    // Both buttons share one width: at least 80 pixels, and wide enough for either label plus 24
    // pixels.
    const int button = std::max({playmap_BUTTON_WIDTH, PLAYMAPDIALOG_TextWidth(playmap_LABELS[PLAYMAPCONTROL_OK]) + 24,
                                 PLAYMAPDIALOG_TextWidth(playmap_LABELS[PLAYMAPCONTROL_CANCEL]) + 24});

    // The width the content would take with nothing wrapped: the question, the skill row, both
    // buttons with their 8-pixel gap, or the widest indented row label.
    int natural = std::max({PLAYMAPDIALOG_TextWidth(playmap_QUESTION), skillRow, 2 * button + 8});
    for (int control : {PLAYMAPCONTROL_PLAY_NOW, PLAYMAPCONTROL_SETTINGS_FIRST, PLAYMAPCONTROL_TITLE_SCREEN,
                        PLAYMAPCONTROL_DONT_ASK})
        natural = std::max(natural, playmap_INDENT + PLAYMAPDIALOG_TextWidth(playmap_LABELS[control]));
    // The room left between the screen's and the window's margins. A 1024-pixel screen leaves 1024
    // - 32 - 28 = 964. The content width is kept at least 1, so wrapping always gets a positive
    // width.
    const int room = screen.w - 2 * playmap_SCREEN_MARGIN - 2 * playmap_MARGIN;
    const int content = std::max(1, std::min(natural, room));

    int y = playmap_MARGIN;
    layout.question = {playmap_Wrap(playmap_QUESTION, content), playmap_MARGIN, y, 0};
    layout.question.width = playmap_WidestLine(layout.question);
    // 10 pixels below the question comes the separator, whose two 1-pixel lines (etched and white)
    // are followed by 10 more pixels.
    y += int(layout.question.lines.size()) * line + 10;
    layout.separatorY = y;
    y += 2 + 10;

    // A row of a mark and its label.
    auto markRow = [&](int control) {
        PlayMapText& label = layout.labels[control];
        label = {playmap_Wrap(playmap_LABELS[control], content - playmap_INDENT), playmap_MARGIN + playmap_INDENT, y, 0};
        label.width = playmap_WidestLine(label);
        const int height = std::max(playmap_MARK, int(label.lines.size()) * line);
        // The control's rectangle covers the mark and the label, so a click on the label also
        // works the row.
        layout.controls[control] = {playmap_MARGIN, y, playmap_INDENT + label.width, height};
        y += height + playmap_ROW_GAP;
    };
    markRow(PLAYMAPCONTROL_PLAY_NOW);
    markRow(PLAYMAPCONTROL_SETTINGS_FIRST);
    const int skillLeft = playmap_MARGIN + playmap_INDENT;
    const int labelWidth = PLAYMAPDIALOG_TextWidth(playmap_SKILL);
    // Set 4 pixels lower to line up with the skill name, which is drawn 4 pixels into its box.
    layout.skillLabel = {skillLeft, y + 4, labelWidth, line};
    const int boxLeft = skillLeft + labelWidth + 8;
    // The box takes the selector width, narrowed to what is left of the content width, but never
    // below both arrows plus 8 pixels.
    const int boxWidth = std::max(2 * playmap_ARROW + 8, std::min(selector, playmap_MARGIN + content - boxLeft));
    layout.controls[PLAYMAPCONTROL_SKILL] = {boxLeft, y, boxWidth, line + 8};
    // The arrows are the box's two ends, inside the skill control's rectangle. A press in
    // skillLess steps back, and anywhere else in the box steps on.
    layout.skillLess = {boxLeft, y, playmap_ARROW, line + 8};
    layout.skillMore = {boxLeft + boxWidth - playmap_ARROW, y, playmap_ARROW, line + 8};
    y += line + 8 + playmap_ROW_GAP;
    markRow(PLAYMAPCONTROL_TITLE_SCREEN);
    // A little extra space before the "don't ask" row; the gap added after it separates the
    // buttons.
    y += 6;
    markRow(PLAYMAPCONTROL_DONT_ASK);
    y += 8;

    const int buttonHeight = line + 10;
    const int right = playmap_MARGIN + content;
    // Both buttons align to the content's right edge: Cancel at the far right, OK to its left with
    // an 8-pixel gap.
    layout.controls[PLAYMAPCONTROL_CANCEL] = {right - button, y, button, buttonHeight};
    layout.controls[PLAYMAPCONTROL_OK] = {right - 2 * button - 8, y, button, buttonHeight};
    for (int control : {PLAYMAPCONTROL_OK, PLAYMAPCONTROL_CANCEL}) {
        const SDL_Rect& rect = layout.controls[control];
        const int width = PLAYMAPDIALOG_TextWidth(playmap_LABELS[control]);
        // Each button label is centred across its button and sits 5 pixels down, which centres it
        // in a button line + 10 pixels high.
        layout.labels[control] = {{playmap_LABELS[control]}, rect.x + (rect.w - width) / 2, rect.y + 5, width};
    }
    y += buttonHeight + playmap_MARGIN;

    layout.window.w = content + 2 * playmap_MARGIN;
    layout.window.h = y;
    // The window is centred on the screen. One taller than the screen starts at the screen's top
    // instead of above it.
    layout.window.x = screen.x + (screen.w - layout.window.w) / 2;
    layout.window.y = screen.y + std::max(0, (screen.h - layout.window.h) / 2);
}

void PLAYMAPDIALOG_Open(const PlayMapChoice& choice, const std::vector<std::string>& skills, const SDL_Rect& screen)
{
    // Clears whatever an earlier question left in the state.
    playmap_state = {};
    playmap_state.choice = choice;
    playmap_state.skills = skills;
    // A skill row past the list becomes -1, which shows no skill until the row is stepped.
    // Stepping moves -1 to the first skill.
    if (playmap_state.choice.skillRow >= int32_t(skills.size()))
        playmap_state.choice.skillRow = -1;
    // The focus starts on the chosen answer's row. Any option other than those two starts on "play
    // now".
    playmap_state.focus = choice.option == PLAYMAP_SETTINGS_FIRST ? PLAYMAPCONTROL_SETTINGS_FIRST
                          : choice.option == PLAYMAP_TITLE_SCREEN  ? PLAYMAPCONTROL_TITLE_SCREEN
                                                                   : PLAYMAPCONTROL_PLAY_NOW;
    // Must follow the copying above, because the layout measures the stored skill names.
    playmap_Lay(screen);
}

const PlayMapLayout& PLAYMAPDIALOG_GetLayout()
{
    return playmap_layout;
}

const PlayMapDialogState& PLAYMAPDIALOG_GetState()
{
    return playmap_state;
}

// ---------------------------------------------------------------------------
// Input.

static bool playmap_Inside(const SDL_Rect& rect, int x, int y)
{
    return x >= rect.x && y >= rect.y && x < rect.x + rect.w && y < rect.y + rect.h;
}

// The first control, in index order, whose rectangle holds the point, or -1 when none does.
static int playmap_ControlAt(int x, int y)
{
    for (int control = 0; control < PLAYMAPCONTROL_COUNT; ++control)
        if (playmap_Inside(playmap_layout.controls[control], x, y))
            return control;
    return -1;
}

static bool playmap_Enabled(int control)
{
    return control != PLAYMAPCONTROL_SKILL || playmap_SkillEnabled();
}

// A row of -1 goes to the first skill in either direction. Any other row is clamped to the list:
// with 4 skills and row 3, a step of +1 stays at 3.
static void playmap_StepSkill(int step)
{
    if (!playmap_SkillEnabled())
        return;
    const int32_t last = int32_t(playmap_state.skills.size()) - 1;
    int32_t& row = playmap_state.choice.skillRow;
    row = row < 0 ? 0 : std::clamp(row + step, 0, last);
}

// Picking an answer also moves the focus to it, so the chosen mark and the focus stay on the same
// row.
static void playmap_Choose(int control)
{
    playmap_state.choice.option = playmap_AnswerOf(control);
    playmap_state.focus = control;
}

// A control worked by a click or Space: the answer it gives, or 0.
static int playmap_Work(int control)
{
    // Only OK and Cancel return a result; the other controls just change the state. Space on the
    // skill box steps forward, as a click on it does.
    if (playmap_IsAnswer(control))
        playmap_Choose(control);
    else if (control == PLAYMAPCONTROL_DONT_ASK)
        playmap_state.choice.dontAskAgain = !playmap_state.choice.dontAskAgain;
    else if (control == PLAYMAPCONTROL_SKILL)
        playmap_StepSkill(1);
    else if (control == PLAYMAPCONTROL_OK)
        return PLAYMAP_RESULT_PLAY;
    else if (control == PLAYMAPCONTROL_CANCEL)
        return PLAYMAP_RESULT_CLOSED;
    return 0;
}

// The next control that can have the focus, in the rows' order; wrapping
// around for Tab, stopping at the ends for the arrow keys.
static int playmap_NextFocus(int step, bool wrap)
{
    // Makes at most one pass over the controls, skipping the skill box while it is disabled. With
    // wrapping, a step of +1 from the last control lands on control 0.
    int control = playmap_state.focus;
    for (int tries = 0; tries < PLAYMAPCONTROL_COUNT; ++tries) {
        control += step;
        if (control < 0 || control >= PLAYMAPCONTROL_COUNT) {
            if (!wrap)
                return playmap_state.focus;
            // Maps -1 to the last control and one past the end to control 0.
            control = (control + PLAYMAPCONTROL_COUNT) % PLAYMAPCONTROL_COUNT;
        }
        if (playmap_Enabled(control))
            return control;
    }
    return playmap_state.focus;
}

static int playmap_HandleKey(const SDL_Keysym& key)
{
    switch (key.sym) {
    case SDLK_TAB:
        playmap_state.focus = playmap_NextFocus(key.mod & KMOD_SHIFT ? -1 : 1, true);
        return 0;
    case SDLK_UP:
    case SDLK_DOWN: {
        // The arrow keys act like a radio group: landing on an answer row also selects that
        // answer, while other rows only take the focus.
        const int control = playmap_NextFocus(key.sym == SDLK_UP ? -1 : 1, false);
        if (playmap_IsAnswer(control))
            playmap_Choose(control);
        playmap_state.focus = control;
        return 0;
    }
    case SDLK_LEFT:
    case SDLK_RIGHT:
        if (playmap_state.focus == PLAYMAPCONTROL_SKILL)
            playmap_StepSkill(key.sym == SDLK_LEFT ? -1 : 1);
        return 0;
    case SDLK_SPACE:
        return playmap_Work(playmap_state.focus);
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        // Enter plays from any focus but Cancel, including the "don't ask" box and the skill box.
        return playmap_state.focus == PLAYMAPCONTROL_CANCEL ? PLAYMAP_RESULT_CLOSED : PLAYMAP_RESULT_PLAY;
    case SDLK_ESCAPE:
        return PLAYMAP_RESULT_CLOSED;
    default:
        return 0;
    }
}

int PLAYMAPDIALOG_HandleEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
        return playmap_HandleKey(event.key.keysym);
    case SDL_MOUSEBUTTONDOWN: {
        if (event.button.button != SDL_BUTTON_LEFT)
            return 0;
        const int control = playmap_ControlAt(event.button.x, event.button.y);
        // Recorded even for no control or a disabled one, so a release counts only over the
        // control that was pressed. The button being pressed is drawn sunk meanwhile.
        playmap_state.pressed = control;
        if (control < 0 || !playmap_Enabled(control))
            return 0;
        playmap_state.focus = control;
        // The skill changes on the press, and the release over the skill box is ignored below.
        if (control == PLAYMAPCONTROL_SKILL) {
            if (playmap_Inside(playmap_layout.skillLess, event.button.x, event.button.y))
                playmap_StepSkill(-1);
            else
                playmap_StepSkill(1);
        }
        return 0;
    }
    case SDL_MOUSEBUTTONUP: {
        if (event.button.button != SDL_BUTTON_LEFT)
            return 0;
        const int control = playmap_ControlAt(event.button.x, event.button.y);
        // A click counts only when the press and the release are over the same control. The press
        // is forgotten either way.
        const bool same = control >= 0 && control == playmap_state.pressed;
        playmap_state.pressed = -1;
        if (!same || control == PLAYMAPCONTROL_SKILL || !playmap_Enabled(control))
            return 0;
        return playmap_Work(control);
    }
    case SDL_WINDOWEVENT:
        // Closing the window by its frame answers as Cancel does.
        return event.window.event == SDL_WINDOWEVENT_CLOSE ? PLAYMAP_RESULT_CLOSED : 0;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------
// Drawing.

static void playmap_Blend(SDL_Surface* surface, int x, int y, uint32_t colour, int alpha)
{
    // Skips pixels off the surface and pixels with no coverage. The pixels are read as 32-bit
    // values laid out 0xAARRGGBB.
    if (x < 0 || y < 0 || x >= surface->w || y >= surface->h || alpha <= 0)
        return;
    uint32_t* pixel = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch) + x;
    alpha = std::min(alpha, 255);
    uint32_t mixed = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t from = (*pixel >> shift) & 0xFF, to = (colour >> shift) & 0xFF;
        // A rounded mix per colour channel, with the result always opaque. For example, 255 over 0
        // at alpha 128 gives (32640 + 127) / 255 = 128.
        mixed |= ((to * uint32_t(alpha) + from * uint32_t(255 - alpha) + 127) / 255) << shift;
    }
    *pixel = mixed;
}

static void playmap_Fill(SDL_Surface* surface, const SDL_Rect& rect, uint32_t colour)
{
    SDL_FillRect(surface, &rect, colour);
}

// Four 1-pixel strips, all drawn inside the rectangle.
static void playmap_Frame(SDL_Surface* surface, const SDL_Rect& rect, uint32_t colour)
{
    playmap_Fill(surface, {rect.x, rect.y, rect.w, 1}, colour);
    playmap_Fill(surface, {rect.x, rect.y + rect.h - 1, rect.w, 1}, colour);
    playmap_Fill(surface, {rect.x, rect.y, 1, rect.h}, colour);
    playmap_Fill(surface, {rect.x + rect.w - 1, rect.y, 1, rect.h}, colour);
}

// The focus mark: a dotted frame.
static void playmap_DottedFrame(SDL_Surface* surface, const SDL_Rect& rect)
{
    // Every second pixel along each edge.
    for (int x = rect.x; x < rect.x + rect.w; x += 2) {
        playmap_Blend(surface, x, rect.y, playmap_INK, 255);
        playmap_Blend(surface, x, rect.y + rect.h - 1, playmap_INK, 255);
    }
    for (int y = rect.y; y < rect.y + rect.h; y += 2) {
        playmap_Blend(surface, rect.x, y, playmap_INK, 255);
        playmap_Blend(surface, rect.x + rect.w - 1, y, playmap_INK, 255);
    }
}

static void playmap_DrawLine(SDL_Surface* surface, const char* text, int x, int y, uint32_t colour)
{
    int pen = 0;
    for (const char* c = text; *c; ++c) {
        const DialogGlyph& glyph = playmap_Glyph(*c);
        const unsigned char* coverage = DIALOG_FONT.coverage + glyph.offset;
        // The pen is kept in sixteenths of a pixel, so each glyph starts at a whole pixel. The
        // glyph's coverage bytes are read row by row from its offset and used as alpha.
        const int left = x + pen / 16 + glyph.left, top = y + glyph.top;
        for (int row = 0; row < glyph.height; ++row)
            for (int column = 0; column < glyph.width; ++column)
                playmap_Blend(surface, left + column, top + row, colour, coverage[row * glyph.width + column]);
        pen += glyph.advance;
    }
}

static void playmap_DrawText(SDL_Surface* surface, const PlayMapText& text, uint32_t colour)
{
    for (size_t i = 0; i < text.lines.size(); ++i)
        playmap_DrawLine(surface, text.lines[i].c_str(), text.x, text.y + int(i) * DIALOG_FONT.lineHeight, colour);
}

// A disc of that radius around the centre, its edge smoothed over a pixel.
static void playmap_Disc(SDL_Surface* surface, float cx, float cy, float radius, uint32_t colour)
{
    // Scans a box one pixel wider than the disc. Coverage is radius + 0.5 minus the distance to
    // the pixel's centre, clamped to 0..1, so a centre exactly at the radius gets half coverage.
    for (int y = int(cy - radius) - 1; y <= int(cy + radius) + 1; ++y)
        for (int x = int(cx - radius) - 1; x <= int(cx + radius) + 1; ++x) {
            const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy);
            playmap_Blend(surface, x, y, colour, int(std::clamp(radius + 0.5f - d, 0.0f, 1.0f) * 255.0f));
        }
}

// A stroke from one point to another, width pixels wide.
static void playmap_Stroke(SDL_Surface* surface, float x0, float y0, float x1, float y1, float width, uint32_t colour)
{
    const float dx = x1 - x0, dy = y1 - y0, length2 = dx * dx + dy * dy;
    for (int y = int(std::min(y0, y1) - width); y <= int(std::max(y0, y1) + width); ++y)
        for (int x = int(std::min(x0, x1) - width); x <= int(std::max(x0, x1) + width); ++x) {
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            // t is where the pixel's centre falls along the segment, clamped to its ends, so the
            // stroke's ends come out rounded.
            const float t = std::clamp(((px - x0) * dx + (py - y0) * dy) / length2, 0.0f, 1.0f);
            const float d = std::hypot(px - (x0 + t * dx), py - (y0 + t * dy));
            playmap_Blend(surface, x, y, colour, int(std::clamp(width / 2 + 0.5f - d, 0.0f, 1.0f) * 255.0f));
        }
}

// The mark of a row: where it stands beside the first line of its label.
static SDL_Rect playmap_MarkRect(int control)
{
    const SDL_Rect& row = playmap_layout.controls[control];
    // Centres the 13-pixel mark on the label's first line: (line height - 13) / 2 down from the
    // row's top.
    return {row.x, row.y + (DIALOG_FONT.lineHeight - playmap_MARK) / 2, playmap_MARK, playmap_MARK};
}

static void playmap_DrawAnswer(SDL_Surface* surface, int control)
{
    const SDL_Rect mark = playmap_MarkRect(control);
    const float cx = float(mark.x) + playmap_MARK / 2.0f, cy = float(mark.y) + playmap_MARK / 2.0f;
    playmap_Disc(surface, cx, cy, playmap_MARK / 2.0f, playmap_EDGE);
    playmap_Disc(surface, cx, cy, playmap_MARK / 2.0f - 1.0f, playmap_WHITE);
    // The inner dot marks only the chosen answer.
    if (playmap_state.choice.option == playmap_AnswerOf(control))
        playmap_Disc(surface, cx, cy, 3.0f, playmap_INK);
    playmap_DrawText(surface, playmap_layout.labels[control], playmap_INK);
}

static void playmap_DrawBox(SDL_Surface* surface)
{
    const SDL_Rect mark = playmap_MarkRect(PLAYMAPCONTROL_DONT_ASK);
    playmap_Fill(surface, mark, playmap_WHITE);
    playmap_Frame(surface, mark, playmap_EDGE);
    if (playmap_state.choice.dontAskAgain) {
        const float x = float(mark.x), y = float(mark.y);
        // The tick is two strokes inside the 13-pixel box.
        playmap_Stroke(surface, x + 3.0f, y + 6.5f, x + 5.5f, y + 9.5f, 1.8f, playmap_INK);
        playmap_Stroke(surface, x + 5.5f, y + 9.5f, x + 10.0f, y + 3.5f, 1.8f, playmap_INK);
    }
    playmap_DrawText(surface, playmap_layout.labels[PLAYMAPCONTROL_DONT_ASK], playmap_INK);
}

static void playmap_DrawSkill(SDL_Surface* surface)
{
    const bool enabled = playmap_SkillEnabled();
    const uint32_t ink = enabled ? playmap_INK : playmap_GREY_INK;
    playmap_DrawLine(surface, playmap_SKILL, playmap_layout.skillLabel.x, playmap_layout.skillLabel.y, ink);
    const SDL_Rect& box = playmap_layout.controls[PLAYMAPCONTROL_SKILL];
    // Disabled, the box is drawn in grey ink over the face colour; its arrows are drawn either
    // way.
    playmap_Fill(surface, box, enabled ? playmap_WHITE : playmap_FACE);
    playmap_Frame(surface, box, playmap_EDGE);
    // The arrows: triangles pointing out of the box.
    for (const SDL_Rect* arrow : {&playmap_layout.skillLess, &playmap_layout.skillMore}) {
        const float cx = float(arrow->x) + arrow->w / 2.0f, cy = float(arrow->y) + arrow->h / 2.0f;
        // The sign of the point flips the triangle, so the "less" arrow points left and the "more"
        // arrow right.
        const float point = arrow == &playmap_layout.skillLess ? -3.0f : 3.0f;
        playmap_Stroke(surface, cx - point, cy - 4.0f, cx + point, cy, 1.6f, ink);
        playmap_Stroke(surface, cx + point, cy, cx - point, cy + 4.0f, 1.6f, ink);
    }
    const int32_t row = playmap_state.choice.skillRow;
    // A row of -1 leaves the box empty.
    if (row >= 0 && row < int32_t(playmap_state.skills.size())) {
        const char* name = playmap_state.skills[size_t(row)].c_str();
        playmap_DrawLine(surface, name, box.x + (box.w - PLAYMAPDIALOG_TextWidth(name)) / 2, box.y + 4, ink);
    }
}

static void playmap_DrawButton(SDL_Surface* surface, int control)
{
    const SDL_Rect& rect = playmap_layout.controls[control];
    const bool pressed = playmap_state.pressed == control;
    // A button stays drawn sunk while the mouse is held on it, because the release clears pressed.
    playmap_Fill(surface, rect, pressed ? playmap_ETCH : playmap_BUTTON);
    // OK gets a doubled blue frame.
    playmap_Frame(surface, rect, control == PLAYMAPCONTROL_OK ? playmap_DEFAULT_EDGE : playmap_EDGE);
    if (control == PLAYMAPCONTROL_OK)
        playmap_Frame(surface, {rect.x + 1, rect.y + 1, rect.w - 2, rect.h - 2}, playmap_DEFAULT_EDGE);
    playmap_DrawText(surface, playmap_layout.labels[control], playmap_INK);
}

void PLAYMAPDIALOG_Draw(SDL_Surface* surface)
{
    const PlayMapLayout& layout = playmap_layout;
    // The whole surface is cleared to the face colour before each drawing, so nothing from the
    // last one remains. The separator then follows as an etched line with a white one under it.
    playmap_Fill(surface, {0, 0, surface->w, surface->h}, playmap_FACE);
    playmap_DrawText(surface, layout.question, playmap_INK);
    const int inner = layout.window.w - 2 * playmap_MARGIN;
    playmap_Fill(surface, {playmap_MARGIN, layout.separatorY, inner, 1}, playmap_ETCH);
    playmap_Fill(surface, {playmap_MARGIN, layout.separatorY + 1, inner, 1}, playmap_WHITE);
    for (int control : {PLAYMAPCONTROL_PLAY_NOW, PLAYMAPCONTROL_SETTINGS_FIRST, PLAYMAPCONTROL_TITLE_SCREEN})
        playmap_DrawAnswer(surface, control);
    playmap_DrawSkill(surface);
    playmap_DrawBox(surface);
    playmap_DrawButton(surface, PLAYMAPCONTROL_OK);
    playmap_DrawButton(surface, PLAYMAPCONTROL_CANCEL);

    // The focus: round the label of a mark's row, inside a button, round the
    // skill box.
    const int focus = playmap_state.focus;
    // The focus frame goes inside a button, around the skill box, and around only the label of a
    // mark row.
    const SDL_Rect& rect = layout.controls[focus];
    if (focus == PLAYMAPCONTROL_OK || focus == PLAYMAPCONTROL_CANCEL)
        playmap_DottedFrame(surface, {rect.x + 3, rect.y + 3, rect.w - 6, rect.h - 6});
    else if (focus == PLAYMAPCONTROL_SKILL)
        playmap_DottedFrame(surface, {rect.x - 2, rect.y - 2, rect.w + 4, rect.h + 4});
    else {
        const PlayMapText& label = layout.labels[focus];
        playmap_DottedFrame(surface, {label.x - 2, label.y, label.width + 4,
                                      int(label.lines.size()) * DIALOG_FONT.lineHeight + 1});
    }
}

// ---------------------------------------------------------------------------
// The window.

static void playmap_Present(SDL_Window* window, SDL_Surface* canvas)
{
    // The whole dialog is redrawn on the canvas and then copied. Without a window surface nothing
    // changes on screen this time.
    PLAYMAPDIALOG_Draw(canvas);
    if (SDL_Surface* target = SDL_GetWindowSurface(window)) {
        SDL_BlitSurface(canvas, nullptr, target, nullptr);
        SDL_UpdateWindowSurface(window);
    }
}

// Whether the event belongs to another window than the question's.
static bool playmap_ForOtherWindow(const SDL_Event& event, uint32_t id)
{
    switch (event.type) {
    case SDL_WINDOWEVENT:
        // Events of other windows, the main one included, are dropped while the question is open.
        return event.window.windowID != id;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return event.key.windowID != id;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return event.button.windowID != id;
    case SDL_MOUSEMOTION:
        return event.motion.windowID != id;
    default:
        return false;
    }
}

bool PLAYMAPDIALOG_Show(const char* title, PlayMapChoice& choice)
{
    std::vector<std::string> skills;
    // The skill names are gathered once, before the layout measures them.
    for (int32_t row = 0; row < WIN32_GetNumSkillRows(); ++row)
        skills.push_back(WIN32_GetSkillRowName(row));
    SDL_Window* mainWindow = WIN32_GetWindowHandle();
    // Uses the main window's display, or 0 when there is no window or SDL reports an error. The
    // usable bounds come first, then the full bounds, then 1024 x 768.
    const int display = mainWindow ? std::max(0, SDL_GetWindowDisplayIndex(mainWindow)) : 0;
    SDL_Rect screen;
    if (SDL_GetDisplayUsableBounds(display, &screen) != 0 && SDL_GetDisplayBounds(display, &screen) != 0)
        screen = {0, 0, 1024, 768};
    PLAYMAPDIALOG_Open(choice, skills, screen);

    const SDL_Rect& place = playmap_layout.window;
    // The window and the canvas both take the layout's size, so the canvas copies onto the window
    // surface one to one.
    SDL_Window* window = SDL_CreateWindow(title, place.x, place.y, place.w, place.h, SDL_WINDOW_SHOWN);
    SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, place.w, place.h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!window || !canvas) {
        // SDL_FreeSurface accepts null, so this also serves when only the window was made.
        SDL_FreeSurface(canvas);
        if (window)
            SDL_DestroyWindow(window);
        return false;
    }
    SDL_RaiseWindow(window);
    const uint32_t id = SDL_GetWindowID(window);
    playmap_Present(window, canvas);
    int result = 0;
    while (result == 0) {
        SDL_Event event;
        // WIN32_PollEvent reports an end request as SDL_QUIT before SDL's queue. The 100 ms
        // timeout lets a request that comes while no event waits still be seen.
        if (!WIN32_PollEvent(event)) {
            SDL_WaitEventTimeout(nullptr, 100);
            continue;
        }
        // A request to end the game (the end signal) cancels the question;
        // the game then ends before its next start-up step.
        if (event.type == SDL_QUIT) {
            result = PLAYMAP_RESULT_CLOSED;
            break;
        }
        if (playmap_ForOtherWindow(event, id))
            continue;
        result = PLAYMAPDIALOG_HandleEvent(event);
        // Redraws after every event of this window, whether or not it changed anything.
        playmap_Present(window, canvas);
    }
    SDL_FreeSurface(canvas);
    SDL_DestroyWindow(window);
    // The keys and clicks that answered do not reach the game.
    SDL_PumpEvents();
    // In SDL's numbering this range covers the key, text and mouse events, so the answering keys
    // and clicks are flushed.
    SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
    if (result != PLAYMAP_RESULT_PLAY)
        return false;
    // Copied back only when playing. On Cancel, Escape or close, the caller's choice, "don't ask
    // again" included, stays as it was.
    choice = playmap_state.choice;
    return true;
}
