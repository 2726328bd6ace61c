// The HUD's cost per frame: HUD_Tick and HUD_Draw with every message slot,
// the kill chain and kill combo displays, the countdown bar, the finisher
// meter, the control prompt and the readouts up, over 5,000 live map
// objects that the finisher and boss walks go through, drawn through the
// recording renderer (the HUD's own work).
#include "core/cvars.h"
#include "core/renderer.h"
#include "core/texture.h"
#include "game/frontend/font.h"
#include "game/frontend/hud/hud.h"
#include "game/play/game_classes.h"
#include "tests/support/fake_renderer.h"
#include "tests/support/script_runtimes.h"
#include "tests/support/test_game.h"
#include "tests/support/test_player.h"
#include "tests/support/test_support.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/object_type.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct HudScene {
    std::unique_ptr<MountedGame> game;
    CFakeRenderer* renderer = nullptr;
    std::vector<CObject*> objects;

    HudScene()
    {
        // The recording renderer goes in first, at 1280 x 720, so everything loaded and drawn
        // afterwards goes through it.
        renderer = TEST_InstallFakeRenderer();
        renderer->SetMode(1280, 720);
        std::string fonts;
        for (const char* name : {"AMA", "AMA (uppercase)", "Anime Ace", "Four", "Badaboom"})
            fonts += TEST_FontEntry(name);
        std::vector<ZipMember> graphics;
        // The precache graphics that the HUD definition and KeepEverythingUp look up by name.
        for (const char* name : {"font.png", "hud_health.png", "hud_armor.png", "hud_ammo.png", "hud_lives.png",
                                 "hud_score.png", "sectioncomplete.png", "hud_danger.png", "hud_lowammo.png",
                                 "killchain.png", "killcombo.png"})
            graphics.push_back({std::string("graphics/precache/") + name, "picture"});
        game = std::make_unique<MountedGame>(
            std::vector<ZipMember>{{"fontdef/fonts.txt", fonts},
                                   {"huddef/hud.txt",
                                    "{ healthgraphic = hud_health.png healthwidth = 96 healthheight = 48 "
                                    "healthtextoffsetx = 120 armorgraphic = hud_armor.png armorwidth = 96 "
                                    "armorheight = 48 armoroffsetx = 300 armortextoffsetx = 404 ammographic = "
                                    "hud_ammo.png ammowidth = 96 ammoheight = 48 ammotextoffsetx = 124 "
                                    "livesgraphic = hud_lives.png liveswidth = 96 livesheight = 48 "
                                    "scoregraphic = hud_score.png scorewidth = 96 scoreheight = 48 }\n"}},
            graphics);
        // Textures, then fonts, then the HUD, each needing what the one before loads.
        TEXTURE_PrecacheTextures();
        FONT_Construct();
        HUD_Construct();
        // The map objects bind their scripts as they are made.
        TEST_ConstructScriptRuntimes();
        GAMECLASSES_Register();
        OBJECTTYPE_Construct();
        // 5,000 objects, every tenth (i = 0, 10, 20 ...) a MeshMapObject: 500 of those and 4,500
        // MapObjects.
        for (int i = 0; i < 5000; i++)
            objects.push_back(OBJECT_CreateObject(OBJECTTYPE_FindType(i % 10 ? "MapObject" : "MeshMapObject")));
        MAP_SetMapState(MAPSTATE_RUNNING);
        CPlayer& player = TEST_MakePlayer();
        player.health = 80;
        player.maxHealth = 100;
        player.armor = 40;
        player.maxArmor = 100;
        player.lives = 3;
        player.score = 123456;
        TEST_GiveAmmunition(player, 30, 6, 90);
        // Kill chain timer, delay and finisher level set so those displays are up from the first
        // tick.
        player.tickCounter = 10;
        player.killChainDelay = 120;
        player.killChainTimer = 60;
        player.finisherLevel = 150;
        // Both readouts switched on so their drawing is part of every frame.
        hud_displayspeed.SetValue(true);
        hud_displayruleofthirdsgrid.SetValue(true);
    }
};

HudScene& Scene()
{
    // Built once on first use and kept for every iteration and run.
    static HudScene scene;
    return scene;
}

// Keeps every slot and both displays up, as a busy fight would.
void KeepEverythingUp(uint32_t tick)
{
    CPlayer& player = *PLAYER_GetPlayer();
    // The chain cycles through 3 to 52 and so never drops below 3, and every 20th tick adds a
    // two-kill combo.
    player.killChain = 3 + tick % 50;
    player.chainKills = tick % 20 == 0 ? 2 : 0;
    // Every 100 ticks, starting at tick 0, the five message slots are filled again and every
    // counter flashed, so they are still up in the ticks between.
    if (tick % 100 == 0) {
        TextureRecord* picture = TEXTURE_FindTexture("sectioncomplete.png", TEXTURE_GENERAL);
        HUD_ShowMessage("Checkpoint reached.", nullptr, 0, 2);
        HUD_ShowMessage("A console line.", nullptr, 1, 0);
        HUD_ShowMessage("SECTION 1 OF 2", picture, 2, 0);
        HUD_ShowMessage(nullptr, TEXTURE_FindTexture("hud_danger.png", TEXTURE_GENERAL), 3, 0);
        HUD_ShowMessage(nullptr, TEXTURE_FindTexture("hud_lowammo.png", TEXTURE_GENERAL), 4, 0);
        for (int counter = 0; counter < HUD_NUM_COUNTERS; counter++)
            HUD_FlashCounter(counter);
    }
}

void BM_HudTickAndDraw(benchmark::State& state)
{
    HudScene& scene = Scene();
    uint32_t tick = 0;
    for (auto _ : state) {
        KeepEverythingUp(tick++);
        HUD_Tick();
        HUD_Draw();
        // The recorded draws are cleared each iteration, so the renderer's list does not grow over
        // the run and its growth stays out of the timing.
        scene.renderer->draws.clear();
    }
    // The number of live map objects the HUD's walks go through.
    state.counters["objects"] = double(scene.objects.size());
}
BENCHMARK(BM_HudTickAndDraw)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
