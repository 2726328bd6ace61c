// A fresh editor model for every test: services reset, the built-in object
// types, an empty map, and the one texture every face falls back to.
#pragma once

#include "core/angle.h"
#include "editor/model/editor_services.h"
#include "editor/model/lightmap_image.h"
#include "editor/model/map.h"
#include "editor/model/map_geometry.h"
#include "editor/model/object_type.h"
#include "editor/model/texture_catalogue.h"
#include "editor/model/undo_redo.h"

#include <array>
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

class ModelTest : public testing::Test {
protected:
    void SetUp() override
    {
        EDITOR_ResetServices();
        testing::internal::CaptureStdout();
        ANGLE_Construct();
        testing::internal::GetCapturedStdout();
        const std::vector<std::string> noDefinitions;
        OBJECTTYPE_Construct(&noDefinitions);
        MAP_Construct();
        MAP_ClearMap();
        UNDOREDO_Clear();
        TEXTURE_FreeAll();
        TEXTURE_AddTexture("-notexture-.png", 64, 64, 64, 64);
    }
    void TearDown() override
    {
        MAP_ClearMap();
        OBJECTTYPE_FreeTypes();
        TEXTURE_FreeAll();
        EDITOR_ResetServices();
    }

    // A new vertex at a position.
    static uint32_t AddVertex(int x, int y, int z)
    {
        const uint32_t slot = MAP_CreateVertex();
        EditorVertex* vertex = MAP_GetVertex(slot);
        MAP_InitVertex(vertex);
        vertex->x = int16_t(x);
        vertex->y = int16_t(y);
        vertex->z = int16_t(z);
        return slot;
    }

    // A new face with new vertices at the given corners, its geometry current.
    static uint32_t AddFace(std::initializer_list<std::initializer_list<int>> corners)
    {
        std::vector<std::array<int, 3>> points;
        for (const auto& corner : corners)
            points.push_back({corner.begin()[0], corner.begin()[1], corner.begin()[2]});
        return AddFace(points);
    }
    static uint32_t AddFace(const std::vector<std::array<int, 3>>& corners)
    {
        std::vector<uint32_t> vertices;
        for (const auto& c : corners)
            vertices.push_back(AddVertex(c[0], c[1], c[2]));
        const uint32_t slot = MAP_CreateFace();
        EditorFace* face = MAP_GetFace(slot);
        MAP_InitFace(face);
        face->vertices = vertices;
        MAP_UpdateFaceGeometry(face);
        return slot;
    }

    // A floor square of side 64 at (x, 0, z).
    static uint32_t AddFloor(int x, int z)
    {
        return AddFace({{x, 0, z}, {x, 0, z + 64}, {x + 64, 0, z + 64}, {x + 64, 0, z}});
    }
};
