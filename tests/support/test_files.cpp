/*
 * Reads and writes whole files through QFile for the tests, reporting most failures to gtest at
 * the point where they happen. ReadJsonFile and WriteTestFileIn build on the plain read and write
 * here.
 */
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace orgvizor::testing {

QString SourcePath(const QString& relative) {
    return QStringLiteral(ORGVIZOR_SOURCE_DIR "/") + relative;
}

QByteArray ReadTestFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    return file.readAll();
}

QByteArray ReadTestFileOrMissing(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(kMissingFile);
}

void WriteTestFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // ASSERT_TRUE returns from this function only, so WriteTestFileIn still gives its path after a
    // failed write.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size()) << path.toStdString();
}

QString WriteTestFileIn(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    WriteTestFile(path, bytes);
    return path;
}

QJsonObject ReadJsonFile(const QString& path) {
    // Text that is not JSON, or whose top level is an array, gives an empty object without failing
    // the test.
    return QJsonDocument::fromJson(ReadTestFile(path)).object();
}

QByteArray Utf8Bom(const char* text) {
    return QByteArray("\xEF\xBB\xBF") + text;
}

}  // namespace orgvizor::testing
