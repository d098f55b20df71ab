#include "common/folder_lock.h"

#include "common/shown_path.h"

namespace orgvizor {

std::unique_ptr<FolderLock> FolderLock::Take(const QString& folder, QString* refusal) {
    std::unique_ptr<FolderLock> lock(new FolderLock(folder + QStringLiteral("orgvizor.lock")));
    // A holder may run for days: only its end, never the lock's age, makes the lock stale.
    lock->file_.setStaleLockTime(0);
    if (lock->file_.tryLock(0)) {
        return lock;
    }
    if (lock->file_.error() != QLockFile::LockFailedError) {
        // No lock file can be made (a read-only folder, say): the program's own writes will fail
        // and say so; the lock is not what should stop it.
        return lock;
    }
    qint64 pid = 0;
    QString host;
    QString program;
    if (!lock->file_.getLockInfo(&pid, &host, &program)) {
        // A lock file that names no program (cut short, or not one of ours) holds nothing.
        lock->file_.removeStaleLockFile();
        if (lock->file_.tryLock(0)) {
            return lock;
        }
        lock->file_.getLockInfo(&pid, &host, &program);
    }
    *refusal = QStringLiteral(
                   "Папка %1 занята: в ней уже работает %2 (процесс %3%4). "
                   "Закройте ту программу или выберите другую папку.")
                   .arg(ShownPath(folder), program.isEmpty() ? QStringLiteral("Orgvizor") : program)
                   .arg(pid)
                   .arg(host.isEmpty() ? QString() : QStringLiteral(" на ") + host);
    return nullptr;
}

}  // namespace orgvizor
