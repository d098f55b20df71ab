/*
 * Reading opens the name first and then checks the kind through the descriptor, so the answer
 * concerns the very file that was opened, even if the name changes meanwhile.
 */
#include "common/file_opening.h"

#include <cerrno>

#include "common/file_error.h"

namespace orgvizor {

int OpenForReading(const QString& path) {
    const int fd = platform::OpenToRead(path);
    if (fd < 0) {
        return -1;
    }
    int refusal = 0;
    switch (platform::KindOfOpenFile(fd)) {
        case platform::FileKind::None:
            refusal = errno;
            break;
        case platform::FileKind::Folder:
            refusal = EISDIR;
            break;
        case platform::FileKind::Link:
        case platform::FileKind::Other:
            refusal = kNotRegularFile;
            break;
        case platform::FileKind::Regular:
            if (!platform::LetReadsWait(fd)) {
                refusal = errno;
            }
            break;
    }
    if (refusal != 0) {
        // Closing may change errno, so the reason waits in refusal and is put back afterwards for
        // the caller.
        platform::CloseFile(fd);
        errno = refusal;
        return -1;
    }
    return fd;
}

int CreateExclusively(const QString& path, FileAccess access) {
    return platform::CreateNew(path, access == FileAccess::OwnerOnly ? 0600 : 0644);
}

}  // namespace orgvizor
