// The heap that the program's own code holds, told apart from what the
// OpenGL driver holds. Software OpenGL keeps about half of the game's heap in
// pools of its own, which grow by a few MiB at a loop of its choosing on a
// busy machine; a leak in the game must not hide among them, nor must they
// pass for one.
//
// Under AddressSanitizer every allocation and release is counted against
// the call stack that made the allocation (the sanitizer keeps it); the
// stack's first caller outside the allocator (the sanitizer, the C and C++
// runtimes) says whose the bytes are. In other builds nothing is told
// apart: the program is taken to hold the whole heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Starts counting; what was allocated before is not counted.
void PROGRAMHEAP_Start();
// Whether the heap is told apart by whose it is.
bool PROGRAMHEAP_ByOwner();

// Bytes held now by one call stack of the program's own.
struct HeapSite {
    uint64_t key = 0;
    int64_t bytes = 0;
    std::vector<void*> frames; // from the first caller outside the allocator
};

struct HeapCount {
    int64_t program = 0;            // allocated by the program's own code
    int64_t driver = 0;             // by the OpenGL driver's
    std::vector<HeapSite> sites;    // the program's, by call stack
};

// What is held now.
HeapCount PROGRAMHEAP_Count();

// The program's call stacks that hold more at the later count than at the
// earlier, the most grown first (at most that many), each as its growth and
// its frames by function and source line.
std::string PROGRAMHEAP_DescribeGrowth(const HeapCount& earlier, const HeapCount& later, size_t most);
