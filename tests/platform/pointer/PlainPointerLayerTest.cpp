/*
 * Checks the two pieces of state the plain pointer layer keeps. In relative mode, begun with an
 * anchor, readMotion returns the step from the previous event position, starting from that anchor.
 * Outside that mode it returns zero. A hide count can be lowered by shows but never below zero.
 */
#include "platform/pointer/PlainPointerLayer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(PlainPointerLayerTest, MotionIsTheStepBetweenEventPositions)
{
    hx::PlainPointerLayer layer;
    EXPECT_EQ(layer.readMotion(hx::PointerPoint{5, 5}), (hx::PointerPoint{0, 0})); // not relative yet
    layer.beginRelative(hx::PointerPoint{100, 100});
    struct Row
    {
        hx::PointerPoint event;
        hx::PointerPoint delta;
    };
    std::vector<Row> const rows = {
        {{100, 90}, {0, -10}}, {{100, 90}, {0, 0}}, {{103, 95}, {3, 5}}, {{0, 0}, {-103, -95}}};
    for (Row const& row : rows) {
        EXPECT_EQ(layer.readMotion(row.event), row.delta);
    }
    layer.endRelative();
    EXPECT_FALSE(layer.isRelative());
    EXPECT_EQ(layer.readMotion(hx::PointerPoint{50, 50}), (hx::PointerPoint{0, 0}));
}

TEST(PlainPointerLayerTest, ShowsNeverOutnumberHides)
{
    hx::PlainPointerLayer layer;
    layer.show();
    EXPECT_EQ(layer.hiddenCount(), 0);
    layer.hide();
    layer.hide();
    layer.show();
    EXPECT_EQ(layer.hiddenCount(), 1);
    layer.show();
    layer.show();
    EXPECT_EQ(layer.hiddenCount(), 0);
}

} // namespace
