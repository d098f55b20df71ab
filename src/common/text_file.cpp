#include "common/text_file.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <cerrno>

#include "common/error.h"
#include "common/file_error.h"
#include "common/text_codec.h"

namespace orgvizor {
namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");
const QByteArray kUtf16LeBom("\xFF\xFE");
const QByteArray kUtf16BeBom("\xFE\xFF");
const QByteArray kWindows1251("WINDOWS-1251");

QString DecodeUtf16(const QByteArray& bytes, QStringConverter::Encoding encoding) {
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

bool IsAscii(const QByteArray& bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}

bool IsValidUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    [[maybe_unused]] const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

}  // namespace

TextEncoding DetectEncoding(const QByteArray& bytes) {
    if (bytes.startsWith(kUtf8Bom)) {
        return TextEncoding::Utf8Bom;
    }
    if (bytes.startsWith(kUtf16LeBom)) {
        return TextEncoding::Utf16LeBom;
    }
    if (bytes.startsWith(kUtf16BeBom)) {
        return TextEncoding::Utf16BeBom;
    }
    // A UTF-8 code page stands for the ANSI code page of a Windows desktop, which on a Russian
    // one is windows-1251: files brought from there have no mark, and their Cyrillic is never
    // valid UTF-8. Where the code page is another, a file that is valid UTF-8 beyond ASCII is
    // UTF-8 all the same, as Notepad saves it.
    if (AnsiCodePageIsUtf8()) {
        return IsValidUtf8(bytes) ? TextEncoding::Ansi : TextEncoding::Windows1251;
    }
    if (!IsAscii(bytes) && IsValidUtf8(bytes)) {
        return TextEncoding::Utf8;
    }
    return TextEncoding::Ansi;
}

QString DecodeAs(const QByteArray& bytes, TextEncoding encoding) {
    QString text;
    switch (encoding) {
        case TextEncoding::Ansi:
            return DecodeAnsi(bytes);
        case TextEncoding::Windows1251:
            return DecodeCharset(bytes, kWindows1251);
        case TextEncoding::Utf8Bom:
            text = QString::fromUtf8(bytes.mid(kUtf8Bom.size()));
            break;
        case TextEncoding::Utf8:
            text = QString::fromUtf8(bytes);
            break;
        case TextEncoding::Utf16LeBom:
            text = DecodeUtf16(bytes.mid(kUtf16LeBom.size()), QStringConverter::Utf16LE);
            break;
        case TextEncoding::Utf16BeBom:
            text = DecodeUtf16(bytes.mid(kUtf16BeBom.size()), QStringConverter::Utf16BE);
            break;
    }
    // Marks repeated after the first (a tool that added one to a file that had one) are no text
    // either. The decoders above drop one of them, not all, and a text that began with one would
    // lose it on every write and read.
    qsizetype marks = 0;
    while (marks < text.size() && text.at(marks) == QChar::ByteOrderMark) {
        ++marks;
    }
    text.remove(0, marks);
    return text;
}

QString DecodeText(const QByteArray& bytes, TextEncoding* encoding) {
    const TextEncoding found = DetectEncoding(bytes);
    if (encoding != nullptr) {
        *encoding = found;
    }
    return DecodeAs(bytes, found);
}

QByteArray EncodeText(const QString& text, TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf8Bom:
            return kUtf8Bom + text.toUtf8();
        case TextEncoding::Utf8:
            return text.toUtf8();
        case TextEncoding::Utf16LeBom:
            return kUtf16LeBom + QStringEncoder(QStringConverter::Utf16LE).encode(text);
        case TextEncoding::Utf16BeBom:
            return kUtf16BeBom + QStringEncoder(QStringConverter::Utf16BE).encode(text);
        case TextEncoding::Windows1251:
            return EncodeCharset(text, kWindows1251);
        case TextEncoding::Ansi:
            break;
    }
    return EncodeAnsi(text);
}

std::optional<QByteArray> ReadFileBytes(const QString& path) {
    const int fd = OpenForReading(path);
    if (fd < 0 && errno == ENOENT) {
        return std::nullopt;
    }
    QFile file;
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        throw Error(FileErrorMessage(QStringLiteral("открыть файл"), path, errno));
    }
    return file.readAll();
}

std::optional<TextFileContent> ReadTextFile(const QString& path) {
    std::optional<QByteArray> bytes = ReadFileBytes(path);
    if (!bytes) {
        return std::nullopt;
    }
    TextFileContent content;
    content.text = DecodeText(*bytes, &content.encoding);
    return content;
}

std::vector<TextLine> SplitLinesKeepingEnds(const QString& text) {
    std::vector<TextLine> lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) {
            continue;
        }
        const qsizetype end = i;
        if (c == QLatin1Char('\r') && i + 1 < size && text.at(i + 1) == QLatin1Char('\n')) {
            ++i;
        }
        lines.push_back({text.mid(start, end - start), text.mid(end, i + 1 - end)});
        start = i + 1;
    }
    if (start < size) {
        lines.push_back({text.mid(start), QString()});
    }
    return lines;
}

QStringList SplitLines(const QString& text) {
    QStringList lines;
    for (TextLine& line : SplitLinesKeepingEnds(text)) {
        lines.append(std::move(line.text));
    }
    return lines;
}

std::optional<QStringList> ReadTextLines(const QString& path) {
    auto content = ReadTextFile(path);
    if (!content) {
        return std::nullopt;
    }
    return SplitLines(content->text);
}

void WriteTextFile(const QString& path, const QString& text, TextEncoding encoding,
                   FileAccess access) {
    ReplaceFileContents(path, EncodeText(text, encoding), access);
}

void WriteTextLines(const QString& path, const QStringList& lines, TextEncoding encoding,
                    FileAccess access) {
    QString text;
    for (const QString& line : lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    WriteTextFile(path, text, encoding, access);
}

void WriteAnsiLines(const QString& path, const QStringList& lines, FileAccess access) {
    WriteTextLines(path, lines, TextEncoding::Ansi, access);
}

void AnsiLines::Append(const QString& line) {
    // The code page's encoding works character by character, so encoding line by line gives the
    // bytes of the whole text.
    bytes_ += EncodeAnsi(line);
    bytes_ += "\r\n";
}

}  // namespace orgvizor
