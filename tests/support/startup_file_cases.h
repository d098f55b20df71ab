#pragma once

// The start-up files in the states a user's folder may leave them in, with what each program
// must make of them. The window test and the headless-program test both run this table.

#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <ostream>
#include <vector>

namespace orgvizor::testing {

// Fifo: a named pipe, which a plain open (or read) would wait on for good.
enum class FileState { Missing, Unreadable, Directory, Fifo, Empty, BinaryJunk };

// What the program says about the file: nothing, the missing list's warning, or an error that
// names the file and the reason ("Не удалось открыть файл <path>: <reason>"). The files a run
// reads (not the window's start) get that error when the run reads them: it ends the run
// (RunEnds), or the run logs it and goes on (RunLogs).
enum class Said { Nothing, MissingListWarning, CannotOpen, RunEnds, RunLogs };

struct StartupFileCase {
    const char* file;
    FileState state;
    Said said;
};

inline const std::vector<StartupFileCase>& StartupFileCases() {
    static const std::vector<StartupFileCase> cases = {
        // A settings file that cannot be read counts as empty, and is said so.
        {"settings.ini", FileState::Unreadable, Said::CannotOpen},
        {"settings.ini", FileState::Directory, Said::CannotOpen},
        {"settings.ini", FileState::Fifo, Said::CannotOpen},
        {"settings.ini", FileState::BinaryJunk, Said::Nothing},
        {"cities.txt", FileState::Missing, Said::MissingListWarning},
        {"cities.txt", FileState::Unreadable, Said::CannotOpen},
        {"cities.txt", FileState::Directory, Said::CannotOpen},
        {"cities.txt", FileState::Fifo, Said::CannotOpen},
        {"cities.txt", FileState::Empty, Said::Nothing},
        {"cities.txt", FileState::BinaryJunk, Said::Nothing},
        {"categories.txt", FileState::Directory, Said::CannotOpen},
        {"selection1.txt", FileState::Unreadable, Said::CannotOpen},
        {"selection1.txt", FileState::Directory, Said::CannotOpen},
        {"selection1.txt", FileState::Fifo, Said::CannotOpen},
        {"inns.txt", FileState::Unreadable, Said::CannotOpen},
        {"inns.txt", FileState::Directory, Said::CannotOpen},
        {"inns.txt", FileState::Fifo, Said::CannotOpen},
        {"account.txt", FileState::Fifo, Said::RunEnds},
        {"skip.txt", FileState::Fifo, Said::RunEnds},
        {"cookies.txt", FileState::Fifo, Said::RunLogs},
    };
    return cases;
}

inline const char* StateName(FileState state) {
    switch (state) {
        case FileState::Missing:
            return "missing";
        case FileState::Unreadable:
            return "unreadable";
        case FileState::Directory:
            return "a directory";
        case FileState::Fifo:
            return "a named pipe";
        case FileState::Empty:
            return "empty";
        case FileState::BinaryJunk:
            break;
    }
    return "binary junk";
}

inline void PrintTo(const StartupFileCase& c, std::ostream* os) {
    *os << c.file << " " << StateName(c.state);
}

// A file its owner cannot read is readable all the same to root.
inline bool UnreadableFilesAreUnreadable() {
    return ::geteuid() != 0;
}

// Puts the file of `folder` (with its trailing separator) into the state; false when that
// cannot be done.
inline bool PutIntoState(const QString& folder, const char* name, FileState state) {
    const QString path = folder + QString::fromUtf8(name);
    QFile::remove(path);
    switch (state) {
        case FileState::Missing:
            return true;
        case FileState::Directory:
            return QDir().mkdir(path);
        case FileState::Fifo:
            return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
        case FileState::Unreadable:
        case FileState::Empty:
        case FileState::BinaryJunk:
            break;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    if (state == FileState::BinaryJunk) {
        QByteArray junk;
        for (int i = 0; i < 4096; ++i) {
            junk.append(char((i * 7919 + 13) % 256));
        }
        file.write(junk);
    }
    file.close();
    return state != FileState::Unreadable || file.setPermissions(QFileDevice::Permissions());
}

// The system's reason why a file in the state cannot be read or written, as the programs give
// it whatever the locale.
inline QString ReasonOf(FileState state) {
    switch (state) {
        case FileState::Unreadable:
            return QStringLiteral("Отказано в доступе");
        case FileState::Directory:
            return QStringLiteral("Это каталог");
        case FileState::Fifo:
            return QStringLiteral("Это не обычный файл");
        case FileState::Missing:
        case FileState::Empty:
        case FileState::BinaryJunk:
            break;
    }
    return QStringLiteral("<no reason: the file can be read>");
}

// The message about a file of `folder` (with its trailing separator) that cannot be read.
inline QString CannotOpenMessage(const QString& folder, const StartupFileCase& c) {
    return QStringLiteral("Не удалось открыть файл ") + folder + QString::fromUtf8(c.file) +
           QStringLiteral(": ") + ReasonOf(c.state);
}

}  // namespace orgvizor::testing
