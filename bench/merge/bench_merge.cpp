// Merges another computer's version of a 1,000-note store, ten notes of which
// changed on each side (one of them on both), and prints the time: once for
// notes without histories (three-way against the version last seen) and once
// with every note carrying its history and a few deletions. The target is
// under 20 ms.
#include "notehistory.h"
#include "storefixtures.h"
#include "storemerge.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void edit(NoteData& note, const QString& words, const QString& computer)
{
    NoteData next = note;
    next.text += words;
    note = notehistory::recordEdit(&note, next, computer);
}

std::size_t measure(const char* what, const std::vector<NoteData>& base,
                    const storemerge::State& ours, const storemerge::State& theirs)
{
    constexpr int rounds = 21;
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
    std::printf("merge of 1000 notes %s, 10 changed on each side: best %.2f ms, median %.2f ms "
                "(target < 20 ms); %zu notes after\n",
                what, ms.front(), ms[ms.size() / 2], merged);
    return merged;
}

} // namespace

int main()
{
    const std::vector<NoteData> base = storefixtures::notes(1000, 10, 100'000);
    std::vector<NoteData> ours = base;
    std::vector<NoteData> theirs = base;
    for (int i = 0; i < 10; ++i) {
        theirs[std::size_t(i * 97)].text += QStringLiteral(" (edited there)");
        ours[std::size_t(i * 89 + 5)].text += QStringLiteral(" (edited here)");
    }
    ours[0].text += QStringLiteral(" (edited here too)");
    const std::size_t plain = measure("without histories", base, {ours, {}}, {theirs, {}});

    std::vector<NoteData> seen = base;
    for (NoteData& note : seen)
        note = notehistory::recordEdit(nullptr, note, QStringLiteral("0000000000000001"));
    ours = seen;
    theirs = seen;
    const QString here = QStringLiteral("0000000000000002");
    const QString there = QStringLiteral("0000000000000003");
    for (int i = 0; i < 10; ++i) {
        edit(theirs[std::size_t(i * 97)], QStringLiteral(" (edited there)"), there);
        edit(ours[std::size_t(i * 89 + 5)], QStringLiteral(" (edited here)"), here);
    }
    edit(ours[0], QStringLiteral(" (edited here too)"), here);
    std::vector<Tombstone> deleted;
    for (int i = 0; i < 5; ++i) {
        const NoteData& gone = theirs[std::size_t(900 + i)];
        deleted.push_back({gone.id, gone.history->versions, {}, 1});
    }
    theirs.erase(theirs.begin() + 900, theirs.begin() + 905);
    const std::size_t histories =
        measure("with histories", seen, {ours, {}}, {theirs, deleted});
    return plain == 1001 && histories == 996 ? 0 : 1;
}
