// Shared by the game scripts.
// freezeaction names what keeps running: everything, or nothing at all.
#define RUN_ALL        63
#define RUN_NOTHING    0
#define FADE_TICKS     30
#define PLAYER_FLAG_GOD 1

// Fades the screen to black and back over the given ticks.
void blink(int ticks)
{
    fadetocolor(0, 0, 0, ticks);
    delay(ticks);
    fadefromcolor(0, 0, 0, ticks);
}
