// The small content tables that definition files fill at start-up: chain
// finishers, colour codes, crosshairs, episodes, extra textures, kill
// chains and kill combos. Each is a table of fixed records in file order,
// built by its construct step, read by lookups and emptied by its destruct
// step. Texture names are resolved in texture category 0 when read; a name
// no texture has leaves no graphic.
#pragma once

#include "core/texture.h"

#include <cstddef>
#include <cstdint>

// Chain finishers: the reward and look of a finisher of a kill chain of a
// given level.
struct ChainFinisher {
    int32_t level;
    float damageMultiplier;
    TextureRecord* graphic;
    TextureRecord* comboBonusGraphic;
    int32_t bonus;
    float comboBonusMultiplier;
    float weaponBoneRotationMultiplier;
};
void CHAINFINISHER_Construct();
void CHAINFINISHER_Destruct();
// The first finisher of that level, or null.
const ChainFinisher* CHAINFINISHER_FindChainFinisher(int32_t level);
// Its damage multiplier; 1.0 when no finisher has the level.
float CHAINFINISHER_GetDamageMultiplier(int32_t level);

// Colour codes: the colour a code character selects in displayed text.
struct ColorCode {
    char code;          // lower-case
    uint32_t blendColor; // 0xFFRRGGBB
};
void COLORCODE_Construct();
void COLORCODE_Destruct();
// The colour of the first code equal to the character lower-cased; 0 when
// none.
uint32_t COLORCODE_GetColor(char c);

// Crosshairs: the images the player chooses among; hud_crosshair names the
// current one.
constexpr int CROSSHAIR_NAME_SIZE = 128;
struct Crosshair {
    char name[CROSSHAIR_NAME_SIZE];
    TextureRecord* graphic;
};
// Reads the crosshairs and makes the one hud_crosshair names current.
void CROSSHAIR_Construct();
void CROSSHAIR_Destruct();
// The current crosshair, or null.
Crosshair* CROSSHAIR_GetCrosshair();
// Makes the first crosshair of that name (ignoring case) current; null or
// a name no crosshair has: none.
void CROSSHAIR_SetCrosshair(const char* name);
// -1 when no crosshair has the name.
int32_t CROSSHAIR_FindCrosshairIndex(const char* name);
// Null outside the table.
Crosshair* CROSSHAIR_GetCrosshairByIndex(int32_t index);
int32_t CROSSHAIR_GetNumCrosshairs();

// Episodes: what the episode menu offers.
constexpr int EPISODE_NAME_SIZE = 32;
constexpr int EPISODE_DESCRIPTION_SIZE = 64;
constexpr int EPISODE_PATH_SIZE = 260;
// A start map keeps at most this many characters.
constexpr int EPISODE_START_MAP_LENGTH = 31;
struct Episode {
    char name[EPISODE_NAME_SIZE];
    char description[EPISODE_DESCRIPTION_SIZE];
    char startMap[EPISODE_PATH_SIZE];
};
void EPISODE_Construct();
void EPISODE_Destruct();
int32_t EPISODE_GetNumEpisodes();
// The texts of episode i; null outside the table.
const char* EPISODE_GetName(int32_t index);
const char* EPISODE_GetDescription(int32_t index);
const char* EPISODE_GetStartMap(int32_t index);

// Extra textures: the bloom, normal, bump and three further maps of a base
// texture.
constexpr int EXTRATEXTURE_NUM_NAMES = 7;
struct ExtraTexture {
    // Base texture, bloom map, normal map, bump map, extra textures 5 to 7.
    char names[EXTRATEXTURE_NUM_NAMES][TEXTURE_NAME_SIZE];
};
void EXTRATEXTURE_Construct();
void EXTRATEXTURE_Destruct();
// The first record whose base texture is the name (ignoring case), or null.
const ExtraTexture* EXTRATEXTURE_FindExtraTexture(const char* name);
// The lookup that texture loading asks (TEXTURE_SetExtraTextureLookup): the
// six extra names of the image, empty where none; false without a record.
bool EXTRATEXTURE_GetExtras(const char* name, const char* (&extras)[TEXTURE_NUM_EXTRAS]);

// Kill chains and kill combos: the ranks that name a chain (or combo) of a
// length, give it a graphic, a sound and its points, and, for chains, how
// long the chain finisher stays available at each skill group.
constexpr int KILLRANK_NAME_SIZE = 16;
constexpr int KILLRANK_PATH_SIZE = 260;
struct KillComboRank {
    char name[KILLRANK_NAME_SIZE];
    TextureRecord* graphic;
    char sound[KILLRANK_PATH_SIZE];
    uint32_t startRange, endRange;
    int32_t reward;
    bool rewardMultiplier;
    int32_t rewardOffset;
};
struct KillChainRank : KillComboRank {
    uint32_t finisherSeconds[3]; // whole seconds
    uint32_t finisherTicks[3];
};
void KILLCHAIN_Construct();
void KILLCHAIN_Destruct();
// The first rank in file order whose range holds the count, or null.
const KillChainRank* KILLCHAIN_FindRank(uint32_t count);
// A kill chain as the statistics show it: "count - rank name", or the count
// alone for a chain shorter than every rank.
void KILLCHAIN_FormatChain(uint32_t count, char* out, size_t size);
// 0 without a rank; its reward, or (count - offset) x reward with the
// reward multiplier.
int32_t KILLCHAIN_GetReward(uint32_t count);
// Count -1: the default graphic "killchain.png"; otherwise the rank's, null
// without a rank.
TextureRecord* KILLCHAIN_GetGraphic(int32_t count);
// The rank's finisher time for the skill being played (the third value at
// "veryhardfinisherlevel", the second at "hardfinisherlevel", else the
// first); 0 without a rank.
uint32_t KILLCHAIN_GetFinisherTicks(uint32_t count);

void KILLCOMBO_Construct();
void KILLCOMBO_Destruct();
const KillComboRank* KILLCOMBO_FindRank(uint32_t count);
int32_t KILLCOMBO_GetReward(uint32_t count);
// Count -1: the default graphic "killcombo.png".
TextureRecord* KILLCOMBO_GetGraphic(int32_t count);
// The combo reward x the combo bonus multiplier of the chain finisher of
// that level, as an integer; 0 at a level without a finisher.
int32_t KILLCOMBO_GetFinisherReward(uint32_t count, int32_t level);
