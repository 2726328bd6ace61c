// Shared by the monster scripts: tuning values and small helpers.
// Only "#define" lines and functions may stand in a ".h" file.

#define MELEE_RANGE      64
#define SIGHT_RANGE      1024
#define CLAW_DAMAGE      12
#define CLAW_KNOCKBACK   4
#define DAMAGE_NORMAL    0
#define TURN_STEP        2048
#define FLAG_NOGRAVITY   0
#define FLAG_IMMUNE      9
#define WANDER_TICKS     (60 * 2)
#define HALF_TURN        32768

// A random number around a centre, at least zero.
int jitter(int centre, int spread)
{
    return centre + rand(0, spread * 2) - spread;
}

// Whether the target is close enough for a claw.
bool inclawrange(void)
{
    if (calcrangetotarget() <= MELEE_RANGE && targetinfront())
        return true;
    return false;
}
