#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

namespace orgvizor {

// How a second start on a working folder reaches the window that works there: a small file of
// the user's temporary folder, named after the folder's canonical path, through which the start
// calls and the window answers. (Qt Core only: the Windows build of Qt has no network module,
// whose local sockets would do the same.)
class FrontCalls : public QObject {
  public:
    // Answers the calls for `folder` (with its trailing separator) by `comeForward`, from now
    // until the object goes, which removes the file.
    FrontCalls(const QString& folder, std::function<void()> comeForward);
    ~FrontCalls() override;

  private:
    void Look();

    QString path_;
    std::function<void()> comeForward_;
    QTimer timer_;
};

// True when a window works in `folder` and answered the call to come forward within `waitMs`.
bool CallWindowForward(const QString& folder, int waitMs = 3000);

// The file through which the window of `folder` is called.
QString FrontCallFile(const QString& folder);

}  // namespace orgvizor
