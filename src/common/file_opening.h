#pragma once

// How every file the programs read or write is opened (and the result table and its reader,
// which keep the descriptor): the rules below hold for all of them, on each system the same,
// over the system's calls of platform/file_calls.h, and errno holds the reason of a failure.

#include <QString>

#include "platform/file_calls.h"

namespace orgvizor {

// Opens a regular file for reading. The open never waits: a named pipe under the name would hold
// a plain open, or its reads, for good, and a device (/dev/zero) never ends. A folder fails with
// EISDIR, anything else that is no regular file with kNotRegularFile. Returns the descriptor, or
// -1.
int OpenForReading(const QString& path);

enum class FileAccess { Default, OwnerOnly };

// Creates the file for writing, exclusively: nothing already under the name (a file, a link,
// even one that points nowhere) is overwritten or written through, and two programs never get
// the same file; a taken name fails with EEXIST. Returns the descriptor, or -1.
int CreateExclusively(const QString& path, FileAccess access = FileAccess::Default);

}  // namespace orgvizor
