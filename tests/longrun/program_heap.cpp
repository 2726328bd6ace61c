#include "tests/longrun/program_heap.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#if defined(__SANITIZE_ADDRESS__)

#include <atomic>
#include <dlfcn.h>

// The sanitizer runtime's own interface (its headers are not always
// installed).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                              void (*free_hook)(const volatile void*));
size_t __sanitizer_get_allocated_size(const volatile void* p);
size_t __asan_get_alloc_stack(void* addr, void** trace, size_t size, int* thread_id);
void __sanitizer_symbolize_pc(void* pc, const char* fmt, char* out_buf, size_t out_buf_size);
}

namespace {

// Frames kept of each allocation's stack: enough to pass the allocator's
// own and still name the caller's callers.
constexpr size_t HEAP_FRAMES = 10;
// Distinct allocating stacks the table holds; a game and its driver make a
// few tens of thousands.
constexpr size_t HEAP_SITES = size_t(1) << 17;

// The bytes held by one allocating call stack. The table is filled from
// inside the allocator, on every thread at once: no lock, no allocation.
struct Site {
    std::atomic<uint64_t> key;
    std::atomic<int64_t> bytes;
    std::atomic<bool> ready;
    void* frames[HEAP_FRAMES];
};

Site heap_sites[HEAP_SITES];
// Bytes of stacks that found the table full.
std::atomic<int64_t> heap_unplaced;
std::atomic<bool> heap_started;
// Set while the count itself allocates: what it holds is the test's, not the
// game's, and is never counted (neither its allocation nor its release).
thread_local bool heap_quiet;

struct QuietHeap {
    QuietHeap() { heap_quiet = true; }
    ~QuietHeap() { heap_quiet = false; }
};

uint64_t heap_hash(void* const* frames, size_t count)
{
    uint64_t hash = 0x9E3779B97F4A7C15ull ^ count;
    for (size_t i = 0; i < count; ++i) {
        hash ^= uint64_t(uintptr_t(frames[i]));
        hash *= 0xBF58476D1CE4E5B9ull;
        hash ^= hash >> 31;
    }
    return hash ? hash : 1;
}

// Counts the bytes against the stack that allocated them; a release only
// against a stack already counted, since what was allocated before the count
// started, or while it was quiet, was never added.
void heap_account(const volatile void* pointer, int64_t bytes)
{
    if (heap_quiet)
        return;
    void* frames[HEAP_FRAMES] = {};
    int thread = 0;
    const size_t count = __asan_get_alloc_stack(const_cast<void*>(pointer), frames, HEAP_FRAMES, &thread);
    const uint64_t key = heap_hash(frames, count);
    for (size_t probe = 0; probe < HEAP_SITES; ++probe) {
        Site& site = heap_sites[(key + probe) & (HEAP_SITES - 1)];
        uint64_t held = site.key.load(std::memory_order_acquire);
        if (held == 0 && bytes < 0)
            return;
        if (held == 0 && site.key.compare_exchange_strong(held, key, std::memory_order_acq_rel)) {
            memcpy(site.frames, frames, sizeof frames);
            site.ready.store(true, std::memory_order_release);
            held = key;
        }
        if (held == key) {
            site.bytes.fetch_add(bytes, std::memory_order_relaxed);
            return;
        }
    }
    heap_unplaced.fetch_add(bytes, std::memory_order_relaxed);
}

void heap_allocated(const volatile void* pointer, size_t size)
{
    if (pointer)
        heap_account(pointer, int64_t(size));
}

void heap_released(const volatile void* pointer)
{
    if (pointer)
        heap_account(pointer, -int64_t(__sanitizer_get_allocated_size(pointer)));
}

enum class Owner { Allocator, Driver, Program };

bool heap_named(const char* file, std::initializer_list<const char*> names)
{
    const char* slash = strrchr(file, '/');
    const char* base = slash ? slash + 1 : file;
    for (const char* name : names)
        if (strstr(base, name))
            return true;
    return false;
}

Owner heap_owner_of(void* pc, std::unordered_map<void*, Owner>& known)
{
    if (auto found = known.find(pc); found != known.end())
        return found->second;
    Dl_info info{};
    Owner owner = Owner::Driver; // code of no loaded file: the driver's compiled shaders
    if (dladdr(pc, &info) && info.dli_fname) {
        if (heap_named(info.dli_fname, {"libasan", "libubsan", "libstdc++", "libc.so", "libgcc_s", "ld-linux"}))
            owner = Owner::Allocator;
        else if (!heap_named(info.dli_fname, {"libGL", "libEGL", "libglapi", "libgallium", "_dri", "libLLVM",
                                              "libgbm", "libdrm", "libOSMesa", "libepoxy", "libvulkan"}))
            owner = Owner::Program;
    }
    known.emplace(pc, owner);
    return owner;
}

// The call's function and source line, with the functions inlined into it,
// innermost first. The return address is the instruction after the call.
std::string heap_frame_names(void* pc)
{
    char text[2048] = "";
    __sanitizer_symbolize_pc(static_cast<char*>(pc) - 1, "%f %L", text, sizeof text);
    // One string for each function, the last empty. The standard library's
    // own (its containers' allocation) name no place in the game.
    std::string names;
    for (const char* name = text; *name && name < text + sizeof text; name += strlen(name) + 1)
        if (!strstr(name, " /usr/include/"))
            names += std::string("\n    at ") + name;
    return names;
}

} // namespace

void PROGRAMHEAP_Start()
{
    if (!heap_started.exchange(true))
        __sanitizer_install_malloc_and_free_hooks(heap_allocated, heap_released);
}

bool PROGRAMHEAP_ByOwner()
{
    return true;
}

HeapCount PROGRAMHEAP_Count()
{
    QuietHeap quiet;
    HeapCount count;
    // Stacks that end in the allocator were walked from code without frame
    // records: the system's libraries, the driver's among them, are built so,
    // the program is not.
    count.driver = heap_unplaced.load();
    std::unordered_map<void*, Owner> known;
    for (Site& site : heap_sites) {
        if (!site.ready.load(std::memory_order_acquire))
            continue;
        const int64_t bytes = site.bytes.load(std::memory_order_relaxed);
        size_t first = 0;
        while (first < HEAP_FRAMES && site.frames[first] &&
               heap_owner_of(site.frames[first], known) == Owner::Allocator)
            ++first;
        if (first == HEAP_FRAMES || !site.frames[first] ||
            heap_owner_of(site.frames[first], known) == Owner::Driver) {
            count.driver += bytes;
            continue;
        }
        count.program += bytes;
        HeapSite held{site.key.load(), bytes, {}};
        for (size_t i = first; i < HEAP_FRAMES && site.frames[i]; ++i)
            held.frames.push_back(site.frames[i]);
        count.sites.push_back(std::move(held));
    }
    return count;
}

std::string PROGRAMHEAP_DescribeGrowth(const HeapCount& earlier, const HeapCount& later, size_t most)
{
    QuietHeap quiet;
    std::unordered_map<uint64_t, int64_t> before;
    for (const HeapSite& site : earlier.sites)
        before[site.key] = site.bytes;
    std::vector<std::pair<int64_t, const HeapSite*>> grown;
    for (const HeapSite& site : later.sites) {
        const auto found = before.find(site.key);
        const int64_t growth = site.bytes - (found == before.end() ? 0 : found->second);
        if (growth > 0)
            grown.emplace_back(growth, &site);
    }
    std::sort(grown.begin(), grown.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::string text;
    for (size_t i = 0; i < grown.size() && i < most; ++i) {
        char line[64];
        snprintf(line, sizeof line, "\n  %.3f MiB more, allocated", double(grown[i].first) / (1024.0 * 1024.0));
        text += line;
        for (void* pc : grown[i].second->frames)
            text += heap_frame_names(pc);
    }
    return text;
}

#else

#include <malloc.h>

void PROGRAMHEAP_Start() {}

bool PROGRAMHEAP_ByOwner()
{
    return false;
}

HeapCount PROGRAMHEAP_Count()
{
    const struct mallinfo2 info = mallinfo2();
    HeapCount count;
    count.program = int64_t(info.uordblks + info.hblkhd);
    return count;
}

std::string PROGRAMHEAP_DescribeGrowth(const HeapCount&, const HeapCount&, size_t)
{
    return "\n  (only a sanitizer build tells where the heap grew)";
}

#endif
