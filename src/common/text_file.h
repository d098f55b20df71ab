#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace orgvizor {

// How a text file is encoded: a byte-order mark names the encoding; without one the ANSI code
// page applies, except that where that code page is UTF-8, bytes that are not UTF-8 are
// windows-1251 (a file saved by a Windows program on a Russian desktop).
enum class TextEncoding { Ansi, Utf8Bom, Utf16LeBom, Utf16BeBom, Windows1251 };

struct TextFileContent {
    QString text;
    TextEncoding encoding = TextEncoding::Ansi;
};

TextEncoding DetectEncoding(const QByteArray& bytes);
// The text of a file's bytes (its mark included) in the given encoding.
QString DecodeAs(const QByteArray& bytes, TextEncoding encoding);
// The text of a file's bytes in the encoding they are detected to be in.
QString DecodeText(const QByteArray& bytes, TextEncoding* encoding = nullptr);
// The bytes of a file that holds the text in the encoding, its mark included. Characters that
// windows-1251 lacks become "?" there.
QByteArray EncodeText(const QString& text, TextEncoding encoding);

// The system's file calls: every file the programs read or write is opened through these (and
// the result table and its reader, which keep the descriptor), so that the rules below hold for
// all of them and errno holds the reason of a failure. Each system's side is in
// src/platform/file_calls_*.cpp.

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
// A folder's name for a C library's temporary files, which it opens by the name in the ANSI code
// page on Windows.
QByteArray LibraryTempFolderName(const QString& folder);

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

// Closes every descriptor the process still holds on a file in the folder, removed files
// included: what a library left open when it failed, whose space is not released until then.
// The folder must be one that only the failed work used.
void CloseFilesLeftOpenIn(const QString& folder);

// The file's bytes, or nothing when no file exists at the path. Throws Error when it exists but
// cannot be read.
std::optional<QByteArray> ReadFileBytes(const QString& path);

// The file's text, or nothing when no file exists at the path. Throws Error when it exists but
// cannot be read.
std::optional<TextFileContent> ReadTextFile(const QString& path);

// Lines split at CR LF, LF or CR; a line break at the very end adds no line.
QStringList SplitLines(const QString& text);

// The same lines with the break that ended each: "\r\n", "\r", "\n", or empty for a last line
// that has none.
struct TextLine {
    QString text;
    QString ending;
};
std::vector<TextLine> SplitLinesKeepingEnds(const QString& text);

// The file's lines, or nothing when it does not exist.
std::optional<QStringList> ReadTextLines(const QString& path);

// Writes the bytes as a whole, replacing the file; a failure (a full disk among them) leaves the
// old file as it was. A link under the name is refused (ELOOP), never written through, and so is
// a folder or anything else that is no regular file. Throws Error on failure.
void ReplaceFileContents(const QString& path, const QByteArray& bytes,
                         FileAccess access = FileAccess::Default);

// Writes the bytes at the end of a file open for writing, all of them or none: a write that
// fails part of the way is taken back, so the file never ends in a cut line. False with errno set
// on failure.
bool AppendWhole(int fd, const QByteArray& bytes);

// Closes a new file, leaving it under its name.
void CloseNewFile(const NewFile& file);
// Closes a new file and removes it.
void DiscardNewFile(const NewFile& file);

// Closes `file` and puts it under the name of `to` (a name made for it, whose empty file it
// replaces). Throws Error on failure, leaving nothing under either name.
void CloseAndMove(const NewFile& file, const NewFile& to);

// Writes the bytes into a new file (a run's log) and closes it; a failure removes the file.
// Throws Error on failure.
void WriteNewFile(const NewFile& file, const QByteArray& bytes);
// The same for a file created exclusively under the path: a taken name fails (EEXIST).
void WriteNewFile(const QString& path, const QByteArray& bytes);

// Writes the text as a whole, replacing the file; a failure leaves the old file as it was.
// Throws Error on failure.
void WriteTextFile(const QString& path, const QString& text, TextEncoding encoding,
                   FileAccess access = FileAccess::Default);

// Each line followed by CR LF, in the encoding.
void WriteTextLines(const QString& path, const QStringList& lines, TextEncoding encoding,
                    FileAccess access = FileAccess::Default);

// Each line followed by CR LF, in the ANSI code page without byte-order mark.
void WriteAnsiLines(const QString& path, const QStringList& lines,
                    FileAccess access = FileAccess::Default);

// Lines kept as the bytes that WriteAnsiLines writes for them, encoded as they are added. A long
// run's log then takes about a byte a character rather than the two (and more) of its lines, and
// writing it (WriteNewFile with Bytes(), as a run writes its log) builds no second copy.
class AnsiLines {
  public:
    void Append(const QString& line);
    void Clear() { bytes_.clear(); }
    const QByteArray& Bytes() const { return bytes_; }

  private:
    QByteArray bytes_;
};

}  // namespace orgvizor
