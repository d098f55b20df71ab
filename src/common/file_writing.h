#pragma once

// Bytes written to a file open for writing: all of them, or (at the end of a file) none.

#include <QByteArray>

namespace orgvizor {

// Writes all the bytes; false with errno set when a write fails (ENOSPC when the system writes
// none and tells no reason).
bool WriteAll(int fd, const QByteArray& bytes);

// Writes the bytes at the end of a file open for writing, all of them or none: a write that
// fails part of the way is taken back, so the file never ends in a cut line. False with errno set
// on failure.
bool AppendWhole(int fd, const QByteArray& bytes);

}  // namespace orgvizor
