// Where a sound comes from, as a player hears it: E1L1's humming lamp put
// ahead of the view, to its right and to its left, with the player turned
// by the mouse to face each of the compass points and a bearing between.
// The side each place is on is read from the frame as it is drawn (its view
// transform), and the game's mix, pulled from the loopback device, must be
// louder on that side, and even when the lamp is straight ahead.
#include "tests/journeys/harness/game_steps.h"

#include "core/command.h"
#include "game/play/map_object.h"
#include "gfx/device.h"
#include "gfx/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// How far from the eyes the lamp is put: well inside the distance at which
// sounds fade out, clear of the player.
constexpr double LAMP_DISTANCE = 250.0;

struct Heard {
    double left = 0, right = 0;
};

// Each channel's root mean square over what was heard, past the first
// third (the voice's move to its new place ramps in over a few ticks).
Heard Channels(const JourneySound& sound)
{
    const size_t frames = sound.samples.size() / 2;
    double squares[2] = {0, 0};
    size_t counted = 0;
    for (size_t frame = frames / 3; frame < frames; ++frame, ++counted)
        for (int channel = 0; channel < 2; ++channel)
            squares[channel] += double(sound.samples[frame * 2 + channel]) * sound.samples[frame * 2 + channel];
    if (!counted)
        return {};
    return {std::sqrt(squares[0] / double(counted)), std::sqrt(squares[1] / double(counted))};
}

// Where the frame just drawn puts the point: x to the right of the view, z
// ahead of it (map units).
GfxVector3 InView(const GfxVector3& point)
{
    GfxMatrix view;
    GFX_GetTransform(GFX_TS_VIEW, &view);
    GfxVector3 out;
    GFX_Vec3TransformCoord(&out, &point, &view);
    return out;
}

// The drawn view's eye and its right and forward directions in the map.
struct ViewAxes {
    GfxVector3 eye, right, forward;
};

ViewAxes DrawnView()
{
    GfxMatrix view, inverse;
    GFX_GetTransform(GFX_TS_VIEW, &view);
    GFX_MatrixInverse(&inverse, nullptr, &view);
    return {{inverse.m[3][0], inverse.m[3][1], inverse.m[3][2]},
            {view.m[0][0], view.m[1][0], view.m[2][0]},
            {view.m[0][2], view.m[1][2], view.m[2][2]}};
}

CMapObject* Lamp()
{
    const std::vector<CObject*> lamps = ObjectsOfType("LampHum");
    return lamps.empty() ? nullptr : MAPOBJECT_GetMapObject(lamps.front());
}

// The lamp moved so that its sound comes from the point (the sound is
// placed at half the object's height above its feet).
void PutLamp(CMapObject& lamp, const GfxVector3& at)
{
    lamp.position.x = int32_t(std::lround(at.x * 65536.0));
    lamp.position.y = int32_t(std::lround(at.y * 65536.0)) - lamp.GetHeight() / 2;
    lamp.position.z = int32_t(std::lround(at.z * 65536.0));
}

} // namespace

TEST(PositionalSoundJourney, TheLampIsHeardFromTheSideOfTheScreenItIsOn)
{
    TempFolder home;
    // No music, reverb or echo: the lamp's hum alone, straight from where it
    // is.
    GAMEJOURNEY_Start(home.Path(), {"+map", "E1L1", "+snd_musicvolume", "0", "+snd_reverb_wetdrymix", "0",
                                    "+snd_echo_wetdrymix", "0", "+cht_invulnerable", "1"});
    if (HasFatalFailure() || IsSkipped())
        return;
    CGameJourneyProgram game;
    CJourney journey("positional-sound", game);
    GAMEJOURNEY_SetTicksPerPass(4);
    WaitForPlay(journey, "E1L1");
    // The grunts and the sentry fall silent; their last cries die away.
    journey.Step("kill the monsters", [] { COMMAND_QueueCommands("kill_monsters"); });
    journey.Pump(60);
    CMapObject* lamp = Lamp();
    ASSERT_NE(lamp, nullptr) << "E1L1 has no humming lamp";

    // Facing the compass points and a bearing between, by the mouse: the
    // point faced lies far off at the player's eye height.
    const struct {
        const char* name;
        double degrees;
    } bearings[] = {{"0", 0}, {"90", 90}, {"180", 180}, {"270", 270}, {"36", 36}};
    const struct {
        const char* name;
        double right, forward;
    } places[] = {{"ahead", 0, 1}, {"right", 1, 0}, {"left", -1, 0}};
    for (const auto& bearing : bearings) {
        const CPlayer* player = PLAYER_GetPlayer();
        ASSERT_NE(player, nullptr);
        const double eyeY = (player->position.y + player->GetEyeHeight()) / 65536.0;
        const double radians = bearing.degrees * M_PI / 180.0;
        const std::string turn = std::string("turn with the mouse to bearing ") + bearing.name;
        TurnToward(journey, turn.c_str(), player->position.x / 65536.0 + 4096.0 * std::sin(radians), eyeY,
                   player->position.z / 65536.0 + 4096.0 * std::cos(radians));
        for (const auto& place : places) {
            const std::string name = std::string("bearing ") + bearing.name + ", the lamp " + place.name;
            journey.Step(name.c_str(), [&] {
                JourneyImage frame;
                ASSERT_TRUE(GAMEJOURNEY_DrawFrame(frame, true, false));
                const ViewAxes view = DrawnView();
                const GfxVector3 at = {
                    float(view.eye.x + LAMP_DISTANCE * (place.right * view.right.x + place.forward * view.forward.x)),
                    float(view.eye.y),
                    float(view.eye.z + LAMP_DISTANCE * (place.right * view.right.z + place.forward * view.forward.z))};
                PutLamp(*lamp, at);
                journey.Pump(2);
                // What the drawn frame shows of the place: right of the
                // view's middle, left of it, or straight ahead.
                const GfxVector3 seen = InView(at);
                const int side = std::fabs(seen.x) < 0.1 * LAMP_DISTANCE ? 0 : seen.x > 0 ? 1 : -1;
                ASSERT_EQ(side, int(place.right)) << "the lamp is not where the frame puts it: " << seen.x << " "
                                                  << seen.z;
                GAMEJOURNEY_StartListening();
                journey.Pump(15);
                const JourneySound sound = GAMEJOURNEY_StopListening();
                const Heard heard = Channels(sound);
                printf("Journey: %s: left %.4f, right %.4f\n", name.c_str(), heard.left, heard.right);
                ASSERT_GT(heard.left + heard.right, 0.01) << "the lamp's hum is not heard";
                if (side > 0)
                    EXPECT_GT(heard.right, 1.5 * heard.left) << "a lamp on the right of the screen is heard from the "
                                                                "left (left "
                                                             << heard.left << ", right " << heard.right << ")";
                else if (side < 0)
                    EXPECT_GT(heard.left, 1.5 * heard.right) << "a lamp on the left of the screen is heard from the "
                                                                "right (left "
                                                             << heard.left << ", right " << heard.right << ")";
                else
                    EXPECT_NEAR(heard.left / heard.right, 1.0, 0.1)
                        << "a lamp straight ahead is not heard from the middle (left " << heard.left << ", right "
                        << heard.right << ")";
            });
        }
    }
    GAMEJOURNEY_Stop();
}
