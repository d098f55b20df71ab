#include "common/folder_lock.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cerrno>

#include "common/file_error.h"
#include "common/file_opening.h"
#include "common/shown_path.h"

namespace orgvizor {
namespace {

constexpr int kReadAgainMs = 50;

// What stands under the lock's name.
struct LockFound {
    enum class What { Nothing, Holder, NoHolder, NoLock } what = What::Nothing;
    qint64 pid = 0;
    QString program;
    QString host;
    qint64 ageMs = 0;  // of a lock without its holder
    QString refusal;   // of what is no lock
};

QString NoLockRefusal(const QString& path, const QString& why) {
    return why + QStringLiteral(". Если Orgvizor в этой папке не запущен, удалите файл ") +
           ShownPath(path) + QStringLiteral(" и запустите программу снова.");
}

LockFound NoLock(const QString& path, int errnoValue) {
    return {LockFound::What::NoLock,
            0,
            {},
            {},
            0,
            NoLockRefusal(path, FileErrorMessage(QStringLiteral("прочитать файл блокировки"), path,
                                                 errnoValue))};
}

LockFound NoLock(const QString& path, const QString& reason) {
    return {LockFound::What::NoLock,
            0,
            {},
            {},
            0,
            NoLockRefusal(
                path, FailureMessage(QStringLiteral("прочитать файл блокировки"), path, reason))};
}

// QLockFile's lines: the process number, the program, the host (and more that Qt adds).
LockFound Read(const QString& path) {
    switch (platform::KindOfName(path)) {
        case platform::FileKind::None:
            if (errno == ENOENT) {
                return {};
            }
            return NoLock(path, errno);
        case platform::FileKind::Link:
            return NoLock(path, QStringLiteral("это ссылка, а не файл"));
        case platform::FileKind::Regular:
            break;
        case platform::FileKind::Folder:
        case platform::FileKind::Other:
            break;  // OpenForReading says which
    }
    const int fd = OpenForReading(path);
    QFile file;
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd < 0 && errno == ENOENT) {
            return {};  // removed since
        }
        return NoLock(path, errno);
    }
    const QByteArray bytes = file.read(FolderLock::kMaxLockBytes + 1);
    if (bytes.size() > FolderLock::kMaxLockBytes) {
        return NoLock(path, QStringLiteral("файл слишком велик для файла блокировки"));
    }
    const QList<QByteArray> lines = bytes.split('\n');
    bool numbered = false;
    const qint64 pid = lines.front().toLongLong(&numbered);
    if (lines.size() >= 4 && numbered && pid > 0) {
        return {LockFound::What::Holder,     pid, QString::fromUtf8(lines[1]),
                QString::fromUtf8(lines[2]), 0,   {}};
    }
    LockFound found{LockFound::What::NoHolder, 0, {}, {}, 0, {}};
    found.ageMs =
        file.fileTime(QFileDevice::FileModificationTime).msecsTo(QDateTime::currentDateTimeUtc());
    return found;
}

QString HeldRefusal(const QString& folder, const LockFound& holder) {
    return QStringLiteral(
               "Папка %1 занята: в ней уже работает %2 (процесс %3%4). "
               "Закройте ту программу или выберите другую папку.")
        .arg(ShownPath(folder),
             holder.program.isEmpty() ? QStringLiteral("Orgvizor") : holder.program)
        .arg(holder.pid)
        .arg(holder.host.isEmpty() ? QString() : QStringLiteral(" на ") + holder.host);
}

// Removes a lock that names no holder, once it is still so with the removal's own lock held:
// two programs that both found it never remove the lock that one of them has made since.
void RemoveWithoutHolder(const QString& path) {
    QLockFile removal(path + QStringLiteral(".rmlock"));
    if (!removal.tryLock(0)) {
        return;
    }
    if (Read(path).what == LockFound::What::NoHolder) {
        platform::RemoveName(path);
    }
}

}  // namespace

std::unique_ptr<FolderLock> FolderLock::Take(const QString& folder, QString* refusal) {
    const QString path = folder + QStringLiteral("orgvizor.lock");
    std::unique_ptr<FolderLock> lock(new FolderLock(path));
    // A holder may run for days: only its end, never the lock's age, makes the lock stale.
    lock->file_.setStaleLockTime(0);
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        // QLockFile reads a lock it finds, by a plain read of its lines: what it may meet has
        // been read by the rules first.
        LockFound found = Read(path);
        if (found.what == LockFound::What::NoLock) {
            *refusal = found.refusal;
            return nullptr;
        }
        if (found.what == LockFound::What::NoHolder) {
            if (found.ageMs < kMakingMs && waited.elapsed() < 2 * kMakingMs) {
                QThread::msleep(kReadAgainMs);  // being made: its holder writes it next
                continue;
            }
            RemoveWithoutHolder(path);  // its maker is gone
        }
        if (lock->file_.tryLock(0)) {
            return lock;
        }
        if (lock->file_.error() != QLockFile::LockFailedError) {
            // No lock file can be made (a read-only folder, say): the program's own writes will
            // fail and say so; the lock is not what should stop it.
            return lock;
        }
        found = Read(path);
        if (found.what == LockFound::What::Holder) {
            *refusal = HeldRefusal(folder, found);
            return nullptr;
        }
        if (waited.elapsed() >= 4 * kMakingMs) {
            *refusal =
                found.what == LockFound::What::NoLock ? found.refusal : HeldRefusal(folder, found);
            return nullptr;
        }
        QThread::msleep(kReadAgainMs);
    }
}

}  // namespace orgvizor
