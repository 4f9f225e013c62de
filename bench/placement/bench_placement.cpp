// Times one settle among 1,000 notes (target < 1 ms) and one arrange of 1,000
// notes (target < 50 ms). Prints the best and the median of repeated runs.
#include "placement.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// report uses this count for both benchmarks, so each median comes from 200 samples.
constexpr int noteCount = 1000;
constexpr int runs = 200;

// Only the call to work lies between the two clock readings; storing the sample does not count.
// Sorting puts the fastest run in front, and index 200 / 2 = 100 picks the upper of the two middle
// samples.
template<typename F>
void report(const char* name, double targetMs, F&& work)
{
    std::vector<double> ms;
    ms.reserve(runs);
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const auto end = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-32s best %.4f ms  median %.4f ms  (target < %.0f ms)\n", name, ms.front(),
                ms[ms.size() / 2], targetMs);
}

} // namespace

int main()
{
    const QRectF screen{0, 25, 1440, 875};
    // The fixed seed repeats the same layout on every run with the same standard library, so
    // figures can be compared.
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> pos(0, 1400);
    std::uniform_real_distribution<double> size(210, 400);

    std::vector<placement::Neighbour> others;
    std::vector<QSizeF> sizes;
    for (int i = 0; i < noteCount; ++i) {
        const QSizeF s{size(rng), size(rng)};
        sizes.push_back(s);
        // The flag is false for every tenth neighbour (0, 10, 20 and so on): 100 of the 1,000.
        others.push_back({QRectF({pos(rng), pos(rng)}, s), i % 10 != 0});
    }

    // Writes to a volatile cannot be dropped, so the compiler has to keep the results being timed.
    volatile double sink = 0;
    report("settle among 1,000 notes", 1, [&] {
        const placement::SnapInput in{{703, 407, 333, 149}, screen, 20, false, true, others};
        sink = sink + placement::snapFrame(in).x();
    });
    report("arrange 1,000 notes", 50, [&] {
        const auto frames =
            placement::arrangeFrames(sizes, screen, placement::ArrangeCorner::TopLeft);
        sink = sink + frames.back().x();
    });
    return 0;
}
