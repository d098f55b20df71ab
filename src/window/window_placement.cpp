/*
 * Decides where a window goes on the present screens and carries its geometry from one session to
 * the next. Placing before the show reads the saved state, tests it against the work areas and
 * falls back to a centred place. Once the window manager has had time to draw the real frame, the
 * same calculation runs again with the current geometry in the role of the saved one. Saving
 * writes back what the next placing reads.
 */
#include "window/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "common/error.h"
#include "window/window_state_file.h"

namespace orgvizor {
namespace {

// A frame the window manager has not drawn yet: a title bar and thin borders, generously.
constexpr QMargins kFrameEstimate(8, 40, 8, 8);
const QString kGeometryKey = QStringLiteral("MainWindow/geometry");
const QString kMaximizedKey = QStringLiteral("MainWindow/maximized");

QList<QRect> WorkAreas() {
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens()) {
        areas.append(screen->availableGeometry());
    }
    return areas;
}

// The client size left inside the frame, at least 1x1 even where the frame fills the area. With
// the estimated frame, a 1920x1040 area leaves 1904x992.
QSize RoomFor(QMargins frame, QRect workArea) {
    return workArea.size().shrunkBy(frame).expandedTo(QSize(1, 1));
}

}  // namespace

QRect PlaceWindow(QSize wanted, QMargins frame, QRect home, const QList<QRect>& workAreas,
                  const std::optional<QRect>& saved) {
    // An invalid rectangle, such as one from an unreadable value, counts as nothing saved.
    if (saved && saved->isValid()) {
        const QRect framed = saved->marginsAdded(frame);
        for (const QRect& area : workAreas) {
            // One area must hold the whole frame, so a window that spanned two screens is centred
            // anew.
            if (area.contains(framed)) {
                return *saved;
            }
        }
    }
    // For example, 2000x600 wanted on a 1920x1040 area at (0, 0) with the estimated frame becomes
    // 1904x600, framed 1920x648. Centred, the frame starts at (0, 196) and the client at (8, 236).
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
        // Areas that don't meet give an empty rectangle and so 0, which never beats the fallback.
        // On a tie the earlier area stays.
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

QMargins WindowPlace::FrameMargins() const {
    const QWindow* handle = window_.windowHandle();
    const QMargins known = handle != nullptr ? handle->frameMargins() : QMargins();
    // Margins that are all zero are taken as not known yet, so the estimate stands in for them.
    return known.isNull() ? kFrameEstimate : known;
}

void WindowPlace::Place(QScreen* screen, QSize layoutMinimum) {
    window_.winId();  // a window the platform knows, whose frame it may already know
    std::optional<QRect> saved;
    bool maximized = false;
    if (!stateFile_.isEmpty()) {
        const WindowStateFile state(stateFile_);
        if (state.Contains(kGeometryKey)) {
            saved = state.Value(kGeometryKey).toRect();
            maximized = state.Value(kMaximizedKey).toBool();
        }
    }
    const QMargins frame = FrameMargins();
    const QList<QRect> areas = WorkAreas();
    const QRect home = screen->availableGeometry();
    const QRect place = PlaceWindow(window_.size(), frame, home, areas, saved);
    // The minimum is set before the geometry, because Qt would enlarge a geometry smaller than the
    // minimum in force.
    window_.setMinimumSize(
        SmallestOnScreen(layoutMinimum, frame, WorkAreaOf(place, frame, areas, home)));
    window_.setGeometry(place);
    // Maximised only where the saved place was taken; with nothing saved the comparison is false.
    // Coming after setGeometry, it leaves that place as the one to restore to.
    if (maximized && place == saved) {
        window_.setWindowState(window_.windowState() | Qt::WindowMaximized);
    }
    placed_ = true;
}

void WindowPlace::Shown(QSize layoutMinimum) {
    // The timer is dropped if the window goes first, but its call also uses this object, which
    // must still exist then.
    if (placed_) {
        // The window manager frames the window shortly after it shows.
        QTimer::singleShot(300, &window_,
                           [this, layoutMinimum] { KeepFrameInWorkArea(layoutMinimum); });
    }
}

void WindowPlace::KeepFrameInWorkArea(QSize layoutMinimum) {
    if (window_.isMaximized() || window_.isFullScreen() || window_.windowHandle() == nullptr) {
        return;
    }
    const QMargins frame = FrameMargins();
    const QList<QRect> areas = WorkAreas();
    const QRect geometry = window_.geometry();
    const QRect home = WorkAreaOf(geometry, frame, areas, window_.screen()->availableGeometry());
    // The present geometry is passed as the saved one, so a window whose frame fits comes back
    // unchanged and isn't touched.
    const QRect place = PlaceWindow(window_.size(), frame, home, areas, geometry);
    if (place != geometry) {
        window_.setMinimumSize(SmallestOnScreen(layoutMinimum, frame, home));
        window_.setGeometry(place);
    }
}

void WindowPlace::Save() const {
    if (stateFile_.isEmpty()) {
        return;
    }
    WindowStateFile state(stateFile_);
    // The geometry outside the maximised state, so that a window closed maximised still remembers
    // its ordinary size.
    state.SetValue(kGeometryKey, window_.normalGeometry());
    state.SetValue(kMaximizedKey, window_.isMaximized());
    try {
        state.Write();
    } catch (const Error&) {
        // Not kept (a link or a folder under its name, a full disk): the next start takes the
        // usual place, as it does without the file.
    }
}

}  // namespace orgvizor
