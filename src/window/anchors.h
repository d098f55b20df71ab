#pragma once

#include <QObject>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <vector>

namespace orgvizor {

// The edges of its container that a control keeps its distance to when the container is
// resized. Left and top alone keep the control where it is.
enum Anchor : unsigned {
    kAnchorLeft = 1,
    kAnchorTop = 2,
    kAnchorRight = 4,
    kAnchorBottom = 8,
    kAnchorLeftTop = kAnchorLeft | kAnchorTop,
    kAnchorLeftBottom = kAnchorLeft | kAnchorBottom,
    kAnchorRightBottom = kAnchorRight | kAnchorBottom,
    kAnchorLeftTopBottom = kAnchorLeft | kAnchorTop | kAnchorBottom,
    kAnchorLeftRightBottom = kAnchorLeft | kAnchorRight | kAnchorBottom,
    kAnchorAll = kAnchorLeft | kAnchorTop | kAnchorRight | kAnchorBottom,
};

// Places controls at fixed geometry in a container designed at one size and moves or stretches
// them by their anchors when the container takes another size: anchored to both opposite edges
// a control stretches, anchored to the far edge alone it moves, otherwise it stays.
class AnchorLayout : public QObject {
  public:
    AnchorLayout(QWidget* container, QSize designSize);

    // Puts `control` into the container at `designGeometry` (at the design size).
    void Place(QWidget* control, QRect designGeometry, unsigned anchors = kAnchorLeftTop);
    // Applies the anchors for the container's current size.
    void Arrange();

    static QRect Anchored(QRect design, unsigned anchors, QSize designSize, QSize size);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Item {
        QWidget* control;
        QRect design;
        unsigned anchors;
    };
    QWidget* container_;
    QSize designSize_;
    std::vector<Item> items_;
};

}  // namespace orgvizor
