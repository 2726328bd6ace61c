// The HUD: reading huddef definitions, message slots, the kill chain and
// kill combo displays with their payouts, the quicksave section (also
// hostile ones), the tweak keys and what the panel writes.
#include "tests/game/frontend/hud_screens/hud_fixture.h"

#include "core/cvars.h"
#include "core/game.h"
#include "core/memory_file.h"
#include "core/parser.h"
#include "core/renderer.h"
#include "game/frontend/font.h"
#include "game/frontend/hud/hud.h"
#include "game/play/item_objects.h"
#include "game/play/weapon_object.h"
#include "tests/support/test_player.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/object_type.h"
#include "game/world/stream.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Parses the text as one huddef file; answers the fatal message or "".
std::string Parse(const std::string& text, const char* name = "a.txt")
{
    // The text is written into a memory stream and rewound, so the parser reads it from its first
    // byte.
    CMemoryFile stream;
    stream.Write(text.data(), int32_t(text.size()));
    stream.Seek(0, 0);
    // The catch below expects fatal errors to arrive as FatalErrorThrown while this catcher is in
    // scope; the message it carries becomes the answer.
    FatalErrorCatcher catcher;
    try {
        PARSER_OpenFile(name, stream);
        hud_ParseHUD(name);
    } catch (const FatalErrorThrown& error) {
        // The file is closed on both paths, so a failed parse does not leave it open for the next
        // Parse call.
        PARSER_CloseFile();
        return error.what();
    }
    PARSER_CloseFile();
    return "";
}

bool Drawn(const CFakeRenderer* renderer, const std::string& text)
{
    // Only text draws count here; a draw whose string matches but whose text flag is unset does
    // not.
    return std::any_of(renderer->draws.begin(), renderer->draws.end(),
                       [&](const RecordedDraw& draw) { return draw.text && draw.string == text; });
}

class Hud : public HudTest {};

} // namespace

TEST_F(Hud, DefinitionsReadEveryKeyAndTheLastOneIsDrawn)
{
    // field is the width of "000 / 000" in the default font. The checks below expect it added to
    // the health and armor text offsets, but not to the ammo offset.
    const int32_t field = int32_t(FONT_GetStringWidth(FONT_GetDefaultFont(), "000 / 000", 0));
    ASSERT_GT(field, 0);
    // An upper-case key is read as its lower-case property, and a name before the braces is
    // accepted.
    EXPECT_EQ(Parse("first { HEALTHWIDTH = 12 }"), "");
    // Badly formed numbers are not fatal: "wide" reads as 0, " -42x" reads as -42, and a number
    // past int32 range becomes INT32_MAX.
    EXPECT_EQ(Parse("{ healthgraphic = \"h.png\" healthtextoffsetx = 10 armortextoffsetx = -3 ammotextoffsetx = 10\n"
                    "  ammowidth = wide livesheight = \" -42x\" bosshealthbaroffsety = 99999999999 }",
                    "b.txt"),
              "");
    ASSERT_EQ(HUD_GetDefinitions().size(), 2u);
    EXPECT_EQ(HUD_GetDefinitions()[0].healthWidth, 12);
    const HudDefinition* current = HUD_GetCurrentDefinition();
    // The last definition read becomes the current one.
    ASSERT_EQ(current, &HUD_GetDefinitions()[1]);
    EXPECT_STREQ(current->healthGraphic, "h.png");
    EXPECT_EQ(current->healthTextOffsetX, 10 + field);
    EXPECT_EQ(current->armorTextOffsetX, -3 + field);
    EXPECT_EQ(current->ammoTextOffsetX, 10);
    EXPECT_EQ(current->ammoWidth, 0);
    EXPECT_EQ(current->livesHeight, -42);
    EXPECT_EQ(current->bossHealthBarOffsetY, INT32_MAX);
    // "clearhuds" drops what earlier files defined; braces alone append.
    EXPECT_EQ(Parse("clearhuds { }"), "");
    ASSERT_EQ(HUD_GetDefinitions().size(), 1u);
    EXPECT_EQ(HUD_GetCurrentDefinition()->healthGraphic[0], 0);
}

TEST_F(Hud, MalformedDefinitionsAreFatal)
{
    // The third case shows that the property name in the message is cut to its first 31
    // characters.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"{ healthwidth 12 }",
         "hud_ParseHUD: Missing \"=\" in HUD definition for property \"healthwidth\" in file \"a.txt\"!\n"},
        {"{ healthcolour = 1 }", "hud_ParseHUD: Unknown property \"healthcolour\" in HUD definition in file \"a.txt\"!\n"},
        {"{ averyveryveryverylongkeywordthatgoesonandon = 1 }",
         "hud_ParseHUD: Unknown property \"averyveryveryverylongkeywordtha\" in HUD definition in file \"a.txt\"!\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Parse(c.text), c.message) << c.text;
}

TEST_F(Hud, AChainIsPaidThirtyEightTicksAfterItEndsAndOnceWithAFinisher)
{
    // A chain starts at the table's startrange of 3, so a chain of 2 leaves the display idle in
    // state 0.
    Player().killChain = 2;
    Tick(1);
    EXPECT_EQ(HUD_GetState().chain.state, 0u) << "two kills make no chain";
    Player().killChain = 3;
    Tick(1);
    EXPECT_EQ(HUD_GetState().chain.state, 1u);
    EXPECT_EQ(HUD_GetState().chain.count, 3u);
    // Ten ticks take the display from state 1 to state 2, and its count follows the growing chain
    // to 5.
    Player().killChain = 5;
    Tick(10);
    EXPECT_EQ(HUD_GetState().chain.state, 2u);
    EXPECT_EQ(HUD_GetState().chain.count, 5u);
    // A chain of 0 ends it: the display waits in state 3 before it pays.
    Player().killChain = 0;
    Tick(1);
    EXPECT_EQ(HUD_GetState().chain.state, 3u);
    // Counting from the tick that saw the chain end, the 37 ticks after it pay nothing and the
    // 38th pays CHAIN_REWARD.
    Tick(37);
    EXPECT_EQ(Player().score, 0u);
    Tick(1);
    EXPECT_EQ(Player().score, uint32_t(CHAIN_REWARD));
    EXPECT_EQ(HUD_GetState().chain.state, 5u);
    EXPECT_EQ(HUD_GetState().pulses[HUDCOUNTER_SCORE], 7u) << "pulsed, then one tick down";
    // After the payout the display needs 8 + 90 ticks to reach state 7, and 8 more to go idle
    // again.
    Tick(8 + 90);
    EXPECT_EQ(HUD_GetState().chain.state, 7u);
    Tick(8);
    EXPECT_EQ(HUD_GetState().chain.state, 0u);

    // A finisher attack while the ended chain waits pays it at once, once.
    Player().score = 0;
    // The HUD's own finisherLevel is checked after the cash-in; it reads 2 from the player's 150.
    Player().finisherLevel = 150;
    Player().killChain = 4;
    Tick(1);
    Player().killChain = 0;
    Tick(5);
    ASSERT_EQ(HUD_GetState().chain.state, 3u);
    // A cash-in during state 3 pays at once and jumps to state 5. The 300 ticks after it bring no
    // second payment and end in state 0.
    HUD_CashInKillChain();
    EXPECT_EQ(Player().score, uint32_t(CHAIN_REWARD));
    EXPECT_EQ(HUD_GetState().chain.state, 5u);
    EXPECT_EQ(HUD_GetState().finisherLevel, 2u);
    Tick(300);
    EXPECT_EQ(Player().score, uint32_t(CHAIN_REWARD)) << "the finished chain is not paid again";
    EXPECT_EQ(HUD_GetState().chain.state, 0u);

    // A new chain while the last one is unpaid pays that one first.
    Player().score = 0;
    // The new chain starts two ticks after the old one ended, well before the 38-tick payout. It
    // pays the old chain, and the display restarts at state 1 with the new one.
    Player().killChain = 3;
    Tick(1);
    Player().killChain = 0;
    Tick(2);
    Player().killChain = 3;
    Tick(1);
    EXPECT_EQ(Player().score, uint32_t(CHAIN_REWARD));
    EXPECT_EQ(HUD_GetState().chain.state, 1u);
}

TEST_F(Hud, TwoKillsInATickStartACombo)
{
    // chainKills holds the current tick's kills; one is below the combo table's startrange of 2.
    Player().chainKills = 1;
    Tick(1);
    EXPECT_EQ(HUD_GetState().combo.state, 0u);
    Player().chainKills = 2;
    Tick(1);
    EXPECT_EQ(HUD_GetState().combo.state, 1u);
    EXPECT_EQ(HUD_GetState().combo.count, 2u);
    EXPECT_EQ(Player().chainKills, 0u) << "the tick clears the per-tick counts";
    // Seven ticks take the combo to state 3. From there 97 ticks pay nothing, and the next one
    // pays COMBO_REWARD.
    Tick(7);
    EXPECT_EQ(HUD_GetState().combo.state, 3u);
    Tick(90 + 7);
    EXPECT_EQ(Player().score, 0u);
    Tick(1);
    EXPECT_EQ(Player().score, uint32_t(COMBO_REWARD));
}

TEST_F(Hud, MessageSlotsFadeInShowAndFadeOut)
{
    // The arguments after the text are the slot index and the style. Slot 0 starts in state 1,
    // fading in, and shows in state 2 after 8 ticks.
    HUD_ShowMessage("Checkpoint reached.", nullptr, 0, 0);
    EXPECT_EQ(HUD_GetState().slots[0].state, 1u);
    Tick(8);
    EXPECT_EQ(HUD_GetState().slots[0].state, 2u);
    Tick(60);
    HUD_ShowMessage("Game saved.", nullptr, 0, 0);
    EXPECT_EQ(HUD_GetState().slots[0].timer, 0u) << "a new text restarts the shown period";
    // A null text leaves the slot's text as it was and puts the slot back into state 1.
    HUD_ShowMessage(nullptr, nullptr, 0, 0);
    EXPECT_EQ(HUD_GetState().slots[0].state, 1u);
    EXPECT_STREQ(HUD_GetState().slots[0].text, "Game saved.");
    // Fading in takes 8 ticks and showing takes 120. Seven ticks into the fade-out the slot is
    // still in state 3, and one more tick empties it.
    Tick(8 + 120 + 7);
    EXPECT_EQ(HUD_GetState().slots[0].state, 3u);
    Tick(1);
    EXPECT_EQ(HUD_GetState().slots[0].state, 0u);
    // Outside the slots nothing happens; a long text is cut.
    HUD_ShowMessage("x", nullptr, 5, 0);
    HUD_ShowMessage("x", nullptr, -1, 0);
    const std::string longText(400, 'a');
    HUD_ShowMessage(longText.c_str(), nullptr, 1, 0);
    // 400 bytes go in and 255 are kept in slot 1.
    EXPECT_EQ(strlen(HUD_GetState().slots[1].text), 255u);
    // Nothing moves while the map does not run.
    MAP_SetMapState(MAPSTATE_NONE);
    Tick(20);
    EXPECT_EQ(HUD_GetState().slots[1].timer, 0u);
}

TEST_F(Hud, QuicksaveSectionRoundTripsAndHostileOnesFail)
{
    HUD_ShowMessage("SECTION 1 OF 2", nullptr, 2, 0);
    HUD_ShowMessage("Checkpoint time: 00:12.50", nullptr, 0, 2);
    HUD_FlashCounter(HUDCOUNTER_AMMO);
    Player().killChain = 3;
    // Three ticks give the slots, the chain display and the ammo pulse values that the round trip
    // must carry.
    Tick(3);
    CMemoryFile stream;
    HUD_SaveToQuicksave(stream);
    const HudState saved = HUD_GetState();
    // Reset clears the state first, so any value that matches after the load came from the stream.
    HUD_Reset();
    stream.Seek(0, 0);
    ASSERT_TRUE(HUD_LoadFromQuicksave(stream));
    const HudState loaded = HUD_GetState();
    EXPECT_STREQ(loaded.slots[2].text, "SECTION 1 OF 2");
    EXPECT_EQ(loaded.slots[0].style, 2u);
    EXPECT_EQ(loaded.slots[2].timer, saved.slots[2].timer);
    EXPECT_EQ(loaded.chain.state, saved.chain.state);
    EXPECT_EQ(loaded.chain.count, 3u);
    EXPECT_EQ(loaded.pulses[HUDCOUNTER_AMMO], saved.pulses[HUDCOUNTER_AMMO]);

    // A text length past 255, a stream cut short, a state the HUD does not
    // have: the section fails and the HUD stays as it was.
    const std::string whole(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
    // Each case resets the HUD, puts a marker text in slot 0 and loads the bytes. It passes only
    // if the load reports failure and the marker is still there, so nothing was partly applied.
    auto fails = [&](std::string bytes) {
        HUD_Reset();
        HUD_ShowMessage("kept", nullptr, 0, 0);
        CMemoryFile hostile;
        hostile.Write(bytes.data(), int32_t(bytes.size()));
        hostile.Seek(0, 0);
        const bool read = HUD_LoadFromQuicksave(hostile);
        hostile.Close();
        return !read && strcmp(HUD_GetState().slots[0].text, "kept") == 0;
    };
    std::string longText = whole;
    // 256 is one more than the 255 bytes a slot keeps.
    const uint32_t huge = 256;
    memcpy(&longText[24 + 8], &huge, 4); // slot 0's length
    EXPECT_TRUE(fails(longText));
    // Dropping the last byte, or keeping only the first 10, both cut the stream short.
    EXPECT_TRUE(fails(whole.substr(0, whole.size() - 1)));
    EXPECT_TRUE(fails(whole.substr(0, 10)));
    std::string badState = whole;
    badState[4] = 9; // chain state
    EXPECT_TRUE(fails(badState));
    stream.Close();
}

TEST_F(Hud, TweakKeysMoveTheWeaponOffsetsOnlyWhileTheModeIsOn)
{
    InputEvent up{INPUTEVENT_PRESSED, 0x48, 0, 0};
    // With tweak mode off, the key is not taken.
    EXPECT_FALSE(HUD_HandleTweakInput(up)) << "the keys go on to the player";
    hud_tweakweaponoffset.SetValue(true);
    // The test calls the change handler itself after setting the value. With no mesh weapon held,
    // the handler turns the mode back off.
    hud_OnTweakWeaponOffsetChanged(&hud_tweakweaponoffset);
    EXPECT_FALSE(hud_tweakweaponoffset.GetValue()) << "no mesh weapon held";
    // A mesh weapon made before the map runs needs no mesh yet.
    MAP_SetMapState(MAPSTATE_NONE);
    CMeshWeaponObject* weapon =
        MESHWEAPON_Get(OBJECT_CreateObject(OBJECTTYPE_GetBuiltinType(BUILTIN_MESHWEAPONOBJECT)));
    MAP_SetMapState(MAPSTATE_RUNNING);
    ASSERT_NE(weapon, nullptr);
    weapon->offset[1] = 2.0f;
    Player().currentWeapon = weapon;
    hud_tweakweaponoffset.SetValue(true);
    // Turning the mode on with the weapon held copies its offset[1], 2.0, into hud_weaponoffsety.
    hud_OnTweakWeaponOffsetChanged(&hud_tweakweaponoffset);
    ASSERT_TRUE(hud_tweakweaponoffset.GetValue());
    EXPECT_FLOAT_EQ(hud_weaponoffsety.GetValue(), 2.0f);
    // An accepted press moves the offset from 2.0 to 2.1. Another key, or a release of the same
    // key, is not taken.
    EXPECT_TRUE(HUD_HandleTweakInput(up));
    EXPECT_FLOAT_EQ(hud_weaponoffsety.GetValue(), 2.1f);
    EXPECT_FALSE(HUD_HandleTweakInput(InputEvent{INPUTEVENT_PRESSED, 0x10, 0, 0}));
    EXPECT_FALSE(HUD_HandleTweakInput(InputEvent{INPUTEVENT_RELEASED, 0x48, 0, 0}));
    // Both cvars are put back, so later tests start with the mode off and a zero offset.
    hud_tweakweaponoffset.SetValue(false);
    hud_weaponoffsety.SetValue(0.0f);
}

TEST_F(Hud, PanelClampsItsNumbersAndTheClockShowsWithoutTheHud)
{
    Parse("{ healthgraphic = \"none.png\" healthtextoffsetx = 10 armortextoffsetx = 200 }");
    // Health 1500 is expected drawn as 999 and lives 120 as 99. The score 123456789 is drawn as
    // 99,999,999, with group separators.
    Player().health = 1500;
    Player().maxHealth = 1000;
    Player().healthBonus = 200;
    Player().lives = 120;
    Player().score = 123456789;
    // A weapon whose ammunition the player carries twice: without a clip
    // (amount of its maximum), and with one (clip of the amount).
    const struct {
        int32_t amount, maxAmount, clip;
        uint32_t flags;
    } carried[] = {{40, 200, 0, AMMO_NOCLIP}, {30, 90, 6, 0}};
    const size_t items = Player().inventory.size();
    for (const auto& c : carried)
        TEST_GiveAmmunition(Player(), c.amount, c.clip, c.maxAmount).itemFlags = c.flags;
    ASSERT_NE(Player().currentWeapon, nullptr);
    ASSERT_EQ(Player().inventory.size(), items + 2);
    renderer->draws.clear();
    HUD_Draw();
    EXPECT_TRUE(Drawn(renderer, "999"));
    EXPECT_TRUE(Drawn(renderer, "99"));
    EXPECT_TRUE(Drawn(renderer, "99,999,999"));
    EXPECT_TRUE(Drawn(renderer, "40"));
    EXPECT_TRUE(Drawn(renderer, " 200"));
    EXPECT_TRUE(Drawn(renderer, "6"));
    EXPECT_TRUE(Drawn(renderer, " 30"));

    // With the HUD display off in game mode 1, the clock is still drawn and the panel is not. Map
    // time 3725 is expected to read 01:02.08.
    hud_display.SetValue(false);
    GAME_SetGameMode(1);
    MAP_SetMapTime(3725);
    renderer->draws.clear();
    HUD_Draw();
    // The settings are put back right after the draw, before any check runs.
    hud_display.SetValue(true);
    GAME_SetGameMode(0);
    EXPECT_TRUE(Drawn(renderer, "01:02.08"));
    EXPECT_FALSE(Drawn(renderer, "999"));
}

// The lives count stands where the 3D view shows the ceiling's lamps: it
// has the same dark rim as every other number of the panel, so it reads
// over a lit lamp as they do.
TEST_F(Hud, EveryNumberOfThePanelTheLivesCountTooHasTheSameDarkRim)
{
    Parse("{ healthtextoffsetx = 120 armortextoffsetx = 400 ammotextoffsetx = 124 livestextoffsetx = 120 "
          "livestextoffsety = 20 scoretextoffsetx = 124 scoretextoffsety = 20 }");
    Player().health = 75;
    Player().lives = 3;
    Player().score = 1200;
    TEST_GiveAmmunition(Player(), 30, 6, 90);
    renderer->draws.clear();
    HUD_Draw();
    // Only text draws are gathered, and at least 10 are expected from the panel.
    std::vector<const RecordedDraw*> texts;
    for (const RecordedDraw& draw : renderer->draws)
        if (draw.text)
            texts.push_back(&draw);
    ASSERT_GE(texts.size(), 10u);
    for (const char* lives : {"x", "3"})
        EXPECT_TRUE(Drawn(renderer, lives)) << lives;
    EXPECT_TRUE(Drawn(renderer, "75"));
    EXPECT_TRUE(Drawn(renderer, "1,200"));
    // Every text needs an outline option whose first value is positive and equal to the first
    // text's.
    for (const RecordedDraw* text : texts) {
        const RecordedOption* outline = text->Find(RENDER_OUTLINE);
        ASSERT_NE(outline, nullptr) << "\"" << text->string << "\" has no rim";
        EXPECT_GT(outline->values[0], 0.0) << text->string;
        EXPECT_EQ(outline->values[0], texts.front()->Find(RENDER_OUTLINE)->values[0]) << text->string;
    }
}

TEST(HudConcurrent, ConcurrentQuicksaveRestoreAndMessagesStayConsistent)
{
    // A plain TEST has no fixture, so the HUD is reset here and only its state is used.
    HUD_Reset();
    HUD_ShowMessage("Checkpoint reached.", nullptr, 0, 0);
    CMemoryFile section;
    HUD_SaveToQuicksave(section);
    const std::string bytes(reinterpret_cast<const char*>(section.GetData()), size_t(section.GetSize()));
    section.Close();
    // The loader restores the saved section 200 times, each time from a fresh stream. Meanwhile
    // the main thread writes slot 0 and flashes the lives counter.
    std::thread loader([&] {
        for (int i = 0; i < 200; i++) {
            CMemoryFile stream;
            stream.Write(bytes.data(), int32_t(bytes.size()));
            stream.Seek(0, 0);
            HUD_LoadFromQuicksave(stream);
            stream.Close();
        }
    });
    for (int i = 0; i < 200; i++) {
        HUD_ShowMessage(i % 2 ? "Extra life!" : "Game saved.", nullptr, 0, 0);
        HUD_FlashCounter(HUDCOUNTER_LIVES);
    }
    loader.join();
    // Slot 0 must end holding one of the three whole texts, never a mix of a restored one and a
    // written one.
    const std::string text = HUD_GetState().slots[0].text;
    EXPECT_TRUE(text == "Checkpoint reached." || text == "Extra life!" || text == "Game saved.") << text;
    // The HUD is reset again, so the next test starts from an empty HUD.
    HUD_Reset();
}
