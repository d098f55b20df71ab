#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

#include "common/startup_files.h"
#include "common/text_file.h"
#include "window/message_boxes.h"

class QListWidget;
class QPlainTextEdit;

namespace orgvizor {

class SettingBinding;

// What the window reads from the working folder's files at its start and writes back there at
// its close: the reference lists, their selections (the *-selected files) and the taxpayer
// numbers (inns.txt); at the close also settings.ini when its last write failed.
class FolderFiles {
  public:
    // A message box now, or, during the start, once the window is filled and shown.
    using Say = std::function<void(const QString& title, const QString& text, MessageBoxes::Icon)>;

    // `lists` in the order of ReferenceList.
    FolderFiles(const QString& folder, const std::array<QListWidget*, kReferenceListCount>& lists,
                QPlainTextEdit* inns, SettingBinding& settings, MessageBoxes& boxes, Say say);

    // The start: a list's entries, its saved selection, the taxpayer numbers; each says what
    // stood in its way. A saved selection's lines that match no entry are kept for its save.
    void FillList(ReferenceList which, const LoadedList& loaded);
    void RestoreSelection(ReferenceList which, const SavedSelection& saved);
    void RestoreInns(const StartupFiles& files);

    // Saves the selections and the taxpayer numbers (and the settings, when their last save
    // failed), each file on its own; returns the messages of those that could not be written.
    QStringList SaveAll();
    // SaveAll until every file is saved, or the user closes without what could not be. With
    // `noteFailure` (a close that asks nothing), each message of a file not written goes there
    // instead, once.
    void SaveAllAtClose(const std::function<void(const QString&)>& noteFailure = {});

  private:
    void ShowError(const QString& text);
    void SaveSelection(ReferenceList which);
    QStringList SelectionLines(ReferenceList which) const;

    QString folder_;
    std::array<QListWidget*, kReferenceListCount> lists_;
    QPlainTextEdit* inns_;
    SettingBinding& settings_;
    MessageBoxes& boxes_;
    Say say_;
    // The encodings the files are written back in, so that the Windows tool they may come from
    // still reads them: inns.txt keeps the one it was read in, a selection file the one
    // WriteSelectionFile keeps.
    TextEncoding innsEncoding_ = TextEncoding::Ansi;
    // A selection file as the window knows it: the encoding it was read in, its lines that match
    // no entry (written after the selected entries' lines, so that no failed match empties it),
    // and the lines its save would write when the file holds just that (then, while the file is
    // there, it is left as it is, byte for byte); nothing when it was missing or unreadable.
    struct SelectionFile {
        TextEncoding encoding = TextEncoding::Ansi;
        QStringList kept;
        std::optional<QStringList> onDisk;
    };
    std::array<SelectionFile, kReferenceListCount> selections_{};
};

}  // namespace orgvizor
