/*
 * Loops over short writes until the bytes are out; an append first notes the file's size, the
 * point to cut back to.
 */
#include "common/file_writing.h"

#include <cerrno>
#include <cstdio>

#include "platform/file_calls.h"

namespace orgvizor {

bool WriteAll(int fd, const QByteArray& bytes) {
    for (qsizetype done = 0; done < bytes.size();) {
        const qsizetype written =
            platform::WriteSome(fd, bytes.constData() + done, bytes.size() - done);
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

bool AppendWhole(int fd, const QByteArray& bytes) {
    const qint64 size = platform::Seek(fd, 0, SEEK_END);
    if (size < 0) {
        return false;
    }
    if (WriteAll(fd, bytes)) {
        return true;
    }
    // Saved before the truncation and the seek, which may overwrite errno; EIO replaces a zero, so
    // a failure has a reason.
    const int error = errno != 0 ? errno : EIO;
    if (platform::Truncate(fd, size)) {
        platform::Seek(fd, size, SEEK_SET);
    }
    errno = error;
    return false;
}

}  // namespace orgvizor
