#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace orgvizor {

// The claim of one program (a window or orgvizor-cli) on a working folder, so that two never
// rewrite its settings, selections and taxpayer numbers at once: a lock file in the folder,
// held while the program runs. A lock left by a program that has ended (a crash, a power cut)
// is stale and taken over. The lock file follows the rules of every file the programs read: a
// regular file only, never waited on, read within a bound (kMaxLockBytes). A lock that names no
// program is one being made when it is younger than kMakingMs: it is read again until it names
// its program, and taken over only after that (its maker is gone). Anything else under the
// lock's name is no lock: the refusal says so and names the file to delete.
class FolderLock {
  public:
    static constexpr qint64 kMaxLockBytes = 4096;
    static constexpr int kMakingMs = 3000;

    // Takes the folder (with its trailing separator). When another program holds it, or
    // something that is no lock stands under the lock's name, returns nothing and `refusal`
    // says which, in the user's words.
    static std::unique_ptr<FolderLock> Take(const QString& folder, QString* refusal);

  private:
    explicit FolderLock(const QString& path) : file_(path) {}
    QLockFile file_;
};

}  // namespace orgvizor
