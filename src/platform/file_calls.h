#pragma once

// The system's file calls. Those that are one system call each, or whose whole way differs
// between the systems, are whole here. The rules that every file the programs read or write
// follows (regular files only, exclusive creation, replacement never through a link, writes
// whole) are src/common's, made once over the primitives below; each side of both is in
// src/platform/file_calls_*.cpp. A failed call leaves its reason in errno.

#include <QByteArray>
#include <QString>

namespace orgvizor {

// Whether anything is under the name, a link that points nowhere included.
bool NameTaken(const QString& path);

// Whether the program may create files in the folder.
bool FolderWritable(const QString& folder);

// Makes the folder and those above it that are missing. False with errno set when one cannot be
// made.
bool MakeFolders(const QString& path);

// A file's name as the C libraries take it (libxlsxwriter, libcurl): the file system's bytes on
// Linux, UTF-8 on Windows, where they are built to open the file by its wide name.
QByteArray LibraryFileName(const QString& path);
// Whether the C libraries take the path as a file's name: libxlsxwriter turns the package's
// name into a wide one in a buffer of MAX_PATH characters on Windows.
bool LibraryTakesPath(const QString& path);
// A folder's name for a C library's temporary files, which it opens by the name in the ANSI code
// page on Windows.
QByteArray LibraryTempFolderName(const QString& folder);

// Closes every descriptor the process still holds on a file in the folder, removed files
// included: what a library left open when it failed, whose space is not released until then.
// The folder must be one that only the failed work used.
void CloseFilesLeftOpenIn(const QString& folder);

namespace platform {

// What stands under a name or behind a descriptor; None when the call failed (errno says why,
// ENOENT when nothing is there).
enum class FileKind { None, Regular, Folder, Link, Other };

// The kind of what is under the name, a link not followed. A regular file's permission bits go
// to `permissions` (0 where the system has none).
FileKind KindOfName(const QString& path, unsigned* permissions = nullptr);
// The kind of the open file: a named pipe, a device or the console is Other.
FileKind KindOfOpenFile(int fd);

// Opens the file for reading without waiting: a named pipe under the name does not hold the
// open. Returns the descriptor, or -1.
int OpenToRead(const QString& path);
// Makes the reads of a file OpenToRead opened wait for their bytes again.
bool LetReadsWait(int fd);

// Creates the file for writing, with the permission bits where the system has them: a name that
// is taken (by a link too, even one that points nowhere) fails with EEXIST, and nothing is
// written through a link. Returns the descriptor, or -1, leaving no file.
int CreateNew(const QString& path, unsigned permissions);
// Gives the open file the permission bits, where the system has them.
void SetPermissions(int fd, unsigned permissions);
// Whether the existing file may be written to; false with errno set when not.
bool MayWrite(const QString& path);

// Writes up to `size` bytes: how many it wrote, 0 when none could be (a full disk), -1 with
// errno set.
qsizetype WriteSome(int fd, const char* data, qsizetype size);
// Moves the file position (SEEK_SET, SEEK_END): the new position, or -1.
qint64 Seek(int fd, qint64 offset, int whence);
// Cuts the file to `size` bytes.
bool Truncate(int fd, qint64 size);
bool CloseFile(int fd);

// How long moving a name over another waits: until it returns, or until the move is on the disk
// (on Windows; a rename on Linux is whole either way).
enum class MoveWait { UntilDone, UntilOnDisk };
// Puts the file under the name `to`, replacing what is there: a link there is replaced, never
// followed.
bool MoveOver(const QString& from, const QString& to, MoveWait wait);
// Removes the name; a failure is not told.
void RemoveName(const QString& path);

// A number of this process, for names no other process makes.
unsigned ProcessNumber();

}  // namespace platform
}  // namespace orgvizor
