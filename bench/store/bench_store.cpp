// Saves and loads a store of 1,000 notes of a few lines each, ten of them with a
// 1 MB picture in their rich text, and prints the time and throughput of each.
#include "store.h"
#include "storefixtures.h"
#include "storejson.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int rounds = 9;

// Best and median of the rounds: the median is what a user sees, the best is
// the figure least disturbed by other work on the machine.
struct Timing
{
    std::vector<double> ms;

    void add(double value) { ms.push_back(value); }
    [[nodiscard]] double best() const { return *std::min_element(ms.begin(), ms.end()); }
    [[nodiscard]] double median() const
    {
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
};

void print(const char* what, const Timing& t, qint64 bytes)
{
    const double mb = double(bytes) / 1e6;
    std::printf("%-12s best %7.2f ms %7.1f MB/s   median %7.2f ms %7.1f MB/s\n", what, t.best(),
                mb / (t.best() / 1000), t.median(), mb / (t.median() / 1000));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) + QStringLiteral("/bench-XXXXXX")
                               : QString());
    if (!dir.isValid()) {
        std::fprintf(stderr, "bench_store: no temporary folder\n");
        return 1;
    }
    const Store store(StoreFolders{QString(), dir.path(), QString()});
    const std::vector<NoteData> notes = storefixtures::notes(1000, 10, 1 << 20);

    Timing encode, decode, save, load;
    qint64 size = 0;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        const auto bytes = storejson::encode(StoreFile{1, notes});
        encode.add(double(timer.nsecsElapsed()) / 1e6);
        size = bytes->size();

        timer.restart();
        const auto file = storejson::decode(*bytes);
        decode.add(double(timer.nsecsElapsed()) / 1e6);
        if (!file || file->notes.size() != notes.size())
            return 1;

        timer.restart();
        const SaveResult saved = store.save(notes);
        save.add(double(timer.nsecsElapsed()) / 1e6);
        if (!saved.ok) {
            std::fprintf(stderr, "bench_store: %s\n", qPrintable(saved.error));
            return 1;
        }

        timer.restart();
        const auto loaded = store.load();
        load.add(double(timer.nsecsElapsed()) / 1e6);
        if (loaded != notes) {
            std::fprintf(stderr, "bench_store: load gave a different list\n");
            return 1;
        }
    }
    std::printf("store file: %lld bytes (%.1f MB), %zu notes, %d rounds, folder %s\n",
                static_cast<long long>(QFileInfo(store.fileURL()).size()), double(size) / 1e6,
                notes.size(), rounds, qPrintable(store.folder()));
    print("encode", encode, size);
    print("decode", decode, size);
    print("save (disk)", save, size);
    print("load (disk)", load, size);
    return 0;
}
