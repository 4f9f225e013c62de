// How the C library's allocator is set up for a program that builds hundreds
// of windows at start and keeps megabyte pictures in its documents.
#pragma once

#include <cstddef>

namespace memory {

// Once a launch knows it builds many windows or keeps megabytes of pictures:
// freed memory is kept for reuse instead of being handed back to the kernel
// and faulted in again. A small store keeps the C library's thrifty defaults.
void tuneAllocator();
[[nodiscard]] bool allocatorTuned();

// Grows the heap by about `bytes` (at most maxPrefault) and maps all of it at
// once, so that the allocations which follow find their pages present instead
// of taking a page fault for each: one system call in place of thousands of
// faults, which cost microseconds apiece (far more in a virtual machine).
// Returns how many bytes were mapped: 0 where the system cannot do it.
// Does nothing before tuneAllocator(): the memory would be handed straight back.
std::size_t prefaultHeap(std::size_t bytes);

// Maps the pages of a block just allocated that is about to be written whole
// (a decoded picture of megabytes: hundreds of pages) in one system call
// instead of a page fault each. Does nothing where the system cannot.
void populate(void* block, std::size_t bytes);

// Kept below what tuneAllocator() lets the heap keep free, so the memory is
// not handed back as soon as it is released.
inline constexpr std::size_t maxPrefault = 11 * 1024 * 1024;

} // namespace memory
