// The system's file calls of platform/file_calls.h on Windows. Files are opened by their wide
// names (never through the ANSI code page) and handed to the C runtime as descriptors, binary, so
// the rest of the program reads and writes them as on Linux. A link (any reparse point) is never
// followed when a file is created or replaced. An owner-only file is an ordinary file: the
// folders the programs write in are in the user's own profile, whose permissions keep other
// users out.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <string>

#include "platform/file_calls.h"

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

platform::FileKind KindOfAttributes(DWORD attributes) {
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        return platform::FileKind::Link;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        return platform::FileKind::Folder;
    }
    return (attributes & FILE_ATTRIBUTE_DEVICE) ? platform::FileKind::Other
                                                : platform::FileKind::Regular;
}

}  // namespace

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
    static std::atomic<unsigned> serial{0};
    const QString probe =
        QStringLiteral("%1/.orgvizor-probe.%2.%3")
            .arg(QFileInfo(folder + QStringLiteral("/orgvizor-probe")).absolutePath())
            .arg(GetCurrentProcessId())
            .arg(serial++);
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

bool LibraryTakesPath(const QString& path) {
    return WideName(path).size() < MAX_PATH;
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

namespace platform {

FileKind KindOfName(const QString& path, unsigned* permissions) {
    const DWORD attributes = GetFileAttributesW(WideName(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        FailWithLastError();
        return FileKind::None;
    }
    if (permissions != nullptr) {
        *permissions = 0;
    }
    return KindOfAttributes(attributes);
}

FileKind KindOfOpenFile(int fd) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        return FileKind::Other;  // a pipe, the console, a device
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info)) {
        FailWithLastError();
        return FileKind::None;
    }
    return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FileKind::Folder
                                                              : FileKind::Regular;
}

int OpenToRead(const QString& path) {
    // FILE_FLAG_BACKUP_SEMANTICS opens a folder too, which is then refused as on Linux. An open
    // on Windows never waits for a pipe's writer.
    const HANDLE handle =
        CreateFileW(WideName(path).c_str(), GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return FailWithLastError();
    }
    return DescriptorOf(handle, _O_RDONLY);
}

bool LetReadsWait(int) {
    return true;
}

int CreateNew(const QString& path, unsigned) {
    // A name that is taken, by a link that points nowhere too, fails: the reparse point itself is
    // what CREATE_NEW finds there.
    const std::wstring name = WideName(path);
    const HANDLE handle =
        CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return FailWithLastError();
    }
    const int fd = DescriptorOf(handle, 0);
    if (fd < 0) {
        DeleteFileW(name.c_str());  // the file just made, which nothing else can have opened
    }
    return fd;
}

void SetPermissions(int, unsigned) {}

bool MayWrite(const QString& path) {
    const DWORD attributes = GetFileAttributesW(WideName(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        errno = EACCES;
        return false;
    }
    return true;
}

qsizetype WriteSome(int fd, const char* data, qsizetype size) {
    return ::_write(fd, data, static_cast<unsigned>(std::min<qsizetype>(size, 1 << 30)));
}

qint64 Seek(int fd, qint64 offset, int whence) {
    return ::_lseeki64(fd, offset, whence);
}

bool Truncate(int fd, qint64 size) {
    return ::_chsize_s(fd, size) == 0;
}

bool CloseFile(int fd) {
    return ::_close(fd) == 0;
}

bool MoveOver(const QString& from, const QString& to, MoveWait wait) {
    const DWORD flags =
        MOVEFILE_REPLACE_EXISTING | (wait == MoveWait::UntilOnDisk ? MOVEFILE_WRITE_THROUGH : 0);
    if (!MoveFileExW(WideName(from).c_str(), WideName(to).c_str(), flags)) {
        return FailWithLastError() == 0;
    }
    return true;
}

void RemoveName(const QString& path) {
    DeleteFileW(WideName(path).c_str());
}

unsigned ProcessNumber() {
    return static_cast<unsigned>(GetCurrentProcessId());
}

}  // namespace platform
}  // namespace orgvizor
