#include "common/file_replacement.h"

#include <QFileInfo>
#include <atomic>
#include <cerrno>

#include "common/error.h"
#include "common/file_error.h"
#include "common/file_writing.h"

namespace orgvizor {
namespace {

// Why the existing file under the name may not be replaced, or 0 when it may (or none exists).
// Its permissions go to `permissions`.
int ReplacementRefusal(const QString& path, unsigned* permissions) {
    switch (platform::KindOfName(path, permissions)) {
        case platform::FileKind::None:
            return errno == ENOENT ? 0 : errno;
        case platform::FileKind::Link:
            return ELOOP;  // what a write that refuses to follow a link gets
        case platform::FileKind::Folder:
            return EISDIR;
        case platform::FileKind::Other:
            return kNotRegularFile;
        case platform::FileKind::Regular:
            break;
    }
    return platform::MayWrite(path) ? 0 : errno;
}

// A name beside the file for its next contents, so that the move stays within one file system.
QString TemporaryNameBeside(const QString& path) {
    static std::atomic<unsigned> serial{0};
    const QFileInfo target(path);
    return QStringLiteral("%1/.%2.%3.%4")
        .arg(target.absolutePath(), target.fileName())
        .arg(platform::ProcessNumber())
        .arg(serial++);
}

}  // namespace

void ReplaceFileContents(const QString& path, const QByteArray& bytes, FileAccess access) {
    unsigned keptPermissions = 0;
    if (const int refusal = ReplacementRefusal(path, &keptPermissions)) {
        throw Error(FileErrorMessage(QStringLiteral("создать файл"), path, refusal));
    }
    const QString temporary = TemporaryNameBeside(path);
    const int fd = platform::CreateNew(temporary, access == FileAccess::OwnerOnly ? 0600 : 0666);
    if (fd < 0) {
        throw Error(FileErrorMessage(QStringLiteral("создать файл"), path, errno));
    }
    if (access == FileAccess::Default && keptPermissions != 0) {
        platform::SetPermissions(fd, keptPermissions);  // the replaced file's permissions stay
    }
    const auto fail = [&](bool stillOpen) {
        const int error = errno;
        if (stillOpen) {
            platform::CloseFile(fd);
        }
        platform::RemoveName(temporary);
        throw Error(FileErrorMessage(QStringLiteral("записать файл"), path, error));
    };
    if (!WriteAll(fd, bytes)) {
        fail(true);
    }
    if (!platform::CloseFile(fd)) {
        fail(false);
    }
    // The move puts the new file in place whole; were a link planted under the name since the
    // check, it would be replaced, not followed.
    if (!platform::MoveOver(temporary, path, platform::MoveWait::UntilOnDisk)) {
        fail(false);
    }
}

}  // namespace orgvizor
