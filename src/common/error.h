#pragma once

#include <QString>
#include <stdexcept>

namespace orgvizor {

// An error whose text is shown to the user as it stands (in log lines and messages).
class Error : public std::runtime_error {
  public:
    explicit Error(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromUtf8(what()); }
};

// An error that no retry can mend, such as a result table that cannot be written: it ends the
// run even when it arises while a service call's answer is being handled (the companies of a
// search page are processed there), instead of making the call try again.
class FatalError : public Error {
  public:
    using Error::Error;
};

// A file of the run's results (the table, the workbook, the log) that could not be written.
class FileWriteError : public FatalError {
  public:
    using FatalError::FatalError;
};

// The text of any caught exception, as the user should read it.
inline QString ErrorText(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

}  // namespace orgvizor
