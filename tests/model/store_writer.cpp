// Test helper: saves two large note lists in turn into <folder>/Quillmote until
// it is killed, printing "saved" after each save.
#include "store.h"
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
    for (unsigned long i = 0;; ++i) {
        if (const SaveResult result = store.save(lists[i % 2]); !result.ok) {
            std::fprintf(stderr, "%s\n", qPrintable(result.error));
            return 1;
        }
        std::printf("saved\n");
        std::fflush(stdout);
    }
}
