#include "harvest/tab_text_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/error.h"
#include "common/file_error.h"
#include "common/text_file.h"

namespace orgvizor {
namespace {

constexpr size_t kBufferSize = 256 * 1024;

const char* FieldEnd(const char* begin, const char* limit) {
    while (begin < limit && *begin != '\t' && *begin != '\r' && *begin != '\n') {
        ++begin;
    }
    return begin;
}

}  // namespace

TabTextReader::TabTextReader(const QString& path) : path_(path), buffer_(kBufferSize) {
    // Opened and read by the system's calls, whose errno names the reason of a failure.
    const int fd = OpenForReading(path);
    if (fd < 0 || !file_.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        throw Error(FileErrorMessage(QStringLiteral("открыть файл"), path, errno));
    }
    if (Fill() && end_ >= 3 && std::memcmp(buffer_.data(), "\xEF\xBB\xBF", 3) == 0) {
        pos_ = 3;
    }
}

bool TabTextReader::Fill() {
    ssize_t read = 0;
    do {
        read = ::read(file_.handle(), buffer_.data(), buffer_.size());
    } while (read < 0 && errno == EINTR);
    if (read < 0) {
        throw Error(FileErrorMessage(QStringLiteral("прочитать файл"), path_, errno));
    }
    pos_ = 0;
    end_ = static_cast<size_t>(read);
    return end_ > 0;
}

// Appends the bytes before the next double quote (quoted) or the next tab or line end to the
// field; returns that byte, consumed, or -1 at the end of the text.
int TabTextReader::AppendUntil(std::string& field, bool quoted) {
    while (pos_ < end_ || Fill()) {
        const char* begin = buffer_.data() + pos_;
        const char* limit = buffer_.data() + end_;
        const char* stop =
            quoted ? static_cast<const char*>(std::memchr(begin, '"', size_t(limit - begin)))
                   : FieldEnd(begin, limit);
        if (stop == nullptr || stop == limit) {
            field.append(begin, limit);
            pos_ = end_;
            continue;
        }
        field.append(begin, stop);
        pos_ = size_t(stop - buffer_.data()) + 1;
        return static_cast<unsigned char>(*stop);
    }
    return -1;
}

std::string& TabTextReader::NewField() {
    if (count_ == fields_.size()) {
        fields_.emplace_back();
    }
    std::string& field = fields_[count_++];
    field.clear();
    return field;
}

bool TabTextReader::Next() {
    count_ = 0;
    lineEnded_ = false;
    int c = Get();
    if (c < 0) {
        return false;
    }
    for (;;) {
        std::string& field = NewField();
        if (c == '"') {
            for (;;) {
                if (AppendUntil(field, true) < 0) {
                    return true;  // no closing quote: the field runs to the end of the text
                }
                const int next = Peek();
                if (next < 0 || next == '\t' || next == '\r' || next == '\n') {
                    c = Get();
                    break;
                }
                field.push_back('"');  // a quote inside the field
            }
        } else if (c != '\t' && c != '\r' && c != '\n') {
            field.push_back(static_cast<char>(c));
            c = AppendUntil(field, false);
        }
        if (c == '\t') {
            c = Get();
            continue;
        }
        lineEnded_ = c == '\r' || c == '\n';
        if (c == '\r' && Peek() == '\n') {
            Get();
        }
        return true;
    }
}

}  // namespace orgvizor
