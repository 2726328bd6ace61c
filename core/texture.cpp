/*
 * Keeps every loaded image as a TextureRecord in one vector per category, shared by all functions
 * here together with the installed extra-texture lookup and decal receiver. TEXTURE_LoadTexture
 * copies a file's bytes into its own buffer and passes them to texture_LoadTexture, which has the
 * renderer build the device texture and appends the record to its category's list. Duplicates are
 * found by a linear search over all lists, while TEXTURE_FindTexture does a binary search that
 * works only after the list has been sorted, so callers must load, then sort, then look up.
 * Precaching follows that order for category 0 and then hands the chosen records to the renderer
 * and the decal receiver.
 */
#include "core/texture.h"

#include "core/console.h"
#include "core/error.h"
#include "core/file.h"
#include "core/main_loop.h"
#include "core/renderer.h"
#include "core/text.h"
#include "core/timer.h"
#include "gfx/types.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

// Indexed directly by category, so every category passed in must be below TEXTURE_NUM_CATEGORIES.
static std::vector<TextureRecord> texture_lists[TEXTURE_NUM_CATEGORIES];
// While null, neither TEXTURE_LoadTexture nor TEXTURE_SortTextures links any extras.
static ExtraTextureLookup texture_extraLookup;
// While null, the precache hands the decal record to the renderer only.
static void (*texture_decalReceiver)(TextureRecord* record);

// The linear search's order of the categories.
static const uint32_t texture_SEARCH_ORDER[TEXTURE_NUM_CATEGORIES] = {0, 1, 2, 4, 3, 5};

void TEXTURE_SetExtraTextureLookup(ExtraTextureLookup lookup)
{
    texture_extraLookup = lookup;
}

void TEXTURE_SetDecalTextureReceiver(void (*receiver)(TextureRecord* record))
{
    texture_decalReceiver = receiver;
}

uint32_t TEXTURE_GetNumTextures(uint32_t category)
{
    return uint32_t(texture_lists[category].size());
}

TextureRecord* TEXTURE_FindLoadedTexture(const char* name)
{
    // Categories are visited in texture_SEARCH_ORDER, each list from front to back, and the first
    // record with an equal name wins.
    for (uint32_t category : texture_SEARCH_ORDER)
        for (TextureRecord& record : texture_lists[category])
            if (TEXT_EqualNoCase(record.name, name))
                return &record;
    return nullptr;
}

TextureRecord* TEXTURE_FindTexture(const char* name, uint32_t category)
{
    std::vector<TextureRecord>& list = texture_lists[category];
    // lower_bound needs the list ordered by the same case-blind comparison that
    // TEXTURE_SortTextures uses. For example, with "a.png", "B.png", "c.png" and the key "b.png",
    // it stops at "B.png".
    auto found = std::lower_bound(list.begin(), list.end(), name, [](const TextureRecord& record, const char* key) {
        return TEXT_CompareNoCase(record.name, key) < 0;
    });
    // lower_bound gives the first name that is not less than the key, which may be a larger name;
    // the equality check turns that case into null.
    if (found == list.end() || !TEXT_EqualNoCase(found->name, name))
        return nullptr;
    return &*found;
}

TextureRecord* texture_LoadTexture(const char* name, const void* data, uint32_t length, uint32_t category)
{
    // The check spans every category, so a name loaded as general cannot be loaded again as map.
    if (TEXTURE_FindLoadedTexture(name)) {
        CONSOLE_Printf(2, "%s: Texture %s was not loaded (already loaded)", "texture_LoadTexture", name);
        return nullptr;
    }
    TextureRecord record{};
    TEXT_Copy(record.name, name);
    // A failed load is fatal only while a renderer exists; without one, the record is filed as the
    // renderer left it.
    if (!RENDERER_LoadTexture(&record, data, length) && RENDERER_GetRenderer())
        ERROR_FatalError("%s: Failed to load texture, %s!", "texture_LoadTexture", name);
    // The renderer's device size differing from the image size is how a map face that is not a
    // power of two shows up.
    if (category == TEXTURE_MAP &&
        (record.imageHeight != record.textureHeight || record.imageWidth != record.textureWidth))
        CONSOLE_Printf(2, "%s: WARNING! Texture \"%s\"'s dimensions are not a power of 2!", "texture_LoadTexture",
                       name);
    // push_back may move the whole list, so the returned pointer lasts only until the next record
    // is added to this category.
    texture_lists[category].push_back(record);
    return &texture_lists[category].back();
}

// The file's bytes in a buffer of our own, freed at the end of the scope.
struct TextureFileBuffer {
    uint8_t* bytes = nullptr;
    ~TextureFileBuffer() { free(bytes); }
};

static uint8_t* texture_CopyBytes(CMemoryFile& file, TextureFileBuffer& buffer, const char* function)
{
    const uint32_t size = file.GetSize();
    // One byte is allocated for an empty file, so a null result means only that the allocation
    // failed.
    buffer.bytes = static_cast<uint8_t*>(malloc(size ? size : 1));
    if (!buffer.bytes) {
        ERROR_FatalError("%s: Failed to allocate %d bytes!", function, int(size));
        // The caller stops at this null, so no record is made from a missing buffer.
        return nullptr;
    }
    if (size)
        memcpy(buffer.bytes, file.GetData(), size);
    return buffer.bytes;
}

TextureRecord* TEXTURE_LoadTexture(const char* name, uint32_t category, bool loadExtras)
{
    if (!name || !name[0])
        return nullptr;
    // An existing record is returned even when it sits in another category than the one asked for.
    if (TextureRecord* loaded = TEXTURE_FindLoadedTexture(name))
        return loaded;
    if (!FILE_FileExists(name, nullptr))
        return nullptr;
    TextureRecord* record;
    {
        CMemoryFile file = FILE_GetFileData(name, nullptr);
        TextureFileBuffer buffer;
        if (!texture_CopyBytes(file, buffer, "TEXTURE_LoadTexture"))
            return nullptr;
        record = texture_LoadTexture(name, buffer.bytes, file.GetSize(), category);
        file.Close();
    }
    const char* extras[TEXTURE_NUM_EXTRAS] = {};
    // With no lookup, or a lookup that answers false, the record stands without extras.
    if (!record || !loadExtras || !texture_extraLookup || !texture_extraLookup(name, extras))
        return record;
    char baseName[TEXTURE_NAME_SIZE];
    // The name may point into a record, and the loads below can move that record, so a copy is
    // kept for finding the record again.
    TEXT_Copy(baseName, name);
    bool loaded[TEXTURE_NUM_EXTRAS] = {};
    for (int slot = 0; slot < TEXTURE_NUM_EXTRAS; slot++)
        loaded[slot] = TEXTURE_LoadTexture(extras[slot], category, false) != nullptr;
    // Every load may move the list, the records linked before included:
    // link them all once the last one is in.
    record = TEXTURE_FindLoadedTexture(baseName);
    for (int slot = 0; record && slot < TEXTURE_NUM_EXTRAS; slot++)
        if (loaded[slot])
            record->extras[slot] = TEXTURE_FindLoadedTexture(extras[slot]);
    return record;
}

void texture_LoadFromSubdirectory(const char* folder, uint32_t category)
{
    // The directory search keeps its state between calls, so it is reset before the first file is
    // asked for.
    FILE_ResetDirectorySearch();
    for (FileSearchResult file = FILE_GetNextFileInDirectory(folder); file.found;
         file = FILE_GetNextFileInDirectory(folder)) {
        TextureFileBuffer buffer;
        // A failed copy stops the whole folder, not just this file.
        if (!texture_CopyBytes(file.data, buffer, "texture_LoadFromSubdirectory"))
            return;
        // A file whose name is already loaded is skipped, with a console message from
        // texture_LoadTexture.
        texture_LoadTexture(file.entry->name, buffer.bytes, file.data.GetSize(), category);
        file.data.Close();
        // The precache is one of the longest start-up steps: a game asked
        // to end leaves the rest, and ends after this step.
        if (MAIN_IsEndRequested())
            return;
    }
}

void TEXTURE_SortTextures(uint32_t category)
{
    std::vector<TextureRecord>& list = texture_lists[category];
    // Sorting moves the records, so any extras links made before are stale; the loop below sets
    // every link again after the sort.
    std::sort(list.begin(), list.end(), [](const TextureRecord& a, const TextureRecord& b) {
        return TEXT_CompareNoCase(a.name, b.name) < 0;
    });
    if (!texture_extraLookup)
        return;
    for (TextureRecord& record : list) {
        const char* extras[TEXTURE_NUM_EXTRAS] = {};
        if (!texture_extraLookup(record.name, extras))
            continue;
        for (int slot = 0; slot < TEXTURE_NUM_EXTRAS; slot++)
            record.extras[slot] = extras[slot] && extras[slot][0] ? TEXTURE_FindTexture(extras[slot], category)
                                                                  : nullptr;
    }
}

void TEXTURE_FreeTextures(uint32_t category)
{
    // Device textures are released only while the renderer is up; after shutdown the records are
    // simply dropped.
    if (!RENDERER_IsShutDown())
        for (TextureRecord& record : texture_lists[category])
            GFX_SafeRelease(record.texture);
    // Clearing leaves dangling every pointer into this list, extras links from other lists and the
    // renderer's chosen textures included.
    texture_lists[category].clear();
}

void TEXTURE_FreeAllTextures()
{
    for (uint32_t category = 0; category < TEXTURE_NUM_CATEGORIES; category++)
        TEXTURE_FreeTextures(category);
}

void TEXTURE_PrecacheTextures()
{
    CONSOLE_Printf(0, "Precaching graphics.");
    uint32_t stopwatch;
    TIMER_StartStopwatch(&stopwatch);
    texture_LoadFromSubdirectory("graphics/precache", TEXTURE_GENERAL);
    // These fixed names come after the folder; a name the folder already provided returns its
    // existing record.
    for (const char* name : {"notexture.png", "-notexture-.png", "nulltexture.png", "shading.png"})
        TEXTURE_LoadTexture(name, TEXTURE_GENERAL, false);
    // Only the order: the extra links of category 0 are not set here.
    std::vector<TextureRecord>& list = texture_lists[TEXTURE_GENERAL];
    // The list must be sorted before the TEXTURE_FindTexture calls below can succeed.
    std::sort(list.begin(), list.end(), [](const TextureRecord& a, const TextureRecord& b) {
        return TEXT_CompareNoCase(a.name, b.name) < 0;
    });
    // A name that did not load gives the renderer null.
    RENDERER_SetNoTexture(TEXTURE_FindTexture("notexture.png", TEXTURE_GENERAL));
    RENDERER_SetNullTexture(TEXTURE_FindTexture("nulltexture.png", TEXTURE_GENERAL));
    // decals.png is not among the fixed names, so it is found only when the precache folder holds
    // it.
    TextureRecord* decals = TEXTURE_FindTexture("decals.png", TEXTURE_GENERAL);
    RENDERER_SetDecalTexture(decals);
    RENDERER_SetShadingTexture(TEXTURE_FindTexture("shading.png", TEXTURE_GENERAL));
    if (texture_decalReceiver)
        texture_decalReceiver(decals);
    TIMER_StopStopwatch(&stopwatch);
    const size_t count = list.size();
    // The stopwatch holds milliseconds: 2345 prints as "2.345".
    printf("%d %s precached in %d.%03d seconds\n", int(count), count == 1 ? "texture" : "textures",
           int(stopwatch / 1000), int(stopwatch % 1000));
}
