/*
 * Carries a run's log lines from memory through a temporary file to the final one. Lines pass
 * through waiting_, which is emptied only after a write succeeds, so a later call retries what is
 * left ahead of newer lines. A part_.fd of -1 means lines gather in memory alone, after a failed
 * creation or once a finishing method has taken the file over. aheadSize_ then tells Finish
 * whether an early copy already stands under the final name.
 */
#include "harvest/run_log.h"

#include <cerrno>
#include <cstdio>

#include "common/error.h"
#include "common/file_error.h"
#include "common/tick_clock.h"

namespace orgvizor {

RunLog::RunLog(const QString& folder, uint32_t tick) {
    try {
        part_ = CreateFirstFreeFile(
            TickNamedSeries(folder, QStringLiteral("log-"), tick, QStringLiteral(".txt.part")));
    } catch (const Error&) {
        // A folder that takes no file: the lines wait, and the end says what failed.
    }
}

RunLog::~RunLog() {
    if (part_.fd >= 0) {
        CloseNewFile(part_);  // a run that never came to its end: the file stays as it is
    }
}

void RunLog::Append(const QString& line) {
    waiting_.Append(line);
    if (part_.fd >= 0 && AppendWhole(part_.fd, waiting_.Bytes())) {
        waiting_.Clear();
    }
}

QString RunLog::Finish(const NewFile& final, const std::function<bool()>& tryAgain,
                       const std::function<QString(const QString& stays, int error)>& staysLine) {
    if (aheadSize_ >= 0) {
        const std::optional<QByteArray> ahead = ReadFileBytes(final.path);
        // Cuts off the early ending and puts the later lines in its place: with aheadSize_ 900 and
        // an ending of 40 bytes, the first 900 of 940 bytes stay.
        ReplaceFileContents(final.path,
                            ahead.value_or(QByteArray()).left(aheadSize_) + waiting_.Bytes());
        waiting_.Clear();
        return final.path;
    }
    if (part_.fd < 0) {
        WriteNewFile(final, waiting_.Bytes());
        return final.path;
    }
    // The member gives up the descriptor before the steps that close it, so the destructor cannot
    // close it again.
    const NewFile part = part_;
    part_.fd = -1;
    if (!AppendWhole(part.fd, waiting_.Bytes())) {
        // Saved first, since removing the files may change errno.
        const int error = errno;
        DiscardNewFile(part);
        DiscardNewFile(final);
        throw Error(FileErrorMessage(QStringLiteral("записать файл"), final.path, error));
    }
    waiting_.Clear();
    const int error = MoveAndClose(part, final, tryAgain);
    if (error == 0) {
        return final.path;
    }
    AnsiLines stays;
    stays.Append(staysLine(part.path, error));
    AppendWhole(part.fd, stays.Bytes());  // a file that takes no more keeps the log before it
    CloseNewFile(part);
    return part.path;
}

void RunLog::FinishAhead(const NewFile& final, const QStringList& ending) {
    AnsiLines end;
    for (const QString& line : ending) {
        end.Append(line);
    }
    if (part_.fd < 0) {
        WriteNewFile(final, waiting_.Bytes() + end.Bytes());
        aheadSize_ = waiting_.Bytes().size();
        waiting_.Clear();
        return;
    }
    const QByteArray rest = waiting_.Bytes();
    if (!AppendWhole(part_.fd, rest)) {
        throw Error(FileErrorMessage(QStringLiteral("записать файл"), part_.path, errno));
    }
    waiting_.Clear();
    // Measured between the waiting lines and the ending, so that Finish can tell where the ending
    // starts.
    const qint64 size = platform::Seek(part_.fd, 0, SEEK_END);
    if (size < 0 || !AppendWhole(part_.fd, end.Bytes())) {
        throw Error(FileErrorMessage(QStringLiteral("записать файл"), part_.path, errno));
    }
    const NewFile part = part_;
    part_.fd = -1;
    CloseAndMove(part, final);
    aheadSize_ = size;
}

}  // namespace orgvizor
