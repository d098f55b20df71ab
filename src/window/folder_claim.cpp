/*
 * Settles which folder a window works in, by trying one folder after another until there is a
 * result. The FolderClaim returned holds a lock, or says that another window came forward, or has
 * neither when the claim was given up.
 */
#include "window/folder_claim.h"

#include <QDir>
#include <QFileDialog>

#include "window/application_title.h"
#include "window/front_call.h"

namespace orgvizor {

QString FolderPath(const QString& folder) {
    // As a shortcut or a file manager may give it, with Windows' backslashes.
    const QString absolute = QDir(QDir::fromNativeSeparators(folder)).absolutePath();
    // absolutePath drops a trailing slash except at a root, so "/" stays as it is and "/home/a/"
    // does not end in two.
    return absolute.endsWith(QLatin1Char('/')) ? absolute : absolute + QLatin1Char('/');
}

FolderClaim ClaimFolder(const QString& folder, MessageBoxes& boxes, const AskFolder& askFolder) {
    FolderClaim claim;
    claim.folder = FolderPath(folder);
    for (;;) {
        // Comes before the lock, so that a folder with a window of its own ends in that window and
        // not in a refusal.
        if (CallWindowForward(claim.folder)) {
            claim.calledForward = true;
            return claim;
        }
        QDir().mkpath(claim.folder);  // a first start's folder; the start says it if it cannot
        QString refusal;
        claim.lock = FolderLock::Take(claim.folder, &refusal);
        if (claim.lock) {
            return claim;
        }
        if (!askFolder) {
            boxes.Show(kApplicationTitle, refusal, MessageBoxes::Icon::Warning);
            return claim;
        }
        if (!boxes.Ask(kApplicationTitle, refusal, MessageBoxes::Icon::Warning,
                       QStringLiteral("Выбрать папку…"), QStringLiteral("Закрыть"))) {
            return claim;
        }
        const QString chosen = askFolder(claim.folder);
        if (chosen.isEmpty()) {
            return claim;
        }
        // The new folder goes through all the steps again, the call to its window included.
        claim.folder = FolderPath(chosen);
    }
}

QString AskFolderInDialog(QWidget* parent, const QString& current) {
    return QFileDialog::getExistingDirectory(parent, QStringLiteral("Рабочая папка"), current);
}

}  // namespace orgvizor
