#pragma once

// Files made under a name of their own (a run's table and log, the workbook's first file), which
// nothing else is under: they are created exclusively, and a failure leaves nothing behind.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

namespace orgvizor {

// A file just made under a name of its own, open for writing.
struct NewFile {
    QString path;
    int fd = -1;
};

// Creates the first free file of a numbered series, nameOf(0), nameOf(1) and so on (a name made
// of a tick count, say): a name that is taken, or for which `alsoTaken` holds, is passed over.
// Throws Error when a name cannot be created for another reason.
NewFile CreateFirstFreeFile(const std::function<QString(uint32_t)>& nameOf,
                            const std::function<bool(const QString&)>& alsoTaken = {});

// Closes a new file, leaving it under its name.
void CloseNewFile(const NewFile& file);
// Closes a new file and removes it.
void DiscardNewFile(const NewFile& file);

// Closes `file` and puts it under the name of `to` (a name made for it, whose empty file it
// replaces). Throws Error on failure, leaving nothing under either name.
void CloseAndMove(const NewFile& file, const NewFile& to);

// Puts the open `file` under the name of `to` (a name made for it, whose empty file it
// replaces, or none when its descriptor is -1), then closes it; returns 0. While the move fails
// (another program holds the file without letting it be renamed), tries again for as long as
// `tryAgain`, which waits first, says so; then `to` is removed and `file` stays open under its own
// name: returns the last failure's errno. Throws Error when the moved file cannot be closed,
// leaving nothing under either name.
int MoveAndClose(const NewFile& file, const NewFile& to, const std::function<bool()>& tryAgain);

// Writes the bytes into a new file (a run's log) and closes it; a failure removes the file.
// Throws Error on failure.
void WriteNewFile(const NewFile& file, const QByteArray& bytes);
// The same for a file created exclusively under the path: a taken name fails (EEXIST).
void WriteNewFile(const QString& path, const QByteArray& bytes);

}  // namespace orgvizor
