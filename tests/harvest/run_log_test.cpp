#include "harvest/run_log.h"

#include <gtest/gtest.h>

#include <QDir>
#include <optional>

#include "common/new_file.h"
#include "common/text_codec.h"
#include "support/work_folder.h"

namespace orgvizor {
namespace {

using testing::WorkFolder;

// The log's rename at the end of a run, when something stands in the final name's way for a
// while (here a folder put there, where a Windows log viewer holds the file): it is tried again
// as long as the caller lets it, and a log that cannot be renamed stays whole under its
// temporary name, its last line saying so.
TEST(RunLogEnd, TheRenameIsTriedAgainAndALogThatCannotBeRenamedStaysWhole) {
    struct Case {
        const char* name;
        int triesLetThrough;         // how many times the caller lets it try again
        std::optional<int> cleared;  // the try after which nothing stands in the way
    };
    const Case cases[] = {
        {"renamed at once", 5, 0},
        {"renamed at the third try", 5, 2},
        {"never renamed", 3, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkFolder folder;
        RunLog log(folder.path(), 7);
        log.Append(QStringLiteral("первая строка"));
        log.Append(QStringLiteral("вторая строка"));
        NewFile final =
            CreateFirstFreeFile([&folder](uint32_t) { return folder.File("log-9.txt"); });
        CloseNewFile(final);  // Windows keeps an open file's name until it is closed
        final.fd = -1;
        ASSERT_TRUE(QFile::remove(final.path));
        ASSERT_TRUE(QDir().mkdir(final.path));
        folder.Write("log-9.txt/inside", "x");
        const auto clear = [&] { ASSERT_TRUE(QDir(final.path).removeRecursively()); };
        if (c.cleared == 0) {
            clear();
        }
        int tries = 0;
        std::vector<std::pair<QString, int>> staysAsked;
        const QString at = log.Finish(
            final,
            [&] {
                ++tries;
                if (c.cleared == tries) {
                    clear();
                }
                return tries < c.triesLetThrough;
            },
            [&](const QString& stays, int error) {
                staysAsked.push_back({stays, error});
                return QStringLiteral("лог остался в ") + stays;
            });
        const QByteArray lines = EncodeAnsi("первая строка\r\nвторая строка\r\n");
        const QStringList parts = folder.Matching("log-*.txt.part");
        if (c.cleared) {
            EXPECT_EQ(at, final.path);
            EXPECT_EQ(tries, *c.cleared);
            EXPECT_EQ(folder.Read("log-9.txt"), lines);
            EXPECT_TRUE(parts.isEmpty()) << parts.join(' ').toStdString();
            EXPECT_TRUE(staysAsked.empty());
        } else {
            EXPECT_EQ(tries, c.triesLetThrough);
            ASSERT_EQ(parts.size(), 1);
            EXPECT_EQ(at, folder.File(parts[0]));
            ASSERT_EQ(staysAsked.size(), 1u);
            EXPECT_EQ(staysAsked[0].first, at);
            EXPECT_NE(staysAsked[0].second, 0);
            EXPECT_EQ(folder.Read(parts[0]), lines + EncodeAnsi("лог остался в " + at + "\r\n"));
        }
    }
}

}  // namespace
}  // namespace orgvizor
