#include "common/text_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>

#include "common/error.h"
#include "common/list_entry.h"
#include "common/shown_path.h"
#include "common/text_codec.h"
#include "support/test_files.h"
#include "support/thrown_error.h"

namespace orgvizor {
namespace {

using testing::ReadTestFile;
using testing::ThrownErrorText;
using testing::WriteTestFileIn;

TEST(TextFile, ByteOrderMarksSelectTheEncoding) {
    QTemporaryDir dir;
    const QString text = QStringLiteral("Москва\r\nПитер");
    struct Case {
        TextEncoding encoding;
        const char* name;
    };
    for (const Case& c : {Case{TextEncoding::Utf8Bom, "u8"}, Case{TextEncoding::Utf16LeBom, "le"},
                          Case{TextEncoding::Utf16BeBom, "be"}, Case{TextEncoding::Ansi, "ansi"}}) {
        const QString path = WriteTestFileIn(dir, c.name, EncodeText(text, c.encoding));
        const auto content = ReadTextFile(path);
        ASSERT_TRUE(content.has_value());
        EXPECT_EQ(content->encoding, c.encoding) << c.name;
        EXPECT_EQ(content->text, text) << c.name;
    }
    EXPECT_FALSE(ReadTextFile(dir.filePath("missing")).has_value());
}

// Files as users bring them, Windows programs' among them: each reads as its text and, written
// back in the encoding it was read in, gives the same bytes.
// Without a mark a file valid as UTF-8 is UTF-8 (Notepad of Windows 10 and 11 saves so), and the
// desktop's code page applies to the rest. A UTF-8 one (the Linux desktops) takes a file that is
// not valid UTF-8 for windows-1251, the code page of the Russian Windows desktops such files come
// from; on those the code page is windows-1251 itself.
TEST(TextFile, FilesInEveryEncodingReadAndWriteBackUnchanged) {
    const bool utf8Desktop = AnsiCodePageIsUtf8();
    ASSERT_TRUE(utf8Desktop || AnsiCodePageName() == "windows-1251")
        << "run with a UTF-8 locale (LANG=ru_RU.UTF-8) or on a Russian Windows";
    const TextEncoding unmarked1251 = utf8Desktop ? TextEncoding::Windows1251 : TextEncoding::Ansi;
    const QString cities = QStringLiteral("Москва\r\n(78) Санкт-Петербург\r\n");
    QStringEncoder utf16le(QStringConverter::Utf16LE);
    QStringEncoder utf16be(QStringConverter::Utf16BE);
    const struct {
        const char* name;
        QByteArray bytes;
        TextEncoding encoding;
        QString text;
    } cases[] = {
        {"utf8-mark", "\xEF\xBB\xBF" + cities.toUtf8(), TextEncoding::Utf8Bom, cities},
        // Where the code page is UTF-8, that is the file's: its bytes are the same.
        {"utf8", cities.toUtf8(), utf8Desktop ? TextEncoding::Ansi : TextEncoding::Utf8, cities},
        {"utf16le-mark", "\xFF\xFE" + QByteArray(utf16le.encode(cities)), TextEncoding::Utf16LeBom,
         cities},
        {"utf16be-mark", "\xFE\xFF" + QByteArray(utf16be.encode(cities)), TextEncoding::Utf16BeBom,
         cities},
        {"cp1251",
         QByteArray::fromHex("cceef1eae2e00d0a2837382920d1e0edeaf22dcfe5f2e5f0e1f3f0e30d0a"),
         unmarked1251, cities},
        {"cp1251-punctuation",
         QByteArray::fromHex("cecece20abd0eeece0f8eae0bb20b931209720a8ebeae0"), unmarked1251,
         QStringLiteral("ООО «Ромашка» №1 — Ёлка")},
        // One letter that is not UTF-8 makes the whole file windows-1251.
        {"cp1251-one-letter", "7700000001\r\n\xA8", unmarked1251,
         QStringLiteral("7700000001\r\nЁ")},
        {"ascii", "7700000001\r\n", TextEncoding::Ansi, QStringLiteral("7700000001\r\n")},
        {"empty", "", TextEncoding::Ansi, QString()},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        const QString path = WriteTestFileIn(dir, c.name, c.bytes);
        const auto content = ReadTextFile(path);
        ASSERT_TRUE(content.has_value()) << c.name;
        EXPECT_EQ(content->encoding, c.encoding) << c.name;
        EXPECT_EQ(content->text, c.text) << c.name;
        WriteTextFile(path, content->text, content->encoding);
        EXPECT_EQ(ReadTestFile(path), c.bytes) << c.name;
    }
}

TEST(TextFile, RepeatedMarksAreNoTextAndTheTextSurvivesWriting) {
    const struct {
        QByteArray bytes;
        TextEncoding encoding;
    } cases[] = {
        // Two, three and four marks, then "A=1". Past the first mark and the one the decoder
        // drops, every further one must go too.
        {QByteArray::fromHex("efbbbf efbbbf 413d31"), TextEncoding::Utf8Bom},
        {QByteArray::fromHex("efbbbf efbbbf efbbbf 413d31"), TextEncoding::Utf8Bom},
        {QByteArray::fromHex("efbbbf efbbbf efbbbf efbbbf 413d31"), TextEncoding::Utf8Bom},
        {QByteArray::fromHex("fffe fffe fffe 4100 3d00 3100"), TextEncoding::Utf16LeBom},
        {QByteArray::fromHex("feff feff feff 0041 003d 0031"), TextEncoding::Utf16BeBom},
    };
    for (const auto& c : cases) {
        TextEncoding encoding = TextEncoding::Ansi;
        const QString text = DecodeText(c.bytes, &encoding);
        EXPECT_EQ(encoding, c.encoding) << c.bytes.toHex().toStdString();
        EXPECT_EQ(text, "A=1") << c.bytes.toHex().toStdString();
        EXPECT_EQ(DecodeText(EncodeText(text, encoding)), text) << c.bytes.toHex().toStdString();
    }
}

TEST(TextFile, SplitsLinesAtEveryKindOfBreak) {
    EXPECT_EQ(SplitLines("a\r\nb\nc\rd"), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(SplitLines("a\r\n"), QStringList{"a"});  // a final break adds nothing
    EXPECT_EQ(SplitLines("a\r\n\r\nb"), (QStringList{"a", "", "b"}));
    EXPECT_EQ(SplitLines(""), QStringList{});
}

TEST(TextFile, AnsiLinesEndWithCrLfAndNoMark) {
    QTemporaryDir dir;
    const QString path = dir.filePath("out.txt");
    WriteAnsiLines(path, {"one", "", "Сбор"}, FileAccess::OwnerOnly);
    EXPECT_EQ(ReadTestFile(path), QByteArray("one\r\n\r\n") + EncodeAnsi("Сбор") + "\r\n");
    if (!AnsiCodePageIsUtf8()) {  // a Russian Windows: the files of the Windows tool
        EXPECT_EQ(EncodeAnsi("Сбор"), QByteArray("\xD1\xE1\xEE\xF0"));
    }
}

TEST(TextFile, LinesKeptEncodedWriteTheSameFile) {
    QTemporaryDir dir;
    const QStringList lines{"15.12.2026 19:05:07: Загружаем карточку компании [ООО «Щит»]", "",
                            "строка с \r внутри", "emoji \U0001F600 и \xe2\x82\xac", "last"};
    AnsiLines kept;
    for (const QString& line : lines) {
        kept.Append(line);
    }
    WriteAnsiLines(dir.filePath("list.txt"), lines);
    WriteNewFile(dir.filePath("kept.txt"), kept.Bytes());
    const QByteArray expected = ReadTestFile(dir.filePath("list.txt"));
    EXPECT_EQ(ReadTestFile(dir.filePath("kept.txt")), expected);
    EXPECT_EQ(kept.Bytes(), expected);
    kept.Clear();
    EXPECT_TRUE(kept.Bytes().isEmpty());
}

// The first free name of a series: names taken, or said to be, are passed over.
TEST(TextFile, ANumberedSeriesGivesTheFirstFreeName) {
    QTemporaryDir dir;
    WriteTestFileIn(dir, "data7.tab", "earlier");
    WriteTestFileIn(dir, "data8.xlsx", "earlier");
    const auto name = [&](uint32_t step) {
        return dir.filePath(QString("data%1.tab").arg(7 + step));
    };
    const NewFile file = CreateFirstFreeFile(name, [](const QString& path) {
        return NameTaken(QString(path).replace(".tab", ".xlsx"));
    });
    EXPECT_EQ(file.path, dir.filePath("data9.tab"));
    WriteNewFile(file, "new");
    EXPECT_EQ(ReadTestFile(dir.filePath("data7.tab")), "earlier");
    EXPECT_EQ(ReadTestFile(dir.filePath("data9.tab")), "new");
    EXPECT_FALSE(QFile::exists(dir.filePath("data8.tab")));
}

// A new file's lines are appended whole; moved over the name made for it, its bytes are under
// that name and nothing is under its own; a discarded file leaves no name, a closed one its own.
TEST(TextFile, ANewFileMovesOverTheNameMadeForItOrGoes) {
    QTemporaryDir dir;
    const auto series = [&](const char* pattern) {
        return [&dir, pattern](uint32_t step) { return dir.filePath(QString(pattern).arg(step)); };
    };
    const NewFile part = CreateFirstFreeFile(series("log-%1.part"));
    const NewFile final = CreateFirstFreeFile(series("log-%1.txt"));
    ASSERT_TRUE(AppendWhole(part.fd, "first\r\n"));
    ASSERT_TRUE(AppendWhole(part.fd, "second\r\n"));
    CloseAndMove(part, final);
    EXPECT_EQ(ReadTestFile(final.path), "first\r\nsecond\r\n");
    EXPECT_FALSE(QFile::exists(part.path));

    const NewFile discarded = CreateFirstFreeFile(series("gone-%1.txt"));
    ASSERT_TRUE(AppendWhole(discarded.fd, "line\r\n"));
    DiscardNewFile(discarded);
    EXPECT_FALSE(QFile::exists(discarded.path));

    const NewFile kept = CreateFirstFreeFile(series("kept-%1.txt"));
    ASSERT_TRUE(AppendWhole(kept.fd, "line\r\n"));
    CloseNewFile(kept);
    EXPECT_EQ(ReadTestFile(kept.path), "line\r\n");
}

// Every way reading or writing a file fails names the file and the system's reason in Russian,
// whatever the process's locale.
TEST(TextFile, FailuresNameTheFileAndTheReasonInRussian) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("folder");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString missing = dir.filePath("missing/a.txt");
    EXPECT_EQ(ThrownErrorText([&] { ReadTextFile(folder); }),
              "Не удалось открыть файл " + ShownPath(folder) + ": Это каталог");
    EXPECT_EQ(ThrownErrorText([&] { ReadFileBytes(folder); }),
              "Не удалось открыть файл " + ShownPath(folder) + ": Это каталог");
    EXPECT_EQ(ThrownErrorText([&] { ReplaceFileContents(folder, "x"); }),
              "Не удалось создать файл " + ShownPath(folder) + ": Это каталог");
    EXPECT_EQ(ThrownErrorText([&] { ReplaceFileContents(missing, "x"); }),
              "Не удалось создать файл " + ShownPath(missing) + ": Нет такого файла или каталога");
    EXPECT_EQ(ThrownErrorText([&] { WriteNewFile(missing, "x"); }),
              "Не удалось создать файл " + ShownPath(missing) + ": Нет такого файла или каталога");
}

TEST(ListFile, SplitsAtTheFirstEqualsSign) {
    const auto entries = ParseListEntries(
        {"(77) Москва и область", "      Москва=77", "a=b=c", "=code", "", "Без кода"});
    const std::vector<ListEntry> expected = {{"(77) Москва и область", "0"},
                                             {"      Москва", "77"},
                                             {"a", "b=c"},
                                             {"", "code"},
                                             {"", "0"},
                                             {"Без кода", "0"}};
    EXPECT_EQ(entries, expected);
}

}  // namespace
}  // namespace orgvizor
