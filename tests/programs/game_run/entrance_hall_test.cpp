// E1L1, the sample episode's entrance hall, played in the game's own loop as
// a player sees it: the pistol comes loaded.
#include "tests/programs/game_run/game_run.h"

#include "core/angle.h"
#include "game/item_objects.h"
#include "game/player.h"
#include "world/object.h"
#include "world/object_type.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<CObject*> All(const char* type)
{
    std::vector<CObject*> objects;
    CObjectIterator it(type);
    for (CObject* object = it.Next(); object; object = it.Next())
        objects.push_back(object);
    return objects;
}

const CAmmoObject* Bullets(const CPlayer& player)
{
    for (const CObject* item : player.inventory)
        if (item && item->type && strcmp(item->type->name, "BulletAmmo") == 0)
            return dynamic_cast<const CAmmoObject*>(item);
    return nullptr;
}

// Turns the player's eyes onto the point (16.16), as the mouse would.
void LookAt(CPlayer& player, double x, double y, double z)
{
    const double dx = x - player.position.x, dz = z - player.position.z;
    const double dy = y - (double(player.position.y) + player.GetEyeHeight());
    player.angles[0] = ANGLE_ArcTan(float(dx), float(dz));
    player.angles[1] = ANGLE_ArcTan(float(dy), float(std::sqrt(dx * dx + dz * dz)));
}
} // namespace

class EntranceHall : public GameRun {
protected:
    // Walks forward into the pistol straight ahead of the start and waits
    // until it is raised.
    CPlayer* TakeThePistol()
    {
        CPlayer* player = PLAYER_GetPlayer();
        if (!player)
            return nullptr;
        Run("+forward");
        const bool taken = PassUntil([] { return All("PistolPickup").empty(); }, 300);
        Run("-forward");
        EXPECT_TRUE(taken);
        Passes(30);
        return player;
    }
};

// The pick-up gives the pistol with a loaded clip: the first pull of the
// trigger fires.
TEST_F(EntranceHall, ThePistolComesLoadedAndFiresAtOnce)
{
    ASSERT_TRUE(StartMap("E1L1"));
    CPlayer* player = TakeThePistol();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->currentWeapon, nullptr);
    EXPECT_STREQ(player->currentWeapon->type->name, "Pistol");
    const CAmmoObject* bullets = Bullets(*player);
    ASSERT_NE(bullets, nullptr);
    EXPECT_EQ(bullets->clipAmount, 12);
    EXPECT_EQ(bullets->amount, 12);

    LookAt(*player, 0, 100 << 16, 256 << 16);
    Run("+fire");
    Passes(2);
    Run("-fire");
    EXPECT_EQ(bullets->clipAmount, 11) << "the first shot left the clip";
    EXPECT_EQ(bullets->amount, 12);
}
