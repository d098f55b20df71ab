#pragma once

#include <QString>
#include <cstdint>
#include <functional>

#include "common/text_file.h"

namespace orgvizor {

// The run's log on disk while the run goes: each line is written to log-<N>.txt.part in the
// working folder as it comes, so that memory stays flat over a day-long run and a run that is
// killed leaves its log up to the last whole line; at the end the file takes its final name,
// log-<M>.txt. Lines the file cannot take (no file could be made, a full disk) wait in memory and
// go into the final file with the rest. Not for concurrent use.
class RunLog {
  public:
    // `folder` with its trailing separator; the temporary file is named after `tick`.
    RunLog(const QString& folder, uint32_t tick);
    ~RunLog();
    RunLog(const RunLog&) = delete;
    RunLog& operator=(const RunLog&) = delete;

    void Append(const QString& line);

    // Puts the whole log under `final`, a name made for it, and returns the path it is under.
    // When another program holds the file so that it cannot be renamed (a log viewer), tries
    // again while `tryAgain`, which waits first, says so; then the log stays under its temporary
    // name, `final` is removed, and the line of `staysLine` (given that name and the rename's
    // errno) ends the log. Throws Error when the log cannot be written: then nothing of it stays
    // under either name.
    QString Finish(const NewFile& final, const std::function<bool()>& tryAgain,
                   const std::function<QString(const QString& stays, int error)>& staysLine);

    // Puts the log so far, with `ending` after it, under `final` ahead of the run's last steps,
    // for a program that may be ended before them. Finish then puts the whole log there in its
    // place. Throws Error as Finish does; the log then goes on as before.
    void FinishAhead(const NewFile& final, const QStringList& ending);

  private:
    NewFile part_;           // fd -1: no file could be made, every line waits
    AnsiLines waiting_;      // the lines not yet in the file, as its bytes
    qint64 aheadSize_ = -1;  // after FinishAhead: the size of what preceded its ending
};

}  // namespace orgvizor
