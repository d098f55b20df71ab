#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace orgvizor {

// An entry of the region, category or activity-code list: the display text exactly as in the
// file, and the code sent to the service ("0" marks an entry that is never searched).
struct ListEntry {
    QString text;
    QString code;
    bool operator==(const ListEntry&) const = default;
};

inline const QString kNeverSearchedCode = QStringLiteral("0");

// One entry per line: split at the first "=", or all display text with the code "0".
std::vector<ListEntry> ParseListEntries(const QStringList& lines);

// The entries of a list file, or nothing when the file does not exist.
std::optional<std::vector<ListEntry>> LoadListFile(const QString& path);

}  // namespace orgvizor
