// The system's file calls of common/text_file.h on Linux and the other POSIX systems.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cerrno>

#include "common/error.h"
#include "common/file_error.h"
#include "common/text_file.h"

namespace orgvizor {

namespace {

QByteArray NativeName(const QString& path) {
    return QFile::encodeName(path);
}

// A name beside the file for its next contents, so that the rename stays within one file system.
QByteArray TemporaryNameBeside(const QString& path) {
    static std::atomic<unsigned> serial{0};
    const QFileInfo target(path);
    return NativeName(QStringLiteral("%1/.%2.%3.%4")
                          .arg(target.absolutePath(), target.fileName())
                          .arg(::getpid())
                          .arg(serial++));
}

// Writes all the bytes; false with errno set when a write fails.
bool WriteAll(int fd, const QByteArray& bytes) {
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        done += written;
    }
    return true;
}

// Why the existing file under the name may not be replaced, or 0 when it may (or none exists).
// Its permissions go to `mode`.
int ReplacementRefusal(const QByteArray& name, mode_t* mode) {
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0) {
        return 0;
    }
    if (S_ISLNK(info.st_mode)) {
        return ELOOP;  // what a write that refuses to follow a link gets
    }
    if (S_ISDIR(info.st_mode)) {
        return EISDIR;
    }
    if (!S_ISREG(info.st_mode)) {
        return kNotRegularFile;
    }
    *mode = info.st_mode & 07777;
    return ::access(name.constData(), W_OK) != 0 ? errno : 0;
}

}  // namespace

int OpenForReading(const QString& path) {
    const int fd =
        ::open(NativeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return -1;
    }
    struct stat info {};
    int refusal = 0;
    if (::fstat(fd, &info) != 0) {
        refusal = errno;
    } else if (S_ISDIR(info.st_mode)) {
        refusal = EISDIR;
    } else if (!S_ISREG(info.st_mode)) {
        refusal = kNotRegularFile;
    } else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        refusal = errno;
    }
    if (refusal != 0) {
        ::close(fd);
        errno = refusal;
        return -1;
    }
    return fd;
}

int CreateExclusively(const QString& path, FileAccess access) {
    const mode_t mode = access == FileAccess::OwnerOnly ? 0600 : 0644;
    return ::open(NativeName(path).constData(),
                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, mode);
}

bool NameTaken(const QString& path) {
    struct stat info {};
    return ::lstat(NativeName(path).constData(), &info) == 0 || errno != ENOENT;
}

bool FolderWritable(const QString& folder) {
    return ::access(NativeName(folder).constData(), W_OK | X_OK) == 0;
}

bool MakeFolders(const QString& path) {
    errno = 0;  // QDir keeps it to itself; its last failed mkdir leaves the reason
    return QDir().mkpath(path);
}

QByteArray LibraryFileName(const QString& path) {
    return NativeName(path);
}

QByteArray LibraryTempFolderName(const QString& folder) {
    return NativeName(folder);
}

void CloseFilesLeftOpenIn(const QString& folder) {
    const QByteArray prefix = NativeName(QFileInfo(folder).absoluteFilePath()) + '/';
    DIR* descriptors = ::opendir("/proc/self/fd");
    if (descriptors == nullptr) {
        return;
    }
    std::vector<int> left;
    while (const dirent* entry = ::readdir(descriptors)) {
        char target[4096];
        const QByteArray link = QByteArray("/proc/self/fd/") + entry->d_name;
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

void ReplaceFileContents(const QString& path, const QByteArray& bytes, FileAccess access) {
    const QByteArray name = NativeName(path);
    mode_t keptMode = 0;
    if (const int refusal = ReplacementRefusal(name, &keptMode)) {
        throw Error(FileErrorMessage(QStringLiteral("создать файл"), path, refusal));
    }
    const QByteArray temporary = TemporaryNameBeside(path);
    const mode_t mode = access == FileAccess::OwnerOnly ? 0600 : 0666;
    const int fd =
        ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0) {
        throw Error(FileErrorMessage(QStringLiteral("создать файл"), path, errno));
    }
    if (access == FileAccess::Default && keptMode != 0) {
        ::fchmod(fd, keptMode);  // the replaced file's permissions stay
    }
    const auto fail = [&](bool stillOpen) {
        const int error = errno;
        if (stillOpen) {
            ::close(fd);
        }
        ::unlink(temporary.constData());
        throw Error(FileErrorMessage(QStringLiteral("записать файл"), path, error));
    };
    if (!WriteAll(fd, bytes)) {
        fail(true);
    }
    if (::close(fd) != 0) {
        fail(false);
    }
    // rename() puts the new file in place whole; were a link planted under the name since the
    // check, it would be replaced, not followed.
    if (::rename(temporary.constData(), name.constData()) != 0) {
        fail(false);
    }
}

void WriteNewFile(const NewFile& file, const QByteArray& bytes) {
    const bool written = WriteAll(file.fd, bytes);
    int error = errno;
    if (::close(file.fd) == 0 && written) {
        return;
    }
    if (written) {
        error = errno;  // the close's: the last bytes did not reach the disk
    }
    ::unlink(NativeName(file.path).constData());
    throw Error(FileErrorMessage(QStringLiteral("записать файл"), file.path, error));
}

bool AppendWhole(int fd, const QByteArray& bytes) {
    const off_t size = ::lseek(fd, 0, SEEK_END);
    if (size < 0) {
        return false;
    }
    if (WriteAll(fd, bytes)) {
        return true;
    }
    const int error = errno != 0 ? errno : EIO;
    if (::ftruncate(fd, size) == 0) {
        ::lseek(fd, size, SEEK_SET);
    }
    errno = error;
    return false;
}

void CloseNewFile(const NewFile& file) {
    ::close(file.fd);
}

void DiscardNewFile(const NewFile& file) {
    ::close(file.fd);
    ::unlink(NativeName(file.path).constData());
}

void CloseAndMove(const NewFile& file, const NewFile& to) {
    const bool closed = ::close(file.fd) == 0;
    int error = errno;
    ::close(to.fd);
    if (closed &&
        ::rename(NativeName(file.path).constData(), NativeName(to.path).constData()) == 0) {
        return;
    }
    if (closed) {
        error = errno;
    }
    ::unlink(NativeName(file.path).constData());
    ::unlink(NativeName(to.path).constData());
    throw Error(FileErrorMessage(QStringLiteral("записать файл"), to.path, error));
}

}  // namespace orgvizor
