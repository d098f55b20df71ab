#include "window/window_placement.h"

#include <algorithm>

namespace orgvizor {
namespace {

QSize RoomFor(QMargins frame, QRect workArea) {
    return workArea.size().shrunkBy(frame).expandedTo(QSize(1, 1));
}

}  // namespace

QRect PlaceWindow(QSize wanted, QMargins frame, QRect home, const QList<QRect>& workAreas,
                  const std::optional<QRect>& saved) {
    if (saved && saved->isValid()) {
        const QRect framed = saved->marginsAdded(frame);
        for (const QRect& area : workAreas) {
            if (area.contains(framed)) {
                return *saved;
            }
        }
    }
    const QSize size = wanted.boundedTo(RoomFor(frame, home));
    QRect framed(QPoint(0, 0), size.grownBy(frame));
    framed.moveCenter(home.center());
    // An odd leftover pixel may not push the frame over the top or left edge.
    framed.moveTopLeft(
        QPoint(std::max(framed.left(), home.left()), std::max(framed.top(), home.top())));
    return framed.marginsRemoved(frame);
}

QRect WorkAreaOf(QRect client, QMargins frame, const QList<QRect>& workAreas, QRect fallback) {
    const QRect framed = client.marginsAdded(frame);
    QRect best = fallback;
    qint64 bestArea = 0;
    for (const QRect& area : workAreas) {
        const QRect common = area.intersected(framed);
        const qint64 size = qint64(common.width()) * common.height();
        if (size > bestArea) {
            bestArea = size;
            best = area;
        }
    }
    return best;
}

QSize SmallestOnScreen(QSize layoutMinimum, QMargins frame, QRect workArea) {
    return layoutMinimum.boundedTo(RoomFor(frame, workArea));
}

}  // namespace orgvizor
