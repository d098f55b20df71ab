#pragma once

#include <QObject>
#include <QString>
#include <optional>

#include "harvest/run_progress.h"

class QFont;
class QLabel;
class QProgressBar;

namespace orgvizor {

// The status line, which lies on the progress bar under the log: a run's progress while it goes
// on, how it ended after it, the working folder before the first. Where it names a folder or a
// table, a link that opens the working folder in the file manager follows.
class StatusLine : public QObject {
  public:
    // What a run under way is doing besides going on.
    enum class RunState { Going, Paused, Stopping };

    // Makes the line (StatusLabel) on `bar`, in `font` (the window's), for the working folder
    // `folder`.
    StatusLine(QProgressBar* bar, const QFont& font, const QString& folder);

    // How far the run under way has come, and whether it is paused or stopping.
    void ShowRun(const RunProgress& progress, RunState state);
    // The plain line `text`.
    void Show(const QString& text);
    // The line `text`, which ends with `path` (a folder or the table, or nothing) as ShownPath
    // writes it, followed by the link to the working folder. The link is never cut: where the
    // line is too long, the path is shortened in its middle, then the rest at its end; the whole
    // line is the tooltip.
    void ShowWithFolder(const QString& text, const QString& path);
    // The working folder the link opens from now on.
    void SetFolder(const QString& folder) { folder_ = folder; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Fits the folder's line to the line's width, again at each change of it.
    void FitFolderLine();

    QLabel* label_;
    QString folder_;
    struct FolderLine {
        QString text;
        QString path;  // the end of `text`
    };
    std::optional<FolderLine> folderLine_;  // the line shown, when it has the folder's link
};

}  // namespace orgvizor
