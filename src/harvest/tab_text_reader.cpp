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

TabTextReader::TabTextReader(const QString& path, TabTextBounds bounds,
                             std::function<bool()> stopRequested)
    : path_(path), buffer_(kBufferSize), bounds_(bounds), stopRequested_(std::move(stopRequested)) {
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
    if (stopRequested_ && stopRequested_()) {
        pos_ = end_ = 0;
        return false;
    }
    ssize_t read = 0;
    do {
        read = ::read(file_.handle(), buffer_.data(), buffer_.size());
    } while (read < 0 && errno == EINTR);
    if (read < 0) {
        throw Error(FileErrorMessage(QStringLiteral("прочитать файл"), path_, errno));
    }
    pos_ = 0;
    end_ = static_cast<size_t>(read);
    fileBytes_ += read;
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
            Keep(field, begin, limit);
            pos_ = end_;
            continue;
        }
        Keep(field, begin, stop);
        pos_ = size_t(stop - buffer_.data()) + 1;
        return static_cast<unsigned char>(*stop);
    }
    return -1;
}

// Adds the bytes to the field, unless the line has gone over its bounds: then its fields are
// dropped and nothing more is kept until the next line.
void TabTextReader::Keep(std::string& field, const char* begin, const char* end) {
    if (tooLong_) {
        return;
    }
    lineBytes_ += size_t(end - begin);
    if (bounds_.lineBytes != 0 && lineBytes_ > bounds_.lineBytes) {
        tooLong_ = true;
        for (std::string& kept : fields_) {
            std::string().swap(kept);
        }
        count_ = 0;
        return;
    }
    field.append(begin, end);
}

std::string& TabTextReader::NewField() {
    if (!tooLong_ && bounds_.fields != 0 && count_ == bounds_.fields) {
        tooLong_ = true;
        count_ = 0;
    }
    if (tooLong_) {
        discarded_.clear();
        return discarded_;
    }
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
    lineBytes_ = 0;
    tooLong_ = false;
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
                const char quote = '"';
                Keep(field, &quote, &quote + 1);  // a quote inside the field
            }
        } else if (c != '\t' && c != '\r' && c != '\n') {
            const char first = static_cast<char>(c);
            Keep(field, &first, &first + 1);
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
