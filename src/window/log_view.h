#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include "window/log_feeder.h"

class QPlainTextEdit;

namespace orgvizor {

// The log view keeps this many of the last lines (and a line at the top saying so).
inline constexpr int kLogViewLines = 20000;

// The window's log view: the lines appended, the oldest dropped beyond kLogViewLines with a
// notice at the top, and Ctrl+A as select-all in it and in the other text views it is given.
class LogView : public QObject, public LogSink {
  public:
    explicit LogView(QPlainTextEdit* view);

    void AppendLine(const QString& line);
    void ClearLog() override;
    // The lines as AppendLine would show them one by one, in one change of the view.
    void AppendLines(const QStringList& lines) override;
    // Ctrl+A in `view` selects all of it and does nothing else.
    void TakeSelectAllKey(QPlainTextEdit* view);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Once the view's own bound has dropped its oldest lines (the notice among them), the first
    // line left becomes the notice.
    void KeepNotice();

    QPlainTextEdit* view_;
};

}  // namespace orgvizor
