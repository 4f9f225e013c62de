// Reading and replacing files that may not be what they claim: a FIFO, a device,
// a socket, a folder or a link to one of them is never opened or written through.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

namespace safefile {

enum class Kind
{
    Missing,    // nothing there (a dangling link counts as not regular)
    Regular,    // a regular file, or a link that ends at one
    NotRegular, // a folder, FIFO, device, socket, or a link to one or to nothing
};

// Looks without opening (lstat, then stat through a link).
[[nodiscard]] Kind kindOf(const QString& path);

// What stat says of a file; a file that is missing has size -1.
struct FileStamp
{
    qint64 size = -1;
    qint64 mtimeNs = 0;
    quint64 inode = 0;

    [[nodiscard]] static FileStamp of(const QString& path);
    // Changed so lately that another version written in the same tick of the
    // file system's clock, onto a freed inode and of the same size, would bear
    // the same stamp: only the bytes tell.
    [[nodiscard]] bool recent() const;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

struct ReadResult
{
    std::optional<QByteArray> bytes; // absent when not read
    bool missing = false;            // nothing at the path at all
    QString error;                   // why it was not read, for people
    FileStamp stamp;                 // of the file read, from the open file
};

// The whole content of a regular file of at most maxBytes. Anything else (or a
// file that grows past maxBytes while being read) is not read.
[[nodiscard]] ReadResult readRegularFile(const QString& path, qint64 maxBytes);

// Hands `use` the content of a regular file of 1 to maxBytes bytes mapped into
// memory instead of copied, where the system can (Linux): a store of pictures
// is read in a few milliseconds instead of a few hundred. False when it was not
// done that way, or when the file was cut short while `use` ran (what `use`
// saw from the cut on read as zeros, instead of the process being killed); the
// caller then reads the file with readRegularFile, which tells it why.
[[nodiscard]] bool useMapped(const QString& path, qint64 maxBytes,
                             const std::function<void(QByteArrayView)>& use);

struct WriteOptions
{
    // The mode of a new file; a file that is replaced keeps its own mode, less
    // any bits outside keptModeMask.
    unsigned newFileMode = 0600;
    unsigned keptModeMask = 07777;
    // Replace an existing file even when it is read-only to us (root may).
    bool honourReadOnly = true;
    // Asked once the new content is written and synced, right before the
    // rename: false leaves the target as it is, and replace() returns
    // refusedError.
    std::function<bool()> beforeRename;
    // Set to the new file's stamp, taken from the open file before the rename:
    // a version renamed over it a moment later is not mistaken for it.
    FileStamp* written = nullptr;
};

// replace()'s error when beforeRename said no.
[[nodiscard]] QString refusedError();

// Writes through a temporary file in the same folder, synced and renamed over
// the target. A link is followed only to a regular file; the target keeps its
// mode (and, for root, its owner). The error text on failure; the old file
// stays whole then.
[[nodiscard]] std::optional<QString> replace(const QString& path, const QByteArray& bytes,
                                             const WriteOptions& options = {});

// Writes a new file (never replacing one) through a temporary file, then reads
// it back and compares, so a full disk cannot leave a short copy under that name.
[[nodiscard]] std::optional<QString> writeVerifiedCopy(const QString& path,
                                                       const QByteArray& bytes);

// Moves whatever is at path (a link itself, not its target) to newPath without
// opening it. The error text on failure.
[[nodiscard]] std::optional<QString> moveAside(const QString& path, const QString& newPath);

// Whether something at path (followed through links) belongs to another user
// than this process's; false when nothing is there.
[[nodiscard]] bool ownedByOther(const QString& path);

// Makes a folder (and its parents) and gives the last one at most `mode`: an
// existing folder of ours loses any permission bits not in `mode`, never gains.
// False when no folder stands there afterwards.
bool makePrivateFolder(const QString& path, unsigned mode = 0700);

} // namespace safefile
