#include "common/new_file.h"

#include <cerrno>

#include "common/error.h"
#include "common/file_error.h"
#include "common/file_opening.h"
#include "common/file_writing.h"

namespace orgvizor {
namespace {

// How many names of a numbered series a new file tries before it gives up.
constexpr uint32_t kSeriesTries = 100000;

}  // namespace

NewFile CreateFirstFreeFile(const std::function<QString(uint32_t)>& nameOf,
                            const std::function<bool(const QString&)>& alsoTaken) {
    QString path;
    for (uint32_t step = 0; step < kSeriesTries; ++step) {
        path = nameOf(step);
        if (alsoTaken && alsoTaken(path)) {
            continue;
        }
        const int fd = CreateExclusively(path);
        if (fd >= 0) {
            return {path, fd};
        }
        if (errno != EEXIST) {
            break;
        }
    }
    throw Error(FileErrorMessage(QStringLiteral("создать файл"), path, errno));
}

void CloseNewFile(const NewFile& file) {
    platform::CloseFile(file.fd);
}

void DiscardNewFile(const NewFile& file) {
    platform::CloseFile(file.fd);
    platform::RemoveName(file.path);
}

void CloseAndMove(const NewFile& file, const NewFile& to) {
    const bool closed = platform::CloseFile(file.fd);
    int error = errno;
    platform::CloseFile(to.fd);
    if (closed && platform::MoveOver(file.path, to.path, platform::MoveWait::UntilDone)) {
        return;
    }
    if (closed) {
        error = errno;
    }
    platform::RemoveName(file.path);
    platform::RemoveName(to.path);
    throw Error(FileErrorMessage(QStringLiteral("записать файл"), to.path, error));
}

int MoveAndClose(const NewFile& file, const NewFile& to, const std::function<bool()>& tryAgain) {
    if (to.fd >= 0) {
        platform::CloseFile(to.fd);
    }
    // The file stays open meanwhile: it was made with delete sharing, so that its own handle
    // does not stand in the way of the move on Windows.
    while (!platform::MoveOver(file.path, to.path, platform::MoveWait::UntilDone)) {
        const int error = errno;
        if (!tryAgain()) {
            platform::RemoveName(to.path);
            return error;
        }
    }
    if (!platform::CloseFile(file.fd)) {
        const int error = errno;
        platform::RemoveName(to.path);
        throw Error(FileErrorMessage(QStringLiteral("записать файл"), to.path, error));
    }
    return 0;
}

void WriteNewFile(const NewFile& file, const QByteArray& bytes) {
    const bool written = WriteAll(file.fd, bytes);
    int error = errno;
    if (platform::CloseFile(file.fd) && written) {
        return;
    }
    if (written) {
        error = errno;  // the close's: the last bytes did not reach the disk
    }
    platform::RemoveName(file.path);
    throw Error(FileErrorMessage(QStringLiteral("записать файл"), file.path, error));
}

void WriteNewFile(const QString& path, const QByteArray& bytes) {
    const int fd = CreateExclusively(path);
    if (fd < 0) {
        throw Error(FileErrorMessage(QStringLiteral("создать файл"), path, errno));
    }
    WriteNewFile(NewFile{path, fd}, bytes);
}

}  // namespace orgvizor
