// How a control widened for its text makes room on its row.

#include "window/anchors.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QSpinBox>

#include "support/window_fixture.h"

namespace orgvizor::testing {
namespace {

// A row as the window's option rows are: a caption, a box that reaches 4 px into it by design,
// a label at its own size right behind the box, 8 px of room behind the label, and a further
// control with 20 px before the container's edge.
struct Row {
    Row() : layout(&container, QSize(300, 40)) {
        container.resize(300, 40);
        layout.Place(&caption, {0, 0, 100, 17});
        layout.Place(&box, {96, 0, 40, 21});
        label.setText("страниц");
        layout.PlaceAtOwnSize(&label, {138, 0}, kAnchorLeftTop);
        const int lastAt = label.x() + label.width() + 10;
        layout.Place(&last, {lastAt, 0, 300 - 2 - 20 - lastAt, 17});
    }
    QWidget container;
    AnchorLayout layout;
    QLabel caption;
    QSpinBox box;
    QLabel label;
    QLabel last;
};

TEST(AnchorLayout, AWiderCaptionMovesItsRowAsFarAsTheRowHasRoom) {
    App();
    const struct {
        const char* what;
        int wanted;
        AnchorLayout::Push push;
        int got;        // what shows of the caption
        int boxMoved;   // how far the box moved
        int lastMoved;  // and the last control
    } cases[] = {
        {"the box moves off what it covers", 100, AnchorLayout::Push::Row, 100, 6, 0},
        {"the row moves by what the caption lacks", 110, AnchorLayout::Push::Row, 110, 16, 8},
        {"as far as the edge leaves room", 200, AnchorLayout::Push::Row, 122, 28, 20},
        // The box has no room behind it and moves nothing else: what it covers stays covered.
        {"the neighbour alone", 110, AnchorLayout::Push::Neighbour, 94, 0, 0},
        {"a narrower text moves nothing", 90, AnchorLayout::Push::Row, 94, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Row row;
        const int boxAt = row.box.x();
        const int lastAt = row.last.x();
        const int got = row.layout.WidenTo(&row.caption, c.wanted, c.push);
        EXPECT_EQ(got, c.got);
        EXPECT_EQ(row.box.x() - boxAt, c.boxMoved);
        EXPECT_EQ(row.last.x() - lastAt, c.lastMoved);
        EXPECT_LE(row.caption.x() + got + 2, row.box.x());
        EXPECT_GE(row.label.x(), row.box.x() + row.box.width() + 2);
        EXPECT_GE(row.last.x(), row.label.x() + row.label.width() + 2);
        EXPECT_LE(row.last.x() + row.last.width() + 2, 300);
    }
}

}  // namespace
}  // namespace orgvizor::testing
