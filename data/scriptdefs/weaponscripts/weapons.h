// Shared by the weapon scripts.

// What checkammo answers.
#define AMMO_OK     0
#define AMMO_RELOAD 1
#define AMMO_EMPTY  2

// Spreads and angles in 1/65536 of a turn.
#define SPREAD      256
// Ranges of hitscan shots are 16.16: whole units times this.
#define UNITS       65536

// Attack flags: a shot through everything in its way; a chain finisher.
#define PIERCING    1
#define FINISHER    2

// Animation flags: looping; without the fade from the last animation; the
// view follows the camera bone fully while it plays.
#define ANIM_LOOP    1
#define ANIM_NOBLEND 2
#define ANIM_HOLD    16

// The muzzle flash: smoke drawn with the view model at its muzzle, and a
// moment of light around the player.
void muzzleflash(string particles, int radius)
{
    spawnmuzzleparticles(particles, 6, true, 0, 0);
    dodynamiclight(radius, 150, 4);
    setdynamiclightcolor(255, 220, 160);
}

// Out of ammunition: another weapon if one can fire, else a dry click.
void dryfire(void)
{
    if (changetobestweapon() == false)
        playsound("dryfire.wav", 80, 0, 0);
}
