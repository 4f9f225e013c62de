#include "memory.h"

#include <QScopeGuard>
#include <QTest>

#include <cstdlib>
#include <cstring>
#include <vector>

#ifdef __linux__
#include <sys/mman.h>
#include <sys/resource.h>
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUILLMOTE_SANITIZED_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) ||                         \
    __has_feature(memory_sanitizer)
#define QUILLMOTE_SANITIZED_ALLOCATOR 1
#endif
#endif

namespace {

constexpr std::size_t MiB = 1024 * 1024;
constexpr std::size_t blockSize = 512;
constexpr std::size_t pageSize = 4096;

// Page faults this thread has taken so far.
long faults()
{
#ifdef __linux__
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
#else
    return 0;
#endif
}

// Whether this kernel takes the advice that maps pages in advance (Linux 5.14).
bool kernelPopulates()
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    void* page =
        mmap(nullptr, pageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED)
        return false;
    const bool populated = madvise(page, pageSize, MADV_POPULATE_WRITE) == 0;
    munmap(page, pageSize);
    return populated;
#else
    return false;
#endif
}

// Allocates and writes `bytes` in small blocks, as building windows does;
// returns the page faults that took.
class Blocks
{
public:
    ~Blocks()
    {
        for (void* block : m_blocks)
            std::free(block);
    }
    long allocate(std::size_t bytes)
    {
        m_blocks.reserve(m_blocks.size() + bytes / blockSize);
        const long before = faults();
        for (std::size_t done = 0; done < bytes; done += blockSize) {
            void* block = std::malloc(blockSize);
            std::memset(block, 1, blockSize);
            m_blocks.push_back(block);
        }
        return faults() - before;
    }

private:
    std::vector<void*> m_blocks;
};

} // namespace

class TestMemory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
#if !defined(__GLIBC__) || !defined(__linux__)
        QSKIP("the heap is prefaulted only with glibc on Linux");
#elif defined(QUILLMOTE_SANITIZED_ALLOCATOR)
        QSKIP("a sanitizer's allocator stands in for glibc's");
#endif
        if (!kernelPopulates())
            QSKIP("this kernel cannot map pages in advance (before Linux 5.14)");
        // Untuned, the heap would hand the pages straight back: none are mapped.
        QVERIFY(!memory::allocatorTuned());
        QCOMPARE(memory::prefaultHeap(8 * MiB), std::size_t(0));
        memory::tuneAllocator();
        QVERIFY(memory::allocatorTuned());
        // Fresh heap pages must cost a fault each here, or nothing can be seen.
        Blocks blocks;
        if (blocks.allocate(6 * MiB) < long(2 * MiB / pageSize))
            QSKIP("this kernel maps the heap without a fault per page (huge pages?)");
    }

    // The pages are mapped by the call, kept when the block is released, and
    // the allocations that follow take them without a fault.
    void nextAllocationsFindTheirPages_data()
    {
        QTest::addColumn<std::size_t>("requested");
        QTest::addColumn<std::size_t>("expected");
        QTest::newRow("8 MiB") << 8 * MiB << 8 * MiB;
        // More than the heap may keep free would be handed straight back.
        QTest::newRow("1 GiB, capped") << 1024 * MiB << memory::maxPrefault;
    }
    void nextAllocationsFindTheirPages()
    {
        QFETCH(std::size_t, requested);
        QFETCH(std::size_t, expected);
        const std::size_t mapped = memory::prefaultHeap(requested);
        QVERIFY2(mapped > expected - MiB && mapped <= expected,
                 QByteArray::number(qulonglong(mapped)).constData());
        Blocks blocks;
        const long taken = blocks.allocate(mapped - MiB);
        QVERIFY2(taken < long(mapped / pageSize / 20), QByteArray::number(taken).constData());
    }

    // A block about to be written whole is mapped in one call.
    void populatedBlockTakesNoFaults()
    {
#ifdef __linux__
        constexpr std::size_t size = 8 * MiB;
        void* block =
            mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        QVERIFY(block != MAP_FAILED);
        const auto unmap = qScopeGuard([block] { munmap(block, size); });
        memory::populate(block, size);
        const long before = faults();
        std::memset(block, 1, size);
        const long taken = faults() - before;
        QVERIFY2(taken < long(size / pageSize / 20), QByteArray::number(taken).constData());
#endif
    }

    void tooLittleToMap()
    {
        QCOMPARE(memory::prefaultHeap(0), std::size_t(0));
        QCOMPARE(memory::prefaultHeap(pageSize), std::size_t(0));
    }
};

QTEST_GUILESS_MAIN(TestMemory)
#include "test_memory.moc"
