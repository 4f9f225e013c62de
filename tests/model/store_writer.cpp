// Test helper: saves two large note lists in turn into <folder>/Quillmote until
// it is killed, printing "saved" after each save. It goes through the writer
// the program uses: each save is asked for while the one before is still being
// delivered, and a second request follows at once, to be merged into it.
#include "savewriter.h"
#include "storefixtures.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: store_writer <folder>\n");
        return 2;
    }
    const Store store(StoreFolders{QString(), QString::fromLocal8Bit(argv[1]), QString()});
    const std::vector<NoteData> lists[] = {storefixtures::notes(300, 3, 1 << 20, 1),
                                           storefixtures::notes(500, 2, 1 << 20, 2)};
    SaveWriter writer(store);
    unsigned long round = 0;
    const auto next = [&](const std::optional<FileStamp>& expected) {
        writer.submit(SaveJob{lists[round % 2], expected, QString(), QDateTime(), {}, {}, {}});
        writer.submit(
            SaveJob{lists[++round % 2], std::nullopt, QString(), QDateTime(), {}, {}, {}});
    };
    QObject::connect(&writer, &SaveWriter::finished, &app, [&](const SaveOutcome& outcome) {
        if (outcome.state != SaveOutcome::State::Written) {
            std::fprintf(stderr, "%s\n", qPrintable(outcome.result.error));
            QCoreApplication::exit(1);
            return;
        }
        std::printf("saved\n");
        std::fflush(stdout);
        if (!writer.busy())
            next(outcome.stamp);
    });
    next(FileStamp::of(store.fileURL()));
    return QCoreApplication::exec();
}
