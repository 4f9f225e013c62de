/*
 * Walks a list of candidate folders, loads the module found there and looks up one named symbol in
 * it; the first folder that yields the symbol wins. The two public loaders differ in the symbol
 * they ask for: one returns the address, the other calls it at once.
 */
#include "fetchmodule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace fetchmodule {

namespace {

QFunctionPointer entry(const QStringList& folders, const char* name)
{
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath(QStringLiteral(QUILLMOTE_FETCH_MODULE));
        // A missing file is passed over in silence; a module that is there but unusable gets a
        // warning.
        if (!QFileInfo(path).isFile())
            continue;
        // Never unloaded: objects it made may outlive any one user.
        QLibrary module(path);
        if (!module.load()) {
            qWarning("quillmote: the update check cannot load %s",
                     qUtf8Printable(module.errorString()));
            continue;
        }
        if (const QFunctionPointer found = module.resolve(name))
            return found;
        qWarning("quillmote: %s lacks %s", qUtf8Printable(path), name);
    }
    return nullptr;
}

} // namespace

QStringList defaultFolders()
{
    if (QCoreApplication::instance() == nullptr)
        return {};
    // From /proc/self/exe on Linux, not from argv[0].
    const QDir program(QCoreApplication::applicationDirPath());
    return {QDir::cleanPath(program.filePath(QStringLiteral(QUILLMOTE_FETCH_FROM_BINDIR))),
            program.path()};
}

feedfetch::Create load(const QStringList& folders)
{
    // The cast checks nothing: the signature rests on the symbol's name and on the version handed
    // to it.
    return reinterpret_cast<feedfetch::Create>(entry(folders, feedfetch::createEntry));
}

void preload(const QStringList& folders)
{
    if (const auto run =
            reinterpret_cast<feedfetch::Preload>(entry(folders, feedfetch::preloadEntry)))
        run();
}

} // namespace fetchmodule
