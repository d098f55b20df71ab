// The window's working folder chosen while it runs: "Папка…", its recent folders, the title, and
// the claim of a folder that another program may hold.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include "common/folder_lock.h"
#include "common/shown_path.h"
#include "common/text_file.h"
#include "support/window_fixture.h"
#include "window/application_title.h"
#include "window/folder_claim.h"
#include "window/recent_folders.h"

namespace orgvizor::testing {
namespace {

QString InnsText(const MainWindow& window) {
    return Control<QPlainTextEdit>(window, "InnsMemo")->toPlainText();
}

void SelectEntry(const MainWindow& window, const char* list, int row) {
    auto* box = Control<QListWidget>(window, list);
    box->clearSelection();
    box->item(row)->setSelected(true);
}

// The menu of "Папка…" as it opens: its entries' texts (a separator as "-") and actions.
QList<QAction*> FolderMenu(const MainWindow& window, QStringList* texts) {
    QMenu* menu = Control<QPushButton>(window, "FolderButton")->menu();
    EXPECT_NE(menu, nullptr);
    emit menu->aboutToShow();
    texts->clear();
    for (const QAction* action : menu->actions()) {
        texts->append(action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return menu->actions();
}

// A second folder of the window's, with lists and files of its own.
struct OtherFolder {
    OtherFolder() : folder(QStringLiteral("Клиент Альфа")) {
        folder.Write("cities.txt",
                     Utf8Bom("(66) Свердловская обл.=66\r\n      Екатеринбург=66\r\n"));
        folder.Write("categories.txt", Utf8Bom("Медицина=-12\r\n"));
        folder.Write("okved.txt", Utf8Bom("Образование=P\r\n"));
        folder.Write("selection1.txt", Utf8Bom("      Екатеринбург\r\n"));
        folder.Write("inns.txt", "6600000001\r\n");
        folder.Write("settings.ini", "[Settings]\r\nInterval=7\r\n");
    }
    WorkFolder folder;
};

// Each folder keeps its own files: the one left is saved as at a close (the selections in the
// ANSI code page, as the start writes them), the one chosen is read as at a start, and going back
// reads the first one's again.
TEST(FolderChoice, EachFolderKeepsItsFilesAcrossASwitch) {
    TestWindow w;
    w.folder.Write("inns.txt", "7700000001\r\n");
    ASSERT_TRUE(w.Start(Then::Show));
    w.window->HoldFolder(FolderLock::Take(w.folder.path(), nullptr));
    SelectEntry(*w.window, "CitiesListBox", 2);
    Control<QPlainTextEdit>(*w.window, "InnsMemo")->setPlainText("7700000009\n");
    OtherFolder other;

    ASSERT_TRUE(w.window->WorkIn(other.folder.path()));
    EXPECT_EQ(w.window->Folder(), other.folder.path());
    // The first folder's files as the window left them.
    EXPECT_EQ(DecodeText(w.folder.Read("selection1.txt")), "(78) Санкт-Петербург\r\n");
    EXPECT_EQ(w.folder.Read("inns.txt"), "7700000009\r\n");
    // The second's lists, selections, numbers and settings in the window.
    EXPECT_EQ(ItemTexts(*w.window, "CitiesListBox"),
              (QStringList{"(66) Свердловская обл.|66", "      Екатеринбург|66"}));
    EXPECT_EQ(SelectedTexts(*w.window, "CitiesListBox"), QStringList{"      Екатеринбург"});
    EXPECT_EQ(ItemTexts(*w.window, "CatsListBox"), QStringList{"Медицина|-12"});
    EXPECT_EQ(InnsText(*w.window), "6600000001\n");
    EXPECT_EQ(Control<QSpinBox>(*w.window, "IntervalSpinEdit")->value(), 7);
    EXPECT_EQ(w.window->windowTitle(), kApplicationTitle + " — Клиент Альфа");
    EXPECT_TRUE(
        LogLines(*w.window).last().endsWith(": Рабочая папка " + ShownPath(other.folder.path())));
    // The first folder's lock released, the second's held.
    QString refusal;
    EXPECT_EQ(FolderLock::Take(other.folder.path(), &refusal), nullptr);
    EXPECT_TRUE(refusal.contains("занята")) << refusal.toStdString();
    EXPECT_NE(FolderLock::Take(w.folder.path(), &refusal), nullptr);
    // A change of a setting is written to the folder now worked in.
    Control<QSpinBox>(*w.window, "IntervalSpinEdit")->setValue(9);
    EXPECT_TRUE(other.folder.Read("settings.ini").contains("Interval=9"));
    EXPECT_FALSE(w.folder.Exists("settings.ini"));

    SelectEntry(*w.window, "CitiesListBox", 0);
    ASSERT_TRUE(w.window->WorkIn(w.folder.path()));
    EXPECT_EQ(DecodeText(other.folder.Read("selection1.txt")), "(66) Свердловская обл.\r\n");
    EXPECT_EQ(SelectedTexts(*w.window, "CitiesListBox"), QStringList{"(78) Санкт-Петербург"});
    EXPECT_EQ(ItemTexts(*w.window, "CatsListBox"),
              (QStringList{"Безопасность, охрана|-80", "Строительство|-41"}));
    EXPECT_EQ(InnsText(*w.window), "7700000009\n");
    EXPECT_EQ(Control<QSpinBox>(*w.window, "IntervalSpinEdit")->value(), 1);
    EXPECT_TRUE(w.boxes.shown.empty());
}

// A folder another program holds is refused with the holder named, and the window stays where it
// was; a folder that lacks the lists gets copies of the shipped ones.
TEST(FolderChoice, AFolderInUseIsRefusedAndAnEmptyOneGetsTheShippedLists) {
    TestWindow w;
    WorkFolder shipped;
    WriteDefaultLists(shipped);
    w.setup.shippedLists = shipped.path();
    ASSERT_TRUE(w.Start(Then::Show));
    const QString title = w.window->windowTitle();
    OtherFolder held;
    const auto lock = FolderLock::Take(held.folder.path(), nullptr);
    ASSERT_NE(lock, nullptr);

    EXPECT_FALSE(w.window->WorkIn(held.folder.path()));
    ASSERT_EQ(w.boxes.shown.size(), 1u);
    EXPECT_TRUE(w.boxes.shown[0].text.contains("занята")) << w.boxes.shown[0].text.toStdString();
    EXPECT_EQ(w.window->Folder(), w.folder.path());
    EXPECT_EQ(ItemTexts(*w.window, "CatsListBox"),
              (QStringList{"Безопасность, охрана|-80", "Строительство|-41"}));
    EXPECT_EQ(w.window->windowTitle(), title);

    WorkFolder empty(QStringLiteral("Новый клиент"));
    ASSERT_TRUE(w.window->WorkIn(empty.path()));
    EXPECT_EQ(empty.Read("okved.txt"), shipped.Read("okved.txt"));
    EXPECT_EQ(ItemTexts(*w.window, "CatsListBox"),
              (QStringList{"Безопасность, охрана|-80", "Строительство|-41"}));
    EXPECT_EQ(w.boxes.shown.size(), 1u);
    w.window.reset();  // its lock goes before its folder
}

// The folders worked in, latest first, in the menu of "Папка…" (the current one left out), and
// for the next start in the user's Qt settings; the dialog's entry first.
TEST(FolderChoice, TheMenuOffersTheDialogAndTheRecentFolders) {
    QTemporaryDir state;
    TestWindow w;
    w.setup.windowStateFile = state.filePath("window.ini");
    WorkFolder second(QStringLiteral("Второй"));
    WorkFolder third(QStringLiteral("Третий & Ко"));
    w.setup.askFolder = [&second](const QString&) { return second.path(); };
    ASSERT_TRUE(w.Start(Then::Show));
    QStringList texts;
    QList<QAction*> actions = FolderMenu(*w.window, &texts);
    // The folder's lasting entries close the menu.
    const QStringList lasting{"-", "Объединить таблицы…", "Уведомлять об итоге сбора"};
    EXPECT_EQ(texts, QStringList{"Выбрать папку…"} + lasting);

    actions[0]->trigger();  // the dialog answers `second`
    EXPECT_EQ(w.window->Folder(), second.path());
    ASSERT_TRUE(w.window->WorkIn(third.path()));
    actions = FolderMenu(*w.window, &texts);
    EXPECT_EQ(texts, (QStringList{"Выбрать папку…", "-", ShownPath(second.path()),
                                  ShownPath(w.folder.path())} +
                      lasting));
    actions[3]->trigger();
    EXPECT_EQ(w.window->Folder(), w.folder.path());
    FolderMenu(*w.window, &texts);
    EXPECT_EQ(texts, (QStringList{"Выбрать папку…", "-", ShownPath(third.path()).replace("&", "&&"),
                                  ShownPath(second.path())} +
                      lasting));
    EXPECT_EQ(RecentFolders(w.setup.windowStateFile).Folders(),
              (QStringList{w.folder.path(), third.path(), second.path()}));
}

TEST(FolderChoice, TheRecentFoldersAreTheLastTenOnceEach) {
    QTemporaryDir state;
    const QString file = state.filePath("window.ini");
    {
        RecentFolders recent(file);
        for (int i = 0; i < 12; ++i) {
            recent.Add(QStringLiteral("/data/%1/").arg(i));
        }
        recent.Add(QStringLiteral("/data/5"));  // the same folder without its separator
    }
    QStringList expected{"/data/5"};
    for (int i = 11; i >= 2; --i) {
        if (i != 5) {
            expected.append(QStringLiteral("/data/%1/").arg(i));
        }
    }
    EXPECT_EQ(RecentFolders(file).Folders(), expected);
    EXPECT_TRUE(RecentFolders(QString()).Folders().isEmpty());
}

TEST(FolderChoice, TheTitleNamesAFolderWhoseNameSaysMore) {
    struct Case {
        QString folder;
        QString executableFolder;
        QString title;
    };
    const Case cases[] = {
        {"/home/u/Клиенты/Клиент Альфа/", "/usr/bin/", kApplicationTitle + " — Клиент Альфа"},
        {"/home/u/Documents/Orgvizor/", "/usr/bin/", kApplicationTitle},
        {"/home/u/Документы/orgvizor/", "/usr/bin/", kApplicationTitle},
        {"/opt/orgvizor-1.4/", "/opt/orgvizor-1.4/", kApplicationTitle},
        {"/opt/orgvizor-1.4/", "", kApplicationTitle + " — orgvizor-1.4"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WindowTitle(c.folder, c.executableFolder), c.title) << c.folder.toStdString();
    }
}

// At a start on a folder another program holds: the holder said, and another folder offered
// through the dialog; cancelled, nothing is claimed.
TEST(FolderChoice, AStartOnAHeldFolderOffersAnother) {
    WorkFolder held;
    WorkFolder free(QStringLiteral("Свободная"));
    const auto lock = FolderLock::Take(held.path(), nullptr);
    ASSERT_NE(lock, nullptr);
    struct Case {
        const char* name;
        bool choose;
        bool claimed;
    };
    for (const Case c : {Case{"another folder", true, true}, Case{"closed", false, false}}) {
        SCOPED_TRACE(c.name);
        RecordingBoxes boxes;
        boxes.answers = {c.choose};
        int asked = 0;
        FolderClaim claim = ClaimFolder(held.path(), boxes, [&](const QString& current) {
            ++asked;
            EXPECT_EQ(current, held.path());
            return free.path();
        });
        ASSERT_EQ(boxes.asked.size(), 1u);
        EXPECT_TRUE(boxes.asked[0].text.contains("занята"));
        EXPECT_EQ(boxes.asked[0].accept, "Выбрать папку…");
        EXPECT_EQ(asked, c.choose ? 1 : 0);
        EXPECT_EQ(claim.lock != nullptr, c.claimed);
        EXPECT_FALSE(claim.calledForward);
        EXPECT_EQ(claim.folder, c.claimed ? free.path() : held.path());
    }
}

}  // namespace
}  // namespace orgvizor::testing
