/*
 * Loads the reference lists, saved selections, settings and taxpayer numbers into one
 * StartupFiles, turning each Error thrown on the way into text kept beside the part it concerns.
 * The lists come before the check of the selections, which compares saved lines with loaded
 * entries. One index, the value of ReferenceList, ties together a row of kListFiles, a loaded list
 * and its selection.
 */
#include "common/startup_files.h"

#include <QSet>

#include "common/error.h"

namespace orgvizor {
namespace {

// Rows must stand in the order of ReferenceList's values: FilesOf indexes by them, and
// LoadStartupFiles fills lists and selections by the same position. A swapped row would pair a
// list with another list's file.
const std::array<ReferenceListFiles, kReferenceListCount> kListFiles = {{
    {"cities.txt", "selection1.txt", "(77) Москва",
     "Программа не нашла файл с городами, Вам необходимо распаковать архив программы полностью, "
     "со всеми файлами"},
    {"categories.txt", "selection2.txt", "Безопасность, охрана",
     "Программа не нашла файл с рубриками, Вам необходимо распаковать архив программы полностью, "
     "со всеми файлами"},
    {"okved.txt", "selection3.txt", "Сельское, лесное хозяйство, охота, рыболовство и рыбоводство",
     "Программа не нашла файл с ОКВЭД, Вам необходимо распаковать архив программы полностью, со "
     "всеми файлами"},
}};

// An empty result from LoadListFile means there is no file, while a thrown Error means the file
// could not be read, so `missing` and `error` are never both set.
LoadedList LoadList(const QString& path) {
    LoadedList list;
    try {
        auto entries = LoadListFile(path);
        if (entries) {
            list.entries = std::move(*entries);
        } else {
            list.missing = true;
        }
    } catch (const Error& e) {
        list.error = e.text();
    }
    return list;
}

// The default line stands in for a missing file alone. A file that exists keeps its own lines, and
// after an Error the lines stay empty and the encoding stays Ansi.
SavedSelection LoadSelection(const QString& path, const char* defaultLine) {
    SavedSelection selection;
    try {
        const auto saved = ReadTextFile(path);
        if (saved) {
            selection.lines = SplitLines(saved->text);
            selection.encoding = saved->encoding;
        } else {
            selection.lines = QStringList{QString::fromUtf8(defaultLine)};
            selection.missing = true;
        }
    } catch (const Error& e) {
        selection.error = e.text();
    }
    return selection;
}

}  // namespace

const ReferenceListFiles& FilesOf(ReferenceList list) {
    return kListFiles[size_t(list)];
}

QStringList DefaultInnLines() {
    return {QStringLiteral("7721247656"), QStringLiteral("7453320202")};
}

StartupFiles LoadStartupFiles(const QString& folder, const QDate& today) {
    StartupFiles files;
    for (size_t i = 0; i < kListFiles.size(); ++i) {
        files.lists[i] = LoadList(folder + QString::fromUtf8(kListFiles[i].listFile));
    }
    files.settings =
        LoadStoredSettings(folder + QStringLiteral("settings.ini"), today, &files.settingsError);
    for (size_t i = 0; i < kListFiles.size(); ++i) {
        files.selections[i] = LoadSelection(folder + QString::fromUtf8(kListFiles[i].selectionFile),
                                            kListFiles[i].defaultSelection);
    }
    for (size_t i = 0; i < kListFiles.size(); ++i) {
        SavedSelection& selection = files.selections[i];
        const std::vector<ListEntry>& entries = files.lists[i].entries;
        // Against an empty list every saved line would be reported as unmatched.
        if (entries.empty() || selection.missing) {
            // A list missing or unreadable is said as such; a default line is no saved one.
            continue;
        }
        // Both sides are case-folded, as in SelectedEntries, so that a line reported here is one
        // that selects nothing: "(77) МОСКВА" matches the entry "(77) Москва".
        QSet<QString> known;
        for (const ListEntry& entry : entries) {
            known.insert(entry.text.toCaseFolded());
        }
        for (const QString& line : selection.lines) {
            // Trimming serves the blank test only. The lookup takes the line whole, so a trailing
            // space that the entry lacks makes it unmatched.
            if (!line.trimmed().isEmpty() && !known.contains(line.toCaseFolded())) {
                selection.unmatched.append(line);
            }
        }
    }
    try {
        files.inns = ReadTextFile(folder + QStringLiteral("inns.txt"));
    } catch (const Error& e) {
        // `inns` stays empty here just as it does for a missing file; only this text tells the two
        // apart.
        files.innsError = e.text();
    }
    return files;
}

// Goes by the `unmatched` lines that LoadStartupFiles collected. Lines A and B left over in
// selection2.txt give "в selection2.txt не найдены в списке: A; B".
QStringList UnmatchedSelectionTexts(const StartupFiles& files) {
    QStringList texts;
    for (size_t i = 0; i < kListFiles.size(); ++i) {
        const QStringList& unmatched = files.selections[i].unmatched;
        if (!unmatched.isEmpty()) {
            texts.append(QStringLiteral("в ") + QString::fromUtf8(kListFiles[i].selectionFile) +
                         QStringLiteral(" не найдены в списке: ") +
                         unmatched.join(QStringLiteral("; ")));
        }
    }
    return texts;
}

void WriteSelectionFile(const QString& folder, ReferenceList list, const QStringList& lines,
                        TextEncoding readIn) {
    // Selections are written in the ANSI code page, as the Windows tool writes them; one read in
    // a form without a mark keeps it, as whoever wrote it (that tool, Notepad) reads it.
    const TextEncoding encoding =
        readIn == TextEncoding::Windows1251 || readIn == TextEncoding::Utf8 ? readIn
                                                                            : TextEncoding::Ansi;
    WriteTextLines(folder + QString::fromUtf8(FilesOf(list).selectionFile), lines, encoding);
}

std::vector<ListEntry> SelectedEntries(const std::vector<ListEntry>& list,
                                       const QStringList& savedLines) {
    // The set drops repeated lines and their order, so the result follows the order of `list`.
    // Entries that share a text are all selected by one line.
    QSet<QString> wanted;
    for (const QString& line : savedLines) {
        wanted.insert(line.toCaseFolded());
    }
    std::vector<ListEntry> selected;
    for (const ListEntry& entry : list) {
        if (wanted.contains(entry.text.toCaseFolded())) {
            selected.push_back(entry);
        }
    }
    return selected;
}

}  // namespace orgvizor
