#include "common/text_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <atomic>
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
    // valid UTF-8.
    if (AnsiCodePageIsUtf8() && !IsValidUtf8(bytes)) {
        return TextEncoding::Windows1251;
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

// ---- The system's file calls (POSIX) ----

namespace {

// How many names of a numbered series a new file tries before it gives up.
constexpr uint32_t kSeriesTries = 100000;

QByteArray NativeName(const QString& path) {
    return QFile::encodeName(path);
}

// A name beside the file for its next contents, so that the rename stays within one file system.
QByteArray TemporaryNameBeside(const QString& path) {
    static std::atomic<unsigned> serial{0};
    const QFileInfo target(path);
    return NativeName(QStringLiteral("%1/.%2.%3.%4")
                          .arg(target.absolutePath(), target.fileName())
                          .arg(::getpid())
                          .arg(serial++));
}

// Writes all the bytes; false with errno set when a write fails.
bool WriteAll(int fd, const QByteArray& bytes) {
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        done += written;
    }
    return true;
}

// Why the existing file under the name may not be replaced, or 0 when it may (or none exists).
// Its permissions go to `mode`.
int ReplacementRefusal(const QByteArray& name, mode_t* mode) {
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0) {
        return 0;
    }
    if (S_ISLNK(info.st_mode)) {
        return ELOOP;  // what a write that refuses to follow a link gets
    }
    if (S_ISDIR(info.st_mode)) {
        return EISDIR;
    }
    if (!S_ISREG(info.st_mode)) {
        return kNotRegularFile;
    }
    *mode = info.st_mode & 07777;
    return ::access(name.constData(), W_OK) != 0 ? errno : 0;
}

}  // namespace

int OpenForReading(const QString& path) {
    const int fd =
        ::open(NativeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return -1;
    }
    struct stat info {};
    int refusal = 0;
    if (::fstat(fd, &info) != 0) {
        refusal = errno;
    } else if (S_ISDIR(info.st_mode)) {
        refusal = EISDIR;
    } else if (!S_ISREG(info.st_mode)) {
        refusal = kNotRegularFile;
    } else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        refusal = errno;
    }
    if (refusal != 0) {
        ::close(fd);
        errno = refusal;
        return -1;
    }
    return fd;
}

int CreateExclusively(const QString& path, FileAccess access) {
    const mode_t mode = access == FileAccess::OwnerOnly ? 0600 : 0644;
    return ::open(NativeName(path).constData(),
                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, mode);
}

bool NameTaken(const QString& path) {
    struct stat info {};
    return ::lstat(NativeName(path).constData(), &info) == 0 || errno != ENOENT;
}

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

void CloseFilesLeftOpenIn(const QString& folder) {
    const QByteArray prefix = NativeName(QFileInfo(folder).absoluteFilePath()) + '/';
    DIR* descriptors = ::opendir("/proc/self/fd");
    if (descriptors == nullptr) {
        return;
    }
    std::vector<int> left;
    while (const dirent* entry = ::readdir(descriptors)) {
        char target[4096];
        const QByteArray link = QByteArray("/proc/self/fd/") + entry->d_name;
        const ssize_t size = ::readlink(link.constData(), target, sizeof target);
        // A removed file reads as its old path followed by " (deleted)".
        if (size > 0 && QByteArray(target, size).startsWith(prefix)) {
            left.push_back(QByteArray(entry->d_name).toInt());
        }
    }
    ::closedir(descriptors);
    for (const int fd : left) {
        ::close(fd);
    }
}

void ReplaceFileContents(const QString& path, const QByteArray& bytes, FileAccess access) {
    const QByteArray name = NativeName(path);
    mode_t keptMode = 0;
    if (const int refusal = ReplacementRefusal(name, &keptMode)) {
        throw Error(FileErrorMessage(QStringLiteral("создать файл"), path, refusal));
    }
    const QByteArray temporary = TemporaryNameBeside(path);
    const mode_t mode = access == FileAccess::OwnerOnly ? 0600 : 0666;
    const int fd =
        ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0) {
        throw Error(FileErrorMessage(QStringLiteral("создать файл"), path, errno));
    }
    if (access == FileAccess::Default && keptMode != 0) {
        ::fchmod(fd, keptMode);  // the replaced file's permissions stay
    }
    const auto fail = [&](bool stillOpen) {
        const int error = errno;
        if (stillOpen) {
            ::close(fd);
        }
        ::unlink(temporary.constData());
        throw Error(FileErrorMessage(QStringLiteral("записать файл"), path, error));
    };
    if (!WriteAll(fd, bytes)) {
        fail(true);
    }
    if (::close(fd) != 0) {
        fail(false);
    }
    // rename() puts the new file in place whole; were a link planted under the name since the
    // check, it would be replaced, not followed.
    if (::rename(temporary.constData(), name.constData()) != 0) {
        fail(false);
    }
}

void WriteNewFile(const NewFile& file, const QByteArray& bytes) {
    const bool written = WriteAll(file.fd, bytes);
    int error = errno;
    if (::close(file.fd) == 0 && written) {
        return;
    }
    if (written) {
        error = errno;  // the close's: the last bytes did not reach the disk
    }
    ::unlink(NativeName(file.path).constData());
    throw Error(FileErrorMessage(QStringLiteral("записать файл"), file.path, error));
}

bool AppendWhole(int fd, const QByteArray& bytes) {
    const off_t size = ::lseek(fd, 0, SEEK_END);
    if (size < 0) {
        return false;
    }
    if (WriteAll(fd, bytes)) {
        return true;
    }
    const int error = errno != 0 ? errno : EIO;
    if (::ftruncate(fd, size) == 0) {
        ::lseek(fd, size, SEEK_SET);
    }
    errno = error;
    return false;
}

void CloseNewFile(const NewFile& file) {
    ::close(file.fd);
}

void DiscardNewFile(const NewFile& file) {
    ::close(file.fd);
    ::unlink(NativeName(file.path).constData());
}

void CloseAndMove(const NewFile& file, const NewFile& to) {
    const bool closed = ::close(file.fd) == 0;
    int error = errno;
    ::close(to.fd);
    if (closed &&
        ::rename(NativeName(file.path).constData(), NativeName(to.path).constData()) == 0) {
        return;
    }
    if (closed) {
        error = errno;
    }
    ::unlink(NativeName(file.path).constData());
    ::unlink(NativeName(to.path).constData());
    throw Error(FileErrorMessage(QStringLiteral("записать файл"), to.path, error));
}

void WriteNewFile(const QString& path, const QByteArray& bytes) {
    const int fd = CreateExclusively(path);
    if (fd < 0) {
        throw Error(FileErrorMessage(QStringLiteral("создать файл"), path, errno));
    }
    WriteNewFile(NewFile{path, fd}, bytes);
}

// ---- End of the system's file calls ----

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
