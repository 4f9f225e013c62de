// Merges another computer's version of a 1,000-note store, ten notes of which
// changed on each side (one of them on both), and prints the time. The target
// is under 20 ms.
#include "storefixtures.h"
#include "storemerge.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

int main()
{
    constexpr int rounds = 21;
    const std::vector<NoteData> base = storefixtures::notes(1000, 10, 100'000);
    std::vector<NoteData> ours = base;
    std::vector<NoteData> theirs = base;
    for (int i = 0; i < 10; ++i) {
        theirs[std::size_t(i * 97)].text += QStringLiteral(" (edited there)");
        ours[std::size_t(i * 89 + 5)].text += QStringLiteral(" (edited here)");
    }
    ours[0].text += QStringLiteral(" (edited here too)");

    std::vector<double> ms;
    std::size_t merged = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        const storemerge::Result result = storemerge::merge(base, ours, theirs);
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        merged = result.notes.size();
    }
    std::sort(ms.begin(), ms.end());
    std::printf("merge of 1000 notes, 10 changed on each side: best %.2f ms, median %.2f ms "
                "(target < 20 ms); %zu notes after\n",
                ms.front(), ms[ms.size() / 2], merged);
    return merged == 1001 ? 0 : 1;
}
