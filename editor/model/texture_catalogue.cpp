/*
 * Keeps three lists of texture entries, one per picture folder, each sorted by name without regard
 * to case. Loading walks a folder through the file system's directory search, reads each picture's
 * size from its header, rounds it up to powers of two and asks the editor's renderer hook to make
 * the texture. When that fails, the file's bytes stay on the entry until a later
 * TEXTURE_CreatePendingTextures succeeds. Before dropping renderer textures,
 * TEXTURE_ReleaseTextures reads the bytes back, so that a later renderer can make them again.
 * Lookups binary-search the editor list and then scan all three lists.
 */
#include "editor/model/texture_catalogue.h"

#include "core/file.h"
#include "core/text.h"
#include "editor/model/editor_services.h"
#include "gfx/image_io.h"

#include <algorithm>
#include <cstring>
#include <memory>

// Entries are held by pointer so that the addresses faces keep stay valid
// while the lists grow and are sorted.
using TextureList = std::vector<std::unique_ptr<TextureEntry>>;
static TextureList texture_lists[TEXTURE_NUM_LISTS];

static const char* const texture_FOLDERS[TEXTURE_NUM_LISTS] = {"graphics/editor", "textures", "meshtextures"};

static uint32_t texture_PowerOfTwo(uint32_t value)
{
    uint32_t power = 1;
    // The smallest power of two not below the value: 100 gives 128, 64 stays 64, 0 gives 0, and
    // anything above 2^31 stops at 2^31.
    while (value && power < value && power < 0x80000000u)
        power <<= 1;
    return value ? power : 0;
}

bool TEXTURE_ReadPictureSize(const uint8_t* bytes, size_t size, uint32_t& width, uint32_t& height)
{
    width = height = 0;
    GfxImageInfo info;
    // The image library takes a 32-bit size, so larger buffers are refused rather than truncated.
    if (size == 0 || size > UINT32_MAX || GFX_GetImageInfoFromFileInMemory(bytes, uint32_t(size), &info) != GFX_OK)
        return false;
    width = info.width;
    height = info.height;
    // A header that decodes but gives a zero side still counts as a failure.
    return width && height;
}

static bool texture_Less(const std::unique_ptr<TextureEntry>& a, const std::unique_ptr<TextureEntry>& b)
{
    // The one ordering used by every sort and binary search here, so the lists must always be
    // sorted with it.
    return TEXT_CompareNoCase(a->name, b->name) < 0;
}

static void texture_WarnSize(int list, const TextureEntry& entry)
{
    // Only face textures warn: a 100 by 64 picture becomes a 128 by 64 texture, its sizes differ,
    // and it is reported.
    if (list == TEXTURE_LIST_FACES &&
        (entry.imageWidth != entry.textureWidth || entry.imageHeight != entry.textureHeight))
        ERROR_NonFatalError("WARNING! Texture \"%s\"'s dimensions are not a power of 2!", entry.name);
}

// Asks the renderer for the texture; without one the sizes are those of the
// power-of-two texture it will make, and the file's bytes are kept.
static bool texture_Create(TextureEntry& entry, const uint8_t* bytes, size_t size)
{
    const EditorHooks& hooks = EDITOR_GetHooks();
    // False both when no hook is set and when the hook refuses the bytes.
    return hooks.createTexture && hooks.createTexture(&entry, bytes, size);
}

static TextureEntry* texture_MakeEntry(int list, const char* name, const uint8_t* bytes, size_t size,
                                       const char* package)
{
    // make_unique value-initializes the entry, so the renderer texture starts null and the other
    // plain fields start at zero.
    auto entry = std::make_unique<TextureEntry>();
    TEXT_Copy(entry->name, name);
    TEXT_Copy(entry->package, package);
    // A picture whose size cannot be read keeps zero sizes, which round to zero texture sizes.
    TEXTURE_ReadPictureSize(bytes, size, entry->imageWidth, entry->imageHeight);
    entry->textureWidth = texture_PowerOfTwo(entry->imageWidth);
    entry->textureHeight = texture_PowerOfTwo(entry->imageHeight);
    if (!texture_Create(*entry, bytes, size))
        entry->fileData.assign(bytes, bytes + size);
    texture_WarnSize(list, *entry);
    // Appended unsorted, so callers sort afterwards; the returned address survives that sort
    // because the list holds pointers.
    texture_lists[list].push_back(std::move(entry));
    return texture_lists[list].back().get();
}

static void texture_LoadFolder(int list, const char* package)
{
    FILE_ResetDirectorySearch(package);
    for (FileSearchResult result = FILE_GetNextFileInDirectory(texture_FOLDERS[list]); result.found;
         result = FILE_GetNextFileInDirectory(texture_FOLDERS[list])) {
        // A negative size from the file layer is clamped to zero.
        texture_MakeEntry(list, result.entry->name, result.data.GetData(), size_t(std::max(result.data.GetSize(), 0)),
                          result.source);
        result.data.Close();
    }
    FILE_ResetDirectorySearch();
}

static void texture_SortAndReport()
{
    for (TextureList& list : texture_lists)
        std::stable_sort(list.begin(), list.end(), texture_Less);
    for (const TextureList& list : texture_lists) {
        for (size_t i = 1; i < list.size(); ++i) {
            const bool repeat = TEXT_EqualNoCase(list[i]->name, list[i - 1]->name);
            // Only the first repeat in a run warns: for names a, A, a the entry at 1 warns, while
            // the one at 2 sees that 1 already matched 0 and stays silent.
            const bool reported = i >= 2 && TEXT_EqualNoCase(list[i - 1]->name, list[i - 2]->name);
            if (repeat && !reported)
                ERROR_NonFatalError("WARNING! Duplicate texture loaded: \"%s\"!", list[i]->name);
        }
    }
}

void TEXTURE_LoadAll()
{
    for (int list = 0; list < TEXTURE_NUM_LISTS; ++list)
        texture_LoadFolder(list, nullptr);
    texture_SortAndReport();
}

void TEXTURE_LoadAdditional(const char* package)
{
    for (int list = 0; list < TEXTURE_NUM_LISTS; ++list)
        texture_LoadFolder(list, package);
    // Every list is sorted again because the package's entries were appended at the ends.
    texture_SortAndReport();
}

void TEXTURE_CreatePendingTextures()
{
    for (TextureList& list : texture_lists) {
        for (std::unique_ptr<TextureEntry>& entry : list) {
            // Skips entries whose texture is already made and those with no bytes to make one
            // from.
            if (entry->rendererTexture || entry->fileData.empty())
                continue;
            if (texture_Create(*entry, entry->fileData.data(), entry->fileData.size()))
                std::vector<uint8_t>().swap(entry->fileData);
        }
    }
}

static void texture_Release(TextureEntry& entry)
{
    const EditorHooks& hooks = EDITOR_GetHooks();
    if (entry.rendererTexture && hooks.releaseTexture)
        hooks.releaseTexture(&entry);
    entry.rendererTexture = nullptr;
}

// The picture file's bytes again, for a renderer made later (after Close
// map, the next New or Open makes a new one).
static void texture_KeepBytes(int list, TextureEntry& entry)
{
    // Only entries whose texture exists and whose bytes were already dropped need rereading.
    if (!entry.rendererTexture || !entry.fileData.empty())
        return;
    // Tries the list's folder first, then the bare name; when neither exists the entry keeps no
    // bytes and TEXTURE_CreatePendingTextures will skip it.
    const char* folder = FILE_FileExists(entry.name, texture_FOLDERS[list]) ? texture_FOLDERS[list] : nullptr;
    if (!folder && !FILE_FileExists(entry.name, nullptr))
        return;
    CMemoryFile file = FILE_GetFileData(entry.name, folder);
    entry.fileData.assign(file.GetData(), file.GetData() + std::max(file.GetSize(), 0));
    file.Close();
}

void TEXTURE_ReleaseTextures()
{
    for (int list = 0; list < TEXTURE_NUM_LISTS; ++list) {
        for (std::unique_ptr<TextureEntry>& entry : texture_lists[list]) {
            // Must run before the release, which clears the pointer that texture_KeepBytes checks.
            texture_KeepBytes(list, *entry);
            texture_Release(*entry);
        }
    }
}

void TEXTURE_UnloadPackage(const char* package)
{
    for (int list : {TEXTURE_LIST_FACES, TEXTURE_LIST_EDITOR, TEXTURE_LIST_MESHES}) {
        // Each matching entry's renderer texture is released before the entry itself is destroyed.
        std::erase_if(texture_lists[list], [package](std::unique_ptr<TextureEntry>& entry) {
            if (!TEXT_EqualNoCase(entry->package, package))
                return false;
            texture_Release(*entry);
            return true;
        });
    }
}

void TEXTURE_FreeAll()
{
    for (TextureList& list : texture_lists) {
        for (std::unique_ptr<TextureEntry>& entry : list)
            texture_Release(*entry);
        list.clear();
    }
}

const TextureEntry* TEXTURE_FindTexture(const char* name)
{
    const TextureList& editor = texture_lists[TEXTURE_LIST_EDITOR];
    // Binary search of the editor list, valid because that list is kept sorted by the same
    // comparison; a miss falls through to the scan of every list.
    auto at = std::lower_bound(editor.begin(), editor.end(), name,
                               [](const std::unique_ptr<TextureEntry>& entry, const char* key) {
                                   return TEXT_CompareNoCase(entry->name, key) < 0;
                               });
    // lower_bound returns the first entry not below the name, which need not be equal to it, hence
    // the check.
    if (at != editor.end() && TEXT_EqualNoCase((*at)->name, name))
        return at->get();
    for (const TextureList& list : texture_lists)
        for (const std::unique_ptr<TextureEntry>& entry : list)
            if (TEXT_EqualNoCase(entry->name, name))
                return entry.get();
    return nullptr;
}

const TextureEntry* TEXTURE_FindOrLoadTexture(const char* name, int list)
{
    if (const TextureEntry* entry = TEXTURE_FindTexture(name))
        return entry;
    // An empty name, a list number out of range or a missing file gives null without loading
    // anything.
    if (!name || !name[0] || list < 0 || list >= TEXTURE_NUM_LISTS || !FILE_FileExists(name, nullptr))
        return nullptr;
    CMemoryFile file = FILE_GetFileData(name, nullptr);
    TextureEntry* entry =
        texture_MakeEntry(list, name, file.GetData(), size_t(std::max(file.GetSize(), 0)), "");
    file.Close();
    // Only this list gained an entry, so only it is sorted again; the returned pointer stays valid
    // across the sort.
    std::stable_sort(texture_lists[list].begin(), texture_lists[list].end(), texture_Less);
    return entry;
}

size_t TEXTURE_GetNumTextures()
{
    return texture_lists[TEXTURE_LIST_FACES].size();
}

TextureEntry* TEXTURE_GetTexture(size_t index)
{
    return TEXTURE_GetListEntry(TEXTURE_LIST_FACES, index);
}

size_t TEXTURE_GetListSize(int list)
{
    // A list number out of range reads as an empty list.
    return list >= 0 && list < TEXTURE_NUM_LISTS ? texture_lists[list].size() : 0;
}

TextureEntry* TEXTURE_GetListEntry(int list, size_t index)
{
    if (list < 0 || list >= TEXTURE_NUM_LISTS || index >= texture_lists[list].size())
        return nullptr;
    return texture_lists[list][index].get();
}

TextureEntry* TEXTURE_AddTexture(const char* name, uint32_t imageWidth, uint32_t imageHeight, uint32_t textureWidth,
                                 uint32_t textureHeight, int list)
{
    TextureList& entries = texture_lists[list];
    // Finds where the name sits or would sit, so inserting there keeps the list sorted without a
    // new sort.
    auto at = std::lower_bound(entries.begin(), entries.end(), name,
                               [](const std::unique_ptr<TextureEntry>& entry, const char* key) {
                                   return TEXT_CompareNoCase(entry->name, key) < 0;
                               });
    if (at == entries.end() || !TEXT_EqualNoCase((*at)->name, name)) {
        auto entry = std::make_unique<TextureEntry>();
        TEXT_Copy(entry->name, name);
        at = entries.insert(at, std::move(entry));
    }
    // An existing entry keeps its bytes and renderer texture; only its four sizes are replaced.
    TextureEntry& entry = **at;
    entry.imageWidth = imageWidth;
    entry.imageHeight = imageHeight;
    entry.textureWidth = textureWidth;
    entry.textureHeight = textureHeight;
    return &entry;
}
