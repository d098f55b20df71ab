#include "common/profile_writer.h"

#include <optional>

#include "common/log_line.h"
#include "common/text_file.h"

namespace orgvizor {
namespace {

// One line of the file: its text, its line end ("" for a last line without one) and, for
// encodings that keep ASCII bytes as they are, the original bytes of the text, so that lines the
// writer does not touch are written back exactly.
struct ProfileLine {
    QString text;
    QString ending;
    QByteArray raw;
    bool changed = false;
};

bool AsciiCompatible(TextEncoding encoding) {
    return encoding == TextEncoding::Ansi || encoding == TextEncoding::Utf8Bom ||
           encoding == TextEncoding::Utf8 || encoding == TextEncoding::Windows1251;
}

QByteArray BomOf(TextEncoding encoding) {
    return EncodeText(QString(), encoding);
}

// A line's text as the reader sees it within the whole file. Decoding the bytes behind the
// file's own mark gives the text in that encoding; a line after the first is decoded behind a
// line break, because on its own a line that begins with the bytes of a mark (two files joined
// into one) would lose them as a mark, while within the file they are a character of the line.
QString DecodeLine(const QByteArray& bytes, TextEncoding encoding, bool first) {
    if (first) {
        return DecodeAs(BomOf(encoding) + bytes, encoding);
    }
    return DecodeAs(BomOf(encoding) + '\n' + bytes, encoding).mid(1);
}

QByteArray EncodeWithout(const QString& text, TextEncoding encoding) {
    return EncodeText(text, encoding).mid(BomOf(encoding).size());
}

std::vector<ProfileLine> SplitAsciiCompatible(const QByteArray& body, TextEncoding encoding) {
    std::vector<ProfileLine> lines;
    qsizetype start = 0;
    const qsizetype size = body.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = body.at(i);
        if (c != '\r' && c != '\n') {
            continue;
        }
        ProfileLine line;
        line.raw = body.mid(start, i - start);
        line.text = DecodeLine(line.raw, encoding, lines.empty());
        if (c == '\r' && i + 1 < size && body.at(i + 1) == '\n') {
            line.ending = QStringLiteral("\r\n");
            ++i;
        } else {
            line.ending = QChar::fromLatin1(c);
        }
        lines.push_back(line);
        start = i + 1;
    }
    if (start < size) {
        ProfileLine line;
        line.raw = body.mid(start);
        line.text = DecodeLine(line.raw, encoding, lines.empty());
        lines.push_back(line);
    }
    return lines;
}

std::vector<ProfileLine> SplitText(const QString& text) {
    std::vector<ProfileLine> lines;
    for (TextLine& line : SplitLinesKeepingEnds(text)) {
        lines.push_back({std::move(line.text), std::move(line.ending), {}, false});
    }
    return lines;
}

// The section a header line opens, or nothing when the line is no header.
bool SectionHeader(const QString& text, QString* name) {
    const QString line = text.trimmed();
    if (!line.startsWith(QLatin1Char('['))) {
        return false;
    }
    const qsizetype close = line.indexOf(QLatin1Char(']'));
    *name = (close < 0 ? line.mid(1) : line.mid(1, close - 1)).trimmed();
    return true;
}

// The key of a key line, or nothing for comments and lines without a key.
bool KeyOf(const QString& text, QString* key) {
    const QString line = text.trimmed();
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals <= 0 || line.startsWith(QLatin1Char(';'))) {
        return false;
    }
    *key = line.left(equals).trimmed();
    return true;
}

ProfileLine NewLine(const QString& text) {
    ProfileLine line;
    line.text = text;
    line.ending = QStringLiteral("\r\n");
    line.changed = true;
    return line;
}

// Gives the line before `index` a line end when it is the file's last line without one.
void EndPreviousLine(std::vector<ProfileLine>& lines, size_t index) {
    if (index > 0 && lines[index - 1].ending.isEmpty()) {
        lines[index - 1].ending = QStringLiteral("\r\n");
    }
}

void ApplyValue(std::vector<ProfileLine>& lines, const QString& section, const ProfileValue& v) {
    // The first matching key of any section of that name takes the value.
    bool inSection = false;
    std::optional<size_t> header;
    for (size_t i = 0; i < lines.size(); ++i) {
        QString name;
        if (SectionHeader(lines[i].text, &name)) {
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            if (inSection && !header) {
                header = i;
            }
            continue;
        }
        QString key;
        if (inSection && KeyOf(lines[i].text, &key) &&
            key.compare(v.key, Qt::CaseInsensitive) == 0) {
            lines[i].text = key + QLatin1Char('=') + v.value;
            lines[i].changed = true;
            return;
        }
    }
    const QString keyLine = v.key + QLatin1Char('=') + v.value;
    if (header) {
        // A new key goes after the last non-blank line of the first section of that name.
        size_t lastContent = *header;
        QString name;
        for (size_t j = *header + 1; j < lines.size() && !SectionHeader(lines[j].text, &name);
             ++j) {
            if (!lines[j].text.trimmed().isEmpty()) {
                lastContent = j;
            }
        }
        const size_t at = lastContent + 1;
        EndPreviousLine(lines, at);
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), NewLine(keyLine));
        return;
    }
    EndPreviousLine(lines, lines.size());
    lines.push_back(NewLine(QLatin1Char('[') + section + QLatin1Char(']')));
    lines.push_back(NewLine(keyLine));
}

}  // namespace

void WriteProfileValues(const QString& path, const QString& section,
                        const std::vector<ProfileValue>& values) {
    const std::optional<QByteArray> existing = ReadFileBytes(path);
    const QByteArray bytes = existing.value_or(QByteArray());
    const TextEncoding encoding = DetectEncoding(bytes);
    const QByteArray bom = BomOf(encoding);
    std::vector<ProfileLine> lines = AsciiCompatible(encoding)
                                         ? SplitAsciiCompatible(bytes.mid(bom.size()), encoding)
                                         : SplitText(DecodeAs(bytes, encoding));
    for (const ProfileValue& value : values) {
        ApplyValue(lines, section, value);
    }
    QByteArray out = bom;
    for (const ProfileLine& line : lines) {
        const bool keepRaw = AsciiCompatible(encoding) && !line.changed;
        out += keepRaw ? line.raw : EncodeWithout(line.text, encoding);
        out += EncodeWithout(line.ending, encoding);
    }
    if (out == bytes && existing) {
        return;
    }
    ReplaceFileContents(path, out);
}

QString FormatProfileDate(const QDate& date, const QLocale& locale) {
    return locale.toString(date, ShortDateFormat(locale));
}

}  // namespace orgvizor
