#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <optional>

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

}  // namespace orgvizor
