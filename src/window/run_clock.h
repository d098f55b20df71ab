#pragma once

#include <QElapsedTimer>

namespace orgvizor {

// The time a run has been working, as the status line shows it: it stands still while the run
// is paused.
class RunClock {
  public:
    void Start() {
        timer_.start();
        pausedMs_ = 0;
        pausedAt_ = -1;
    }
    void Pause() {
        if (timer_.isValid() && pausedAt_ < 0) {
            pausedAt_ = timer_.elapsed();
        }
    }
    void Resume() {
        if (pausedAt_ >= 0) {
            pausedMs_ += timer_.elapsed() - pausedAt_;
            pausedAt_ = -1;
        }
    }
    qint64 ElapsedMs() const {
        if (!timer_.isValid()) {
            return 0;
        }
        return (pausedAt_ >= 0 ? pausedAt_ : timer_.elapsed()) - pausedMs_;
    }

  private:
    QElapsedTimer timer_;
    qint64 pausedMs_ = 0;
    qint64 pausedAt_ = -1;  // when the pause under way began, or -1
};

}  // namespace orgvizor
