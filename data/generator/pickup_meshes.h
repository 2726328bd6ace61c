// The pick-ups' meshes and their textures, written into the meshes and the
// mesh textures folders; false when a file could not be written.
#pragma once

#include <filesystem>

bool PICKUPS_Write(const std::filesystem::path& meshes, const std::filesystem::path& textures);
