// The system's file calls of common/text_file.h on Windows. Files are opened by their wide names
// (never through the ANSI code page) and handed to the C runtime as descriptors, binary, so the
// rest of the program reads and writes them as on Linux. A link (any reparse point) is never
// followed when a file is created or replaced. An owner-only file is an ordinary file: the
// folders the programs write in are in the user's own profile, whose permissions keep other
// users out.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <string>

#include "common/error.h"
#include "common/file_error.h"
#include "common/text_file.h"

namespace orgvizor {
namespace {

std::wstring WideName(const QString& path) {
    return QFileInfo(path)
        .absoluteFilePath()
        .replace(QLatin1Char('/'), QLatin1Char('\\'))
        .toStdWString();
}

// The errno that stands for the reason of a failed Windows call.
int ErrnoOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
            return ENOENT;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_NETWORK_ACCESS_DENIED:
            return EACCES;
        case ERROR_WRITE_PROTECT:
            return EROFS;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_DIRECTORY:
            return ENOTDIR;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        case ERROR_TOO_MANY_OPEN_FILES:
            return EMFILE;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        case ERROR_CANT_RESOLVE_FILENAME:
            return ELOOP;
        case ERROR_DIR_NOT_EMPTY:
            return ENOTEMPTY;
        case ERROR_NOT_SAME_DEVICE:
            return EXDEV;
        case ERROR_INVALID_NAME:
        case ERROR_INVALID_PARAMETER:
            return EINVAL;
        default:
            return EIO;
    }
}

int FailWithLastError() {
    errno = ErrnoOf(GetLastError());
    return -1;
}

// The C runtime's descriptor of a handle (binary, as no flag asks for text), or -1.
int DescriptorOf(HANDLE handle, int flags) {
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
    if (fd < 0) {
        CloseHandle(handle);
        errno = EMFILE;
    }
    return fd;
}

HANDLE CreateNew(const std::wstring& name) {
    // A name that is taken, by a link that points nowhere too, fails: the reparse point itself is
    // what CREATE_NEW finds there.
    return CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                       CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// Writes all the bytes; false with errno set when a write fails.
bool WriteAll(int fd, const QByteArray& bytes) {
    for (qsizetype done = 0; done < bytes.size();) {
        const int written =
            ::_write(fd, bytes.constData() + done,
                     static_cast<unsigned>(std::min<qsizetype>(bytes.size() - done, 1 << 30)));
        if (written <= 0) {
            if (written == 0) {
                errno = ENOSPC;
            }
            return false;
        }
        done += written;
    }
    return true;
}

bool RemoveName(const QString& path) {
    return DeleteFileW(WideName(path).c_str()) != 0;
}

// Why the existing file under the name may not be replaced, or 0 when it may (or none exists).
int ReplacementRefusal(const std::wstring& name) {
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND ? 0 : ErrnoOf(error);
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        return ELOOP;  // what a write that refuses to follow a link gets
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        return EISDIR;
    }
    if (attributes & FILE_ATTRIBUTE_DEVICE) {
        return kNotRegularFile;
    }
    return (attributes & FILE_ATTRIBUTE_READONLY) ? EACCES : 0;
}

// A name beside the file for its next contents, so that the move stays within one volume.
QString TemporaryNameBeside(const QString& path) {
    static std::atomic<unsigned> serial{0};
    const QFileInfo target(path);
    return QStringLiteral("%1/.%2.%3.%4")
        .arg(target.absolutePath(), target.fileName())
        .arg(GetCurrentProcessId())
        .arg(serial++);
}

}  // namespace

int OpenForReading(const QString& path) {
    // FILE_FLAG_BACKUP_SEMANTICS opens a folder too, which is then refused as on Linux.
    const HANDLE handle =
        CreateFileW(WideName(path).c_str(), GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return FailWithLastError();
    }
    int refusal = 0;
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        refusal = kNotRegularFile;  // a pipe, the console, a device
    } else if (!GetFileInformationByHandle(handle, &info)) {
        refusal = ErrnoOf(GetLastError());
    } else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        refusal = EISDIR;
    }
    if (refusal != 0) {
        CloseHandle(handle);
        errno = refusal;
        return -1;
    }
    return DescriptorOf(handle, _O_RDONLY);
}

int CreateExclusively(const QString& path, FileAccess) {
    const HANDLE handle = CreateNew(WideName(path));
    if (handle == INVALID_HANDLE_VALUE) {
        return FailWithLastError();
    }
    return DescriptorOf(handle, 0);
}

bool NameTaken(const QString& path) {
    if (GetFileAttributesW(WideName(path).c_str()) != INVALID_FILE_ATTRIBUTES) {
        return true;
    }
    const DWORD error = GetLastError();
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

bool FolderWritable(const QString& folder) {
    // Only a file made there tells: permissions, a read-only medium and the folders Windows
    // keeps from programs (Program Files) all show in the attempt. The file goes with its handle.
    const QString probe = TemporaryNameBeside(folder + QStringLiteral("/orgvizor-probe"));
    const HANDLE handle =
        CreateFileW(WideName(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(handle);
    return true;
}

bool MakeFolders(const QString& path) {
    // From the first missing folder down, by the wide names; Windows' reason of a failure is
    // kept (QDir's mkpath drops it).
    QStringList missing;
    for (QString at = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
         !QFileInfo(at).isDir();) {
        missing.prepend(at);
        const QString above = QFileInfo(at).path();
        if (above == at) {
            break;
        }
        at = above;
    }
    for (const QString& folder : missing) {
        if (!CreateDirectoryW(WideName(folder).c_str(), nullptr) &&
            GetLastError() != ERROR_ALREADY_EXISTS) {
            return FailWithLastError() == 0;
        }
    }
    return true;
}

QByteArray LibraryFileName(const QString& path) {
    // libxlsxwriter and libcurl, built so (scripts/windows.sh), turn UTF-8 names into wide ones.
    return path.toUtf8();
}

QByteArray LibraryTempFolderName(const QString& folder) {
    // The temporary files are opened by the ANSI code page's name: the short name of the
    // folder, made of ASCII letters where short names exist, reaches a folder whose long name
    // the code page cannot write.
    const std::wstring name = WideName(folder);
    std::wstring shortName(MAX_PATH, L'\0');
    const DWORD size =
        GetShortPathNameW(name.c_str(), shortName.data(), static_cast<DWORD>(shortName.size()));
    if (size == 0 || size >= shortName.size()) {
        return QString::fromStdWString(name).toLocal8Bit();
    }
    shortName.resize(size);
    return QString::fromStdWString(shortName).toLocal8Bit();
}

void CloseFilesLeftOpenIn(const QString& folder) {
    // The C runtime's descriptors whose files lie in the folder (the library's temporary files).
    const QString prefix = QString::fromStdWString(WideName(folder)).toLower() + QLatin1Char('\\');
    // A descriptor that is not open is the C runtime's "invalid parameter", which would end the
    // program: the scan asks with a handler that lets the call fail instead.
    const _invalid_parameter_handler previous = _set_invalid_parameter_handler(
        [](const wchar_t*, const wchar_t*, const wchar_t*, unsigned, uintptr_t) {});
    for (int fd = 3; fd < 2048; ++fd) {
        const intptr_t handle = _get_osfhandle(fd);
        if (handle == -1) {
            continue;
        }
        wchar_t name[MAX_PATH * 4];
        const DWORD size = GetFinalPathNameByHandleW(reinterpret_cast<HANDLE>(handle), name,
                                                     MAX_PATH * 4, FILE_NAME_NORMALIZED);
        if (size == 0 || size >= MAX_PATH * 4) {
            continue;
        }
        QString path = QString::fromWCharArray(name, static_cast<qsizetype>(size)).toLower();
        if (path.startsWith(QLatin1String("\\\\?\\"))) {
            path.remove(0, 4);
        }
        if (path.startsWith(prefix)) {
            ::_close(fd);
        }
    }
    _set_invalid_parameter_handler(previous);
}

void ReplaceFileContents(const QString& path, const QByteArray& bytes, FileAccess) {
    const std::wstring name = WideName(path);
    if (const int refusal = ReplacementRefusal(name)) {
        throw Error(FileErrorMessage(QStringLiteral("создать файл"), path, refusal));
    }
    const QString temporary = TemporaryNameBeside(path);
    const HANDLE handle = CreateNew(WideName(temporary));
    if (handle == INVALID_HANDLE_VALUE) {
        throw Error(
            FileErrorMessage(QStringLiteral("создать файл"), path, ErrnoOf(GetLastError())));
    }
    const int fd = DescriptorOf(handle, 0);
    if (fd < 0) {
        RemoveName(temporary);
        throw Error(FileErrorMessage(QStringLiteral("создать файл"), path, errno));
    }
    const auto fail = [&](bool stillOpen, int error) {
        if (stillOpen) {
            ::_close(fd);
        }
        RemoveName(temporary);
        throw Error(FileErrorMessage(QStringLiteral("записать файл"), path, error));
    };
    if (!WriteAll(fd, bytes)) {
        fail(true, errno);
    }
    if (::_close(fd) != 0) {
        fail(false, errno);
    }
    // The move puts the new file in place whole; a link planted under the name since the check
    // is replaced, not followed.
    if (!MoveFileExW(WideName(temporary).c_str(), name.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        fail(false, ErrnoOf(GetLastError()));
    }
}

void WriteNewFile(const NewFile& file, const QByteArray& bytes) {
    const bool written = WriteAll(file.fd, bytes);
    int error = errno;
    if (::_close(file.fd) == 0 && written) {
        return;
    }
    if (written) {
        error = errno;  // the close's: the last bytes did not reach the disk
    }
    RemoveName(file.path);
    throw Error(FileErrorMessage(QStringLiteral("записать файл"), file.path, error));
}

bool AppendWhole(int fd, const QByteArray& bytes) {
    const __int64 size = ::_lseeki64(fd, 0, SEEK_END);
    if (size < 0) {
        return false;
    }
    if (WriteAll(fd, bytes)) {
        return true;
    }
    const int error = errno != 0 ? errno : EIO;
    if (::_chsize_s(fd, size) == 0) {
        ::_lseeki64(fd, size, SEEK_SET);
    }
    errno = error;
    return false;
}

void CloseNewFile(const NewFile& file) {
    ::_close(file.fd);
}

void DiscardNewFile(const NewFile& file) {
    ::_close(file.fd);
    RemoveName(file.path);
}

void CloseAndMove(const NewFile& file, const NewFile& to) {
    const bool closed = ::_close(file.fd) == 0;
    int error = errno;
    ::_close(to.fd);
    if (closed && MoveFileExW(WideName(file.path).c_str(), WideName(to.path).c_str(),
                              MOVEFILE_REPLACE_EXISTING)) {
        return;
    }
    if (closed) {
        error = ErrnoOf(GetLastError());
    }
    RemoveName(file.path);
    RemoveName(to.path);
    throw Error(FileErrorMessage(QStringLiteral("записать файл"), to.path, error));
}

}  // namespace orgvizor
