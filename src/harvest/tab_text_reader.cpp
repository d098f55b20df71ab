#include "harvest/tab_text_reader.h"

#include <cstring>

#include "common/error.h"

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

TabTextReader::TabTextReader(const QString& path) : path_(path), file_(path), buffer_(kBufferSize) {
    if (!file_.open(QIODevice::ReadOnly)) {
        throw Error(
            QStringLiteral("Не удалось открыть файл %1: %2").arg(path, file_.errorString()));
    }
    if (Fill() && end_ >= 3 && std::memcmp(buffer_.data(), "\xEF\xBB\xBF", 3) == 0) {
        pos_ = 3;
    }
}

bool TabTextReader::Fill() {
    const qint64 read = file_.read(buffer_.data(), static_cast<qint64>(buffer_.size()));
    if (read < 0) {
        throw Error(
            QStringLiteral("Не удалось прочитать файл %1: %2").arg(path_, file_.errorString()));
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
