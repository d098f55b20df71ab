#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace orgvizor {

// The window's own state file (window.ini among the user's Qt settings: the window's size and
// place, and whatever else the window keeps there), in QSettings' ini format, so that QSettings
// reads what it writes and the other way round. Unlike QSettings it follows the rules of every
// other file: it is read only when it is a regular file, without waiting (a named pipe under the
// name holds nothing up), and written whole, never through a link. Keys are QSettings' keys
// ("MainWindow/geometry"). Whoever changes a value reads the file, sets it and writes the file
// at once, so that the values others keep there stay as they are.
class WindowStateFile {
  public:
    // Reads the file; a file that is missing, no regular file or unreadable holds no value.
    explicit WindowStateFile(const QString& path);

    bool Contains(const QString& key) const { return values_.contains(key); }
    QVariant Value(const QString& key, const QVariant& fallback = {}) const {
        return values_.value(key, fallback);
    }
    void SetValue(const QString& key, const QVariant& value) { values_.insert(key, value); }
    void Remove(const QString& key) { values_.remove(key); }

    // Writes every value, making the file's folder when it is missing. Throws Error when the
    // file cannot be written (a link or anything else that is no regular file under its name is
    // refused); the old file then stays as it was.
    void Write() const;

  private:
    QString path_;
    QVariantMap values_;
};

// Sets one value of the state file at `path` and writes it at once. A file that cannot be
// written (a link or a folder under its name, a full disk) keeps nothing: the value then holds
// for this start only, as the caller keeps it.
void KeepWindowStateValue(const QString& path, const QString& key, const QVariant& value);

}  // namespace orgvizor
