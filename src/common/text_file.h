#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The file calls that text files are read and written through, and with them whoever reads or
// writes a file: the rules of each in its own header, the system's calls in src/platform.
#include "common/file_opening.h"
#include "common/file_replacement.h"
#include "common/file_writing.h"
#include "common/new_file.h"
#include "platform/file_calls.h"

namespace orgvizor {

// How a text file is encoded: a byte-order mark names the encoding; without one, bytes beyond
// ASCII that are valid UTF-8 are UTF-8 (Notepad saves so; windows-1251 text is practically never
// valid UTF-8), and the ANSI code page applies to the rest, except that where that code page is
// UTF-8, bytes that are not UTF-8 are windows-1251 (a file saved by a Windows program on a
// Russian desktop). Where the ANSI code page is UTF-8 itself, a UTF-8 file is Ansi: its bytes are
// the same. Utf8 is UTF-8 without a mark where the code page is another.
enum class TextEncoding { Ansi, Utf8Bom, Utf16LeBom, Utf16BeBom, Windows1251, Utf8 };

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
