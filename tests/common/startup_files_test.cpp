/*
 * Checks that the reference lists and the user's saved selections load correctly from a folder,
 * whatever encoding each file was saved in. A table of six files is written to a temporary folder,
 * LoadStartupFiles reads them together, and the selections are matched against the entries of
 * their lists. Selections are then written back and compared as bytes. Two further tests cover
 * selection lines that match no entry: they are reported by file name, unless the list itself is
 * absent or empty.
 */
#include "common/startup_files.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QStringEncoder>
#include <QTemporaryDir>

#include "common/text_codec.h"
#include "support/test_files.h"

namespace orgvizor {
namespace {

using testing::ReadTestFile;
using testing::WriteTestFileIn;

// The forms in which users' editors save the start-up files: Notepad of Windows 10 and 11 saves
// UTF-8 without a mark, older ones and the Windows tool windows-1251.
enum class Form { Utf8, Utf8Mark, Windows1251, Utf16LeMark, Utf16BeMark };

// Gives the bytes an editor would save for the text in one form; the marks are added by hand in
// front of the encoded text.
QByteArray Encoded(const QString& text, Form form) {
    switch (form) {
        case Form::Utf8:
            return text.toUtf8();
        case Form::Utf8Mark:
            return "\xEF\xBB\xBF" + text.toUtf8();
        case Form::Windows1251:
            return EncodeCharset(text, "WINDOWS-1251");
        case Form::Utf16LeMark:
            // The encoder's encode returns a temporary proxy, not a byte array, so it is converted
            // explicitly before it is joined to the mark.
            return "\xFF\xFE" + QByteArray(QStringEncoder(QStringConverter::Utf16LE).encode(text));
        // The last form leaves the switch and is handled by the final return, so the function
        // returns on every path without a default label, and a compiler can still warn about a
        // form added to the enum but not here.
        case Form::Utf16BeMark:
            break;
    }
    return "\xFE\xFF" + QByteArray(QStringEncoder(QStringConverter::Utf16BE).encode(text));
}

// Names the form in the trace of a failed check.
const char* FormName(Form form) {
    switch (form) {
        case Form::Utf8:
            return "UTF-8";
        case Form::Utf8Mark:
            return "UTF-8 with a mark";
        case Form::Windows1251:
            return "windows-1251";
        case Form::Utf16LeMark:
            return "UTF-16 LE";
        case Form::Utf16BeMark:
            break;
    }
    return "UTF-16 BE";
}

// A file's name and its contents in UTF-8, from which the other forms are made.
struct FolderFile {
    const char* name;
    const char* text;
};

// The order matters: the three lists come first, then their selections in the order of
// ReferenceList, because the test below finds the selection file of list i at index 3 + i. The
// number of entries and the positions checked there depend on these texts too.
const FolderFile kFiles[] = {
    {"cities.txt", "(77) Москва=77\r\n      Зеленоград=77\r\n(78) Санкт-Петербург=78\r\n"},
    {"categories.txt", "Безопасность, охрана=-80\r\nСтроительство=-41\r\n"},
    {"okved.txt", "Сельское хозяйство=A\r\nОбрабатывающие производства=C\r\n"},
    {"selection1.txt", "(78) Санкт-Петербург\r\n      Зеленоград\r\n"},
    {"selection2.txt", "Строительство\r\n"},
    {"selection3.txt", "Обрабатывающие производства\r\n"},
};

// Each start-up file in each form, among the others in UTF-8 with a mark: the lists read as
// their entries, the selections select them, and a selection written back in the encoding it
// was read in is the file it was where that form has no mark.
TEST(StartupFiles, EachFileReadsInEveryFormAndSelectionsKeepTheirs) {
    // Six files in five forms make 30 rounds, each with a fresh folder and a single file that
    // departs from UTF-8 with a mark. A failure thus points to one file and one form.
    for (const FolderFile& tested : kFiles) {
        for (Form form : {Form::Utf8, Form::Utf8Mark, Form::Windows1251, Form::Utf16LeMark,
                          Form::Utf16BeMark}) {
            SCOPED_TRACE(std::string(tested.name) + " in " + FormName(form));
            QTemporaryDir dir;
            for (const FolderFile& file : kFiles) {
                const QString text = QString::fromUtf8(file.text);
                // Both names refer to elements of the same table, so comparing addresses tells
                // whether this is the file under test.
                WriteTestFileIn(dir, file.name,
                                Encoded(text, &file == &tested ? form : Form::Utf8Mark));
            }
            const QString folder = dir.path() + '/';
            const StartupFiles files = LoadStartupFiles(folder, QDate(2026, 3, 1));
            // This one is an ASSERT because the next lines index the entries; with fewer than
            // three they would read past the end.
            ASSERT_EQ(files.List(ReferenceList::Regions).entries.size(), 3u);
            EXPECT_EQ(files.List(ReferenceList::Regions).entries[2].text, "(78) Санкт-Петербург");
            // The leading blanks belong to the entry's text and must survive loading, since
            // selections are matched with them.
            EXPECT_EQ(files.List(ReferenceList::Regions).entries[1].text, "      Зеленоград");
            EXPECT_EQ(files.List(ReferenceList::Categories).entries[0].text,
                      "Безопасность, охрана");
            EXPECT_EQ(files.List(ReferenceList::Okved).entries[1].text,
                      "Обрабатывающие производства");
            // Entries selected per list, in ReferenceList order: selection1.txt has two lines that
            // match, the other two files one each.
            const size_t wanted[] = {2, 1, 1};
            for (int i = 0; i < kReferenceListCount; ++i) {
                const ReferenceList list = ReferenceList(i);
                EXPECT_EQ(
                    SelectedEntries(files.List(list).entries, files.Selection(list).lines).size(),
                    wanted[i])
                    << FilesOf(list).selectionFile << ": "
                    << files.Selection(list).lines.join('|').toStdString();
                EXPECT_EQ(files.Selection(list).unmatched, QStringList());
            }
            EXPECT_EQ(UnmatchedSelectionTexts(files), QStringList());

            for (int i = 0; i < kReferenceListCount; ++i) {
                const ReferenceList list = ReferenceList(i);
                const QString path = folder + FilesOf(list).selectionFile;
                // The bytes are read before the write, which goes to the same path.
                const QByteArray before = ReadTestFile(path);
                WriteSelectionFile(folder, list, files.Selection(list).lines,
                                   files.Selection(list).encoding);
                // The other selections are written back as well, but they were in UTF-8 with a
                // mark in this round; the comparison is for the file whose form is being tested.
                // While a list file is under test, no index matches and nothing is compared.
                if (&tested != &kFiles[3 + i]) {
                    continue;
                }
                const QByteArray after = ReadTestFile(path);
                // These two forms have no mark, so the encoding remembered from loading must give
                // back the same bytes.
                if (form == Form::Utf8 || form == Form::Windows1251) {
                    EXPECT_EQ(after, before);
                } else {  // written in the ANSI code page, as the Windows tool writes them
                    EXPECT_EQ(after, EncodeAnsi(QString::fromUtf8(tested.text)));
                }
            }
        }
    }
}

TEST(StartupFiles, SelectionLinesThatMatchNoEntryAreSaid) {
    QTemporaryDir dir;
    for (const FolderFile& file : kFiles) {
        // The table's bytes go out as they are, UTF-8 without a mark; the writes after the loop
        // replace two of the selections.
        WriteTestFileIn(dir, file.name, QByteArray(file.text));
    }
    // Blank lines select nothing and are no entry missed; letter case does not count.
    WriteTestFileIn(dir, "selection1.txt",
                    "(99) Нигде\r\n\r\n   \r\n(78) САНКТ-Петербург\r\nЗеленоград\r\n");
    WriteTestFileIn(dir, "selection3.txt", "Нет такого ОКВЭД\r\n");
    const StartupFiles files = LoadStartupFiles(dir.path() + '/', QDate(2026, 3, 1));
    // Zeленоград is missed because the list has it with six leading blanks, so blanks count where
    // letter case doesn't. The upper-case Petersburg line matches and isn't reported.
    EXPECT_EQ(files.Selection(ReferenceList::Regions).unmatched,
              (QStringList{"(99) Нигде", "Зеленоград"}));
    // One text per file with misses, its lines joined by semicolons. The selection of categories
    // matched fully and gives no text.
    EXPECT_EQ(UnmatchedSelectionTexts(files),
              (QStringList{"в selection1.txt не найдены в списке: (99) Нигде; Зеленоград",
                           "в selection3.txt не найдены в списке: Нет такого ОКВЭД"}));
}

// Covers both ways a list can have no entries: the regions file is never written, and the
// categories file exists but is empty. Without entries every selection line would count as missed,
// so neither selection file may be reported.
TEST(StartupFiles, SelectionsOfAListThatHasNoEntriesAreNotSaidMissed) {
    QTemporaryDir dir;
    WriteTestFileIn(dir, "selection1.txt", "(99) Нигде\r\n");
    WriteTestFileIn(dir, "categories.txt", "");
    WriteTestFileIn(dir, "selection2.txt", "Нет такой рубрики\r\n");
    const StartupFiles files = LoadStartupFiles(dir.path() + '/', QDate(2026, 3, 1));
    EXPECT_TRUE(files.List(ReferenceList::Regions).missing);
    EXPECT_EQ(UnmatchedSelectionTexts(files), QStringList());
}

}  // namespace
}  // namespace orgvizor
