// The window's "Объединить таблицы…": the chosen tables made into a new merged table of the
// working folder, with its workbook shown, the log and status line saying what it did; a stop
// leaves no merged table.

#include <gtest/gtest.h>

#include <QAction>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "common/shown_path.h"
#include "harvest/company_row.h"
#include "harvest/result_table.h"
#include "support/window_fixture.h"

namespace orgvizor::testing {
namespace {

// The number i alone makes the card link, while the name also takes the given prefix. Two tables
// whose ranges overlap therefore hold rows with the same link and different names, which lets a
// test see which table a kept row came from.
void WriteRows(const QString& path, int first, int count, const QString& name) {
    ResultTable table(path, false);
    for (int i = first; i < first + count; ++i) {
        CompanyRow row;
        row[kCardLink] = "https://sbis.ru/contragents/" + QString::number(7701000000LL + i);
        row[kName] = name + QString::number(i);
        table.Append(row);
    }
    table.Close();
}

// Makes the file look older by the given minutes; setFileTime needs an open file, and ReadWrite
// keeps its contents. A failed ASSERT leaves only this helper, and the calling test goes on.
void DateBack(const QString& path, int minutes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-60 * minutes),
                                 QFileDevice::FileModificationTime));
}

class MergeTablesWindow : public ::testing::Test {
  protected:
    // The entry of the folder button's menu.
    QAction* MergeAction() const {
        auto* action = w_.window->findChild<QAction*>(QStringLiteral("MergeTablesAction"));
        EXPECT_NE(action, nullptr);
        return action;
    }
    void Click() { MergeAction()->trigger(); }
    bool WaitForEnd() {
        // qWaitFor keeps the event loop running while it polls, and gives false if the run is
        // still going after 60 seconds.
        return QTest::qWaitFor([&] { return !w_.window->RunUnderway(); }, 60000);
    }
    QString Status() const { return Control<QLabel>(*w_.window, "StatusLabel")->text(); }

    TestWindow w_;
    QStringList asked;  // the folders the window asked for tables in
    // What the tests' askTables gives back, read at each call; left empty, it acts as a cancelled
    // choice.
    QStringList chosen;
};

TEST_F(MergeTablesWindow, MergesTheChosenTablesIntoANewTableOfTheFolder) {
    // The files hold rows 0, 1, 2 and 2, 3, so row 2 is the repeat: 3 + 2 rows read, 4 written, 1
    // dropped.
    WriteRows(w_.folder.File("data1.tab"), 0, 3, "Старая ");
    WriteRows(w_.folder.File("data2.tab"), 2, 2, "Новая ");
    DateBack(w_.folder.File("data1.tab"), 60);
    w_.setup.askTables = [this](const QString& folder) {
        asked.append(folder);
        return chosen;
    };
    ASSERT_TRUE(w_.Start());
    // Cancelled: nothing is made.
    Click();
    EXPECT_FALSE(w_.window->RunUnderway());
    EXPECT_TRUE(w_.folder.Matching("merged*").isEmpty());

    // The newer table is put first on purpose: the rows expected below still start with the older
    // one's, so the order of choosing must not matter.
    chosen = {w_.folder.File("data2.tab"), w_.folder.File("data1.tab")};
    OpenedWorkbooks().clear();
    Click();
    ASSERT_TRUE(WaitForEnd());
    // Lets events still queued when the run ended be handled before the results are checked.
    QTest::qWait(0);
    // One question for the cancelled click and one for the merge, both for the working folder.
    EXPECT_EQ(asked, QStringList({w_.folder.path(), w_.folder.path()}));
    const QStringList merged = w_.folder.Matching("merged*.tab");
    ASSERT_EQ(merged.size(), 1);
    const QString path = w_.folder.File(merged.front());
    EXPECT_EQ(OpenedWorkbooks(), QStringList({WorkbookPathFor(path)}));
    const QStringList lines =
        QString::fromUtf8(ReadTestFile(path)).split("\r\n", Qt::SkipEmptyParts);
    // One line before the four rows, which start at index 1. Row 2 must carry the name from
    // data2.tab, the table with the later file time.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[1].contains("\"Старая 0\""));
    EXPECT_TRUE(lines[2].contains("\"Старая 1\""));
    EXPECT_TRUE(lines[3].contains("\"Новая 2\""));
    EXPECT_TRUE(lines[4].contains("\"Новая 3\""));
    const QStringList log = LogLines(*w_.window);
    const auto logged = [&](const QString& message) {
        // Only the end of a line is compared, so whatever stands before the message does not
        // matter.
        return std::any_of(log.begin(), log.end(),
                           [&](const QString& line) { return line.endsWith(message); });
    };
    EXPECT_TRUE(logged(": Объединяем таблицы (2) в " + ShownPath(path)));
    EXPECT_TRUE(logged(": Таблица " + ShownPath(w_.folder.File("data1.tab")) + ": строк 3"));
    EXPECT_TRUE(
        logged(": В таблицу " + ShownPath(path) + " записано строк: 4, отброшено повторов: 1"));
    EXPECT_TRUE(Status().contains("Объединено: записано 4, отброшено повторов 1"))
        << Status().toStdString();
    EXPECT_TRUE(Control<QPushButton>(*w_.window, "StartButton")->isEnabled());
    EXPECT_TRUE(MergeAction()->isEnabled());
    EXPECT_TRUE(w_.boxes.shown.empty());
}

TEST_F(MergeTablesWindow, TheStopButtonEndsTheMergeAndLeavesNoMergedTable) {
    // The stop is clicked right after the merge is triggered, so the table has to be big enough
    // for the merge to be still running then.
    WriteRows(w_.folder.File("data1.tab"), 0, 150000, "Компания ");
    chosen = {w_.folder.File("data1.tab")};
    w_.setup.askTables = [this](const QString&) { return chosen; };
    ASSERT_TRUE(w_.Start());
    OpenedWorkbooks().clear();
    Click();
    QTest::mouseClick(Control<QPushButton>(*w_.window, "StopButton"), Qt::LeftButton);
    ASSERT_TRUE(WaitForEnd());
    QTest::qWait(0);
    EXPECT_TRUE(w_.folder.Matching("merged*").isEmpty());
    EXPECT_TRUE(OpenedWorkbooks().isEmpty());
    EXPECT_TRUE(Status().startsWith("Объединение остановлено")) << Status().toStdString();
    // The stop message must also be the last line of the log, with nothing logged after it.
    EXPECT_TRUE(
        LogLines(*w_.window).last().endsWith(": Объединение остановлено, таблица не записана"));
}

}  // namespace
}  // namespace orgvizor::testing
