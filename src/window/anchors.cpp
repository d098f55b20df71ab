#include "window/anchors.h"

#include <QEvent>

namespace orgvizor {

AnchorLayout::AnchorLayout(QWidget* container, QSize designSize)
    : QObject(container), container_(container), designSize_(designSize) {
    container_->installEventFilter(this);
}

void AnchorLayout::Place(QWidget* control, QRect designGeometry, unsigned anchors) {
    control->setParent(container_);
    items_.push_back({control, designGeometry, anchors});
    control->setGeometry(Anchored(designGeometry, anchors, designSize_, container_->size()));
}

void AnchorLayout::Arrange() {
    for (const Item& item : items_) {
        item.control->setGeometry(
            Anchored(item.design, item.anchors, designSize_, container_->size()));
    }
}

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

bool AnchorLayout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == container_ && event->type() == QEvent::Resize) {
        Arrange();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace orgvizor
