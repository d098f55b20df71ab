// A folder that the system names by bytes that are no text in the locale's encoding (windows-1251
// on a UTF-8 system) is the folder orgvizor-cli works in when --dir names it.

#include <gtest/gtest.h>

#include <QProcess>

#include "support/standin_fixture.h"

namespace orgvizor::testing {
namespace {

// "Приве" in windows-1251, as the shell's printf writes it.
const char kWindows1251Name[] = R"(\317\360\350\342\345)";

TEST(SystemPaths, AFolderNamedInAnotherEncodingIsTheOneTheRunWorksIn) {
    StandIn service(ReadJsonFile(SourcePath("tests/app/data/service.json")));
    WorkFolder base;
    // Every name of the folder is made by the shell from its bytes: a QString would lose them.
    const QString script = QStringLiteral(
        "dir=\"$1$(printf '%1')\" && mkdir \"$dir\" && cp -r \"$2\"/. \"$dir\" && "
        "printf '[Settings]\\r\\nInterval=0\\r\\nScanSites=0\\r\\n' > \"$dir/settings.ini\" && "
        "printf '7700000001\\r\\n' > \"$dir/inns.txt\" && "
        "\"$3\" --dir \"$dir\" --mode inn; status=$?; ls \"$dir\" > \"$1/listed\"; exit $status");
    QProcess cli;
    cli.setProcessEnvironment(ProgramEnvironment(service));
    cli.start("sh", {"-c", script.arg(kWindows1251Name), "sh", base.path(),
                     SourcePath("tests/app/data/folder"),
                     QStringLiteral(ORGVIZOR_BINARY_DIR "/src/app/orgvizor-cli")});
    ASSERT_TRUE(cli.waitForFinished(120000));
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    EXPECT_EQ(cli.exitCode(), 0) << err.toStdString();
    const QStringList lines = err.split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().startsWith("Готово: записано 1 ")) << err.toStdString();
    const QStringList listed = QString::fromUtf8(ReadTestFile(base.File("listed"))).split('\n');
    EXPECT_EQ(listed.filter(QRegularExpression("^data\\d+\\.tab$")).size(), 1)
        << listed.join(' ').toStdString();
    EXPECT_EQ(listed.filter(QRegularExpression("^log-\\d+\\.txt$")).size(), 1);
    // The texts show the folder's name as it decodes.
    EXPECT_TRUE(lines.last().contains(base.path() + QString(5, QChar(0xfffd)) + "/data"))
        << lines.last().toStdString();
    EXPECT_EQ(QProcess::execute("rm", {"-rf", base.path()}), 0);
}

}  // namespace
}  // namespace orgvizor::testing
