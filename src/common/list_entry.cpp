/*
 * Turns the lines of a text file into pairs of display text and code, in file order and with
 * repeats kept.
 */
#include "common/list_entry.h"

#include "common/text_file.h"

namespace orgvizor {

std::vector<ListEntry> ParseListEntries(const QStringList& lines) {
    std::vector<ListEntry> entries;
    entries.reserve(static_cast<size_t>(lines.size()));
    for (const QString& line : lines) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0) {
            entries.push_back({line, kNeverSearchedCode});
        } else {
            // "A=1=2" gives the text "A" and the code "1=2"; "A=" gives an empty code, not "0".
            entries.push_back({line.left(equals), line.mid(equals + 1)});
        }
    }
    return entries;
}

std::optional<std::vector<ListEntry>> LoadListFile(const QString& path) {
    auto lines = ReadTextLines(path);
    if (!lines) {
        return std::nullopt;
    }
    return ParseListEntries(*lines);
}

}  // namespace orgvizor
