// Fuzz target: arbitrary bytes as one of the local services layer's own
// text files, chosen by the first byte: the stats file, the achievement
// schema, or a Workshop item record. Names read stay within their fields.
#include "services/user_stats.h"
#include "services/workshop_store.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const char* text = reinterpret_cast<const char*>(data) + 1;
    switch (data[0] % 3) {
    case 0:
        userstats_ParseStats(
            text, size - 1,
            [](const UserStatsLine& line, void*) {
                if (!memchr(line.name, 0, sizeof(line.name)))
                    abort();
            },
            nullptr);
        break;
    case 1:
        if (USERSTATS_SetSchema(text, size - 1) < 0 || USERSTATS_GetNumAchievements() < 0)
            abort();
        break;
    default: {
        WorkshopItem item;
        WORKSHOPSTORE_ReadRecord(text, size - 1, item);
        if (!memchr(item.title, 0, sizeof(item.title)) || !memchr(item.fileName, 0, sizeof(item.fileName)))
            abort();
    }
    }
    return 0;
}
