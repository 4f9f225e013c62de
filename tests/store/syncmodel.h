// A model of computers sharing one notes store: each runs a store session on a
// folder of its own (or two share a folder), and a simulated sync engine moves
// files between the folders the way Syncthing or Nextcloud do. A seeded random
// schedule interleaves typing, deleting, the steps of a save, the watcher's
// reports, syncing, quitting and restarting; check() says what went wrong.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace syncmodel {

enum class Topology
{
    Syncthing,    // peers; a file changed on both sides keeps one, the other becomes a copy
    Nextcloud,    // a server: its version wins, ours becomes the copy
    SharedFolder, // two programs on one folder, no sync engine
};

struct Outcome
{
    // Empty when every rule held; else what broke, for people.
    QStringList faults;
    int steps = 0;
    int writes = 0;
};

// Runs one schedule drawn from the seed in a fresh temporary folder.
[[nodiscard]] Outcome run(std::uint64_t seed, Topology topology, int computers, int steps);

// The same, with the schedule taken from bytes (a fuzzer's input).
[[nodiscard]] Outcome runBytes(const std::uint8_t* data, std::size_t size);

} // namespace syncmodel
