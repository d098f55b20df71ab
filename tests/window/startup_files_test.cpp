// The window's start with each start-up file in each state a user's folder may leave it in (the
// table shared with the headless program's test): named pipes and unreadable files, POSIX's.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QSpinBox>

#include "support/startup_file_cases.h"
#include "support/window_fixture.h"

namespace orgvizor::testing {
namespace {

TEST(WindowStartUp, EveryStateOfAStartUpFileOpensTheWindowWithItsMessage) {
    for (const StartupFileCase& c : StartupFileCases()) {
        if (c.state == FileState::Unreadable && !UnreadableFilesAreUnreadable()) {
            continue;  // root reads it: nothing to see
        }
        const std::string where = std::string(c.file) + " " + StateName(c.state);
        TestWindow w;
        w.folder.Write("settings.ini", "[Settings]\r\nScanSites=0\r\nInterval=5\r\n");
        ASSERT_TRUE(PutIntoState(w.folder.path(), c.file, c.state)) << where;
        ASSERT_TRUE(w.Start()) << where;
        switch (c.said) {
            case Said::Nothing:
            case Said::RunEnds:  // read by a run, not at the start
            case Said::RunLogs:
                EXPECT_TRUE(w.boxes.shown.empty()) << where;
                break;
            case Said::MissingListWarning:
                ASSERT_EQ(w.boxes.shown.size(), 1u) << where;
                EXPECT_EQ(w.boxes.shown[0].icon, MessageBoxes::Icon::Warning) << where;
                break;
            case Said::CannotOpen:
                ASSERT_EQ(w.boxes.shown.size(), 1u) << where;
                EXPECT_EQ(w.boxes.shown[0].title, "Парсер организаций Orgvizor");
                EXPECT_EQ(w.boxes.shown[0].icon, MessageBoxes::Icon::Error) << where;
                EXPECT_EQ(w.boxes.shown[0].text, CannotOpenMessage(w.folder.path(), c)) << where;
                break;
        }
        // A settings file that cannot be read counts as empty: every option at its default.
        const bool settingsRead = QByteArray(c.file) != "settings.ini";
        EXPECT_EQ(Control<QCheckBox>(*w.window, "RetrieveEmailFromSiteCheckBox")->isChecked(),
                  !settingsRead)
            << where;
        EXPECT_EQ(Control<QSpinBox>(*w.window, "IntervalSpinEdit")->value(), settingsRead ? 5 : 1)
            << where;
        EXPECT_EQ(LogLines(*w.window).size(), 5) << where;
        const size_t shownBeforeClose = w.boxes.shown.size();
        w.window->close();  // a file that cannot be written back gets its question, nothing more
        EXPECT_EQ(w.boxes.shown.size(), shownBeforeClose) << where;
        const bool writtenBack =
            QByteArray(c.file) == "selection1.txt" || QByteArray(c.file) == "inns.txt";
        if (writtenBack && c.said == Said::CannotOpen) {
            ASSERT_EQ(w.boxes.asked.size(), 1u) << where;
            EXPECT_TRUE(w.boxes.asked.back().text.contains(
                "Не удалось создать файл " + w.folder.path() + c.file + ": " + ReasonOf(c.state)))
                << where;
        } else {
            EXPECT_TRUE(w.boxes.asked.empty()) << where;
        }
    }
}

}  // namespace
}  // namespace orgvizor::testing
