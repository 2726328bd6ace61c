// Fuzz target: arbitrary bytes as the stored player profile, loaded at
// start-up and saved back at shutdown. Whatever is read, every medal is a
// medal tier, and the profile saved is 605 bytes of version 3, or the stored
// file is left as it was.
#include "game/frontend/persistence/profile.h"
#include "services/remote_storage.h"
#include "tests/support/test_support.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TempFolder root;
    static const bool ready = REMOTESTORAGE_SetFolder((root.Path() / "remote").c_str());
    if (!ready)
        abort();
    REMOTESTORAGE_FileWrite(PROFILE_FILE_NAME, data, int32_t(size));
    PROFILE_Reset();
    PROFILE_Load();
    volatile uint32_t sum = 0;
    for (uint32_t map = 0; map <= 30; ++map) {
        sum = sum + uint32_t(PROFILE_GetHighScore(map)) + PROFILE_GetTimeAttackBest(map) + PROFILE_GetGalleryMedal(map);
        if (PROFILE_GetBestMedal(map) > PROFILE_BEST_MEDAL || PROFILE_GetGalleryMedal(map) > PROFILE_BEST_MEDAL)
            abort();
    }
    PROFILE_SaveIfLoaded();
    std::vector<uint8_t> stored(size + 605);
    const int32_t read = REMOTESTORAGE_FileRead(PROFILE_FILE_NAME, stored.data(), int32_t(stored.size()));
    const bool newer = size >= 4 && (data[3] != 0 || data[2] != 0 || data[1] != 0 || data[0] > 3);
    if (newer ? (read != int32_t(size) || memcmp(stored.data(), data, size) != 0) : read != 605)
        abort();
    return 0;
}
