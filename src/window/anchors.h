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
    // The same at the control's own size in the container (in the font it has there).
    void PlaceAtOwnSize(QWidget* control, QPoint designPosition, unsigned anchors);
    // Applies the anchors for the container's current size.
    void Arrange();

    static QRect Anchored(QRect design, unsigned anchors, QSize designSize, QSize size);

    // The layout that places the controls of `container`, if one does.
    static AnchorLayout* Of(const QWidget* container);

    // How far WidenTo may move the controls in the way.
    enum class Push {
        Neighbour,  // the nearest, into the room behind it
        Row,        // the nearest, with the controls behind it, as far as the row has room
    };
    // Widens the control at the design size towards `width`, to the right, as far as the
    // container's edge and the controls to its right on the same row allow, moving those in
    // the way (a neighbour that reaches into it by design too) as `push` says. A control placed
    // at its own size that reaches into its neighbour is narrowed to the room. Returns the width
    // it shows, that no neighbour covers.
    int WidenTo(QWidget* control, int width, Push push);
    // The smallest container size at which every control keeps at least `minimumExtent` pixels
    // of width and height and stays inside the container.
    QSize MinimumSize(int minimumExtent) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Item {
        QWidget* control;
        QRect design;
        unsigned anchors;
        bool ownSize = false;  // placed at the size its text needs
    };
    Item* Find(const QWidget* control);
    // The room to the right of `place` before the edge or the nearest shown control (other than
    // `self`) on the same rows, below 0 when it reaches into it; `next` gets that control, if
    // any.
    int RoomRightOf(QRect place, const Item* self, Item** next);
    // Moves `item` right by up to `by` pixels, with Push::Row first pushing the controls behind
    // it on its rows as far as they need and can go. Returns how far it moved.
    int PushRight(Item* item, int by, Push push);

    QWidget* container_;
    QSize designSize_;
    std::vector<Item> items_;
};

}  // namespace orgvizor
