// The system's file calls of platform/file_calls.h on Linux and the other POSIX systems.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <climits>
#include <vector>

#include "platform/file_calls.h"

namespace orgvizor {

namespace {

QByteArray NativeName(const QString& path) {
    return QFile::encodeName(path);
}

platform::FileKind KindOfMode(mode_t mode) {
    if (S_ISLNK(mode)) {
        return platform::FileKind::Link;
    }
    if (S_ISDIR(mode)) {
        return platform::FileKind::Folder;
    }
    return S_ISREG(mode) ? platform::FileKind::Regular : platform::FileKind::Other;
}

}  // namespace

// Any failure other than ENOENT counts as taken, so a name in a folder that may not be searched
// (EACCES) is not reported as free. lstat looks at the link itself, which is how a dangling one is
// found.
bool NameTaken(const QString& path) {
    struct stat info {};
    return ::lstat(NativeName(path).constData(), &info) == 0 || errno != ENOENT;
}

bool FolderWritable(const QString& folder) {
    // Making an entry in a folder takes the right to search it as well as the right to write to
    // it.
    return ::access(NativeName(folder).constData(), W_OK | X_OK) == 0;
}

bool MakeFolders(const QString& path) {
    errno = 0;  // QDir keeps it to itself; its last failed mkdir leaves the reason
    return QDir().mkpath(path);
}

QByteArray LibraryFileName(const QString& path) {
    return NativeName(path);
}

bool LibraryTakesPath(const QString& path) {
    // PATH_MAX counts the closing zero byte, hence the strict comparison. The size is in encoded
    // bytes, not letters: a Cyrillic letter takes two in UTF-8.
    return NativeName(path).size() < PATH_MAX;
}

QByteArray LibraryTempFolderName(const QString& folder) {
    return NativeName(folder);
}

void CloseFilesLeftOpenIn(const QString& folder) {
    // The closing slash keeps neighbours out: for /tmp/a the prefix is /tmp/a/, which /tmp/ab/x
    // does not start with.
    const QByteArray prefix = NativeName(QFileInfo(folder).absoluteFilePath()) + '/';
    DIR* descriptors = ::opendir("/proc/self/fd");
    if (descriptors == nullptr) {
        return;
    }
    // Numbers are gathered first and closed after the scan, so that the listing does not change
    // while it is being read.
    std::vector<int> left;
    while (const dirent* entry = ::readdir(descriptors)) {
        char target[4096];
        const QByteArray link = QByteArray("/proc/self/fd/") + entry->d_name;
        // readlink adds no closing zero, so only `size` bytes count. It fails for the entries "."
        // and "..", which are no links, and the size check drops them.
        const ssize_t size = ::readlink(link.constData(), target, sizeof target);
        // A removed file reads as its old path followed by " (deleted)".
        if (size > 0 && QByteArray(target, size).startsWith(prefix)) {
            left.push_back(QByteArray(entry->d_name).toInt());
        }
    }
    ::closedir(descriptors);
    for (const int fd : left) {
        ::close(fd);
    }
}

namespace platform {

FileKind KindOfName(const QString& path, unsigned* permissions) {
    struct stat info {};
    if (::lstat(NativeName(path).constData(), &info) != 0) {
        return FileKind::None;
    }
    // Written only on success: after None the caller's value is unchanged.
    if (permissions != nullptr) {
        *permissions = info.st_mode & 07777;
    }
    return KindOfMode(info.st_mode);
}

FileKind KindOfOpenFile(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 ? KindOfMode(info.st_mode) : FileKind::None;
}

int OpenToRead(const QString& path) {
    return ::open(NativeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
}

bool LetReadsWait(int fd) {
    // Only O_NONBLOCK is cleared; the other status flags are read first and put back.
    return ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0;
}

int CreateNew(const QString& path, unsigned permissions) {
    // The process's umask still cuts these bits; the fchmod in SetPermissions is not subject to
    // it.
    return ::open(NativeName(path).constData(),
                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY,
                  static_cast<mode_t>(permissions));
}

void SetPermissions(int fd, unsigned permissions) {
    ::fchmod(fd, static_cast<mode_t>(permissions));
}

bool MayWrite(const QString& path) {
    return ::access(NativeName(path).constData(), W_OK) == 0;
}

qsizetype WriteSome(int fd, const char* data, qsizetype size) {
    for (;;) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
        // A signal that came before any byte was written only repeats the call. A short count goes
        // back to the caller, who has to write the rest.
        if (written >= 0 || errno != EINTR) {
            return written;
        }
    }
}

qint64 Seek(int fd, qint64 offset, int whence) {
    return ::lseek(fd, static_cast<off_t>(offset), whence);
}

bool Truncate(int fd, qint64 size) {
    return ::ftruncate(fd, static_cast<off_t>(size)) == 0;
}

bool CloseFile(int fd) {
    return ::close(fd) == 0;
}

bool MoveOver(const QString& from, const QString& to, MoveWait) {
    // Both names must be on one file system, otherwise rename fails with EXDEV.
    return ::rename(NativeName(from).constData(), NativeName(to).constData()) == 0;
}

void RemoveName(const QString& path) {
    ::unlink(NativeName(path).constData());
}

unsigned ProcessNumber() {
    return static_cast<unsigned>(::getpid());
}

}  // namespace platform
}  // namespace orgvizor
