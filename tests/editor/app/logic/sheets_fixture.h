// The map that the tests of the editor's sheets open their dialogs over.
#pragma once

#include "editor/app/thing_pages.h"
#include "editor/model/map.h"
#include "editor/model/object.h"
#include "editor/model/object_type.h"
#include "editor/model/texture_catalogue.h"
#include "tests/editor/app/app_fixture.h"

#include <initializer_list>

class EditorSheetsTest : public EditorAppTest {
protected:
    // Two textures, two floors (the first in a zone), one thing of each type
    // named, and the light pages registered as the editor does at start.
    static void AddSheetsMap(std::initializer_list<const char*> thingTypes)
    {
        LIGHT_RegisterPropertyPages();
        for (const char* name : {"wall_one.png", "wall_two.png"})
            TEXTURE_AddTexture(name, 64, 64, 64, 64);
        AddFloor(0, 0);
        AddFloor(128, 0);
        const uint32_t zone = MAP_CreateZone();
        MAP_GetZone(zone)->faces = {0};
        for (const char* type : thingTypes)
            OBJECT_CreateObject(OBJECTTYPE_FindType(type));
    }
};
