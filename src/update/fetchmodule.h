// Finds and loads the module that fetches the feed (src/fetch). Only fixed
// folders of the program's own are searched, never one that the environment
// or the working folder could name.
#pragma once

#include "feedfetch.h"

#include <QStringList>

namespace fetchmodule {

// The install's module folder next to the program's bin folder, then the
// program's own folder (a build tree). Empty without a QCoreApplication.
[[nodiscard]] QStringList defaultFolders();

// The module's Create entry from the first of `folders` that holds a module
// that loads, or null. A module once loaded stays for the process.
[[nodiscard]] feedfetch::Create load(const QStringList& folders);

// Loads the module and through it the TLS library; blocks, for a worker thread.
void preload(const QStringList& folders);

} // namespace fetchmodule
