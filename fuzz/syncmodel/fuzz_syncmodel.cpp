/*
 * Runs each input through syncmodel::runBytes and aborts, after printing the joined faults, when
 * the outcome lists any.
 */
#include "syncmodel.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Static because QCoreApplication keeps references to argc and argv, and one instance serves
    // every input.
    static int argc = 1;
    static char name[] = "fuzz_syncmodel";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    const syncmodel::Outcome outcome = syncmodel::runBytes(data, size);
    if (!outcome.faults.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(outcome.faults.join(QStringLiteral("; "))));
        std::abort();
    }
    return 0;
}
