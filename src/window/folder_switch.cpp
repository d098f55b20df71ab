// The switch of the window's working folder: "Папка…" and its menu, the folder dialog, and the
// call that brings this window forward when another start names its folder.

#include <QDir>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

#include "common/shown_path.h"
#include "window/main_window.h"

namespace orgvizor {

void MainWindow::ShowFolder() {
    setWindowTitle(WindowTitle(setup_.folder, setup_.executableFolder));
    recentFolders_.Add(setup_.folder);
    frontCalls_.reset();  // the old folder's first: the new one may be the same file's
    frontCalls_ = std::make_unique<FrontCalls>(setup_.folder, [this] { ComeForward(); });
}

void MainWindow::ComeForward() {
    if (isMinimized()) {
        showNormal();
    }
    raise();
    activateWindow();
}

void MainWindow::FillFolderMenu(QMenu* menu) {
    menu->clear();
    menu->addAction(QStringLiteral("Выбрать папку…"), this, [this] { ChooseFolder(); });
    bool separated = false;
    for (const QString& folder : recentFolders_.Folders()) {
        if (QDir::cleanPath(folder) == QDir::cleanPath(setup_.folder)) {
            continue;
        }
        if (!separated) {
            menu->addSeparator();
            separated = true;
        }
        QString text = ShownPath(folder);
        text.replace(QLatin1Char('&'), QLatin1String("&&"));  // no shortcut letter
        menu->addAction(text, this, [this, folder] { WorkIn(folder); });
    }
    menu->addSeparator();
    menu->addAction(mergeTablesAction_);
    menu->addAction(runEndNoticeAction_);
}

void MainWindow::ChooseFolder() {
    const QString chosen =
        setup_.askFolder ? setup_.askFolder(setup_.folder) : AskFolderInDialog(this, setup_.folder);
    if (!chosen.isEmpty()) {
        WorkIn(chosen);
    }
}

bool MainWindow::WorkIn(const QString& chosen) {
    if (RunUnderway()) {
        return false;
    }
    const QString folder = FolderPath(chosen);
    if (QDir::cleanPath(folder) == QDir::cleanPath(setup_.folder)) {
        return true;
    }
    FolderClaim claim = ClaimFolder(folder, *boxes_, {});
    if (!claim.lock) {
        return false;  // said, or the folder's window came forward
    }
    // As at a close: what could not be saved is said, and the window goes on to the new folder.
    const QStringList failures = files_->SaveAll();
    if (!failures.isEmpty()) {
        ShowError(QStringLiteral("Не все файлы удалось сохранить:\n\n") +
                  failures.join(QLatin1Char('\n')));
    }
    folderLock_ = std::move(claim.lock);
    setup_.folder = claim.folder;
    if (setup_.shippedLists.isEmpty()) {
        // A portable program's lists are those of its own folder.
        setup_.shippedLists = setup_.executableFolder;
    }
    cookiesOfOldAccount_ = true;  // the session is the old folder's account's
    for (QListWidget* list : {citiesListBox_, catsListBox_, okvedListBox_}) {
        list->clear();
    }
    innsMemo_->clear();
    MakeFolderBindings();
    statusLine_->SetFolder(setup_.folder);
    WriteButtonLine(QStringLiteral(": Рабочая папка ") + ShownPath(setup_.folder));
    ReadFolder([] {});
    ShowFolder();
    return true;
}

}  // namespace orgvizor
