// Shared by the weapon scripts.
#define AMMO_OK     0
#define AMMO_RELOAD 1
#define AMMO_EMPTY  2
#define SPREAD      256
#define FLAG_EXPLOSIVE 4

// Shows the muzzle flash and lights the room for a moment.
void muzzleflash(string particles, int radius)
{
    spawnmuzzleparticles(particles, 6, false, 0, 0);
    dodynamiclight(radius, 150, 4);
    setdynamiclightcolor(255, 220, 160);
}
