#include "safefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <QFileInfo>
#include <QScopeGuard>
#include <ctime>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/mman.h>
#endif

namespace safefile {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("safefile", text);
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// "<path>: <reason>"
QString failure(const QString& path, const QString& reason)
{
    return tr("%1: %2").arg(QDir::toNativeSeparators(path), reason);
}

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

class Descriptor
{
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    [[nodiscard]] int get() const { return m_fd; }
    // Closes now and reports a failed close (some file systems report a full
    // disk only here).
    [[nodiscard]] bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// The target a write goes to: the path itself, or the regular file a link ends at.
struct Target
{
    QString path;
    std::optional<struct stat> existing;
};

std::optional<Target> resolveTarget(const QString& path, QString& error)
{
    struct stat link
    {};
    if (::lstat(encoded(path).constData(), &link) != 0) {
        if (errno == ENOENT)
            return Target{path, std::nullopt};
        error = failure(path, systemError(errno));
        return std::nullopt;
    }
    if (S_ISLNK(link.st_mode)) {
        struct stat target
        {};
        if (::stat(encoded(path).constData(), &target) != 0 || !S_ISREG(target.st_mode)) {
            error = failure(path, tr("it is a link to something that is not a regular file"));
            return std::nullopt;
        }
        return Target{QFileInfo(path).canonicalFilePath(), target};
    }
    if (!S_ISREG(link.st_mode)) {
        error = failure(path, tr("it is not a regular file"));
        return std::nullopt;
    }
    return Target{path, link};
}

// A new temporary file beside `path`, mode 0600 until it is finished.
int makeTemporary(const QString& path, QByteArray& name)
{
    const QFileInfo info(path);
    name =
        encoded(info.path() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    return ::mkostemp(name.data(), O_CLOEXEC);
}

void syncFolder(const QString& path)
{
    const int fd =
        ::open(encoded(QFileInfo(path).path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

} // namespace

Kind kindOf(const QString& path)
{
    struct stat info
    {};
    if (::lstat(encoded(path).constData(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Kind::Missing : Kind::NotRegular;
    if (S_ISLNK(info.st_mode) && ::stat(encoded(path).constData(), &info) != 0)
        return Kind::NotRegular;
    return S_ISREG(info.st_mode) ? Kind::Regular : Kind::NotRegular;
}

ReadResult readRegularFile(const QString& path, qint64 maxBytes)
{
    ReadResult result;
    switch (kindOf(path)) {
    case Kind::Missing:
        result.missing = true;
        result.error = failure(path, systemError(ENOENT));
        return result;
    case Kind::NotRegular:
        result.error = failure(path, tr("it is not a regular file"));
        return result;
    case Kind::Regular:
        break;
    }
    // O_NONBLOCK: should a FIFO be swapped in after the look above, the open
    // returns at once, and fstat turns it away.
    Descriptor fd(::open(encoded(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        result.missing = errno == ENOENT;
        result.error = failure(path, systemError(errno));
        return result;
    }
    struct stat info
    {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        result.error = failure(path, tr("it is not a regular file"));
        return result;
    }
    if (info.st_size > maxBytes) {
        result.error = failure(path, tr("it is too large to be a notes file"));
        return result;
    }
    result.stamp = {qint64(info.st_size),
                    qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
                    quint64(info.st_ino)};
    // Read straight into the result, not through a buffer: a store of pictures
    // is a hundred megabytes. One byte more than the size finds the end, or a
    // file that grew meanwhile, without moving what was read.
    QByteArray bytes(qsizetype(info.st_size) + 1, Qt::Uninitialized);
    qsizetype size = 0;
    for (;;) {
        if (size == bytes.size())
            bytes.resize(bytes.size() + 65536);
        const ssize_t got = ::read(fd.get(), bytes.data() + size, std::size_t(bytes.size() - size));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            result.error = failure(path, systemError(errno));
            return result;
        }
        if (got == 0)
            break;
        size += qsizetype(got);
        if (size > maxBytes) {
            result.error = failure(path, tr("it is too large to be a notes file"));
            return result;
        }
    }
    bytes.truncate(size);
    result.bytes = std::move(bytes);
    return result;
}

#ifdef __linux__
namespace {

// The mapping a thread is reading through useMapped.
struct GuardedMapping
{
    char* begin = nullptr;
    std::size_t length = 0;
    volatile std::sig_atomic_t cut = 0;
};

thread_local GuardedMapping* t_guarded = nullptr;
struct sigaction g_previousBusAction
{};

// A file cut short under a mapping raises SIGBUS when a page past its new end
// is read. Inside a guarded mapping those pages become zeros and the reading
// goes on; the caller learns of it from `cut`.
void onBusError(int signal, siginfo_t* info, void* /*context*/)
{
    GuardedMapping* const guarded = t_guarded;
    const auto* const at = static_cast<const char*>(info->si_addr);
    if (info->si_code > 0 && guarded && at >= guarded->begin &&
        at < guarded->begin + guarded->length &&
        ::mmap(guarded->begin, guarded->length, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED,
               -1, 0) != MAP_FAILED) {
        guarded->cut = 1;
        return;
    }
    // Not ours: the handler from before takes it (a fault happens again on
    // return; a sent signal is sent again).
    ::sigaction(SIGBUS, &g_previousBusAction, nullptr);
    if (info->si_code <= 0)
        ::raise(signal);
}

void installBusHandler()
{
    struct sigaction action
    {};
    action.sa_sigaction = onBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &g_previousBusAction);
}

} // namespace
#endif

bool useMapped(const QString& path, qint64 maxBytes, const std::function<void(QByteArrayView)>& use)
{
#ifdef __linux__
    if (kindOf(path) != Kind::Regular)
        return false;
    const Descriptor fd(
        ::open(encoded(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info
    {};
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size <= 0 || info.st_size > maxBytes)
        return false;
    const auto length = std::size_t(info.st_size);
    // MAP_POPULATE: the pages are mapped in one call, not one fault each.
    void* const mapped =
        ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd.get(), 0);
    if (mapped == MAP_FAILED)
        return false;
    static std::once_flag handlerInstalled;
    std::call_once(handlerInstalled, installBusHandler);

    GuardedMapping guarded;
    guarded.begin = static_cast<char*>(mapped);
    guarded.length = length;
    t_guarded = &guarded;
    const auto unmap = qScopeGuard([&guarded] {
        t_guarded = nullptr;
        ::munmap(guarded.begin, guarded.length);
    });
    use(QByteArrayView(guarded.begin, qsizetype(length)));
    return guarded.cut == 0;
#else
    Q_UNUSED(path);
    Q_UNUSED(maxBytes);
    Q_UNUSED(use);
    return false;
#endif
}

std::optional<QString> replace(const QString& path, const QByteArray& bytes,
                               const WriteOptions& options)
{
    QString error;
    const std::optional<Target> target = resolveTarget(path, error);
    if (!target)
        return error;
    if (target->existing && options.honourReadOnly &&
        ::access(encoded(target->path).constData(), W_OK) != 0)
        return failure(path, systemError(errno));

    QByteArray temporary;
    Descriptor fd(makeTemporary(target->path, temporary));
    if (fd.get() < 0)
        return failure(path, systemError(errno));
    const auto abandon = [&temporary, &path] {
        const int code = errno;
        ::unlink(temporary.constData());
        return failure(path, systemError(code));
    };

    const mode_t mode = target->existing
                            ? (target->existing->st_mode & 07777 & mode_t(options.keptModeMask))
                            : mode_t(options.newFileMode);
    if (!writeAll(fd.get(), bytes) || ::fsync(fd.get()) != 0 || ::fchmod(fd.get(), mode) != 0)
        return abandon();
    if (target->existing && ::geteuid() == 0 &&
        ::fchown(fd.get(), target->existing->st_uid, target->existing->st_gid) != 0)
        return abandon();
    if (options.written) {
        struct stat info
        {};
        if (::fstat(fd.get(), &info) != 0)
            return abandon();
        *options.written = {qint64(info.st_size),
                            qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
                            quint64(info.st_ino)};
    }
    if (!fd.close())
        return abandon();
    if (options.beforeRename && !options.beforeRename()) {
        ::unlink(temporary.constData());
        return refusedError();
    }
    if (::rename(temporary.constData(), encoded(target->path).constData()) != 0)
        return abandon();
    // The folder is not synced: after a power cut the rename may be undone,
    // which leaves the old file whole, and a folder sync would double the cost
    // of every save.
    return std::nullopt;
}

QString refusedError()
{
    return QStringLiteral("changed meanwhile");
}

bool FileStamp::recent() const
{
    constexpr qint64 windowNs = qint64(2) * 1000 * 1000 * 1000;
    struct timespec now
    {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const qint64 nowNs = qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    return size >= 0 && nowNs - mtimeNs < windowNs;
}

FileStamp FileStamp::of(const QString& path)
{
    struct stat st
    {};
    if (::stat(encoded(path).constData(), &st) != 0)
        return {};
    return {qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            quint64(st.st_ino)};
}

std::optional<QString> writeVerifiedCopy(const QString& path, const QByteArray& bytes)
{
    QByteArray temporary;
    Descriptor fd(makeTemporary(path, temporary));
    if (fd.get() < 0)
        return failure(path, systemError(errno));
    const auto abandon = [&temporary, &path](const QString& reason) {
        ::unlink(temporary.constData());
        return failure(path, reason);
    };
    if (!writeAll(fd.get(), bytes) || ::fsync(fd.get()) != 0 || !fd.close())
        return abandon(systemError(errno));
    // Read back what reached the file: a short or altered copy is no backup.
    const ReadResult check =
        readRegularFile(QFile::decodeName(temporary), qint64(bytes.size()) + 1);
    if (!check.bytes || *check.bytes != bytes)
        return abandon(tr("the copy could not be written whole"));
    // link() never replaces an existing file, unlike rename(); where the file
    // system has no hard links, rename() once the name is known to be free.
    const QByteArray target = encoded(path);
    if (::link(temporary.constData(), target.constData()) != 0) {
        if (errno == EEXIST || kindOf(path) != Kind::Missing)
            return abandon(systemError(EEXIST));
        if (::rename(temporary.constData(), target.constData()) != 0)
            return abandon(systemError(errno));
    }
    ::unlink(temporary.constData());
    syncFolder(path);
    return std::nullopt;
}

std::optional<QString> moveAside(const QString& path, const QString& newPath)
{
    if (::rename(encoded(path).constData(), encoded(newPath).constData()) != 0)
        return failure(path, systemError(errno));
    return std::nullopt;
}

bool ownedByOther(const QString& path)
{
    struct stat info
    {};
    return ::stat(encoded(path).constData(), &info) == 0 && info.st_uid != ::geteuid();
}

bool makePrivateFolder(const QString& path, unsigned mode)
{
    const QString parent = QFileInfo(path).path();
    if (parent != path)
        QDir().mkpath(parent);
    (void)::mkdir(encoded(path).constData(), mode_t(mode));
    struct stat info
    {};
    if (::stat(encoded(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    if (info.st_uid == ::geteuid() && (info.st_mode & ~mode_t(mode) & 07777) != 0)
        (void)::chmod(encoded(path).constData(), info.st_mode & mode_t(mode) & 07777);
    return true;
}

} // namespace safefile
