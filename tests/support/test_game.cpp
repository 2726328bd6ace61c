/*
 * Builds a game folder under a temporary root, with a user folder beside it, and starts the
 * command line and the package file system on it; the destructor stops them in the reverse order.
 */
#include "tests/support/test_game.h"

#include "core/args.h"
#include "core/file.h"

#include <cstdlib>

MountedGame::MountedGame(const std::vector<ZipMember>& scriptdefs, const std::vector<ZipMember>& graphics,
                         const std::vector<ZipMember>& meshes)
{
    // The user folder lies under the same temporary root, so it is removed along with it.
    setenv("APPDATA", (m_root.Path() / "appdata").c_str(), 1);
    const std::pair<const char*, const std::vector<ZipMember>*> archives[] = {
        {"data_scriptdefs.zip", &scriptdefs}, {"data_graphics.zip", &graphics}, {"data_audio.zip", nullptr},
        {"data_maps.zip", nullptr},           {"data_meshes.zip", &meshes},     {"data_maptextures.zip", nullptr},
        {"data_meshtextures.zip", nullptr}};
    for (const auto& [name, members] : archives) {
        // Every archive holds a member: an empty zip has no local header.
        std::vector<ZipMember> all = members ? *members : std::vector<ZipMember>{};
        all.push_back({"about.txt", name});
        m_root.Write(std::string("game/data/") + name, TEST_MakeZip(all));
    }
    // argv[0] places the program in root/game, next to game/data.
    const std::string program = (m_root.Path() / "game/Quarn").string();
    const char* argv[] = {program.c_str()};
    ARGS_Construct(1, argv);
    FILE_Construct();
}

MountedGame::~MountedGame()
{
    // The file system stops before the arguments it was started from.
    FILE_Destruct();
    ARGS_Destruct();
}
