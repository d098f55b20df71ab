/*
 * Keeps a list of folders in memory, read once at construction and written back whole at each
 * addition; an empty settings file name skips both.
 */
#include "window/recent_folders.h"

#include <QDir>

#include "window/window_state_file.h"

namespace orgvizor {
namespace {

const QString kKey = QStringLiteral("folders/recent");

// The same folder is one entry, written or not with its trailing separator.
bool SameFolder(const QString& a, const QString& b) {
    return QDir::cleanPath(a) == QDir::cleanPath(b);
}

}  // namespace

RecentFolders::RecentFolders(const QString& settingsFile) : settingsFile_(settingsFile) {
    if (!settingsFile_.isEmpty()) {
        folders_ = WindowStateFile(settingsFile_).Value(kKey).toStringList();
        while (folders_.size() > kRecentFolders) {
            folders_.removeLast();
        }
    }
}

void RecentFolders::Add(const QString& folder) {
    // Taken out before the prepend, so a folder added again moves to the front in its newest
    // spelling: a, b, c with "b/" added becomes "b/", a, c.
    folders_.removeIf([&folder](const QString& kept) { return SameFolder(kept, folder); });
    folders_.prepend(folder);
    while (folders_.size() > kRecentFolders) {
        folders_.removeLast();
    }
    if (!settingsFile_.isEmpty()) {
        KeepWindowStateValue(settingsFile_, kKey, folders_);
    }
}

}  // namespace orgvizor
