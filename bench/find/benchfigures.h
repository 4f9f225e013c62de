// Median, 95th percentile and maximum of a series of times, printed on one line.
// Besides the wall-clock time, the time this thread spent on the processor: on a
// busy shared machine the first measures the machine, the second the program.
#pragma once

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

// Milliseconds of processor time used by this thread so far.
inline double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

inline void printFigures(const char* what, std::vector<double> ms)
{
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    const auto at = [&ms](double share) { return ms[std::size_t(share * double(ms.size() - 1))]; };
    std::printf("%-58s median %6.2f ms   p95 %6.2f ms   max %6.2f ms   (%zu)\n", what, at(0.5),
                at(0.95), ms.back(), ms.size());
}
