/*
 * Writes the result table through a file descriptor that the object owns from construction until
 * Close. The header and each row are put together in memory as one line and handed to WriteAll,
 * which alone writes bytes and moves completeSize_ forward. When a write fails, the file is cut
 * back to completeSize_ and the error is thrown. Header and rows take their column count from the
 * same flag, so their widths agree.
 */
#include "harvest/result_table.h"

#include <unistd.h>

#include <cerrno>

#include "common/error.h"
#include "common/file_error.h"
#include "common/shown_path.h"
#include "common/text_helpers.h"

namespace orgvizor {
namespace {

const QByteArray kByteOrderMark("\xEF\xBB\xBF");
const QByteArray kLineEnd("\r\n");
const QString kFieldSeparator = QStringLiteral("\"\t\"");

QString JoinFields(const QStringList& fields) {
    return QLatin1Char('"') + fields.join(kFieldSeparator) + QLatin1Char('"');
}

}  // namespace

QString TableText(const QString& value) {
    return QuotesToApostrophes(FlattenLineBreaks(value));
}

QString HeaderLine(bool withFleet) {
    const auto& names = ColumnNames();
    const int count = withFleet ? kFleetColumnCount : kBaseColumnCount;
    return JoinFields(QStringList(names.begin(), names.begin() + count));
}

// As JoinFields over the cleaned values, in one text made to size.
QString AssembleRowLine(const CompanyRow& row, bool withFleet) {
    const int count = withFleet ? kFleetColumnCount : kBaseColumnCount;
    // Two outer quotes and a three-character separator between neighbours: 3 columns need 2 + 2 *
    // 3 = 8 characters besides the values. This only sets the reserve, so a wrong estimate costs
    // time, not text.
    qsizetype length = 2 + (count - 1) * kFieldSeparator.size();
    for (int i = 0; i < count; ++i) {
        length += row.values[static_cast<size_t>(i)].size();
    }
    QString line;
    line.reserve(length);
    line += QLatin1Char('"');
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            line += kFieldSeparator;
        }
        const QString& value = row.values[static_cast<size_t>(i)];
        // A tab or line break inside a value would shift the columns or split the line.
        line += i == kCardLink ? FlattenLineBreaks(value) : TableText(value);
    }
    line += QLatin1Char('"');
    return line;
}

ResultTable::ResultTable(const QString& path, bool withFleet)
    : ResultTable(NewFile{path, CreateExclusively(path)}, withFleet) {}

ResultTable::ResultTable(const NewFile& file, bool withFleet)
    : path_(file.path), withFleet_(withFleet), fd_(file.fd) {
    if (fd_ < 0) {
        throw Error(FileErrorMessage(QStringLiteral("создать файл"), path_, errno));
    }
    try {
        WriteAll(kByteOrderMark + HeaderLine(withFleet).toUtf8() + kLineEnd);
    } catch (...) {
        Close();  // no destructor runs for a constructor that throws
        throw;
    }
}

ResultTable::~ResultTable() {
    Close();
}

void ResultTable::Append(const CompanyRow& row) {
    WriteAll(AssembleRowLine(row, withFleet_).toUtf8() + kLineEnd);
    ++rowsWritten_;
}

// Can be called twice: fd_ becomes -1, so the destructor does nothing after an explicit Close, and
// a later Append throws.
void ResultTable::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

void ResultTable::WriteAll(const QByteArray& bytes) {
    if (fd_ < 0) {
        throw FileWriteError(QStringLiteral("Файл %1 закрыт").arg(ShownPath(path_)));
    }
    const char* data = bytes.constData();
    size_t left = static_cast<size_t>(bytes.size());
    while (left > 0) {
        // The system may take only part of the bytes: if 60 of 100 go in, the next pass writes the
        // other 40.
        const ssize_t written = ::write(fd_, data, left);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            // Take back a partly written line, so the file keeps only complete lines.
            const int error = errno;
            // Truncating does not move the file offset. Without the seek, a later write would
            // start past the end and leave a gap of zero bytes.
            if (::ftruncate(fd_, completeSize_) == 0) {
                ::lseek(fd_, completeSize_, SEEK_SET);
            }
            throw FileWriteError(FileErrorMessage(QStringLiteral("записать в файл"), path_, error));
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    completeSize_ += static_cast<off_t>(bytes.size());
}

}  // namespace orgvizor
