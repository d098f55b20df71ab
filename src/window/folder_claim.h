#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "common/folder_lock.h"
#include "window/message_boxes.h"

class QWidget;

namespace orgvizor {

// A working folder claimed for a window: its lock taken, or the window that works there called
// to the front.
struct FolderClaim {
    QString folder;                    // with its trailing separator; the one at last chosen
    std::unique_ptr<FolderLock> lock;  // none: not claimed
    bool calledForward = false;        // a window of the folder came forward instead
};

// Asks for a folder in the folder dialog; empty when the user cancels.
using AskFolder = std::function<QString(const QString& current)>;

// Claims `folder` (made when missing). A window that works there is called forward; a folder
// that another program holds is said, with the choice of another folder through `askFolder`
// when there is one (else the message only).
FolderClaim ClaimFolder(const QString& folder, MessageBoxes& boxes, const AskFolder& askFolder);

// The folder dialog, over `parent`, starting at `current`.
QString AskFolderInDialog(QWidget* parent, const QString& current);

// The path with its trailing separator, absolute.
QString FolderPath(const QString& folder);

}  // namespace orgvizor
