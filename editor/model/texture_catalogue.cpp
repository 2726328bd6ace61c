#include "editor/model/texture_catalogue.h"

#include "core/text.h"

#include <algorithm>
#include <memory>
#include <vector>

// Entries are held by pointer so that the addresses faces keep stay valid
// while the list grows.
static std::vector<std::unique_ptr<TextureEntry>> texture_entries;

static std::vector<std::unique_ptr<TextureEntry>>::iterator texture_LowerBound(const char* name)
{
    return std::lower_bound(texture_entries.begin(), texture_entries.end(), name,
                            [](const std::unique_ptr<TextureEntry>& entry, const char* key) {
                                return TEXT_CompareNoCase(entry->name, key) < 0;
                            });
}

TextureEntry* TEXTURE_AddTexture(const char* name, uint32_t imageWidth, uint32_t imageHeight, uint32_t textureWidth,
                                 uint32_t textureHeight)
{
    auto at = texture_LowerBound(name);
    if (at == texture_entries.end() || !TEXT_EqualNoCase((*at)->name, name)) {
        auto entry = std::make_unique<TextureEntry>();
        TEXT_Copy(entry->name, name);
        at = texture_entries.insert(at, std::move(entry));
    }
    TextureEntry& entry = **at;
    entry.imageWidth = imageWidth;
    entry.imageHeight = imageHeight;
    entry.textureWidth = textureWidth;
    entry.textureHeight = textureHeight;
    return &entry;
}

const TextureEntry* TEXTURE_FindTexture(const char* name)
{
    auto at = texture_LowerBound(name);
    return at != texture_entries.end() && TEXT_EqualNoCase((*at)->name, name) ? at->get() : nullptr;
}

void TEXTURE_FreeAll()
{
    texture_entries.clear();
}
