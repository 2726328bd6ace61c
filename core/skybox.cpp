/*
 * Keeps the sky boxes read from the skyboxdef folder in one list, with a pointer to the current
 * one. Each file is parsed record by record through the shared definition reader: a blank record
 * is filled by skybox_Property and appended, and the "clearskyboxes" keyword empties the list.
 * Because the current pointer points into the vector, every step that can move or empty the vector
 * either restores that pointer or drops it.
 */
#include "core/skybox.h"

#include "core/definition_file.h"
#include "core/error.h"
#include "core/text.h"

#include <cstdlib>
#include <vector>

static std::vector<SkyBox> skybox_skyBoxes;
static SkyBox* skybox_current;
static SkyBox skybox_record;

static const char* const skybox_FUNCTION = "skybox_ParseSkyBox";
static const char* const skybox_FACE_KEYS[SKYBOX_NUM_FACES] = {"top", "bottom", "north", "south", "east", "west"};

// Drops the current pointer along with the list, since it would otherwise point into freed
// storage.
static void skybox_Clear()
{
    skybox_skyBoxes.clear();
    skybox_current = nullptr;
}

static void skybox_Property(const char* key, const char* fileName)
{
    char value[PARSER_TOKEN_SIZE];
    if (!DEFINITION_ReadValue(value, "%s: Missing \"=\" in skybox definition for property \"%s\" in file \"%s\"!\n",
                              skybox_FUNCTION, key, fileName))
        return;
    if (TEXT_EqualNoCase(key, "name")) {
        TEXT_Copy(skybox_record.name, value);
        return;
    }
    if (TEXT_EqualNoCase(key, "rotatespeed")) {
        skybox_record.rotateSpeed = float(atof(value));
        return;
    }
    // skybox_FACE_KEYS follows the SkyBoxFace order, so the matched index is also the slot in
    // images; "north" gives face 2.
    for (int face = 0; face < SKYBOX_NUM_FACES; face++)
        if (TEXT_EqualNoCase(key, skybox_FACE_KEYS[face])) {
            TEXT_Copy(skybox_record.images[face], value);
            return;
        }
    ERROR_FatalError("%s: Unknown property \"%s\" in skybox definition in file \"%s\"!\n", skybox_FUNCTION, key,
                     fileName);
}

void skybox_ParseSkyBox(const char* fileName)
{
    static const DefinitionRecordReader reader = {
        "clearskyboxes",
        skybox_Clear,
        [] { skybox_record = SkyBox{}; },
        skybox_Property,
        [] {
            // The current sky box is kept by name: the list may move.
            char current[64] = "";
            if (skybox_current)
                TEXT_Copy(current, skybox_current->name);
            skybox_skyBoxes.push_back(skybox_record);
            // SKYBOX_SetSkyBox takes the first box of that name, so a later record with the same
            // name does not take over as current.
            if (current[0])
                SKYBOX_SetSkyBox(current);
        },
    };
    DEFINITION_ParseRecords(reader, fileName);
}

void SKYBOX_Construct()
{
    DEFINITION_ReadFolder("skyboxdef", skybox_ParseSkyBox);
}

void SKYBOX_Destruct()
{
    skybox_Clear();
}

bool SKYBOX_SetSkyBox(const char* name)
{
    skybox_current = nullptr;
    if (!name)
        return false;
    for (SkyBox& skyBox : skybox_skyBoxes)
        if (TEXT_EqualNoCase(skyBox.name, name)) {
            skybox_current = &skyBox;
            return true;
        }
    return false;
}

SkyBox* SKYBOX_GetSkyBox()
{
    return skybox_current;
}

int32_t SKYBOX_GetNumSkyBoxes()
{
    return int32_t(skybox_skyBoxes.size());
}

SkyBox* SKYBOX_GetSkyBoxByIndex(int32_t index)
{
    return index >= 0 && size_t(index) < skybox_skyBoxes.size() ? &skybox_skyBoxes[size_t(index)] : nullptr;
}
