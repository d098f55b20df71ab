/*
 * Keeps a test's files in a temporary folder, resolving plain names to paths inside it.
 */
#include "support/work_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "support/test_files.h"

namespace orgvizor::testing {

// path_ keeps its trailing separator, with or without a subfolder, so that names can be appended
// directly.
WorkFolder::WorkFolder(const QString& subfolder) : path_(dir_.path() + QLatin1Char('/')) {
    if (!subfolder.isEmpty()) {
        QDir().mkpath(path_ + subfolder);
        path_ += subfolder + QLatin1Char('/');
    }
}

void WorkFolder::Write(const QString& name, const QByteArray& bytes) const {
    WriteTestFile(File(name), bytes);
}

QByteArray WorkFolder::Read(const QString& name) const {
    return ReadTestFileOrMissing(File(name));
}

bool WorkFolder::Exists(const QString& name) const {
    return QFile::exists(File(name));
}

void WorkFolder::CopyFrom(const QString& sourceFolder) const {
    const QDir source(sourceFolder);
    for (const QString& name : source.entryList(QDir::Files)) {
        // QFile::copy never overwrites: a name already in the folder keeps its content. Subfolders
        // of the source are left out.
        QFile::copy(source.filePath(name), File(name));
    }
}

QStringList WorkFolder::Matching(const QString& pattern) const {
    return QDir(path_).entryList({pattern}, QDir::Files, QDir::Name);
}

QString WorkFolder::TablePath() const {
    const QStringList tables = Matching("data*.tab");
    // EXPECT_EQ lets the function go on: no table gives an empty path, several give the first by
    // name.
    EXPECT_EQ(tables.size(), 1) << tables.join(' ').toStdString();
    return tables.isEmpty() ? QString() : File(tables.front());
}

}  // namespace orgvizor::testing
