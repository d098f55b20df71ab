#pragma once

// The tests' files, read and written whole with Qt; a helper that cannot fails the test.

#include <QByteArray>
#include <QJsonObject>
#include <QString>

class QTemporaryDir;

namespace orgvizor::testing {

// A file of the source tree, named from its top folder.
QString SourcePath(const QString& relative);

// The file's bytes; fails the test (and gives none) when it cannot be read.
QByteArray ReadTestFile(const QString& path);

// What ReadTestFileOrMissing gives for a file that is not there to read.
inline constexpr char kMissingFile[] = "<missing>";

// The file's bytes, or kMissingFile without failing: for tests in which no file is one of the
// states compared.
QByteArray ReadTestFileOrMissing(const QString& path);

// Writes the file whole, made or cut first, in folders made when they are missing; fails the test
// when it cannot.
void WriteTestFile(const QString& path, const QByteArray& bytes);

// Writes `name` in the folder; gives its path.
QString WriteTestFileIn(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes);

// Qt keeps an object's members sorted by name: data read here and written again for the
// stand-in is served in that order, whatever the order of the file.
QJsonObject ReadJsonFile(const QString& path);

// A text file's bytes in UTF-8 with a byte-order mark.
QByteArray Utf8Bom(const char* text);

}  // namespace orgvizor::testing
