#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

#include "common/list_entry.h"
#include "common/stored_settings.h"
#include "common/text_file.h"

namespace orgvizor {

// The three reference lists, in the order they are loaded and shown.
enum class ReferenceList { Regions = 0, Categories = 1, Okved = 2 };
inline constexpr int kReferenceListCount = 3;

// The files of a reference list: the list, the saved selection and its default line, and the
// warning when the list file is missing.
struct ReferenceListFiles {
    const char* listFile;
    const char* selectionFile;
    const char* defaultSelection;
    const char* missingMessage;
};
const ReferenceListFiles& FilesOf(ReferenceList list);

inline const QString kListMissingTitle = QStringLiteral("Архив распакован не полностью");

// A reference list as loaded: its entries, and what stood in the way when there are none.
struct LoadedList {
    std::vector<ListEntry> entries;
    bool missing = false;  // no list file: the warning of FilesOf(...).missingMessage applies
    QString error;         // the file exists but cannot be read
};

// A saved selection: the saved lines (the default line when no file exists), the encoding the
// file was read in, the error when it exists but cannot be read (nothing is selected then), and
// the saved lines, blank ones aside, that match no entry of a list that has entries.
struct SavedSelection {
    QStringList lines;
    TextEncoding encoding = TextEncoding::Ansi;
    QString error;
    QStringList unmatched;
    bool missing = false;  // no file: `lines` hold the default line
};

// Everything the programs read from the working folder at start-up. Nothing here throws: a
// settings file that cannot be read counts as empty, and any file that cannot be read leaves
// its part empty with the error's text, for the program to show.
struct StartupFiles {
    std::array<LoadedList, kReferenceListCount> lists;
    StoredSettings settings;
    QString settingsError;  // the settings file exists but cannot be read
    std::array<SavedSelection, kReferenceListCount> selections;
    std::optional<TextFileContent> inns;  // nothing: no file, or one that cannot be read
    QString innsError;

    const LoadedList& List(ReferenceList list) const { return lists[size_t(list)]; }
    const SavedSelection& Selection(ReferenceList list) const { return selections[size_t(list)]; }
};

// `folder` ends with its separator; `today` fixes the default dates of the settings.
StartupFiles LoadStartupFiles(const QString& folder, const QDate& today);

// The log's texts (without the time stamp's ": ") about the saved selections' lines that match
// no entry, one per selection file that has any: "в selection1.txt не найдены в списке: …".
QStringList UnmatchedSelectionTexts(const StartupFiles& files);

// Writes a selection's lines (each followed by CR LF) into its file of `folder`, in the encoding
// the file was read in (SavedSelection::encoding) where that is a form without a mark (UTF-8,
// windows-1251), else in the ANSI code page. Throws Error on failure.
void WriteSelectionFile(const QString& folder, ReferenceList list, const QStringList& lines,
                        TextEncoding readIn);

// The taxpayer-number lines before any file is loaded.
QStringList DefaultInnLines();

// Entries whose display text equals one of the saved lines, ignoring letter case.
std::vector<ListEntry> SelectedEntries(const std::vector<ListEntry>& list,
                                       const QStringList& savedLines);

}  // namespace orgvizor
