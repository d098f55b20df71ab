#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace orgvizor {

// The claim of one program (a window or orgvizor-cli) on a working folder, so that two never
// rewrite its settings, selections and taxpayer numbers at once: a lock file in the folder,
// held while the program runs. A lock left by a program that has ended (a crash, a power cut)
// is stale and taken over.
class FolderLock {
  public:
    // Takes the folder (with its trailing separator). When another program holds it, returns
    // nothing and `refusal` says which, in the user's words.
    static std::unique_ptr<FolderLock> Take(const QString& folder, QString* refusal);

  private:
    explicit FolderLock(const QString& path) : file_(path) {}
    QLockFile file_;
};

}  // namespace orgvizor
