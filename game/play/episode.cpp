// Episodes: read from the folder "episodedef", listed by the episode menu
// in table order.
#include "game/play/content_table.h"
#include "game/play/content_tables.h"

#include "core/text.h"

#include <vector>

static std::vector<Episode> episode_table;
// The definition being read: the kind's steps reset it, fill it key by key and append a copy of it
// to the table.
static Episode episode_record;

// Matches the key in any case and copies the next value into its field; any other key gives false
// and leaves the record unchanged.
static bool episode_Apply(const char* key)
{
    Episode& r = episode_record;
    if (TEXT_EqualNoCase(key, "name")) {
        TEXT_Copy(r.name, CONTENTTABLE_NextValue());
    } else if (TEXT_EqualNoCase(key, "description")) {
        TEXT_Copy(r.description, CONTENTTABLE_NextValue());
    } else if (TEXT_EqualNoCase(key, "startmap")) {
        // A map name is kept as the map list keeps it.
        TEXT_Copy(r.startMap, EPISODE_START_MAP_LENGTH + 1, CONTENTTABLE_NextValue());
    } else {
        return false;
    }
    return true;
}

// Settings for the shared reader: folder, reader name, clearing command, the two messages, then
// steps that clear the table, reset the record, apply one key and append the record.
static const ContentTableKind episode_KIND = {
    "episodedef",
    "episode_ParseEpisode",
    "clearepisodes",
    "%s: Missing \"=\" in episode definition for property \"%s\" in file \"%s\"!\n",
    "%s: Unknown property \"%s\" in episode definition in file \"%s\"!\n",
    [] { episode_table.clear(); },
    [] { episode_record = Episode{}; },
    episode_Apply,
    [] { episode_table.push_back(episode_record); },
};

void EPISODE_Construct()
{
    CONTENTTABLE_ReadFolder(episode_KIND);
}

void EPISODE_Destruct()
{
    episode_table.clear();
}

int32_t EPISODE_GetNumEpisodes()
{
    return int32_t(episode_table.size());
}

static const Episode* episode_Get(int32_t index)
{
    // Null for a negative index or one past the end, and each getter below passes that null on;
    // otherwise the text lives in the table, valid until the table is cleared or grows.
    return index >= 0 && size_t(index) < episode_table.size() ? &episode_table[size_t(index)] : nullptr;
}

const char* EPISODE_GetName(int32_t index)
{
    const Episode* episode = episode_Get(index);
    return episode ? episode->name : nullptr;
}

const char* EPISODE_GetDescription(int32_t index)
{
    const Episode* episode = episode_Get(index);
    return episode ? episode->description : nullptr;
}

const char* EPISODE_GetStartMap(int32_t index)
{
    const Episode* episode = episode_Get(index);
    return episode ? episode->startMap : nullptr;
}
