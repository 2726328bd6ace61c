// The game's own texts kept in fields of fixed size -- the console's printed
// and notify lines, a console variable's value and the console's answer
// naming it, a player's name on a leaderboard, a map's text as the game reads
// the map file, the tokenizer's look at the next word of a definition file,
// a storyboard's wrapped line and a script's text value -- each given a text longer than its field in
// characters of two, three and four bytes of UTF-8 (a map name, a login name,
// a value on the command line), keep the longest beginning of that text that
// fits in whole characters.
#include "tests/game/frontend/menus/menu_fixture.h"

#include "core/command.h"
#include "core/console.h"
#include "core/cvars.h"
#include "core/memory_file.h"
#include "core/parser.h"
#include "core/text.h"
#include "game/frontend/font.h"
#include "game/frontend/menus/menu_items.h"
#include "game/frontend/menus/menus.h"
#include "game/script/script_value.h"
#include "game/world/map.h"
#include "game/world/stream.h"
#include "tests/support/utf8_samples.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// A character of a UTF-8 text is its first byte with the bytes of the form
// 10xxxxxx after it.
std::vector<std::string> Characters(const std::string& text)
{
    std::vector<std::string> characters;
    for (char byte : text) {
        if ((static_cast<unsigned char>(byte) & 0xC0) == 0x80 && !characters.empty())
            characters.back() += byte;
        else
            characters.emplace_back(1, byte);
    }
    return characters;
}

// The typed characters, one after the other, while they fit the bytes.
std::string WholeBeginning(const std::string& typed, size_t bytes)
{
    std::string kept;
    for (const std::string& character : Characters(typed)) {
        if (kept.size() + character.size() > bytes)
            break;
        kept += character;
    }
    return kept;
}

std::string Typed(const char* run, size_t bytes)
{
    std::string typed;
    while (typed.size() <= bytes + 8)
        typed += run;
    return typed;
}

// A field of the game's, what puts a text into it as the game does and what
// reads it back.
struct GameField {
    const char* name;
    size_t bytes; // kept: the field's size less its terminator
    const char* run;
    std::function<void(const std::string&)> put;
    std::function<std::string()> read;
    // What the field holds of the text kept (the console's answer puts
    // words before the value).
    std::function<std::string(const std::string&)> shown = [](const std::string& kept) { return kept; };
};

using namespace utf8_samples;

using GameTexts = MenuTest;

std::string NewestLogLine()
{
    char line[CONSOLE_LINE_SIZE] = "";
    CONSOLE_GetLogLine(0, line);
    return line;
}

} // namespace

TEST_F(GameTexts, EachFieldKeepsWholeCharacters)
{
    // The leaderboard of E1L1's time attack, open, for the player's name.
    MENU_OpenMainMenu();
    Settle();
    TEXT_Copy(MENU_GetSelectedMapName(), MENU_MAP_NAME_SIZE, "E1L1.map");
    Open("Time attack leaderboard menu");
    Settle();
    CMenu* board = MENU_GetTopMenu();
    ASSERT_NE(board, nullptr);
    char crosshair[CVAR_VALUE_SIZE];
    hud_crosshair.GetValueString(crosshair);
    MapInfo info{};
    ScriptValue value{};
    std::vector<FontLine> lines;

    const std::vector<GameField> fields = {
        {"a line the console prints", CONSOLE_LINE_SIZE - 1, MIXED,
         [](const std::string& text) { CONSOLE_Printf(2, "%s", text.c_str()); }, NewestLogLine},
        {"a notify line", CONSOLE_LINE_SIZE - 1, LETTER_KANJI,
         [](const std::string& text) { CONSOLE_PrintNotify("%s", text.c_str()); },
         [] {
             ConsoleView view;
             CONSOLE_GetView(view);
             return view.notify.empty() ? std::string() : std::string(view.notify.back().text);
         }},
        {"a console variable's value given as a command", CVAR_VALUE_SIZE - 1, GREEK_EURO_UMLAUT,
         [](const std::string& text) {
             COMMAND_QueueCommands(("hud_crosshair \"" + text + "\"").c_str());
             COMMAND_Tick();
         },
         [] {
             char shown[CVAR_VALUE_SIZE];
             hud_crosshair.GetValueString(shown);
             return std::string(shown);
         }},
        {"the console's answer naming the variable's value", CVAR_VALUE_SIZE - 1, LETTERS_EMOJI,
         [](const std::string& text) {
             COMMAND_QueueCommands(("hud_crosshair \"" + text + "\"").c_str());
             COMMAND_QueueCommands("hud_crosshair");
             COMMAND_Tick();
         },
         NewestLogLine,
         [](const std::string& kept) { return WholeBeginning("hud_crosshair is " + kept, CONSOLE_LINE_SIZE - 1); }},
        {"a player's name on a leaderboard", MENUITEM_LABEL_SIZE - 1, UMLAUT,
         [](const std::string& text) { MENU_AddLeaderboardRow("E1L1_TimeAttack", text.c_str(), 100, 1, 0, 0, 0); },
         [board] {
             CMenuItem* row = board->GetItem(board->GetItemCount() - 1);
             return row ? std::string(row->GetLabel()) : std::string("(no row)");
         }},
        // A map file's text: a u16 length and the bytes; the skybox after it
        // is read whole, the stream going on after the cut text.
        {"a map's storyboard as the game reads the map file", sizeof(info.storyboard) - 1, MIXED,
         [&info](const std::string& text) {
             CMemoryFile stream;
             for (const std::string& stored : {text, std::string("sky_red")}) {
                 const uint8_t length[2] = {uint8_t(stored.size() & 0xFF), uint8_t(stored.size() >> 8)};
                 stream.Write(length, 2);
                 stream.Write(stored.data(), int32_t(stored.size()));
             }
             stream.Seek(0, 0);
             STREAM_ReadString16(stream, info.storyboard);
             STREAM_ReadString16(stream, info.skybox);
             stream.Close();
         },
         [&info] {
             EXPECT_STREQ(info.skybox, "sky_red") << "the map file's text after the storyboard";
             return std::string(info.storyboard);
         }},
        {"a word the tokenizer looks at next", PARSER_TOKEN_SIZE - 1, LETTER_TWO_KANJI,
         [](const std::string& text) {
             CMemoryFile stream;
             const std::string definition = text + " next";
             stream.Write(definition.data(), int32_t(definition.size()));
             PARSER_OpenFile("texts.def", stream);
         },
         [] {
             const char* peeked = PARSER_PeekToken();
             const std::string word = peeked ? peeked : "(none)";
             PARSER_CloseFile();
             return word;
         }},
        {"a storyboard's wrapped line", FONT_LINE_SIZE - 1, MIXED,
         [&lines](const std::string& text) {
             lines.clear();
             FONT_WrapText(FONT_GetDefaultFont(), text.c_str(), 1.0e9f, 1.0f, lines, 0);
         },
         [&lines] { return lines.empty() ? std::string("(no line)") : std::string(lines[0].text); }},
        {"a script's text value", SCRIPTVALUE_STRING_MAX, MIXED,
         [&value](const std::string& text) { SCRIPTVALUE_SetString(value, text.c_str()); },
         [&value] {
             char text[SCRIPTVALUE_STRING_MAX + 1];
             SCRIPTVALUE_GetString(value, text);
             return std::string(text);
         }},
    };
    for (const GameField& field : fields) {
        const std::string typed = Typed(field.run, field.bytes);
        const std::string expected = field.shown(WholeBeginning(typed, field.bytes));
        field.put(typed);
        EXPECT_EQ(field.read(), expected) << field.name << " (" << field.bytes << " bytes) of a text of "
                                          << typed.size() << " bytes";
    }
    hud_crosshair.SetValueString(crosshair);
}
