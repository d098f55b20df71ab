/*
 * Keeps each control's geometry at the design size and derives the geometry on screen from it.
 * Place records an item; a resize of the container reaches eventFilter, which calls Arrange, and
 * that passes each item through Anchored. WidenTo and PushRight change the recorded design, not
 * the widgets, so a widening lasts through later resizes and shows once Arrange has run.
 */
#include "window/anchors.h"

#include <QEvent>
#include <algorithm>

namespace orgvizor {

AnchorLayout::AnchorLayout(QWidget* container, QSize designSize)
    : QObject(container), container_(container), designSize_(designSize) {
    // The layout is also a child of the container, which deletes it and through which Of finds it.
    container_->installEventFilter(this);
}

void AnchorLayout::Place(QWidget* control, QRect designGeometry, unsigned anchors) {
    control->setParent(container_);
    items_.push_back({control, designGeometry, anchors});
    control->setGeometry(Anchored(designGeometry, anchors, designSize_, container_->size()));
}

// The parent is set before sizeHint is asked, because a control takes its font from its parent and
// the hint follows the font.
void AnchorLayout::PlaceAtOwnSize(QWidget* control, QPoint designPosition, unsigned anchors) {
    control->setParent(container_);
    Place(control, QRect(designPosition, control->sizeHint()), anchors);
    // Place has just appended this item, so it is the last one.
    items_.back().ownSize = true;
}

void AnchorLayout::Arrange() {
    for (const Item& item : items_) {
        item.control->setGeometry(
            Anchored(item.design, item.anchors, designSize_, container_->size()));
    }
}

// Works from the design alone, never from the current geometry, so a control squeezed to nothing
// gets its width back. Designed 400 wide and now 500, dx is 100: a control at 350 anchored right
// moves to 450, one 300 wide anchored to both sides becomes 400 wide.
QRect AnchorLayout::Anchored(QRect design, unsigned anchors, QSize designSize, QSize size) {
    const int dx = size.width() - designSize.width();
    const int dy = size.height() - designSize.height();
    QRect r = design;
    const bool left = (anchors & kAnchorLeft) != 0;
    const bool right = (anchors & kAnchorRight) != 0;
    const bool top = (anchors & kAnchorTop) != 0;
    const bool bottom = (anchors & kAnchorBottom) != 0;
    if (left && right) {
        r.setWidth(std::max(0, design.width() + dx));
    } else if (right) {
        r.moveLeft(design.left() + dx);
    }
    if (top && bottom) {
        r.setHeight(std::max(0, design.height() + dy));
    } else if (bottom) {
        r.moveTop(design.top() + dy);
    }
    return r;
}

AnchorLayout::Item* AnchorLayout::Find(const QWidget* control) {
    for (Item& item : items_) {
        if (item.control == control) {
            return &item;
        }
    }
    return nullptr;
}

int AnchorLayout::RoomRightOf(QRect place, const Item* self, Item** next) {
    constexpr int kGap = 2;
    // QRect::right() is the last column inside, so the edge is one further. In a design 200 wide,
    // a place at 10 with width 50 ends at 60 and has 138 to the container's edge; a neighbour at
    // 80 cuts that to 18.
    int room = designSize_.width() - kGap - (place.right() + 1);
    *next = nullptr;
    for (Item& other : items_) {
        // isVisibleTo asks whether the control would show with its container, so this also works
        // before the window is shown.
        if (&other == self || !other.control->isVisibleTo(container_)) {
            continue;
        }
        const QRect r = other.design;
        const bool sameRows = r.top() <= place.bottom() && place.top() <= r.bottom();
        // Only controls that start further right count, so PushRight, going from one to the next,
        // cannot come back to where it began.
        if (!sameRows || r.left() <= place.left()) {
            continue;
        }
        const int gap = r.left() - kGap - (place.right() + 1);
        if (gap < room) {
            room = gap;
            *next = &other;
        }
    }
    return room;
}

AnchorLayout* AnchorLayout::Of(const QWidget* container) {
    for (QObject* child : container->children()) {
        // The class has no Q_OBJECT macro, which qobject_cast would need.
        if (auto* layout = dynamic_cast<AnchorLayout*>(child)) {
            return layout;
        }
    }
    return nullptr;
}

// A control 50 wide with 18 of room, asked for 80, lacks 12. If the neighbour can move only 5, the
// room becomes 23 and the control ends 73 wide.
int AnchorLayout::WidenTo(QWidget* control, int width, Push push) {
    Item* item = Find(control);
    if (item == nullptr) {
        return control->width();
    }
    Item* next = nullptr;
    int room = RoomRightOf(item->design, item, &next);
    if (room < 0 && item->ownSize) {
        item->design.setWidth(item->design.width() + room);
        Arrange();
        return item->design.width();
    }
    // A neighbour that reaches into the control (by design, or as the control grows) is moved
    // along.
    const int extra = width - item->design.width();
    if (extra > room && next != nullptr) {
        room += PushRight(next, extra - room, push);
    }
    // A width below the present one gives a negative `extra`, taken as 0 here: this step never
    // narrows a control.
    const int grown = std::clamp(room, 0, std::max(extra, 0));
    item->design.setWidth(item->design.width() + grown);
    Arrange();
    // What a neighbour still covers of it does not count.
    return item->design.width() + std::min(room - grown, 0);
}

int AnchorLayout::PushRight(Item* item, int by, Push push) {
    Item* behind = nullptr;
    int room = RoomRightOf(item->design, item, &behind);
    // The nearest control may be another one after a push, so the room is measured again each
    // round; a push that moves nothing ends the loop.
    while (push == Push::Row && room < by && behind != nullptr) {
        if (PushRight(behind, by - room, push) == 0) {
            break;
        }
        room = RoomRightOf(item->design, item, &behind);
    }
    // `by` is above 0 in both calls, as each is made only when the room falls short; std::clamp
    // needs its upper bound not below the lower.
    const int shift = std::clamp(room, 0, by);
    item->design.translate(shift, 0);
    return shift;
}

QSize AnchorLayout::MinimumSize(int minimumExtent) const {
    QSize minimum(0, 0);
    for (const Item& item : items_) {
        if (!item.control->isVisibleTo(container_)) {
            continue;
        }
        // With a design 400 wide and `minimumExtent` 20, a stretching control 300 wide needs 100
        // of margins and 20, so 120; one anchored right at 350 needs 50.
        const QRect r = item.design;
        const bool stretchesAcross = (item.anchors & kAnchorLeft) && (item.anchors & kAnchorRight);
        const bool stretchesDown = (item.anchors & kAnchorTop) && (item.anchors & kAnchorBottom);
        // A control that keeps its width needs the container as wide as its right edge is far
        // from where it is anchored; one that stretches needs its margins and the least extent.
        const int width = stretchesAcross ? designSize_.width() - r.width() + minimumExtent
                          : (item.anchors & kAnchorRight) ? designSize_.width() - r.left()
                                                          : r.right() + 1;
        const int height = stretchesDown ? designSize_.height() - r.height() + minimumExtent
                           : (item.anchors & kAnchorBottom) ? designSize_.height() - r.top()
                                                            : r.bottom() + 1;
        minimum = minimum.expandedTo(QSize(width, height));
    }
    return minimum;
}

bool AnchorLayout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == container_ && event->type() == QEvent::Resize) {
        Arrange();
    }
    // The base class returns false, so the container still handles the event itself.
    return QObject::eventFilter(watched, event);
}

}  // namespace orgvizor
