// Sky boxes ("skyboxdef" files): six images and a rotation speed. The map's
// texture precache loads the images of the sky box it selects.
#pragma once

#include <cstdint>

struct TextureRecord;

enum SkyBoxFace { SKYBOX_TOP, SKYBOX_BOTTOM, SKYBOX_NORTH, SKYBOX_SOUTH, SKYBOX_EAST, SKYBOX_WEST, SKYBOX_NUM_FACES };

struct SkyBox {
    char name[64];
    char images[SKYBOX_NUM_FACES][260]; // top, bottom, north, south, east, west
    float rotateSpeed;                  // degrees per game tick
    TextureRecord* textures[SKYBOX_NUM_FACES];
};

// Reads every file under "skyboxdef".
void SKYBOX_Construct();
void SKYBOX_Destruct();
// Null: no current sky box, false. Else the first sky box of that name
// (ignoring case) becomes current and true; none of that name: no current
// sky box, false.
bool SKYBOX_SetSkyBox(const char* name);
SkyBox* SKYBOX_GetSkyBox();
int32_t SKYBOX_GetNumSkyBoxes();
SkyBox* SKYBOX_GetSkyBoxByIndex(int32_t index);
// Reads the sky box records of the open tokenizer file (skyboxdef).
void skybox_ParseSkyBox(const char* fileName);
