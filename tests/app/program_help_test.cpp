// Both programs' --help: in Russian where the locale's language is Russian, in English
// otherwise, every line within the 80 columns of a console.

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>

namespace {

struct HelpCase {
    const char* program;
    const char* locale;
    const char* firstLine;  // a pattern
};

QString HelpOf(const HelpCase& c) {
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", c.locale);
    env.remove("LANGUAGE");
    env.remove("DISPLAY");  // the window's help needs no display
    env.remove("WAYLAND_DISPLAY");
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(ORGVIZOR_BINARY_DIR "/src/app/") + c.program, {"--help"});
    EXPECT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(program.readAllStandardError(), QByteArray());
    return QString::fromUtf8(program.readAllStandardOutput());
}

TEST(ProgramHelp, InTheUsersLanguageWithinEightyColumns) {
    const HelpCase cases[] = {
        {"orgvizor-cli", "ru_RU.UTF-8", "^Использование: orgvizor-cli \\[--dir ПАПКА\\]"},
        {"orgvizor-cli", "C.UTF-8", "^Usage: orgvizor-cli \\[--dir DIR\\]"},
        {"orgvizor", "ru_RU.UTF-8", "^Использование: orgvizor \\[--dir ПАПКА \\| ПАПКА\\]"},
        {"orgvizor", "C.UTF-8", "^Usage: orgvizor \\[--dir FOLDER \\| FOLDER\\]"},
    };
    const QRegularExpression cyrillic(QStringLiteral("[а-яА-ЯёЁ]"));
    for (const HelpCase& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " in " + c.locale);
        const QString help = HelpOf(c);
        ASSERT_TRUE(QRegularExpression(QString::fromUtf8(c.firstLine)).match(help).hasMatch())
            << help.toStdString();
        ASSERT_TRUE(help.endsWith(QLatin1Char('\n')));
        const QStringList lines = help.chopped(1).split(QLatin1Char('\n'));
        EXPECT_GE(lines.size(), 5);
        for (const QString& line : lines) {
            EXPECT_LE(line.size(), 80) << line.toStdString();
        }
        const bool russian = QString::fromLatin1(c.locale).startsWith(QLatin1String("ru"));
        // The English help has no Russian word; the Russian one no English sentence.
        EXPECT_EQ(help.contains(cyrillic), russian) << help.toStdString();
        EXPECT_EQ(help.contains(QLatin1String("Usage")), !russian);
    }
}

}  // namespace
