// The system's paths of platform/system_paths.h on Linux: bytes, named through a descriptor
// (/proc/self/fd/N) when they are no text in the locale's encoding.

#include "platform/system_paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QHash>
#include <cerrno>
#include <mutex>

namespace orgvizor {
namespace {

std::mutex namesMutex;
// The names through descriptors, each with the name it was given: held for the process's life.
QHash<QString, QString>& NamedThroughDescriptors() {
    static QHash<QString, QString> names;
    return names;
}

// Makes the folder and those above it, by their bytes.
void MakeFoldersOfBytes(const QByteArray& path) {
    for (qsizetype at = path.indexOf('/', 1); at >= 0; at = path.indexOf('/', at + 1)) {
        ::mkdir(path.left(at).constData(), 0777);
    }
    ::mkdir(path.constData(), 0777);
}

QString FolderOfBytes(const QByteArray& bytes, bool make) {
    const QString decoded = QFile::decodeName(bytes);
    if (bytes.isEmpty() || QFile::encodeName(decoded) == bytes) {
        return decoded;
    }
    int fd = ::open(bytes.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && make) {
        MakeFoldersOfBytes(bytes);
        fd = ::open(bytes.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    if (fd < 0) {
        return decoded;  // what the program then does with the name says why it fails
    }
    const QString named = QStringLiteral("/proc/self/fd/%1").arg(fd);
    const std::lock_guard lock(namesMutex);
    NamedThroughDescriptors().insert(
        named, decoded.endsWith(QLatin1Char('/')) ? decoded.chopped(1) : decoded);
    return named + (bytes.endsWith('/') ? QStringLiteral("/") : QString());
}

}  // namespace

QString FolderFromEnvironment(const char* variable) {
    return FolderOfBytes(qgetenv(variable), true);
}

QString FolderFromArgument(const QString& decoded, const QByteArray& bytes) {
    if (QFile::decodeName(bytes) != decoded) {
        return decoded;  // not the argument's bytes
    }
    return FolderOfBytes(bytes, false);
}

QString KnownPath(const QString& path) {
    static const QString kPrefix = QStringLiteral("/proc/self/fd/");
    if (!path.startsWith(kPrefix)) {
        return path;
    }
    qsizetype end = path.indexOf(QLatin1Char('/'), kPrefix.size());
    if (end < 0) {
        end = path.size();
    }
    const std::lock_guard lock(namesMutex);
    const auto known = NamedThroughDescriptors().constFind(path.left(end));
    if (known == NamedThroughDescriptors().constEnd()) {
        return path;
    }
    return *known + path.mid(end);
}

}  // namespace orgvizor
