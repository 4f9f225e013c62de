// Reads and writes a text-heavy RTF of about 1 MB and prints the throughput.
// Targets: reading at least 10 MB/s, writing at least 30 MB/s.

#include "rtf.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

// Paragraphs of prose with the formatting a note carries: runs of bold, italic,
// colour and size changes, accented letters, a link now and then.
QByteArray makeRtf(qsizetype targetBytes)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\cocoartf2709\n"
                     "\\cocoatextscaling0\\cocoaplatform0{\\fonttbl\\f0\\fswiss\\fcharset0 "
                     "Helvetica;\\f1\\fnil\\fcharset0 Menlo-Regular;}\n"
                     "{\\colortbl;\\red255\\green255\\blue255;\\red200\\green20\\blue20;}\n"
                     "{\\*\\expandedcolortbl;;;}\n"
                     "\\pard\\tx720\\tx1440\\pardirnatural\\partightenfactor0\n"
                     "\\f0\\fs24 \\cf0 ";
    int n = 0;
    while (rtf.size() < targetBytes) {
        ++n;
        rtf += "The quick brown fox jumps over the lazy dog, caf\\'e9 cr\\'e8me br\\'fbl\\'e9e. ";
        rtf += "{\\b Bold words} and {\\i italic ones} with \\cf2 colour\\cf0  and ";
        rtf += "\\f1\\fs22 code()\\f0\\fs24  in a line of a note that goes on for a while. ";
        if (n % 10 == 0)
            rtf += "{\\field{\\*\\fldinst{HYPERLINK \"https://example.org/\"}}{\\fldrslt a link}} ";
        if (n % 3 == 0)
            rtf += "\\uc0\\u8364 \\uc0\\u937 ";
        rtf += "\\\n";
    }
    rtf += "}";
    return rtf;
}

double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The best of several runs, in CPU time of this thread: the machine is shared, and
// wall time would measure the neighbours too.
template<typename F>
double bestSeconds(int runs, F&& f)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const double start = threadSeconds();
        f();
        best = std::min(best, threadSeconds() - start);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QByteArray input = makeRtf(1024 * 1024);
    const double mb = input.size() / (1024.0 * 1024.0);

    // A fresh document each time: clearing the previous one is not reading.
    QTextDocument document;
    const double readSeconds = bestSeconds(5, [&] {
        QTextDocument fresh;
        rtf::read(input, fresh);
    });
    rtf::read(input, document);
    QByteArray output;
    const double writeSeconds =
        bestSeconds(5, [&] { output = rtf::write(document, rtf::Pictures::AsAttachments).rtf; });
    const double outMb = output.size() / (1024.0 * 1024.0);

    std::printf("rtf input: %.2f MB, %d characters, %d paragraphs\n", mb, document.characterCount(),
                document.blockCount());
    std::printf("rtf read:  %.1f MB/s (%.1f ms CPU, target >= 10 MB/s)\n", mb / readSeconds,
                readSeconds * 1000);
    std::printf("rtf write: %.1f MB/s (%.1f ms CPU for %.2f MB, target >= 30 MB/s)\n",
                outMb / writeSeconds, writeSeconds * 1000, outMb);
    return 0;
}
