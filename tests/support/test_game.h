// A game folder under a temporary folder: its seven data archives (with the
// members a test gives for the script definitions, the graphics and the
// meshes), a user
// folder, and the package file system mounted on them for the lifetime of
// the object.
#pragma once

#include "tests/support/test_support.h"

#include <string>
#include <vector>

class MountedGame {
public:
    MountedGame(const std::vector<ZipMember>& scriptdefs, const std::vector<ZipMember>& graphics = {},
                const std::vector<ZipMember>& meshes = {});
    ~MountedGame();
    MountedGame(const MountedGame&) = delete;
    MountedGame& operator=(const MountedGame&) = delete;
    const TempFolder& Root() const { return m_root; }

private:
    TempFolder m_root;
};
