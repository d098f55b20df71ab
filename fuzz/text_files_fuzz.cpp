// The list and text-file readers: byte-order mark detection, decoding, line splitting and the
// "display text=code" entries, on any bytes read from a file.

#include <QStringList>

#include "common/list_entry.h"
#include "common/text_file.h"
#include "fuzz_target.h"
#include "scratch_file.h"

namespace {

using orgvizor::fuzz::Require;

// An entry gives back its line: the display text, and the code after "=" when there was one.
void CheckEntries(const QStringList& lines) {
    const auto entries = orgvizor::ParseListEntries(lines);
    Require(entries.size() == static_cast<size_t>(lines.size()), "one entry per line");
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto& entry = entries[static_cast<size_t>(i)];
        const QString& line = lines.at(i);
        const QString rebuilt = line.contains(QLatin1Char('='))
                                    ? entry.text + QLatin1Char('=') + entry.code
                                    : entry.text;
        Require(rebuilt == line, "an entry does not give back its line", line);
        Require(!entry.text.contains(QLatin1Char('=')), "a display text holds '='", line);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = orgvizor::fuzz::Bytes(data, size);
    orgvizor::TextEncoding encoding = orgvizor::TextEncoding::Ansi;
    const QString text = orgvizor::DecodeText(bytes, &encoding);

    // Written back in the encoding it was read in (as inns.txt is), the text reads the same.
    const QByteArray written = orgvizor::EncodeText(text, encoding);
    if (encoding == orgvizor::TextEncoding::Windows1251) {
        // Every byte but 0x98, which windows-1251 leaves without a character, is one and comes
        // back as it was.
        Require(bytes.contains('\x98') || written == bytes,
                "a windows-1251 file does not come back byte for byte");
        Require(orgvizor::DecodeAs(written, encoding) == text,
                "the text does not survive writing in windows-1251");
    } else {
        orgvizor::TextEncoding again = orgvizor::TextEncoding::Ansi;
        const QString reread = orgvizor::DecodeText(written, &again);
        Require(again == encoding, "the encoding does not survive writing");
        Require(reread == text, "the text does not survive writing in its own encoding");
    }

    const QStringList lines = orgvizor::SplitLines(text);
    for (const QString& line : lines) {
        Require(!line.contains(QLatin1Char('\r')) && !line.contains(QLatin1Char('\n')),
                "a line holds a line break", line);
    }
    CheckEntries(lines);

    // The path-based readers give the same as the steps above.
    const QString path = orgvizor::fuzz::ScratchPath(QStringLiteral("list.txt"));
    orgvizor::fuzz::WriteBytes(path, bytes);
    const auto fromFile = orgvizor::LoadListFile(path);
    Require(fromFile && *fromFile == orgvizor::ParseListEntries(lines),
            "LoadListFile differs from decoding the bytes");
    return 0;
}
