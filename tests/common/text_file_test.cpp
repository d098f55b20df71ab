#include "common/text_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <csignal>

#include "common/error.h"
#include "common/list_entry.h"
#include "common/text_codec.h"
#include "support/file_size_limit.h"
#include "support/thrown_error.h"

namespace orgvizor {
namespace {

using testing::FileSizeLimit;
using testing::ThrownErrorText;

QString WriteBytes(const QTemporaryDir& dir, const char* name, const QByteArray& bytes) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

TEST(TextFile, ByteOrderMarksSelectTheEncoding) {
    QTemporaryDir dir;
    const QString text = QStringLiteral("Москва\r\nПитер");
    struct Case {
        TextEncoding encoding;
        const char* name;
    };
    for (const Case& c : {Case{TextEncoding::Utf8Bom, "u8"}, Case{TextEncoding::Utf16LeBom, "le"},
                          Case{TextEncoding::Utf16BeBom, "be"}, Case{TextEncoding::Ansi, "ansi"}}) {
        const QString path = WriteBytes(dir, c.name, EncodeText(text, c.encoding));
        const auto content = ReadTextFile(path);
        ASSERT_TRUE(content.has_value());
        EXPECT_EQ(content->encoding, c.encoding) << c.name;
        EXPECT_EQ(content->text, text) << c.name;
    }
    EXPECT_FALSE(ReadTextFile(dir.filePath("missing")).has_value());
}

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// Files as users bring them, Windows programs' among them: each reads as its text and, written
// back in the encoding it was read in, gives the same bytes.
TEST(TextFile, FilesInEveryEncodingReadAndWriteBackUnchanged) {
    // Without a mark the desktop's code page applies; it is UTF-8 on the users' desktops.
    ASSERT_TRUE(AnsiCodePageIsUtf8()) << "run with a UTF-8 locale, e.g. LANG=ru_RU.UTF-8";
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
        {"utf8", cities.toUtf8(), TextEncoding::Ansi, cities},
        {"utf16le-mark", "\xFF\xFE" + QByteArray(utf16le.encode(cities)), TextEncoding::Utf16LeBom,
         cities},
        {"utf16be-mark", "\xFE\xFF" + QByteArray(utf16be.encode(cities)), TextEncoding::Utf16BeBom,
         cities},
        {"cp1251",
         QByteArray::fromHex("cceef1eae2e00d0a2837382920d1e0edeaf22dcfe5f2e5f0e1f3f0e30d0a"),
         TextEncoding::Windows1251, cities},
        {"cp1251-punctuation",
         QByteArray::fromHex("cecece20abd0eeece0f8eae0bb20b931209720a8ebeae0"),
         TextEncoding::Windows1251, QStringLiteral("ООО «Ромашка» №1 — Ёлка")},
        // One letter that is not UTF-8 makes the whole file windows-1251.
        {"cp1251-one-letter", "7700000001\r\n\xA8", TextEncoding::Windows1251,
         QStringLiteral("7700000001\r\nЁ")},
        {"ascii", "7700000001\r\n", TextEncoding::Ansi, QStringLiteral("7700000001\r\n")},
        {"empty", "", TextEncoding::Ansi, QString()},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        const QString path = WriteBytes(dir, c.name, c.bytes);
        const auto content = ReadTextFile(path);
        ASSERT_TRUE(content.has_value()) << c.name;
        EXPECT_EQ(content->encoding, c.encoding) << c.name;
        EXPECT_EQ(content->text, c.text) << c.name;
        WriteTextFile(path, content->text, content->encoding);
        EXPECT_EQ(ReadBytes(path), c.bytes) << c.name;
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
    WriteAnsiLines(path, {"one", "", "two"}, FileAccess::OwnerOnly);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("one\r\n\r\ntwo\r\n"));
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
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
    QFile list(dir.filePath("list.txt"));
    QFile written(dir.filePath("kept.txt"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray expected = list.readAll();
    EXPECT_EQ(written.readAll(), expected);
    EXPECT_EQ(kept.Bytes(), expected);
    kept.Clear();
    EXPECT_TRUE(kept.Bytes().isEmpty());
}

// A run's log is a new file: a name that is taken (by a file, or a link planted there, even one
// that points nowhere) is refused, and what is there stays as it was.
TEST(TextFile, ANewFileNeverTakesATakenName) {
    QTemporaryDir dir;
    const QString victim = WriteBytes(dir, "victim.txt", "keep");
    const QString link = dir.filePath("log-123.txt");
    ASSERT_TRUE(QFile::link(victim, link));
    const QString dangling = dir.filePath("log-124.txt");
    ASSERT_TRUE(QFile::link(dir.filePath("nowhere.txt"), dangling));
    for (const QString& path : {link, dangling, victim}) {
        EXPECT_EQ(ThrownErrorText([&] { WriteNewFile(path, "line\r\n"); }),
                  "Не удалось создать файл " + path + ": Файл существует");
    }
    EXPECT_EQ(ReadBytes(victim), "keep");
    EXPECT_FALSE(QFile::exists(dir.filePath("nowhere.txt")));
    const QString fresh = dir.filePath("log-125.txt");
    WriteNewFile(fresh, "line\r\n");
    EXPECT_EQ(ReadBytes(fresh), "line\r\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"log-123.txt", "log-125.txt", "victim.txt"}));  // the link stays
}

// The first free name of a series: names taken, or said to be, are passed over.
TEST(TextFile, ANumberedSeriesGivesTheFirstFreeName) {
    QTemporaryDir dir;
    WriteBytes(dir, "data7.tab", "earlier");
    WriteBytes(dir, "data8.xlsx", "earlier");
    const auto name = [&](uint32_t step) {
        return dir.filePath(QString("data%1.tab").arg(7 + step));
    };
    const NewFile file = CreateFirstFreeFile(name, [](const QString& path) {
        return NameTaken(QString(path).replace(".tab", ".xlsx"));
    });
    EXPECT_EQ(file.path, dir.filePath("data9.tab"));
    WriteNewFile(file, "new");
    EXPECT_EQ(ReadBytes(dir.filePath("data7.tab")), "earlier");
    EXPECT_EQ(ReadBytes(dir.filePath("data9.tab")), "new");
    EXPECT_FALSE(QFile::exists(dir.filePath("data8.tab")));
}

// Only regular files are read, and a named pipe or a device is refused at once, never waited on
// or read for ever; a link to a file reads as the file.
TEST(TextFile, OnlyRegularFilesAreRead) {
    QTemporaryDir dir;
    const QString pipe = dir.filePath("settings.ini");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    const QString toPipe = dir.filePath("cookies.txt");
    ASSERT_TRUE(QFile::link(pipe, toPipe));
    const QString toZero = dir.filePath("inns.txt");
    ASSERT_TRUE(QFile::link("/dev/zero", toZero));
    for (const QString& path : {pipe, toPipe, toZero, QString("/dev/null")}) {
        EXPECT_EQ(ThrownErrorText([&] { ReadTextFile(path); }),
                  "Не удалось открыть файл " + path + ": Это не обычный файл");
    }
    const QString file = WriteBytes(dir, "account.txt", "login=a\r\n");
    const QString toFile = dir.filePath("skip.txt");
    ASSERT_TRUE(QFile::link(file, toFile));
    EXPECT_EQ(ReadTextLines(toFile), QStringList{"login=a"});
}

// A replaced file keeps its permissions; an owner-only one gets them whatever it had.
TEST(TextFile, AReplacedFileKeepsItsPermissions) {
    QTemporaryDir dir;
    const QString path = WriteBytes(dir, "selection1.txt", "old");
    const auto kept = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(path, kept));
    ReplaceFileContents(path, "new");
    EXPECT_EQ(ReadBytes(path), "new");
    EXPECT_EQ(QFile::permissions(path) & 0x7077, kept & 0x7077);
    ReplaceFileContents(path, "secret", FileAccess::OwnerOnly);
    EXPECT_EQ(QFile::permissions(path) & 0x7077,
              (QFileDevice::ReadOwner | QFileDevice::WriteOwner) & 0x7077);
}

// Every way reading or writing a file fails names the file and the system's reason in Russian,
// whatever the process's locale.
TEST(TextFile, FailuresNameTheFileAndTheReasonInRussian) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("folder");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString missing = dir.filePath("missing/a.txt");
    EXPECT_EQ(ThrownErrorText([&] { ReadTextFile(folder); }),
              "Не удалось открыть файл " + folder + ": Это каталог");
    EXPECT_EQ(ThrownErrorText([&] { ReadFileBytes(folder); }),
              "Не удалось открыть файл " + folder + ": Это каталог");
    EXPECT_EQ(ThrownErrorText([&] { ReplaceFileContents(folder, "x"); }),
              "Не удалось создать файл " + folder + ": Это каталог");
    EXPECT_EQ(ThrownErrorText([&] { ReplaceFileContents(missing, "x"); }),
              "Не удалось создать файл " + missing + ": Нет такого файла или каталога");
    EXPECT_EQ(ThrownErrorText([&] { WriteNewFile(missing, "x"); }),
              "Не удалось создать файл " + missing + ": Нет такого файла или каталога");
}

TEST(TextFile, AFullDiskIsNamedAsSuchAndLeavesTheOldFile) {
    QTemporaryDir dir;
    const QString settings = WriteBytes(dir, "settings.ini", "old");
    const QString log = dir.filePath("log-1.txt");
    {
        const FileSizeLimit limit(16);
        EXPECT_EQ(ThrownErrorText([&] { ReplaceFileContents(settings, QByteArray(64, 'x')); }),
                  "Не удалось записать файл " + settings + ": Файл слишком велик");
        EXPECT_EQ(ThrownErrorText([&] { WriteNewFile(log, QByteArray(64, 'x')); }),
                  "Не удалось записать файл " + log + ": Файл слишком велик");
    }
    EXPECT_EQ(ReadBytes(settings), "old");
    EXPECT_FALSE(QFile::exists(log));
}

TEST(TextFile, FilesThatMayNotBeReadOrWrittenAreRefusedAccess) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root reads and writes every file";
    }
    QTemporaryDir dir;
    const QString locked = WriteBytes(dir, "inns.txt", "7701000001");
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::Permissions()));
    EXPECT_EQ(ThrownErrorText([&] { ReadTextFile(locked); }),
              "Не удалось открыть файл " + locked + ": Отказано в доступе");
    // An existing file the user may not write is not replaced either.
    EXPECT_EQ(ThrownErrorText([&] { ReplaceFileContents(locked, "x"); }),
              "Не удалось создать файл " + locked + ": Отказано в доступе");
    // A folder where no new file may be made.
    const QString closed = dir.filePath("closed");
    ASSERT_TRUE(QDir().mkdir(closed));
    ASSERT_TRUE(QFile::setPermissions(closed, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    EXPECT_EQ(ThrownErrorText([&] { ReplaceFileContents(closed + "/a.txt", "x"); }),
              "Не удалось создать файл " + closed + "/a.txt: Отказано в доступе");
    EXPECT_EQ(ThrownErrorText([&] { WriteNewFile(closed + "/log-1.txt", "x"); }),
              "Не удалось создать файл " + closed + "/log-1.txt: Отказано в доступе");
    QFile::setPermissions(closed,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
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
