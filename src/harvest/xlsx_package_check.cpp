/*
 * Reads a saved .xlsx package back and throws an Error when it is not whole. The zip directory at
 * the end of the file is read first, then the data of each entry it lists is unpacked piece by
 * piece and compared with the recorded size and CRC-32. The pieces also go to a check of the
 * content: the sheet has its rows counted and its end tag looked for, while other parts are parsed
 * as XML. The steps share one open file and its position, so the unpacking must directly follow
 * the seek to an entry's data.
 */
#include "harvest/xlsx_package_check.h"

#include <zlib.h>

#include <QFile>
#include <QXmlStreamReader>
#include <array>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "common/shown_path.h"

namespace orgvizor {
namespace {

// Zip signatures as Le reads them, low byte first: the bytes 50 4B 05 06 in the file give
// 0x06054b50.
constexpr quint32 kEndOfDirectory = 0x06054b50;
constexpr quint32 kDirectoryEntry = 0x02014b50;
constexpr quint32 kLocalHeader = 0x04034b50;
// The end record's length when no archive comment follows it.
constexpr qint64 kEndRecordSize = 22;
// Bounds both a read from the file and a piece of inflated output, so memory does not grow with
// the sheet.
constexpr qint64 kChunk = 64 * 1024;

// Reads a little-endian number of up to 4 bytes, starting from the highest: 2E 00 with size 2
// gives 46. The caller must make sure that the bytes are there.
quint32 Le(const QByteArray& bytes, qsizetype at, int size) {
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
    }
    return value;
}

// What the central directory says of one part; the data itself is checked against it later.
struct Entry {
    QString name;
    // 0 for stored data, 8 for deflated; CheckEntry refuses others.
    quint32 method = 0;
    quint32 crc = 0;
    qint64 packedSize = 0;
    qint64 size = 0;
    qint64 headerOffset = 0;
};

class PackageReader {
  public:
    PackageReader(const QString& path, qint64 sheetRows, QString shownAs)
        : file_(path), sheetRows_(sheetRows), shownAs_(std::move(shownAs)) {}

    void Check() {
        if (!file_.open(QIODevice::ReadOnly)) {
            Fail();
        }
        for (const Entry& entry : Directory()) {
            CheckEntry(entry);
        }
    }

  private:
    [[noreturn]] void Fail() const {
        throw Error(QStringLiteral("Книга %1 записана не полностью").arg(ShownPath(shownAs_)));
    }

    // Gives exactly the bytes asked for or fails. A file shorter than the end record leads to a
    // negative offset here: 10 bytes give 10 - 22 = -12.
    QByteArray ReadAt(qint64 offset, qint64 size) {
        if (offset < 0 || !file_.seek(offset)) {
            Fail();
        }
        QByteArray bytes = file_.read(size);
        if (bytes.size() != size) {
            Fail();
        }
        return bytes;
    }

    std::vector<Entry> Directory() {
        // The package is written without an archive comment: the end record closes the file.
        const qint64 end = file_.size() - kEndRecordSize;
        const QByteArray record = ReadAt(end, kEndRecordSize);
        if (Le(record, 0, 4) != kEndOfDirectory) {
            Fail();
        }
        const quint32 count = Le(record, 10, 2);
        const qint64 directorySize = Le(record, 12, 4);
        const qint64 directoryOffset = Le(record, 16, 4);
        const QByteArray directory = ReadAt(directoryOffset, directorySize);
        std::vector<Entry> entries;
        qsizetype at = 0;
        for (quint32 i = 0; i < count; ++i) {
            // 46 bytes is the fixed part of a directory entry. It must fit before the fields are
            // read, or Le would reach past the buffer.
            if (at + 46 > directory.size() || Le(directory, at, 4) != kDirectoryEntry) {
                Fail();
            }
            Entry entry;
            entry.method = Le(directory, at + 10, 2);
            entry.crc = Le(directory, at + 16, 4);
            entry.packedSize = Le(directory, at + 20, 4);
            entry.size = Le(directory, at + 24, 4);
            const qsizetype nameSize = Le(directory, at + 28, 2);
            const qsizetype extraSize = Le(directory, at + 30, 2);
            const qsizetype commentSize = Le(directory, at + 32, 2);
            entry.headerOffset = Le(directory, at + 42, 4);
            if (at + 46 + nameSize > directory.size()) {
                Fail();
            }
            entry.name = QString::fromUtf8(directory.mid(at + 46, nameSize));
            entries.push_back(entry);
            // The name, extra field and comment follow the fixed part: a name of 24 bytes with
            // neither of the others moves on by 70. A step past the end is caught by the size test
            // of the next round.
            at += 46 + nameSize + extraSize + commentSize;
        }
        // A count of zero passes the loop without a single test, so it is refused here.
        if (entries.empty()) {
            Fail();
        }
        return entries;
    }

    void CheckEntry(const Entry& entry) {
        const QByteArray header = ReadAt(entry.headerOffset, 30);
        if (Le(header, 0, 4) != kLocalHeader || (entry.method != 0 && entry.method != 8)) {
            Fail();
        }
        // The lengths come from the local header, whose extra field may differ from the one in the
        // directory. A header at 0 with a name of 19 bytes and no extra field puts the data at 49.
        const qint64 dataOffset = entry.headerOffset + 30 + Le(header, 26, 2) + Le(header, 28, 2);
        if (!file_.seek(dataOffset)) {
            Fail();
        }
        if (entry.name == QLatin1String("xl/worksheets/sheet1.xml")) {
            CheckSheet(entry);
        } else {
            CheckXmlPart(entry);
        }
    }

    // A small part: parsed whole, so that one cut anywhere shows.
    void CheckXmlPart(const Entry& entry) {
        QXmlStreamReader xml;
        const auto take = [&](const char* data, qint64 size) {
            xml.addData(QByteArray(data, size));
            // Takes all tokens the pieces so far allow. Running out of input in the middle shows
            // as a premature end, which the next addData lifts, so only other errors count at this
            // point.
            while (!xml.atEnd() && xml.readNext() != QXmlStreamReader::Invalid) {
            }
            if (xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError) {
                Fail();
            }
        };
        const quint32 crc = entry.method == 0 ? Stored(entry, take) : Inflated(entry, take);
        // The whole document has been given: a premature end now is a cut part.
        if (crc != entry.crc || !xml.atEnd() || xml.hasError()) {
            Fail();
        }
    }

    // The sheet, the one large part: parsing it would double the conversion's time. Its rows are
    // counted ("<row " cannot stand in text or attributes, where "<" is escaped) and its end must
    // be the end tag the library writes last. A failed write cuts everything after it, so a part
    // cut short lacks that end, or rows.
    void CheckSheet(const Entry& entry) {
        static constexpr std::string_view kRowStart = "<row ";
        static constexpr std::string_view kEnd = "</worksheet>";
        qint64 rows = 0;
        size_t matched = 0;  // characters of kRowStart just seen
        std::string tail;
        const auto take = [&](const char* data, qint64 size) {
            for (qint64 i = 0; i < size; ++i) {
                const char c = data[i];
                // The count of matched characters outlives a call, so a tag split between two
                // pieces is still found. "<" occurs only at the start of the pattern, so after a
                // mismatch it is enough to begin again at 1 for "<" and at 0 for the rest: "<<row
                // " counts one row.
                matched = c == kRowStart[matched] ? matched + 1 : (c == '<' ? 1 : 0);
                if (matched == kRowStart.size()) {
                    ++rows;
                    matched = 0;
                }
            }
            tail.append(data, size_t(size));
            // The end tag takes 12 of these bytes, leaving room for 52 of white space after it,
            // and it is found even when two pieces share it.
            if (tail.size() > 64) {
                tail.erase(0, tail.size() - 64);
            }
        };
        const quint32 crc = entry.method == 0 ? Stored(entry, take) : Inflated(entry, take);
        while (!tail.empty() && std::isspace(static_cast<unsigned char>(tail.back()))) {
            tail.pop_back();
        }
        // Rows and tail are complete only now, after the unpacking has passed every piece through
        // take.
        if (crc != entry.crc || rows != sheetRows_ || !std::string_view(tail).ends_with(kEnd)) {
            Fail();
        }
    }

    // Reads uncompressed data from the current file position and returns its CRC-32. Stored data
    // has equal packed and full sizes; a read may give less than asked, but an empty one means the
    // file ended early.
    template <typename Take>
    quint32 Stored(const Entry& entry, Take& take) {
        if (entry.packedSize != entry.size) {
            Fail();
        }
        uLong crc = crc32(0, nullptr, 0);
        for (qint64 left = entry.size; left > 0;) {
            const QByteArray bytes = file_.read(std::min(left, kChunk));
            if (bytes.isEmpty()) {
                Fail();
            }
            crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size()));
            take(bytes.constData(), bytes.size());
            left -= bytes.size();
        }
        return quint32(crc);
    }

    // Inflates the data at the current file position and returns the CRC-32 of the output, handing
    // each piece to take as it appears.
    template <typename Take>
    quint32 Inflated(const Entry& entry, Take& take) {
        z_stream stream{};
        // Negative window bits select raw deflate data, as zip entries carry no zlib header or
        // checksum.
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
            Fail();
        }
        // Frees the inflate state on every way out, including the exceptions thrown by Fail and by
        // take.
        struct End {
            z_stream& s;
            ~End() { inflateEnd(&s); }
        } end{stream};
        std::array<char, kChunk> out{};
        uLong crc = crc32(0, nullptr, 0);
        qint64 produced = 0;
        int status = Z_OK;
        for (qint64 left = entry.packedSize; status != Z_STREAM_END;) {
            const QByteArray in = file_.read(std::min(left, kChunk));
            if (in.isEmpty()) {
                Fail();
            }
            left -= in.size();
            // zlib keeps this pointer between calls, so the piece must live until the inner loop
            // is done with it.
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
            stream.avail_in = uInt(in.size());
            do {
                stream.next_out = reinterpret_cast<Bytef*>(out.data());
                stream.avail_out = uInt(out.size());
                status = inflate(&stream, Z_NO_FLUSH);
                if (status != Z_OK && status != Z_STREAM_END) {
                    Fail();
                }
                const qint64 size = qint64(out.size()) - stream.avail_out;
                crc = crc32(crc, reinterpret_cast<const Bytef*>(out.data()), uInt(size));
                produced += size;
                take(out.data(), size);
            } while (stream.avail_out == 0 && status != Z_STREAM_END);
            // All packed bytes are used and the stream has not reached its end mark: the data was
            // cut.
            if (status != Z_STREAM_END && left == 0) {
                Fail();
            }
        }
        if (produced != entry.size) {
            Fail();
        }
        return quint32(crc);
    }

    QFile file_;
    qint64 sheetRows_;
    QString shownAs_;
};

}  // namespace

// The first path is the file that is read; the last one only names the workbook in the error.
void CheckWorkbookPackage(const QString& path, qint64 sheetRows, const QString& workbookPath) {
    PackageReader(path, sheetRows, workbookPath).Check();
}

}  // namespace orgvizor
