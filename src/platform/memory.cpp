#include "memory.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#ifdef __GLIBC__
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace memory {
namespace {

constexpr std::size_t MiB = 1024 * 1024;
// The largest mmap threshold glibc takes: blocks below it (a note's rich
// text holds its pictures, megabytes each, made again at every save) come
// from the heap and are reused, not mapped and unmapped each time.
constexpr std::size_t mmapThreshold = 32 * MiB;
constexpr std::size_t trimThreshold = 16 * MiB;
constexpr std::size_t topPad = 4 * MiB;
static_assert(maxPrefault + topPad < trimThreshold);

bool tuned = false;

} // namespace

void tuneAllocator()
{
    // Building hundreds of windows allocates and frees their paint buffers over
    // and over: with glibc's defaults each free of one hands pages back to the
    // kernel (a TLB flush on every core for a threaded process) and each
    // allocation faults them in again.
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(mmapThreshold));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(trimThreshold));
    mallopt(M_TOP_PAD, static_cast<int>(topPad));
    tuned = true;
#endif
}

bool allocatorTuned()
{
    return tuned;
}

std::size_t prefaultHeap(std::size_t bytes)
{
#if defined(__GLIBC__) && defined(MADV_POPULATE_WRITE)
    if (!tuned)
        return 0;
    bytes = std::min(bytes, maxPrefault);
    const auto pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    if (bytes < 2 * pageSize)
        return 0;
    // A block this size comes from the top of the heap; released, it becomes
    // the top again, and the next allocations are carved from its pages.
    void* block = std::malloc(bytes);
    if (block == nullptr)
        return 0;
    const std::uintptr_t begin =
        (reinterpret_cast<std::uintptr_t>(block) + pageSize - 1) & ~(pageSize - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(pageSize - 1);
    // Older kernels do not know the advice (EINVAL): then the pages come one
    // fault at a time, as without this.
    const bool mapped =
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE) == 0;
    const void* const heapEnd = sbrk(0);
    std::free(block);
    // Had the heap been trimmed on the release, the work would be lost.
    if (!mapped || sbrk(0) < heapEnd)
        return 0;
    return end - begin;
#else
    (void)bytes;
    return 0;
#endif
}

void populate(void* block, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    const auto pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t begin =
        (reinterpret_cast<std::uintptr_t>(block) + pageSize - 1) & ~(pageSize - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(pageSize - 1);
    // Older kernels do not know the advice: the pages then fault in as usual.
    if (end > begin)
        (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)block;
    (void)bytes;
#endif
}

} // namespace memory
