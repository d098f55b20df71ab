#pragma once

#include <QFile>
#include <QString>
#include <functional>
#include <string>
#include <vector>

namespace orgvizor {

// Reads a tab-separated UTF-8 text line by line, with the quoting of the result table: a field
// that begins with a double quote runs to the next double quote that stands before a tab, a
// line end or the end of the text, and holds everything in between unchanged (there is no
// escaping, so quotes inside it are kept); any other field runs to the next tab or line end.
// Lines end with CR LF, LF or CR. A byte-order mark at the start is skipped. Fields are handed
// out as the bytes of the file; the reader keeps one buffer, whatever the file's length.
// What one line may hold when the text comes from outside (an earlier table of the folder): a
// longer line is read past without keeping it, so that memory stays bounded whatever the file.
struct TabTextBounds {
    size_t lineBytes = 0;  // the bytes of a line's fields; 0: no bound
    size_t fields = 0;     // 0: no bound
};

class TabTextReader {
  public:
    // Opens the file, a regular one only. Throws Error when it cannot be read. `stopRequested`,
    // when given, is asked before every read from the file; once it holds, reading ends as at
    // the end of the text.
    explicit TabTextReader(const QString& path, TabTextBounds bounds = {},
                           std::function<bool()> stopRequested = {});

    // Reads the next line; false at the end of the text (a last line end starts no new line).
    // A line over the bounds comes back with no fields and lineTooLong().
    bool Next();
    bool lineTooLong() const { return tooLong_; }
    // Whether the line read last ended with a line end (not with the end of the text, as a line
    // cut off by a crash does).
    bool lineEnded() const { return lineEnded_; }
    size_t fieldCount() const { return count_; }
    // The bytes of the file read so far, up to the end of the line read last.
    qint64 position() const { return fileBytes_ - qint64(end_ - pos_); }
    const std::string& field(size_t i) const { return fields_[i]; }

  private:
    int Get() { return pos_ < end_ || Fill() ? static_cast<unsigned char>(buffer_[pos_++]) : -1; }
    int Peek() { return pos_ < end_ || Fill() ? static_cast<unsigned char>(buffer_[pos_]) : -1; }
    bool Fill();
    int AppendUntil(std::string& field, bool quoted);
    void Keep(std::string& field, const char* begin, const char* end);
    std::string& NewField();

    QString path_;
    QFile file_;  // holds the descriptor, which is read directly
    std::vector<char> buffer_;
    size_t pos_ = 0;
    size_t end_ = 0;
    qint64 fileBytes_ = 0;  // what the reads have taken from the file
    std::vector<std::string> fields_;
    size_t count_ = 0;
    bool lineEnded_ = false;
    TabTextBounds bounds_;
    std::function<bool()> stopRequested_;
    size_t lineBytes_ = 0;
    bool tooLong_ = false;
    std::string discarded_;  // the field that takes nothing, once a line is over the bounds
};

}  // namespace orgvizor
