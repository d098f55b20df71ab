#pragma once

// A file of the fuzz target's own, in a temporary folder that lives as long as the process,
// for the readers and writers that work on paths.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdlib>

namespace orgvizor::fuzz {

inline QString ScratchPath(const QString& name) {
    static QTemporaryDir folder;
    if (!folder.isValid()) {
        std::abort();
    }
    return folder.filePath(name);
}

inline QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::abort();
    }
    return file.readAll();
}

inline void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size()) {
        std::abort();
    }
}

}  // namespace orgvizor::fuzz
