#include "window/window_state_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <cerrno>

#include "common/error.h"
#include "common/file_error.h"
#include "common/text_file.h"

namespace orgvizor {
namespace {

// QSettings' own reading and writing of its ini format, over a private copy in a temporary
// folder of its own: QSettings itself would open a named pipe and wait, and write through a link.
class PrivateIniCopy {
  public:
    explicit PrivateIniCopy(const QByteArray& bytes = {}) {
        if (!folder_.isValid()) {
            throw Error(FileErrorMessage(QStringLiteral("создать папку"), folder_.path(), EIO));
        }
        if (!bytes.isEmpty()) {
            WriteNewFile(Path(), bytes);
        }
    }
    QString Path() const { return folder_.filePath(QStringLiteral("window.ini")); }
    QByteArray Bytes() const { return ReadFileBytes(Path()).value_or(QByteArray()); }

  private:
    QTemporaryDir folder_;
};

}  // namespace

WindowStateFile::WindowStateFile(const QString& path) : path_(path) {
    std::optional<QByteArray> bytes;
    try {
        bytes = ReadFileBytes(path_);
    } catch (const Error&) {
        return;  // no state to come back to: the window takes its usual place
    }
    if (!bytes || bytes->isEmpty()) {
        return;
    }
    try {
        PrivateIniCopy copy(*bytes);
        const QSettings ini(copy.Path(), QSettings::IniFormat);
        for (const QString& key : ini.allKeys()) {
            values_.insert(key, ini.value(key));
        }
    } catch (const Error&) {
        // The temporary folder takes no file: no state either.
    }
}

void WindowStateFile::Write() const {
    PrivateIniCopy copy;
    {
        QSettings ini(copy.Path(), QSettings::IniFormat);
        for (auto it = values_.begin(); it != values_.end(); ++it) {
            ini.setValue(it.key(), it.value());
        }
        ini.sync();
        if (ini.status() != QSettings::NoError) {
            throw Error(FileErrorMessage(QStringLiteral("записать файл"), copy.Path(), EIO));
        }
    }
    QDir().mkpath(QFileInfo(path_).path());
    ReplaceFileContents(path_, copy.Bytes());
}

void KeepWindowStateValue(const QString& path, const QString& key, const QVariant& value) {
    WindowStateFile state(path);
    state.SetValue(key, value);
    try {
        state.Write();
    } catch (const Error&) {
        // Not kept: the next start goes without it, as without the file.
    }
}

}  // namespace orgvizor
