/*
 * Checks how TabTextReader cuts a file into lines and fields, by writing bytes to a temporary file
 * and comparing all that is read back. ReadAllLines drives the reader as its users must: Next
 * moves to a line and returns false at the end, and fieldCount and field describe the line it
 * moved to. Small texts pin down the quoting rules, a large one the refilling of the buffer, and
 * the last test the errors on opening.
 */
#include "harvest/tab_text_reader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "common/error.h"
#include "common/shown_path.h"
#include "support/test_files.h"
#include "support/thrown_error.h"

namespace orgvizor {
namespace {

using testing::ThrownErrorText;
using testing::WriteTestFileIn;
using Lines = std::vector<std::vector<std::string>>;

Lines ReadAllLines(const QString& path) {
    TabTextReader reader(path);
    Lines lines;
    while (reader.Next()) {
        std::vector<std::string> fields;
        // The fields are copied into strings of their own, so the result stays valid after the
        // reader has moved on and is gone.
        for (size_t i = 0; i < reader.fieldCount(); ++i) {
            fields.push_back(reader.field(i));
        }
        lines.push_back(fields);
    }
    return lines;
}

TEST(TabTextReader, LinesAndFieldsWithTheQuotingOfTheTable) {
    // A quote closes a quoted field only before a tab, a line end or the end of the text;
    // elsewhere it belongs to the value. In "x"y" the middle quote is followed by y and stays,
    // while the last one stands before the tab and closes. An empty line counts as a line with one
    // empty field, but the line end that finishes the text opens no further line.
    const struct {
        const char* what;
        QByteArray text;
        Lines lines;
    } cases[] = {
        {"table lines with a byte-order mark",
         "\xEF\xBB\xBF\"a\"\t\"b\"\r\n\"c\"\t\"\"\r\n",
         {{"a", "b"}, {"c", ""}}},
        {"no line end after the last line", "\"a\"\t\"b\"", {{"a", "b"}}},
        {"a quote inside a quoted field stays", "\"x\"y\"\t\"z\"\r\n", {{"x\"y", "z"}}},
        {"doubled quotes are not an escape", "\"say \"\"hi\"\"\"\r\n", {{"say \"\"hi\"\""}}},
        {"apostrophes and Cyrillic",
         "\"ООО 'Щит'\"\t\"Д'Артаньян\"\r\n",
         {{"ООО 'Щит'", "Д'Артаньян"}}},
        {"unquoted fields; LF and CR line ends", "a\tb\nc\rd\r\n", {{"a", "b"}, {"c"}, {"d"}}},
        {"a quote inside an unquoted field", "ab\"c\t\"d\"\r\n", {{"ab\"c", "d"}}},
        {"empty line between lines", "\"a\"\r\n\r\n\"b\"\r\n", {{"a"}, {""}, {"b"}}},
        {"a tab before the line end opens an empty field", "\"a\"\t\r\n", {{"a", ""}}},
        {"a line break inside quotes belongs to the field",
         "\"a\r\nb\"\t\"c\"\r\n",
         {{"a\r\nb", "c"}}},
        {"no closing quote: the field runs to the end", "\"abc\r\ndef", {{"abc\r\ndef"}}},
        {"a byte-order mark alone", "\xEF\xBB\xBF", {}},
        {"nothing", "", {}},
        {"a mark not at the start is a value", "a\t\xEF\xBB\xBF\r\n", {{"a", "\xEF\xBB\xBF"}}},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        EXPECT_EQ(ReadAllLines(WriteTestFileIn(dir, "text.tab", c.text)), c.lines) << c.what;
    }
}

TEST(TabTextReader, TextLongerThanTheBufferIsReadWhole) {
    QTemporaryDir dir;
    QByteArray text("\xEF\xBB\xBF");
    const int lineCount = 40000;  // about 1.6 MB: several buffer fills, fields across their edges
    for (int i = 0; i < lineCount; ++i) {
        text +=
            "\"" + QByteArray::number(i) + "\"\t\"Компания №" + QByteArray::number(i) + "\"\r\n";
    }
    const Lines lines = ReadAllLines(WriteTestFileIn(dir, "text.tab", text));
    // The size is asserted first, since the loop below indexes lines up to lineCount and would run
    // past the end of a shorter result.
    ASSERT_EQ(lines.size(), size_t(lineCount));
    for (int i = 0; i < lineCount; ++i) {
        ASSERT_EQ(lines[size_t(i)],
                  (std::vector<std::string>{std::to_string(i), "Компания №" + std::to_string(i)}))
            << i;
    }
}

// The constructor itself throws; Next is not called in either case. A folder needs the check
// because POSIX lets one be opened for reading and fails only at the read.
TEST(TabTextReader, MissingFileOrAFolderIsAnError) {
    EXPECT_EQ(ThrownErrorText([] { TabTextReader("/nonexistent-folder/data1.tab"); }),
              "Не удалось открыть файл " + ShownPath("/nonexistent-folder/data1.tab") +
                  ": Нет такого файла или каталога");
    QTemporaryDir dir;
    EXPECT_EQ(ThrownErrorText([&] { TabTextReader{dir.path()}; }),
              "Не удалось открыть файл " + ShownPath(dir.path()) + ": Это каталог");
}

}  // namespace
}  // namespace orgvizor
