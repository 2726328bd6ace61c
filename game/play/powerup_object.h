// Power-ups: timed inventory items. Given to the player, a power-up sits in
// its inventory, counts down once a tick and goes at the end. While it is
// there, the queries by its kind change the player's damage, the damage it
// takes, its speed and jump, the weapons' spread and its vision; a time
// freezer stops the world; its shader names ask the renderer for effects
// that blink through the last four seconds.
#pragma once

#include "game/world/object.h"

#include <cstdint>

struct ObjectType;

enum PowerupKind : uint32_t {
    POWERUP_DAMAGEMULTIPLIER = 0,
    POWERUP_DAMAGEREDUCTIONMULTIPLIER = 1,
    POWERUP_SPEEDMULTIPLIER = 2,
    POWERUP_TIMEFREEZER = 3,
    POWERUP_SPREADATTACK = 4,
    POWERUP_JUMPMULTIPLIER = 5,
    POWERUP_INFRAREDVISION = 6,
};

constexpr int POWERUP_SHADER_SIZE = 64;
// The last ticks of a power-up, when its effects blink.
constexpr uint32_t POWERUP_BLINK_TICKS = 240;

// What a power-up type's default instance gives its power-ups.
struct PowerupDefaults {
    uint32_t duration; // ticks
    uint32_t kind;
    float multiplier;
    int32_t spreadAmount;
    uint32_t spreadAngle; // binary angle
    char mapShader[POWERUP_SHADER_SIZE];
    char thingShader[POWERUP_SHADER_SIZE];
    char weaponShader[POWERUP_SHADER_SIZE];
    char postProcessShader[POWERUP_SHADER_SIZE];
    uint8_t blur;
};

class CPowerupObject final : public CObject {
public:
    void Initialize();
    void Render() override {}
    // The tick: the count down, the time freezer's clock, the end.
    void Tick();
    // Shown this tick: steady until the last 240 ticks, then 31 of every 60.
    bool IsShowing() const;

    uint32_t remainingTicks = 0;
    CObject* owner = nullptr;
    uint32_t kind = POWERUP_DAMAGEMULTIPLIER;
    float multiplier = 1.0f;
    int32_t spreadAmount = 1;
    uint32_t spreadAngle = 0;
    char mapShader[POWERUP_SHADER_SIZE] = "";
    char thingShader[POWERUP_SHADER_SIZE] = "";
    char weaponShader[POWERUP_SHADER_SIZE] = "";
    char postProcessShader[POWERUP_SHADER_SIZE] = "";
    uint8_t blur = 0;
    int32_t loadedOwner = -1;
};

CPowerupObject* POWERUP_Get(CObject* object);
const CPowerupObject* POWERUP_Get(const CObject* object);

// The queries on an object's inventory (the player's): each takes the
// first power-up of its kind, answering as if there were none for any
// other object.
float POWERUP_GetDamageMultiplier(const CObject* object);
float POWERUP_GetDamageReductionMultiplier(const CObject* object);
float POWERUP_GetSpeedMultiplier(const CObject* object);
float POWERUP_GetJumpMultiplier(const CObject* object);
int32_t POWERUP_GetSpreadAmount(const CObject* object);
uint32_t POWERUP_GetSpreadAngle(const CObject* object);
bool POWERUP_HasInfraredVision(const CObject* object);
// The shader of the first power-up that has one and shows this tick; null
// when none.
const char* POWERUP_GetWeaponShaderPowerup(const CObject* object);
const char* POWERUP_GetPostProcessShaderPowerup(const CObject* object);
const char* POWERUP_GetMapShaderPowerup(const CObject* object);
const char* POWERUP_GetThingShaderPowerup(const CObject* object);
bool POWERUP_IsBlurActive(const CObject* object);

// The give callback: a living player takes a power-up of the type.
bool POWERUP_Give(CObject* giver, ObjectType* itemType, int32_t amount, CObject* receiver);

// Lends the class to the built-in type "PowerupObject".
void POWERUP_LendClass();
