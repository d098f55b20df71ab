#pragma once

#include <QString>
#include <QStringList>

namespace orgvizor {

// The working folders the window worked in last, the latest first, at most kRecentFolders of
// them: kept in the user's Qt settings file (the window's place's, not settings.ini).
class RecentFolders {
  public:
    static constexpr int kRecentFolders = 10;

    // `settingsFile` empty: kept while the window lives, not after.
    explicit RecentFolders(const QString& settingsFile);

    const QStringList& Folders() const { return folders_; }
    // Puts `folder` first (once), drops those beyond the last kept, and saves the list.
    void Add(const QString& folder);

  private:
    QString settingsFile_;
    QStringList folders_;
};

}  // namespace orgvizor
