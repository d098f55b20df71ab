#pragma once

// A temporary working folder of the programs, with the files a test puts in it.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace orgvizor::testing {

class WorkFolder {
  public:
    // The folder itself, or a subfolder of it by this name (spaces or Cyrillic in the path, say).
    explicit WorkFolder(const QString& subfolder = {});
    QString path() const { return path_; }  // with a slash at its end
    QString File(const QString& name) const { return path_ + name; }
    void Write(const QString& name, const QByteArray& bytes) const;
    // The file's bytes, or kMissingFile (support/test_files.h).
    QByteArray Read(const QString& name) const;
    bool Exists(const QString& name) const;
    // Copies the files of a fixture folder of the tests.
    void CopyFrom(const QString& sourceFolder) const;
    QStringList Matching(const QString& pattern) const;
    // The one table the run wrote (fails the test when there is not exactly one).
    QString TablePath() const;

  private:
    QTemporaryDir dir_;
    QString path_;
};

}  // namespace orgvizor::testing
