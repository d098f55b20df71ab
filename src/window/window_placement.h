#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>

class QScreen;
class QWidget;

namespace orgvizor {

// Where a window goes on the screens' work areas (a screen less its panels), its frame included.

// The window's client geometry: `saved` where it, with its frame, still lies within one of
// `workAreas`; otherwise `wanted`, narrowed as far as the work area `home` less the frame
// requires, centred there frame included.
QRect PlaceWindow(QSize wanted, QMargins frame, QRect home, const QList<QRect>& workAreas,
                  const std::optional<QRect>& saved);

// The work area among `workAreas` that holds the most of `client` with its frame; `fallback`
// when none holds any of it.
QRect WorkAreaOf(QRect client, QMargins frame, const QList<QRect>& workAreas, QRect fallback);

// The smallest size a window may take on `workArea`: that of its layout, as far as the work area
// less the frame allows (the content scrolls below it).
QSize SmallestOnScreen(QSize layoutMinimum, QMargins frame, QRect workArea);

// A window's place on the present screens, by the rules above, and the size, place and
// maximised state it had when it last closed, kept in `stateFile` (none when it is empty).
class WindowPlace {
  public:
    WindowPlace(QWidget& window, const QString& stateFile)
        : window_(window), stateFile_(stateFile) {}

    // Before the window shows: the size, place and state it had when it last closed, where they
    // still fit a present screen; else its design size, as far as `screen`'s work area allows,
    // centred there with its frame. Below `layoutMinimum` the content scrolls.
    void Place(QScreen* screen, QSize layoutMinimum);
    // As the window shows, once placed: moves it back into its work area, once the window
    // manager has framed it, when its frame reaches out.
    void Shown(QSize layoutMinimum);
    void Save() const;

  private:
    // The frame the window manager gives the window; before it has framed it, an estimate.
    QMargins FrameMargins() const;
    void KeepFrameInWorkArea(QSize layoutMinimum);

    QWidget& window_;
    QString stateFile_;
    bool placed_ = false;
};

}  // namespace orgvizor
