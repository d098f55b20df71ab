/*
 * Moves lists, selections and numbers between the working folder's files and the window's widgets.
 * FillList has to run before RestoreSelection for the same list, since the selection is matched
 * against the rows already there. selections_ remembers what each selection file holds, and
 * SaveSelection compares with it to leave an unchanged file alone. Messages of the start go
 * through say_, the question at the close through boxes_.
 */
#include "window/folder_files.h"

#include <QFileInfo>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSet>
#include <exception>

#include "common/error.h"
#include "window/application_title.h"
#include "window/setting_binding.h"

namespace orgvizor {

// The widgets, `settings` and `boxes` are held by pointer or reference, not owned, and must
// outlive this object.
FolderFiles::FolderFiles(const QString& folder,
                         const std::array<QListWidget*, kReferenceListCount>& lists,
                         QPlainTextEdit* inns, SettingBinding& settings, MessageBoxes& boxes,
                         Say say)
    : folder_(folder),
      lists_(lists),
      inns_(inns),
      settings_(settings),
      boxes_(boxes),
      say_(std::move(say)) {}

void FolderFiles::ShowError(const QString& text) {
    say_(kApplicationTitle, text, MessageBoxes::Icon::Error);
}

void FolderFiles::FillList(ReferenceList which, const LoadedList& loaded) {
    if (!loaded.error.isEmpty()) {
        // A file that exists but cannot be read leaves its list empty; start-up goes on.
        ShowError(loaded.error);
        return;
    }
    if (loaded.missing) {
        say_(kListMissingTitle, QString::fromUtf8(FilesOf(which).missingMessage),
             MessageBoxes::Icon::Warning);
        return;
    }
    // The enum's value is the index here and in selections_, and SaveAll turns 0 to
    // kReferenceListCount - 1 back into it, so the values must run from 0 without gaps.
    QListWidget* list = lists_[size_t(which)];
    // Spares a repaint for each entry added; it must be switched on again below.
    list->setUpdatesEnabled(false);
    for (const ListEntry& entry : loaded.entries) {
        auto* item = new QListWidgetItem(entry.text);
        item->setData(Qt::UserRole, entry.code);
        list->addItem(item);
    }
    list->setUpdatesEnabled(true);
}

void FolderFiles::RestoreSelection(ReferenceList which, const SavedSelection& saved) {
    SelectionFile& file = selections_[size_t(which)];
    file = {};  // a file that cannot be read is written at the save, as the window shows it
    if (!saved.error.isEmpty()) {
        ShowError(saved.error);
        return;
    }
    file.encoding = saved.encoding;
    file.kept = saved.unmatched;
    // Both sides are case-folded, so a saved line matches its entry whatever the case of its
    // letters.
    QSet<QString> wanted;
    for (const QString& line : saved.lines) {
        wanted.insert(line.toCaseFolded());
    }
    QListWidget* list = lists_[size_t(which)];
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem* item = list->item(row);
        if (wanted.contains(item->text().toCaseFolded())) {
            item->setSelected(true);
        }
    }
    // A missing file (its default line selected) is written at the save.
    if (!saved.missing) {
        // Records what a save would write now, not the lines as read, whose order may differ. With
        // the list A, B, C and a file of C, x, A, where x is kept as unmatched, this is A, C, x;
        // an untouched selection then compares equal and the file keeps its own order.
        file.onDisk = SelectionLines(which);
    }
}

QStringList FolderFiles::SelectionLines(ReferenceList which) const {
    const QListWidget* list = lists_[size_t(which)];
    QStringList lines;
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->isSelected()) {
            lines.append(list->item(row)->text());
        }
    }
    return lines + selections_[size_t(which)].kept;
}

void FolderFiles::SaveSelection(ReferenceList which) {
    SelectionFile& file = selections_[size_t(which)];
    const QStringList lines = SelectionLines(which);
    const QString path = folder_ + QString::fromUtf8(FilesOf(which).selectionFile);
    // An empty `onDisk` equals no list, not even an empty one, so a file that was missing or
    // unreadable is written in any case.
    if (file.onDisk == lines && QFileInfo(path).isFile()) {
        return;  // the selection is what the file holds (a file, not what replaced it)
    }
    WriteSelectionFile(folder_, which, lines, file.encoding);
    // Reached only when the write did not throw; after a failure the old value stays, and the next
    // SaveAll tries this file again.
    file.onDisk = lines;
}

void FolderFiles::RestoreInns(const StartupFiles& files) {
    if (!files.innsError.isEmpty()) {
        ShowError(files.innsError);
        return;
    }
    if (!files.inns) {
        return;
    }
    innsEncoding_ = files.inns->encoding;
    // The text comes back as it was written, empty lines and a final line break included.
    QString text = files.inns->text;
    // The pair goes first, or "\r\n" would become two line breaks: "1\r\n2\r3" turns into
    // "1\n2\n3". SaveAll writes each break back as "\r\n".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    inns_->setPlainText(text);
}

QStringList FolderFiles::SaveAll() {
    QStringList failures;
    // Gives each write its own try block, so that one failure becomes a message and the remaining
    // files are still written.
    auto attempt = [&failures](const std::function<void()>& write) {
        try {
            write();
        } catch (const std::exception& e) {
            failures.append(ErrorText(e));
        }
    };
    if (settings_.Unsaved()) {
        attempt([this] { settings_.Write(); });
    }
    for (int i = 0; i < kReferenceListCount; ++i) {
        attempt([this, i] { SaveSelection(ReferenceList(i)); });
    }
    // Written at each call, with no comparison as for the selections.
    attempt([this] {
        QString text = inns_->toPlainText();
        text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        WriteTextFile(folder_ + QStringLiteral("inns.txt"), text, innsEncoding_);
    });
    return failures;
}

void FolderFiles::SaveAllAtClose(const std::function<void(const QString&)>& noteFailure) {
    for (;;) {
        const QStringList failures = SaveAll();
        // A caller with `noteFailure` gets a single pass and no question, even when files failed.
        if (noteFailure) {
            for (const QString& failure : failures) {
                noteFailure(failure);
            }
            return;
        }
        // Ask is reached only when something failed, and its first button starts another round.
        // Selections already saved are then skipped through `onDisk`, and settings are written
        // again only while still unsaved.
        if (failures.isEmpty() ||
            !boxes_.Ask(kApplicationTitle,
                        QStringLiteral("Не все файлы удалось сохранить:\n\n") +
                            failures.join(QLatin1Char('\n')) +
                            QStringLiteral("\n\nПовторить сохранение или закрыть программу, не "
                                           "сохранив эти файлы?"),
                        MessageBoxes::Icon::Warning, QStringLiteral("Повторить"),
                        QStringLiteral("Закрыть без сохранения"))) {
            return;
        }
    }
}

}  // namespace orgvizor
